// The latest-release lookup and the installer's hand-over, against release records served on 127.0.0.1.

#include "AddOnFixtures.h"
#include "support/LocalServer.h"
#include "support/RedirectedHttp.h"

#include "emulators/ReleaseAssets.h"
#include "emulators/ShadPS4Install.h"
#include "platform/TerminalLauncher.h"
#include "shell/Shell.h"
#include "support/ScopedService.h"
#include "support/fakes/FakeTerminalLauncher.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace quelm {
namespace {

// The API path the RedirectedHttp below sends to the local server, where each test routes its
// answer.
const QString kPath = QStringLiteral("/repos/shadps4-emu/shadPS4/releases/latest");
// The only accepted download prefix: shadPS4's own repository, over https, at tag v.0.12.0.
const QString kDownloads = QStringLiteral("https://github.com/shadps4-emu/shadPS4/releases/download/v.0.12.0/");
// A 64-hex-digit digest, expected back as the release's sha256 once its "sha256:" prefix is
// removed.
const QString kSum = QStringLiteral("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");

// An empty url means the asset lies under kDownloads, the accepted form; a digest is added only
// when given.
QJsonObject asset(const QString& name, const QString& url = {}, const QString& digest = {}) {
    QJsonObject a{{"name", name}, {"browser_download_url", url.isEmpty() ? kDownloads + name : url}};
    if (!digest.isEmpty()) a.insert("digest", digest);
    return a;
}

// An undefined tag or assets is left out of the record entirely, so a record can lack either
// field.
QByteArray record(const QJsonValue& tag, const QJsonValue& assets) {
    QJsonObject o;
    if (!tag.isUndefined()) o.insert("tag_name", tag);
    if (!assets.isUndefined()) o.insert("assets", assets);
    return QJsonDocument(o).toJson();
}

// Each address breaks one rule: http, a look-alike host, the path on another host, a user name,
// port 8443, another owner, a file scheme or ftp. Each is rejected on its own and also makes the
// whole release unreadable. Only the kDownloads form is accepted.
TEST(ReleaseChoiceTest, RefusesArchiveAddressesOffTheReleaseHost) {
    const QStringList hostile = {
        QStringLiteral("http://github.com/shadps4-emu/shadPS4/releases/download/v1/shadps4-linux-sdl.zip"),
        QStringLiteral(
            "https://github.com.evil.example/shadps4-emu/shadPS4/releases/download/v1/shadps4-linux-sdl.zip"),
        QStringLiteral(
            "https://evil.example/github.com/shadps4-emu/shadPS4/releases/download/v1/shadps4-linux-sdl.zip"),
        QStringLiteral("https://me@github.com/shadps4-emu/shadPS4/releases/download/v1/shadps4-linux-sdl.zip"),
        QStringLiteral("https://github.com:8443/shadps4-emu/shadPS4/releases/download/v1/shadps4-linux-sdl.zip"),
        QStringLiteral("https://github.com/someone-else/shadPS4/releases/download/v1/shadps4-linux-sdl.zip"),
        QStringLiteral("file:///etc/shadps4-linux-sdl.zip"),
        QStringLiteral("ftp://github.com/shadps4-emu/shadPS4/releases/download/v1/shadps4-linux-sdl.zip"),
    };
    for (const QString& url : hostile) {
        SCOPED_TRACE(url.toStdString());
        EXPECT_FALSE(ShadPS4::isAcceptedArchiveURL(QUrl(url)));
        EXPECT_FALSE(ShadPS4::parseLatestRelease(record("v1", QJsonArray{asset("shadps4-linux-sdl.zip", url)})));
    }
    EXPECT_TRUE(ShadPS4::isAcceptedArchiveURL(QUrl(kDownloads + QStringLiteral("shadps4-linux-sdl.zip"))));
}

// Digit runs become numbers, and text with no digits gives an empty list. A run too large for
// qint64 becomes 0, so "99999999999999999999.1" gives 0, 1. versionText strips the "v." prefix and
// leaves an empty text empty.
TEST(ReleaseChoiceTest, VersionNumbers) {
    EXPECT_EQ(versionNumbers(QStringLiteral("v1.2.3-45")), (QList<qint64>{1, 2, 3, 45}));
    EXPECT_EQ(versionNumbers(QStringLiteral("0.0.34-910")), (QList<qint64>{0, 0, 34, 910}));
    EXPECT_EQ(versionNumbers(QStringLiteral("nightly")), QList<qint64>{});
    EXPECT_EQ(versionNumbers(QStringLiteral("99999999999999999999.1")), (QList<qint64>{0, 1}));
    EXPECT_EQ(versionText(QStringLiteral("v.0.12.0")), QStringLiteral("0.12.0"));
    EXPECT_EQ(versionText(QString()), QString());
}

// RedirectedHttp sends requests for the release API to the local server. The fake terminal records
// anything the installer would open.
class ReleaseServerTest : public test::AddOnTest {
protected:
    test::LocalServer server;
    test::RedirectedHttp http{ShadPS4::releaseAPIBase(), server.base()}; // the GitHub API, served here
    FakeTerminalLauncher terminal;
    test::ScopedService<TerminalLauncher> terminalInPlace{terminal};
    QObject context;
};

TEST_F(ReleaseServerTest, AsksTheLatestReleaseRecordAndReadsIt) {
    server.route(kPath, 200,
                 record("v.0.12.0", QJsonArray{asset("shadps4-linux-sdl-0.12.0.zip", {}, "sha256:" + kSum)}));
    // The outer optional is set when the callback runs; the inner one holds the release, or
    // nothing.
    std::optional<std::optional<ShadPS4::Release>> got;
    ShadPS4::latestRelease(&context, [&](std::optional<ShadPS4::Release> r) { got = r; });
    ASSERT_TRUE(test::waitUntil([&] { return got.has_value(); }));
    ASSERT_TRUE(got->has_value());
    EXPECT_EQ((*got)->version, QStringLiteral("0.12.0"));
    EXPECT_EQ((*got)->sha256, kSum);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().path, kPath);
    EXPECT_EQ(server.requests().first().userAgent, QByteArray("Quelm"));
}

// A 404 body is parsed like any other body; this one has no tag_name or assets, so it gives no
// release.
TEST_F(ReleaseServerTest, AnErrorStatusIsReadLikeAnyBody) {
    server.route(kPath, 404, "{\"message\":\"Not Found\"}");
    std::optional<std::optional<ShadPS4::Release>> got;
    ShadPS4::latestRelease(&context, [&](std::optional<ShadPS4::Release> r) { got = r; });
    ASSERT_TRUE(test::waitUntil([&] { return got.has_value(); }));
    EXPECT_FALSE(got->has_value());
}

// The three bodies have only a macOS asset, are not JSON, or have the Linux asset over http. Each
// gives the same message, as does a server that cannot be reached. Nothing is opened in a terminal
// and no Applications folder is made.
TEST_F(ReleaseServerTest, InstallWithoutAUsableReleaseSaysSoAndInstallsNothing) {
    const QString message =
        QStringLiteral("Couldn't reach shadPS4's GitHub page. Check your Internet connection and try again.");
    ShadPS4::Installer installer;
    std::optional<std::optional<QString>> got;
    QObject::connect(&installer, &ShadPS4::Installer::finished, &context,
                     [&](const std::optional<QString>& m) { got = m; });
    for (const QByteArray& body :
         {record("v1", QJsonArray{asset("shadps4-macos.zip")}), QByteArray("not json"),
          record("v1", QJsonArray{asset(
                           "shadps4-linux-sdl.zip",
                           "http://github.com/shadps4-emu/shadPS4/releases/download/v1/shadps4-linux-sdl.zip")})}) {
        server.route(kPath, 200, body);
        // Cleared before each try so that the wait sees this install's answer, not the one before
        // it.
        got.reset();
        installer.installLatest();
        ASSERT_TRUE(test::waitUntil([&] { return got.has_value(); }));
        EXPECT_EQ(*got, message);
    }
    // A server that is not there at all.
    http.setTarget(QStringLiteral("http://127.0.0.1:1"));
    got.reset();
    installer.installLatest();
    ASSERT_TRUE(test::waitUntil([&] { return got.has_value(); }));
    EXPECT_EQ(*got, message);
    EXPECT_TRUE(terminal.opened.isEmpty());
    EXPECT_FALSE(QDir(home(QStringLiteral("Applications"))).exists());
}

} // namespace
} // namespace quelm
