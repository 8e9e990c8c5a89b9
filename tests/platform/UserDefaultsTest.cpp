/*
 * Exercises UserDefaults, a per-domain store of typed values kept as a property-list file under
 * the test home, and the Plist parser that reads that format. Values are written through one
 * instance and read back through a new one, so each check goes through the file; other tests cover
 * loose boolean reading, removal, a damaged file being set aside with one log line, and reading
 * another domain's file as a plain map.
 */
#include "platform/UserDefaults.h"
#include "platform/Log.h"
#include "platform/PropertyList.h"
#include "support/TestSupport.h"
#include "support/fakes/CapturedLog.h"

#include <QDir>
#include <QFileInfo>

using namespace quelm;
using quelm::test::HomeTest;

namespace {

// Each test works inside the home folder HomeTest provides, which is where domain files resolve,
// as the path checked in RemovingAndTheFileOnDisk shows.
class UserDefaultsTest : public HomeTest {};

TEST_F(UserDefaultsTest, ValuesKeepTheirTypesAcrossARestart) {
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    {
        // The scope ends this instance before a second one opens the same domain, so the reads
        // below come from a fresh object loading the domain.
        UserDefaults d(QStringLiteral("com.example.test"));
        d.set(QStringLiteral("text"), QStringLiteral("héllo <&> \"q\""));
        d.set(QStringLiteral("int"), 42);
        // 2^40 does not fit in 32 bits, so this checks that large integers survive the round trip.
        d.set(QStringLiteral("big"), qint64(1) << 40);
        d.set(QStringLiteral("real"), 0.1);
        d.set(QStringLiteral("flag"), false);
        d.set(QStringLiteral("when"), when);
        // The blob holds a NUL and a 0xff byte and must come back byte for byte.
        d.set(QStringLiteral("blob"), QByteArray("\x00\x01\xff", 3));
        d.set(QStringLiteral("list"), QStringList{QStringLiteral("/a/b"), QStringLiteral("c")});
        d.set(QStringLiteral("dict"), QVariantMap{{QStringLiteral("k"), true}});
        EXPECT_FALSE(d.lastWriteFailed());
    }
    UserDefaults d(QStringLiteral("com.example.test"));
    EXPECT_EQ(d.object(QStringLiteral("text")).typeId(), QMetaType::QString);
    EXPECT_EQ(d.object(QStringLiteral("text")).toString(), QStringLiteral("héllo <&> \"q\""));
    // An int written comes back as LongLong, so integers are read back at 64-bit width whatever
    // type was passed to set.
    EXPECT_EQ(d.object(QStringLiteral("int")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(d.integer(QStringLiteral("int")), 42);
    EXPECT_EQ(d.integer(QStringLiteral("big")), qint64(1) << 40);
    EXPECT_EQ(d.object(QStringLiteral("real")).typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(d.doubleValue(QStringLiteral("real")), 0.1);
    EXPECT_TRUE(d.isBool(QStringLiteral("flag")));
    EXPECT_FALSE(d.boolValue(QStringLiteral("flag")));
    EXPECT_EQ(d.date(QStringLiteral("when")).value(), when);
    EXPECT_EQ(d.object(QStringLiteral("blob")).toByteArray(), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(d.stringList(QStringLiteral("list")).value(), (QStringList{QStringLiteral("/a/b"), QStringLiteral("c")}));
    EXPECT_EQ(d.object(QStringLiteral("dict")).toMap().value(QStringLiteral("k")).typeId(), QMetaType::Bool);
    EXPECT_FALSE(d.contains(QStringLiteral("absent")));
    // A missing key gives an invalid variant, not a default value.
    EXPECT_FALSE(d.object(QStringLiteral("absent")).isValid());
}

TEST_F(UserDefaultsTest, FlagsThatAreNotBoolsAreToldApart) {
    UserDefaults d(QStringLiteral("com.example.flags"));
    // boolValue turns 1 and the text YES into true and other text into false, yet isBool stays
    // false for the integer, so a real flag can be told from a converted one.
    d.set(QStringLiteral("one"), 1);
    d.set(QStringLiteral("yes"), QStringLiteral("YES"));
    d.set(QStringLiteral("no"), QStringLiteral("nope"));
    EXPECT_TRUE(d.boolValue(QStringLiteral("one")));
    EXPECT_FALSE(d.isBool(QStringLiteral("one")));
    EXPECT_TRUE(d.boolValue(QStringLiteral("yes")));
    EXPECT_FALSE(d.boolValue(QStringLiteral("no")));
    EXPECT_FALSE(d.boolValue(QStringLiteral("absent")));
    // stringList gives nullopt for a value that is not a list instead of converting it.
    EXPECT_FALSE(d.stringList(QStringLiteral("one")).has_value());
}

TEST_F(UserDefaultsTest, RemovingAndTheFileOnDisk) {
    UserDefaults& d = UserDefaults::standard();
    EXPECT_EQ(d.filePath(), home(QStringLiteral("Library/Preferences/com.olvan.Quelm.plist")));
    d.set(QStringLiteral("a"), QStringLiteral("b"));
    // The file exists right after one set, with no separate save call.
    ASSERT_TRUE(QFileInfo::exists(d.filePath()));
    auto onDisk = Plist::readFile(d.filePath());
    ASSERT_TRUE(onDisk.has_value());
    EXPECT_EQ(onDisk->toMap().value(QStringLiteral("a")).toString(), QStringLiteral("b"));
    d.remove(QStringLiteral("a"));
    EXPECT_FALSE(d.contains(QStringLiteral("a")));
    // Removing the last key leaves the file in place holding an empty dictionary.
    EXPECT_TRUE(Plist::readFile(d.filePath())->toMap().isEmpty());
}

TEST_F(UserDefaultsTest, UnreadableFileIsMovedAsideNeverOverwritten) {
    const QString path = UserDefaults::domainPath(QStringLiteral("com.example.broken"));
    // The document stops inside an unclosed dict, so it cannot be parsed.
    const QByteArray garbage("<?xml version=\"1.0\"?><plist><dict><key>x</key>");
    test::writeFile(path, garbage);
    CapturedLog capturedLog;
    QStringList& logged = capturedLog.lines;
    {
        UserDefaults d(QStringLiteral("com.example.broken"));
        EXPECT_FALSE(d.contains(QStringLiteral("x")));
        // Writing after a failed load must not replace the original: it is renamed with an
        // unreadable- suffix, so exactly one such file remains and holds the original bytes.
        d.set(QStringLiteral("fresh"), true);
    }
    const QStringList aside = QDir(QFileInfo(path).absolutePath())
                                  .entryList({QStringLiteral("com.example.broken.plist.unreadable-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(test::readFile(QFileInfo(path).absolutePath() + QLatin1Char('/') + aside.first()), garbage);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.first().startsWith(QStringLiteral("Quelm")));
    EXPECT_TRUE(logged.first().contains(aside.first()));
    // The value written after the set-aside is read back by a new instance, so the domain goes on
    // working normally.
    EXPECT_TRUE(UserDefaults(QStringLiteral("com.example.broken")).boolValue(QStringLiteral("fresh")));
}

TEST_F(UserDefaultsTest, ReadsAnotherDomain) {
    UserDefaults legacy(QStringLiteral("com.olvan.VuzedEza"));
    legacy.set(QStringLiteral("romFolders"), QStringList{QStringLiteral("/games")});
    // readDomain returns the domain's contents without an instance; the list comes back as a
    // variant list, hence toList, and a domain with no file gives an empty map.
    const QVariantMap map = UserDefaults::readDomain(QStringLiteral("com.olvan.VuzedEza"));
    EXPECT_EQ(map.value(QStringLiteral("romFolders")).toList().size(), 1);
    EXPECT_TRUE(UserDefaults::readDomain(QStringLiteral("com.example.none")).isEmpty());
}

TEST(PropertyListTest, RejectsMalformedDocuments) {
    // The cases are empty input, a plist with no value, a key with no value, an integer with
    // trailing text, a dict value with no key, a wrong root element and a date that is not in date
    // form.
    const char* bad[] = {
        "",
        "<plist version=\"1.0\"></plist>",
        "<plist><dict><key>a</key></dict></plist>",
        "<plist><integer>12x</integer></plist>",
        "<plist><dict><string>no key</string></dict></plist>",
        "<notaplist/>",
        "<plist><date>yesterday</date></plist>",
    };
    for (const char* doc : bad) EXPECT_FALSE(Plist::parse(QByteArray(doc)).has_value()) << doc;
    // A well-formed array mixing a boolean, a real and base64 data parses into three elements.
    auto ok = Plist::parse("<plist><array><true/><real>1.5</real><data>AAH/</data></array></plist>");
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->toList().size(), 3);
}

} // namespace
