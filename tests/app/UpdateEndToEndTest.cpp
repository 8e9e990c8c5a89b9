// The whole update road against a feed and archives served on 127.0.0.1 by the test itself: the feed is
// read, the archive downloaded with progress, its Ed25519 signature checked before anything is unpacked,
// the unpacked version checked, and the install step reached; then the replacement of a copy installed
// in a temporary home (a program folder, an AppImage) and the new version started in the program's place.

#include "app/QuelmUpdater.h"
#include "l10n/Localization.h"
#include "platform/Ed25519.h"
#include "platform/Files.h"
#include "platform/PropertyList.h"
#include "platform/SelfInstall.h"
#include "platform/UserDefaults.h"
#include "support/LocalServer.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QRandomGenerator>
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quelm;
using Kind = QuelmUpdater::Phase::Kind;

namespace {

// Builds a gzip-compressed tar in memory for the local server to serve. Every entry is a regular
// file with mode 0755, so an unpacked program can run. The archive is written into a fixed buffer
// of 4 << 20 = 4,194,304 bytes, so the entries must fit in it.
QByteArray tarGz(const QList<std::pair<QString, QByteArray>>& entries) {
    QByteArray buffer(4 << 20, '\0');
    size_t used = 0;
    struct archive* a = archive_write_new();
    archive_write_add_filter_gzip(a);
    archive_write_set_format_pax_restricted(a);
    // libarchive writes into the buffer and keeps the count of bytes used in `used`.
    archive_write_open_memory(a, buffer.data(), size_t(buffer.size()), &used);
    for (const auto& [path, data] : entries) {
        struct archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, path.toUtf8().constData());
        // The size goes into the tar header, so it is set before the header is written and must
        // match the data written after it.
        archive_entry_set_size(e, data.size());
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0755);
        archive_write_header(a, e);
        archive_write_data(a, data.constData(), size_t(data.size()));
        archive_entry_free(e);
    }
    // Closing flushes the gzip trailer, so `used` is final only after this call, and the buffer is
    // trimmed only then.
    archive_write_close(a);
    archive_write_free(a);
    buffer.resize(qsizetype(used));
    return buffer;
}

// The archive holds a bundle whose plist gives `version` as both the build and the short version,
// plus an executable named Quelm, so the updater reads this version after unpacking.
QByteArray appArchive(const QString& version) {
    const QVariantMap info{{QStringLiteral("CFBundleVersion"), version},
                           {QStringLiteral("CFBundleShortVersionString"), version},
                           {QStringLiteral("CFBundleExecutable"), QStringLiteral("Quelm")}};
    // Incompressible, so the archive is big enough to arrive in several pieces.
    QByteArray padding(400000, '\0');
    // The fixed seed gives the same padding on every run; fillRange writes 400000 / 4 = 100000
    // words, exactly filling the padding.
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32*>(padding.data()), padding.size() / 4);
    // The program is a shell line followed by the random padding, so it stays large after
    // compression.
    return tarGz({{QStringLiteral("Quelm.app/Contents/Info.plist"), Plist::serialize(info)},
                  {QStringLiteral("Quelm.app/Contents/MacOS/Quelm"), QByteArray("#!/bin/sh\n") + padding}});
}

// Builds an RSS feed with two items. An older 0.9.0 item points at "/old.tar.gz", which is never
// served or fetched. The tested item gives its version, short version, English release notes and
// an enclosure whose length and optional signature attribute describe the served archive.
QByteArray feed(const QString& version, qsizetype length, const std::optional<QByteArray>& signature) {
    // With no signature the attribute is left out entirely, which makes the unsigned case;
    // otherwise the signature is base64-encoded.
    QByteArray sig = signature ? " q:edSignature=\"" + signature->toBase64() + "\"" : QByteArray();
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<rss version=\"2.0\" xmlns:q=\"https://quelm.example/update\"><channel><title>Quelm</title>\n"
           "<item><title>Quelm 0.9</title><q:version>0.9.0</q:version>"
           "<enclosure url=\"/old.tar.gz\" length=\"10\" q:edSignature=\"AAAA\"/></item>\n"
           "<item><title>Quelm " +
           version.toUtf8() + "</title><q:version>" + version.toUtf8() +
           "</q:version>"
           "<q:shortVersionString>" +
           version.toUtf8() +
           "</q:shortVersionString>"
           "<description><![CDATA[<ul lang=\"en\"><li>Signed updates</li><li>Faster &amp; "
           "safer</li></ul>]]></description>"
           "<enclosure url=\"/Quelm.tar.gz\" length=\"" +
           QByteArray::number(length) + "\" type=\"application/octet-stream\"" + sig + "/></item>\n</channel></rss>\n";
}

// An installer that installs nothing. It records each bundle path and the version in that bundle's
// plist at hand-over time, then returns its message. The good case expects exactly that message as
// the failed phase's text.
class RecordingInstaller final : public UpdateInstaller {
public:
    std::optional<QString> install(const QString& bundlePath) override {
        bundles << bundlePath;
        if (const auto info = Plist::readFile(bundlePath + QStringLiteral("/Contents/Info.plist")))
            versions << info->toMap().value(QStringLiteral("CFBundleVersion")).toString();
        return message;
    }
    QStringList bundles;
    QStringList versions; // of the bundles, read while they were handed over
    // The default message is localized so it matches the English expectation in the good case.
    QString message = localized("Updates aren't available in this build.");
};

// good signs the served bytes with the fixture key; otherBytes signs the archive plus extra bytes;
// otherKey signs with a freshly made key; none leaves the feed unsigned.
enum class Signing { good, otherBytes, otherKey, none };

struct Case {
    const char* name;
    QString feedVersion;
    QString archiveVersion;
    Signing signing;
    // Compared with startsWith, so any detail after this prefix may vary.
    QString failure; // the start of the failed phase's message
    bool installed;
};

// gtest prints a failing parameter through this, showing the case name instead of raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class UpdateEndToEndTest : public ::testing::TestWithParam<Case> {
protected:
    // The feed URL and public key go into the defaults before any updater is made, because the
    // factory reads the key through QuelmUpdater::publicKey. Automatic checks are off, so only
    // checkNow starts a check. English keeps the messages comparable.
    void SetUp() override {
        setCurrentLanguage(AppLanguage::english);
        keys = Ed25519::generateKeyPair();
        // An Ed25519 public key is 32 bytes.
        ASSERT_EQ(keys.publicKey.size(), 32);
        UserDefaults::standard().set(QString::fromLatin1(QuelmUpdater::kFeedURLKey),
                                     server.base() + QStringLiteral("/appcast.xml"));
        UserDefaults::standard().set(QString::fromLatin1(QuelmUpdater::kPublicKeyKey),
                                     QString::fromLatin1(keys.publicKey.toBase64()));
        UserDefaults::standard().set(QStringLiteral("updateAutomaticChecks"), false);
    }

    std::unique_ptr<QuelmUpdater> makeUpdater() {
        auto updater =
            std::make_unique<QuelmUpdater>([this](UpdateUserDriver& driver, UpdateFeedDelegate& feedDelegate) {
                AppcastUpdaterConfig config;
                config.currentVersion = QStringLiteral("1.0.0");
                config.publicKey = QuelmUpdater::publicKey();
                // Staging lives in the support folder of the temporary home, where the test later
                // looks for the unpacked folder.
                config.stagingFolder = Files::supportFolder() + QStringLiteral("/Updates");
                config.installer = installer;
                config.allowsPlainHttp = true; // the local server speaks plain http
                return std::make_unique<AppcastUpdater>(driver, feedDelegate, std::move(config));
            });
        // Every phase is recorded so the test can look afterwards for the installing phase and for
        // a download fraction.
        QObject::connect(updater.get(), &QuelmUpdater::phaseChanged,
                         [this, u = updater.get()] { phases << u->phase(); });
        return updater;
    }

    // home is declared first, so it is built before the server and updater data and destroyed
    // after them.
    test::TempHome home;
    test::LocalServer server;
    Ed25519::KeyPair keys;
    // The same shared installer is handed to the config and read back by the test.
    std::shared_ptr<RecordingInstaller> installer = std::make_shared<RecordingInstaller>();
    QList<QuelmUpdater::Phase> phases;
};

// Only the first case reaches the installer; each of the others fails before the install step,
// with the message prefix listed.
const Case kCases[] = {
    {"good_signature_is_accepted", QStringLiteral("1.1.0"), QStringLiteral("1.1.0"), Signing::good,
     QStringLiteral("Updates aren't available in this build."), true},
    {"signature_of_other_bytes_is_refused", QStringLiteral("1.1.0"), QStringLiteral("1.1.0"), Signing::otherBytes,
     QStringLiteral("The update's signature is not valid"), false},
    {"signature_by_another_key_is_refused", QStringLiteral("1.1.0"), QStringLiteral("1.1.0"), Signing::otherKey,
     QStringLiteral("The update's signature is not valid"), false},
    {"unsigned_archive_is_refused", QStringLiteral("1.1.0"), QStringLiteral("1.1.0"), Signing::none,
     QStringLiteral("The update 1.1.0 is not signed"), false},
    {"signed_archive_holding_an_older_version_is_refused", QStringLiteral("1.1.0"), QStringLiteral("0.9.0"),
     Signing::good, QStringLiteral("The update holds version 0.9.0, not newer than this one"), false},
};

} // namespace

TEST_P(UpdateEndToEndTest, ChecksDownloadsVerifiesAndReachesTheInstallStep) {
    const Case& c = GetParam();
    // The archive is built before signing, so a good signature covers exactly the bytes the server
    // sends.
    const QByteArray archive = appArchive(c.archiveVersion);
    std::optional<QByteArray> signature;
    switch (c.signing) {
    case Signing::good: signature = Ed25519::sign(archive, keys.privateKey); break;
    case Signing::otherBytes: signature = Ed25519::sign(archive + "tampered", keys.privateKey); break;
    case Signing::otherKey: signature = Ed25519::sign(archive, Ed25519::generateKeyPair().privateKey); break;
    case Signing::none: break;
    }
    // The enclosure's length is the archive's real size, which also appears in the announced
    // release.
    server.route(QStringLiteral("/appcast.xml"), 200, feed(c.feedVersion, archive.size(), signature));
    server.route(QStringLiteral("/Quelm.tar.gz"), 200, archive);

    auto updater = makeUpdater();
    updater->start();
    // start() has built the inner updater through the factory.
    ASSERT_NE(updater->updater(), nullptr);
    updater->checkNow();
    ASSERT_TRUE(test::waitUntil([&] { return updater->phase().kind != Kind::checking; }));
    ASSERT_EQ(updater->phase(), QuelmUpdater::Phase::available()) << updater->phase().message.toStdString();
    // The release carries the feed version, the note lines with "&amp;" already decoded, and the
    // archive size.
    EXPECT_EQ(updater->release(),
              (QuelmUpdater::Release{c.feedVersion,
                                     {QStringLiteral("Signed updates"), QStringLiteral("Faster & safer")},
                                     archive.size()}));
    EXPECT_TRUE(updater->lastCheck().has_value());

    updater->installNow();
    // Every case ends in failed, including the good one, because the recording installer returns a
    // message; the longer 20-second wait allows for the download.
    ASSERT_TRUE(test::waitUntil([&] { return updater->phase().kind == Kind::failed; }, 20000));
    EXPECT_TRUE(updater->phase().message.startsWith(c.failure)) << updater->phase().message.toStdString();
    // After the failure the announced release is cleared.
    EXPECT_EQ(updater->release(), std::nullopt);
    EXPECT_EQ(installer->bundles.size(), c.installed ? 1 : 0);
    if (c.installed) {
        EXPECT_EQ(installer->versions, QStringList{c.archiveVersion});
        // The staged files are cleared when the session ends.
        EXPECT_FALSE(QFile::exists(installer->bundles[0]));
        EXPECT_TRUE(phases.contains(QuelmUpdater::Phase::installing()));
        bool sawFraction = false;
        for (const auto& p : phases)
            if (p.kind == Kind::downloading && p.fraction && *p.fraction > 0 && *p.fraction <= 1) sawFraction = true;
        EXPECT_TRUE(sawFraction);
    }
    if (c.signing != Signing::good) {
        // Nothing of a refused archive was unpacked.
        EXPECT_FALSE(QDir(Files::supportFolder() + QStringLiteral("/Updates/unpacked")).exists());
    }
    // The older item's archive is never requested.
    EXPECT_EQ(server.count(QStringLiteral("/old.tar.gz")), 0);
    // The session has ended: a new check may start.
    EXPECT_TRUE(test::waitUntil([&] { return updater->updater()->canCheckForUpdates(); }));
}

// Each instantiated test is named after its case.
INSTANTIATE_TEST_SUITE_P(Served, UpdateEndToEndTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateEndToEndTest, FeedWithNothingNewerIsUpToDate) {
    // The feed's newest version equals the current 1.0.0, so the check ends up to date; no archive
    // route is set, as nothing is downloaded.
    server.route(QStringLiteral("/appcast.xml"), 200, feed(QStringLiteral("1.0.0"), 10, QByteArray("x")));
    auto updater = makeUpdater();
    updater->start();
    updater->checkNow();
    ASSERT_TRUE(test::waitUntil([&] { return updater->phase().kind == Kind::upToDate; }));
    EXPECT_EQ(updater->release(), std::nullopt);
}

TEST_F(UpdateEndToEndTest, MissingFeedFailsTheCheck) {
    // No route exists for the feed, so reading it fails and the check ends in failed.
    auto updater = makeUpdater();
    updater->start();
    updater->checkNow();
    ASSERT_TRUE(test::waitUntil([&] { return updater->phase().kind == Kind::failed; }));
    EXPECT_TRUE(updater->phase().message.startsWith(QStringLiteral("The update feed couldn't be read")))
        << updater->phase().message.toStdString();
}

// ---- Replacing the running copy --------------------------------------------------------------------

namespace {

// A program folder laid out as the program's bundle, whose program (a script) notes each start.
QString writeCopy(const QString& folder, const QString& version, const QByteArray& program) {
    // The plist names the executable and gives the version, and the executable gets owner read,
    // write and execute permissions so it can be started.
    test::writeFile(folder + QStringLiteral("/Contents/Info.plist"),
                    Plist::serialize(QVariantMap{{QStringLiteral("CFBundleVersion"), version},
                                                 {QStringLiteral("CFBundleExecutable"), QStringLiteral("Quelm")}}));
    const QString path = test::writeFile(folder + QStringLiteral("/Contents/MacOS/Quelm"), program);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

QByteArray startNoter(const QString& version) {
    // Each start appends "started <version>" to the file "starts" under $HOME, so the test can see
    // which version actually ran and how often.
    return "#!/bin/sh\necho \"started " + version.toUtf8() + "\" >> \"$HOME/starts\"\n";
}

QString plistVersion(const QString& folder) {
    const auto info = Plist::readFile(folder + QStringLiteral("/Contents/Info.plist"));
    // An empty string stands for a missing or unreadable plist.
    return info ? info->toMap().value(QStringLiteral("CFBundleVersion")).toString() : QString();
}

// Starts the relaunch in a child process, as the program does in its own place once it has ended; the
// child's exit status (the started program's).
int relaunchInChild(const RelaunchPlan& plan) {
    // execRelaunch replaces the child with the started program, so _exit(99) runs only if it
    // returns. The parent gets the program's exit code, or -1 when the child did not exit
    // normally.
    const pid_t pid = ::fork();
    if (pid == 0) {
        execRelaunch(plan);
        ::_exit(99);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ReplacingInstallTest : public UpdateEndToEndTest {
protected:
    // The updater over the replacing installer of `copy`, the relaunch plans it hands over recorded.
    std::unique_ptr<QuelmUpdater> makeReplacingUpdater(const RunningCopy& copy) {
        // The replacing installer gets the running copy and the staging folder. The relaunch plan
        // goes to `plans` instead of replacing the test process.
        auto updater =
            std::make_unique<QuelmUpdater>([this, copy](UpdateUserDriver& driver, UpdateFeedDelegate& feedDelegate) {
                AppcastUpdaterConfig config;
                config.currentVersion = QStringLiteral("1.0.0");
                config.publicKey = QuelmUpdater::publicKey();
                config.stagingFolder = Files::supportFolder() + QStringLiteral("/Updates");
                config.installer = std::make_shared<ReplacingUpdateInstaller>(
                    copy, config.stagingFolder, [this](const RelaunchPlan& plan) { plans << plan; });
                config.allowsPlainHttp = true;
                return std::make_unique<AppcastUpdater>(driver, feedDelegate, std::move(config));
            });
        return updater;
    }

    // Serves version 1.1.0 whose program is `program`, and runs the update to its install.
    void update(QuelmUpdater& updater, const QByteArray& program) {
        // The archive holds version 1.1.0 with the given program bytes and is signed with the
        // fixture key, so it passes verification.
        const QByteArray archive =
            tarGz({{QStringLiteral("Quelm.app/Contents/Info.plist"),
                    Plist::serialize(QVariantMap{{QStringLiteral("CFBundleVersion"), QStringLiteral("1.1.0")},
                                                 {QStringLiteral("CFBundleExecutable"), QStringLiteral("Quelm")}})},
                   {QStringLiteral("Quelm.app/Contents/MacOS/Quelm"), program}});
        server.route(QStringLiteral("/appcast.xml"), 200,
                     feed(QStringLiteral("1.1.0"), archive.size(), Ed25519::sign(archive, keys.privateKey)));
        server.route(QStringLiteral("/Quelm.tar.gz"), 200, archive);
        updater.start();
        updater.checkNow();
        ASSERT_TRUE(test::waitUntil([&] { return updater.phase().kind == Kind::available; }));
        // A replaceable copy has no reason to block the install.
        EXPECT_EQ(updater.installBlocked(), std::nullopt);
        updater.installNow();
        // Waits for either a relaunch plan or a failure, then requires exactly one plan.
        ASSERT_TRUE(test::waitUntil([&] { return !plans.isEmpty() || updater.phase().kind == Kind::failed; }, 20000))
            << updater.phase().message.toStdString();
        ASSERT_EQ(plans.size(), 1) << updater.phase().message.toStdString();
    }

    QList<RelaunchPlan> plans;
};

} // namespace

TEST_F(ReplacingInstallTest, AFolderInstallIsReplacedInOneStepAndTheNewVersionStartsInItsPlace) {
    const QString copy = writeCopy(home(QStringLiteral("Applications/Quelm.app")), QStringLiteral("1.0.0"),
                                   startNoter(QStringLiteral("1.0.0")));
    // Given the executable path and no AppImage path, runningCopyOf reports a folder copy rooted
    // at the bundle folder.
    const RunningCopy running = runningCopyOf(copy + QStringLiteral("/Contents/MacOS/Quelm"), QString());
    ASSERT_EQ(running, (RunningCopy{RunningCopy::Kind::folder, copy}));
    auto updater = makeReplacingUpdater(running);
    update(*updater, startNoter(QStringLiteral("1.1.0")));

    // The new version is in place, the old one kept beside it under a hidden name until the new one starts.
    const QString kept = home(QStringLiteral("Applications/.Quelm.app.quelm-old"));
    EXPECT_EQ(plistVersion(copy), u"1.1.0");
    EXPECT_EQ(plistVersion(kept), u"1.0.0");
    EXPECT_EQ(plans[0].program, (copy + QStringLiteral("/Contents/MacOS/Quelm")).toStdString());
    // The install record in the staging folder is what finishInstalledUpdate later reads.
    EXPECT_TRUE(QFile::exists(installRecordPath(Files::supportFolder() + QStringLiteral("/Updates"))));

    // The relaunch starts the new version in the process's place.
    EXPECT_EQ(relaunchInChild(plans[0]), 0);
    EXPECT_EQ(test::readFile(home(QStringLiteral("starts"))), QByteArray("started 1.1.0\n"));

    // Started, the new version lets the old copy go; another copy leaves the record alone.
    const QString records = Files::supportFolder() + QStringLiteral("/Updates");
    // A copy path other than the recorded one leaves both the kept folder and the record in place;
    // the matching path removes them and keeps the new version.
    finishInstalledUpdate(records, home(QStringLiteral("Elsewhere/Quelm.app")));
    EXPECT_TRUE(QFileInfo::exists(kept));
    finishInstalledUpdate(records, copy);
    EXPECT_FALSE(QFileInfo::exists(kept));
    EXPECT_FALSE(QFile::exists(installRecordPath(records)));
    EXPECT_EQ(plistVersion(copy), u"1.1.0");
}

TEST_F(ReplacingInstallTest, ANewVersionThatCannotStartGivesTheOldOneItsPlaceBack) {
    const QString copy = writeCopy(home(QStringLiteral("Applications/Quelm.app")), QStringLiteral("1.0.0"),
                                   startNoter(QStringLiteral("1.0.0")));
    auto updater = makeReplacingUpdater(runningCopyOf(copy + QStringLiteral("/Contents/MacOS/Quelm"), QString()));
    // The new program names an interpreter that does not exist, so it cannot start. The relaunch
    // then puts the old copy back and starts it: the exit code is 0, the old script notes its
    // start, and the plist is back to 1.0.0.
    update(*updater, "#!/nonexistent/interpreter\n");
    EXPECT_EQ(plistVersion(copy), u"1.1.0");
    EXPECT_EQ(relaunchInChild(plans[0]), 0);
    EXPECT_EQ(test::readFile(home(QStringLiteral("starts"))), QByteArray("started 1.0.0\n"));
    EXPECT_EQ(plistVersion(copy), u"1.0.0");
}

TEST_F(ReplacingInstallTest, AnAppImageIsRenamedOverAndStartsAgain) {
    const QString image = test::writeFile(home(QStringLiteral("Applications/Quelm.AppImage")), startNoter("1.0.0"));
    QFile::setPermissions(image, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A running path under a mount point plus the image path makes an AppImage copy whose path is
    // the image file itself.
    const RunningCopy running = runningCopyOf(QStringLiteral("/tmp/.mount_Quelm/usr/bin/quelm"), image);
    ASSERT_EQ(running, (RunningCopy{RunningCopy::Kind::appImage, image}));
    auto updater = makeReplacingUpdater(running);
    update(*updater, startNoter(QStringLiteral("1.1.0")));
    // The image file now holds the new program and is still executable; the old file is kept under
    // the dotted ".quelm-old" name until the update is finished.
    EXPECT_EQ(test::readFile(image), startNoter(QStringLiteral("1.1.0")));
    EXPECT_TRUE(QFileInfo(image).isExecutable());
    const QString kept = home(QStringLiteral("Applications/.Quelm.AppImage.quelm-old"));
    EXPECT_EQ(test::readFile(kept), startNoter(QStringLiteral("1.0.0")));
    EXPECT_EQ(relaunchInChild(plans[0]), 0);
    EXPECT_EQ(test::readFile(home(QStringLiteral("starts"))), QByteArray("started 1.1.0\n"));
    finishInstalledUpdate(Files::supportFolder() + QStringLiteral("/Updates"), image);
    EXPECT_FALSE(QFileInfo::exists(kept));
}

TEST(RunningCopyTest, OnlyACopyTheUserMayChangeReplacesItself) {
    test::TempHome home;
    // A system path, and a loose program not laid out as a bundle, both count as fixed copies that
    // do not replace themselves.
    EXPECT_EQ(runningCopyOf(QStringLiteral("/usr/bin/quelm"), QString()).kind, RunningCopy::Kind::fixed);
    const QString loose = test::writeFile(home(QStringLiteral("build/quelm")), "#!/bin/sh\n");
    EXPECT_EQ(runningCopyOf(loose, QString()), (RunningCopy{RunningCopy::Kind::fixed, loose}))
        << "a program not laid out as a bundle";
    setCurrentLanguage(AppLanguage::english);
    // whyNotReplaceable gives a reason for the loose copy.
    const std::optional<QString> why = whyNotReplaceable(runningCopyOf(loose, QString()));
    ASSERT_TRUE(why);
    // Its message is a text of the tables.
    setCurrentLanguage(AppLanguage::french);
    // The same reason shown after a language switch comes out in French, so it is translated when
    // displayed.
    EXPECT_TRUE(localized(*why).startsWith(QStringLiteral("Cette copie de Quelm"))) << localized(*why).toStdString();
    setCurrentLanguage(AppLanguage::english);
    // Skipped as root, since root can write to the folder whatever its permissions.
    if (::geteuid() != 0) {
        // A bundle in a folder this user cannot write (installed for everyone) stays as it is.
        const QString folder = writeCopy(home(QStringLiteral("Shared/Quelm.app")), QStringLiteral("1"), "#!/bin/sh\n");
        // The parent folder loses write permission, so the bundle cannot be replaced there and
        // counts as fixed.
        QFile::setPermissions(home(QStringLiteral("Shared")), QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_EQ(runningCopyOf(folder + QStringLiteral("/Contents/MacOS/Quelm"), QString()).kind,
                  RunningCopy::Kind::fixed);
        // Write permission is given back so the temporary home can be removed afterwards.
        QFile::setPermissions(home(QStringLiteral("Shared")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}
