// shadPS4's Linux AppImage, installed by the program itself: the build is looked up, downloaded from a
// local HTTPS server standing for GitHub, checked against the release's digest, taken out of its archive
// and put in place in ~/Applications without a moment where no version is there.

#include "FpsSupport.h"
#include "emulators/AppFinder.h"
#include "support/LocalServer.h"
#include "support/RedirectedHttp.h"
#include "support/TestCertificate.h"

#include "emulators/EmulatorLookup.h"
#include "emulators/Emulators.h"
#include "emulators/ReleaseLookup.h"
#include "emulators/ShadPS4Install.h"
#include "l10n/Localization.h"
#include "platform/Files.h"
#include "platform/UserDefaults.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace quelm {
namespace shadps4_install_test {

using test::ArchiveEntry;
using test::makeArchive;

const QString kLatest = QStringLiteral("/repos/shadps4-emu/shadPS4/releases/latest");
const QString kDownloads = QStringLiteral("/shadps4-emu/shadPS4/releases/download/v.0.12.0/");

// An AppImage as far as the installer looks: an ELF program.
QByteArray appImageBytes(const QByteArray& version) {
    // The literal is split so that the hex escape ends before 'E', which is itself a hex digit;
    // the explicit length 4 keeps exactly those four bytes, and the version after them makes each
    // build's bytes differ.
    return QByteArray("\x7f"
                      "ELF",
                      4) +
           "shadPS4 " + version;
}

// Lowercase hex of 64 characters, the form installDownloaded is given and the form written after
// "sha256:" in a record.
QString sha256(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A release record holding only tag_name and assets, the fields parseLatestRelease and the
// installer are fed here.
QByteArray record(const QString& tag, const QJsonArray& assets) {
    return QJsonDocument(QJsonObject{{"tag_name", tag}, {"assets", assets}}).toJson();
}

// With an empty digest the asset has no "digest" key at all, and the download URL is always
// github.com plus kDownloads plus the name, whatever tag the record carries.
QJsonObject asset(const QString& name, const QString& digest = {}) {
    QJsonObject a{{"name", name}, {"browser_download_url", QStringLiteral("https://github.com") + kDownloads + name}};
    if (!digest.isEmpty()) a.insert("digest", digest);
    return a;
}

// The files of the desktop's Trash.
QStringList trashed(const test::TempHome& home) {
    // Only files are listed, hidden ones included; the update test expects exactly one here
    // afterwards.
    QStringList out;
    QDirIterator it(home(QStringLiteral(".local/share/Trash/files")), QDir::Files | QDir::Hidden);
    while (it.hasNext()) out << it.next();
    return out;
}

class ShadPS4InstallTest : public test::HomeTest {
protected:
    Emulators::AppFinder finder; // the finder's memory, fresh for each test
    // English, so the error strings compared below are the ones produced.
    void SetUp() override {
        setCurrentLanguage(AppLanguage::english);
        // The desktop's data folder, where the Trash is made on first use.
        QDir().mkpath(home(QStringLiteral(".local/share")));
    }

    // Where the SDL AppImage goes when no other path is recorded; outcome.path and the files read
    // back are compared with it.
    QString installed() const { return home(QStringLiteral("Applications/Shadps4-sdl.AppImage")); }
    QString scratch() const { return home(QStringLiteral("scratch")); }
    // Writes the bytes under home/download/<name> and returns that path, standing as the finished
    // download handed to installDownloaded.
    QString download(const QString& name, const QByteArray& bytes) {
        return test::writeFile(home(QStringLiteral("download/") + name), bytes);
    }
};

TEST(ShadPS4BuildChoiceTest, PicksTheLinuxBuildForThisProcessor) {
    struct Case {
        const char* what;
        QStringList names;
        std::optional<qsizetype> chosen;
    };
    // Each case gives the asset names in order and the index linuxBuildIndex must return; in the
    // first, the Linux SDL build at index 3 wins over the Linux Qt build at index 1 and the other
    // systems' builds.
    const QList<Case> cases = {
        {"the SDL build before the Qt one and the other systems'",
         {"shadps4-macos-sdl-0.12.0.zip", "shadps4-linux-qt-0.12.0.zip", "shadps4-win64-sdl-0.12.0.zip",
          "shadps4-linux-sdl-0.12.0.zip"},
         3},
        {"another processor's build is passed over",
         {"shadps4-linux-sdl-aarch64.zip", "shadps4-linux-sdl-x86_64.zip"},
         1},
        {"an AppImage asset counts without the word", {"notes.txt", "Shadps4-sdl.AppImage"}, 1},
        {"debug builds last", {"shadps4-linux-sdl-debug.zip", "shadps4-linux-sdl.tar.gz"}, 1},
        {"no Linux build", {"shadps4-macos-sdl.zip", "shadps4-linux-sdl.deb"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QJsonArray assets;
        for (const QString& name : c.names) assets.append(asset(name));
        EXPECT_EQ(ShadPS4::linuxBuildIndex(assets), c.chosen);
    }
    // The tag "v.0.12.0" yields the version "0.12.0", and a digest of 64 'A' comes back as 64 'a'.
    const auto release = ShadPS4::parseLatestRelease(
        record(QStringLiteral("v.0.12.0"), {asset("shadps4-linux-sdl-0.12.0.zip", "sha256:" + QString(64, 'A'))}));
    ASSERT_TRUE(release);
    EXPECT_EQ(release->version, u"0.12.0");
    EXPECT_EQ(release->sha256, QString(64, 'a'));
    // Four hex digits after "sha256:" are not a full digest, so the whole record is refused.
    EXPECT_FALSE(ShadPS4::parseLatestRelease(record("v1", {asset("shadps4-linux-sdl.zip", "sha256:12ab")})))
        << "a damaged digest installs nothing";
}

TEST_F(ShadPS4InstallTest, TakesTheAppImageOutOfItsArchivesAndChecksIt) {
    struct Case {
        const char* what;
        QString name;
        QByteArray bytes;
        bool rightDigest; // the release's digest is the download's (else another one)
        std::optional<QString> error;
    };
    // The same AppImage is expected out of every successful case, whether it sits in a folder, in
    // a nested archive or is downloaded bare.
    const QByteArray image = appImageBytes("1");
    const QByteArray inner = makeArchive({{"Shadps4-sdl.AppImage", image}});
    const QList<Case> cases = {
        {"an archive holding the AppImage in a folder", "shadps4-linux-sdl.zip",
         makeArchive({{"shadps4-linux-sdl/", {}, ArchiveEntry::Type::folder},
                      {"shadps4-linux-sdl/Shadps4-sdl.AppImage", image}}),
         true, std::nullopt},
        {"an archive inside the archive", "artifact.zip", makeArchive({{"shadps4-linux-sdl.zip", inner}}), true,
         std::nullopt},
        {"the AppImage itself", "Shadps4-sdl.AppImage", image, true, std::nullopt},
        {"a digest that does not match", "shadps4-linux-sdl.zip", inner, false,
         QStringLiteral("The download doesn't match the release's checksum. Nothing was installed.")},
        {"no AppImage inside", "shadps4-linux-sdl.zip", makeArchive({{"README.md", "hello"}}), true,
         QStringLiteral("The download doesn't contain shadPS4.")},
        {"an AppImage that is no program of this system", "shadps4-linux-sdl.zip",
         makeArchive({{"Shadps4-sdl.AppImage", "MZ not an ELF"}}), true,
         QStringLiteral("The download isn't a build for this system. Nothing was installed.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared before each case so an error case's check that nothing is installed isn't
        // satisfied or spoiled by the case before it.
        QFile::remove(installed());
        const QString file = download(c.name, c.bytes);
        // The right digest is that of the downloaded bytes as a whole (the archive, not the
        // AppImage inside); otherwise 64 zeros, which none of these downloads has.
        const QString digest = c.rightDigest ? sha256(c.bytes) : QString(64, '0');
        const ShadPS4::Outcome outcome = ShadPS4::installDownloaded(file, c.name, digest, scratch());
        EXPECT_EQ(outcome.error, c.error);
        // A failure returns no path and must leave no AppImage in place.
        if (c.error) {
            EXPECT_FALSE(outcome.path);
            EXPECT_FALSE(QFile::exists(installed()));
            continue;
        }
        ASSERT_EQ(outcome.path, installed());
        EXPECT_EQ(test::readFile(installed()), image);
        // The installed AppImage must be runnable, not just present.
        EXPECT_TRUE(QFileInfo(installed()).isExecutable());
    }
}

TEST_F(ShadPS4InstallTest, AnUpdateReplacesTheInstalledAppImageAndTrashesTheOldOne) {
    test::writeFile(installed(), appImageBytes("old"));
    const QString file = download(QStringLiteral("Shadps4-sdl.AppImage"), appImageBytes("new"));
    // No digest is given, so none is checked; the name passed is the download's own file name.
    const ShadPS4::Outcome outcome =
        ShadPS4::installDownloaded(file, QFileInfo(file).fileName(), std::nullopt, scratch());
    ASSERT_EQ(outcome.path, installed());
    EXPECT_EQ(test::readFile(installed()), appImageBytes("new"));
    const QStringList trash = trashed(home);
    // The replaced AppImage went to the Trash as one file holding the old bytes.
    ASSERT_EQ(trash.size(), 1);
    EXPECT_EQ(test::readFile(trash.first()), appImageBytes("old"));
    EXPECT_TRUE(QDir(home(QStringLiteral("Applications"))).entryList(QDir::Files | QDir::Hidden).size() == 1)
        << "no staged or kept copy is left beside it";

    // A located AppImage elsewhere is the one replaced.
    const QString located = test::writeFile(home(QStringLiteral("Emus/Shadps4-qt.AppImage")), appImageBytes("mine"));
    // A recorded emulatorPath.shadps4 takes priority over the Applications folder as the place to
    // replace.
    UserDefaults::standard().set(QStringLiteral("emulatorPath.shadps4"), located);
    EXPECT_EQ(ShadPS4::destination(QStringLiteral("Shadps4-sdl.AppImage")), located);
}

// The whole road: the release record and the build from a local HTTPS server, the version recorded.
TEST_F(ShadPS4InstallTest, InstallsTheLatestReleaseFromAnHttpsServer) {
    const test::TestCertificate certificate;
    // Without a usable certificate the HTTPS server can't run, and the reason is printed.
    if (certificate.certificate.isNull()) GTEST_SKIP() << certificate.why.constData();
    test::LocalServer server(certificate.serverConfiguration());
    const QByteArray image = appImageBytes("0.12.0");
    const QByteArray archive = makeArchive({{"shadps4-linux-sdl-0.12.0/Shadps4-sdl.AppImage", image}});
    // Three assets; only the Linux SDL one carries a digest, and it is the one the installer must
    // pick and check.
    server.route(
        kLatest, 200,
        record(QStringLiteral("v.0.12.0"), {asset("shadps4-macos-sdl-0.12.0.zip"), asset("shadps4-linux-qt-0.12.0.zip"),
                                            asset("shadps4-linux-sdl-0.12.0.zip", "sha256:" + sha256(archive))}));
    server.route(kDownloads + QStringLiteral("shadps4-linux-sdl-0.12.0.zip"), 200, archive);
    // The release lookup is sent to the local server instead of the real API host.
    UserDefaults::standard().set(QStringLiteral("githubAPIHost"), server.base());
    test::RedirectedHttp api(QStringLiteral("https://none.invalid"), QString(), {certificate.certificate});
    // Requests for github.com go to the local server, and each URL asked for is recorded in
    // requested.
    test::RedirectedHttpClient github(QStringLiteral("https://github.com"), server.base(), {certificate.certificate});

    ShadPS4::Installer installer;
    // The outer optional stays empty until finished fires; the inner one is empty on success and
    // holds the message on failure.
    std::optional<std::optional<QString>> finished;
    QObject listener;
    QObject::connect(&installer, &ShadPS4::Installer::finished, &listener,
                     [&](const std::optional<QString>& error) { finished = error; });
    installer.installLatest();
    EXPECT_TRUE(installer.busy());
    // Asked again while busy, no second install starts: the server sees the latest-release path
    // only once below.
    installer.installLatest(); // one install at a time
    ASSERT_TRUE(test::waitUntil([&] { return finished.has_value(); }, 30000));
    EXPECT_EQ(*finished, std::nullopt);
    EXPECT_FALSE(installer.busy());

    // The only request through github.com is the chosen build's download.
    EXPECT_EQ(github.requested,
              QList<QUrl>{QUrl(QStringLiteral("https://github.com") + kDownloads + "shadps4-linux-sdl-0.12.0.zip")});
    EXPECT_EQ(server.count(kLatest), 1);
    EXPECT_EQ(test::readFile(installed()), image);
    EXPECT_EQ(ShadPS4::installedVersion(installed()), u"0.12.0");
    // The free installedVersion gives the same answer as the installer's own.
    EXPECT_EQ(installedVersion(installed()), u"0.12.0") << "the updates card reads it";
    EXPECT_EQ(ShadPS4::appPath(), installed()) << "the finder finds it";
    // The download folder is either gone or empty after the install.
    EXPECT_FALSE(QDir(Files::supportFolder() + QStringLiteral("/Downloads/shadPS4")).exists() &&
                 !QDir(Files::supportFolder() + QStringLiteral("/Downloads/shadPS4")).isEmpty())
        << "the download is cleared";
    // Changed by hand since, it is no longer the version installed.
    test::writeFile(installed(), appImageBytes("mine"));
    // The recorded version belongs to the bytes installed; once they change, no version is
    // reported.
    EXPECT_EQ(ShadPS4::installedVersion(installed()), std::nullopt);

    // A wrong digest leaves the installed AppImage as it is and says why.
    server.route(
        kLatest, 200,
        record(QStringLiteral("v.0.13.0"), {asset("shadps4-linux-sdl-0.12.0.zip", "sha256:" + QString(64, 'b'))}));
    finished.reset();
    installer.installLatest();
    ASSERT_TRUE(test::waitUntil([&] { return finished.has_value(); }, 30000));
    EXPECT_EQ(*finished, QStringLiteral("The download doesn't match the release's checksum. Nothing was installed."));
    // error() keeps the message that finished carried.
    EXPECT_EQ(installer.error(), *finished);
    EXPECT_EQ(test::readFile(installed()), appImageBytes("mine"));

    // No answer from GitHub.
    server.route(kLatest, 500, "{}");
    finished.reset();
    installer.installLatest();
    ASSERT_TRUE(test::waitUntil([&] { return finished.has_value(); }, 30000));
    EXPECT_EQ(*finished,
              QStringLiteral("Couldn't reach shadPS4's GitHub page. Check your Internet connection and try again."));
}

} // namespace shadps4_install_test
} // namespace quelm
