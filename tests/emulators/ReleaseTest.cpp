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

const QString kPath = QStringLiteral("/repos/shadps4-emu/shadPS4/releases/latest");
const QString kDownloads = QStringLiteral("https://github.com/shadps4-emu/shadPS4/releases/download/v.0.12.0/");
const QString kSum = QStringLiteral("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");

QJsonObject asset(const QString& name, const QString& url = {}, const QString& digest = {}) {
    QJsonObject a{{"name", name}, {"browser_download_url", url.isEmpty() ? kDownloads + name : url}};
    if (!digest.isEmpty()) a.insert("digest", digest);
    return a;
}

QByteArray record(const QJsonValue& tag, const QJsonValue& assets) {
    QJsonObject o;
    if (!tag.isUndefined()) o.insert("tag_name", tag);
    if (!assets.isUndefined()) o.insert("assets", assets);
    return QJsonDocument(o).toJson();
}

TEST(ReleaseChoiceTest, PicksTheMacArchiveOfARecordAndItsDigest) {
    struct Case {
        const char* what;
        QByteArray body;
        std::optional<QString> archive; // file name under the release downloads; nothing: no release
        QString version;
        std::optional<QString> sha256;
    };
    const QString linux = QStringLiteral("shadps4-linux-qt-0.12.0.zip");
    const QString mac = QStringLiteral("shadps4-macos-qt-0.12.0.zip");
    const QList<Case> cases = {
        {"the macOS archive among others, with its digest",
         record("v.0.12.0",
                QJsonArray{asset(linux, {}, "sha256:" + QString(64, 'a')), asset(mac, {}, "sha256:" + kSum.toUpper()),
                           asset("shadps4-win64-qt-0.12.0.zip")}),
         mac, "0.12.0", kSum},
        {"arm64 before a plain build",
         record("v1.2", QJsonArray{asset("shadps4-macos.zip"), asset("shadps4-macos-arm64.zip")}),
         QStringLiteral("shadps4-macos-arm64.zip"), "1.2", std::nullopt},
        {"universal before Intel",
         record("v1", QJsonArray{asset("shadps4-macos-x86_64.tar.gz"), asset("shadps4-macOS-universal.dmg")}),
         QStringLiteral("shadps4-macOS-universal.dmg"), "1", std::nullopt},
        {"debug and symbols last",
         record("v1", QJsonArray{asset("shadps4-macos-debug.zip"), asset("shadps4-macos-symbols.tar.xz"),
                                 asset("shadps4-osx.zip")}),
         QStringLiteral("shadps4-osx.zip"), "1", std::nullopt},
        {"ties keep the earlier asset",
         record("v1", QJsonArray{asset("shadps4-darwin-a.zip"), asset("shadps4-darwin-b.zip")}),
         QStringLiteral("shadps4-darwin-a.zip"), "1", std::nullopt},
        {"a lone low-scoring archive still counts", record("v1", QJsonArray{asset("shadps4-macos-x64-debug.zip")}),
         QStringLiteral("shadps4-macos-x64-debug.zip"), "1", std::nullopt},
        {"a tag without digits gives an empty version", record("nightly", QJsonArray{asset(mac)}), mac, "",
         std::nullopt},
        {"another digest algorithm is not a checksum", record("v1", QJsonArray{asset(mac, {}, "sha512:abcd")}), mac,
         "1", std::nullopt},
        {"no macOS archive", record("v1", QJsonArray{asset(linux), asset("shadps4-macos.pkg")}), std::nullopt, "",
         std::nullopt},
        {"no tag", record(QJsonValue::Undefined, QJsonArray{asset(mac)}), std::nullopt, "", std::nullopt},
        {"a tag that is not text", record(12, QJsonArray{asset(mac)}), std::nullopt, "", std::nullopt},
        {"assets of another shape", record("v1", QJsonObject{{"name", mac}}), std::nullopt, "", std::nullopt},
        {"not a JSON object", QByteArray("[1,2]"), std::nullopt, "", std::nullopt},
        {"an error page", QByteArray("{\"message\":\"API rate limit exceeded\"}"), std::nullopt, "", std::nullopt},
        {"a damaged SHA-256 digest", record("v1", QJsonArray{asset(mac, {}, "sha256:12ab")}), std::nullopt, "",
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<ShadPS4::Release> release = ShadPS4::parseLatestRelease(c.body);
        ASSERT_EQ(release.has_value(), c.archive.has_value());
        if (!release) continue;
        EXPECT_EQ(release->archiveURL, QUrl(kDownloads + *c.archive));
        EXPECT_EQ(release->version, c.version);
        EXPECT_EQ(release->sha256, c.sha256);
    }
}

TEST(ReleaseChoiceTest, RefusesArchiveAddressesOffTheReleaseHost) {
    const QStringList hostile = {
        QStringLiteral("http://github.com/shadps4-emu/shadPS4/releases/download/v1/shadps4-macos.zip"),
        QStringLiteral("https://github.com.evil.example/shadps4-emu/shadPS4/releases/download/v1/shadps4-macos.zip"),
        QStringLiteral("https://evil.example/github.com/shadps4-emu/shadPS4/releases/download/v1/shadps4-macos.zip"),
        QStringLiteral("https://me@github.com/shadps4-emu/shadPS4/releases/download/v1/shadps4-macos.zip"),
        QStringLiteral("https://github.com:8443/shadps4-emu/shadPS4/releases/download/v1/shadps4-macos.zip"),
        QStringLiteral("https://github.com/someone-else/shadPS4/releases/download/v1/shadps4-macos.zip"),
        QStringLiteral("file:///etc/shadps4-macos.zip"),
        QStringLiteral("ftp://github.com/shadps4-emu/shadPS4/releases/download/v1/shadps4-macos.zip"),
    };
    for (const QString& url : hostile) {
        SCOPED_TRACE(url.toStdString());
        EXPECT_FALSE(ShadPS4::isAcceptedArchiveURL(QUrl(url)));
        EXPECT_FALSE(ShadPS4::parseLatestRelease(record("v1", QJsonArray{asset("shadps4-macos.zip", url)})));
    }
    EXPECT_TRUE(ShadPS4::isAcceptedArchiveURL(QUrl(kDownloads + QStringLiteral("shadps4-macos-qt.zip"))));
}

TEST(ReleaseChoiceTest, VersionNumbers) {
    EXPECT_EQ(versionNumbers(QStringLiteral("v1.2.3-45")), (QList<qint64>{1, 2, 3, 45}));
    EXPECT_EQ(versionNumbers(QStringLiteral("0.0.34-910")), (QList<qint64>{0, 0, 34, 910}));
    EXPECT_EQ(versionNumbers(QStringLiteral("nightly")), QList<qint64>{});
    EXPECT_EQ(versionNumbers(QStringLiteral("99999999999999999999.1")), (QList<qint64>{0, 1}));
    EXPECT_EQ(versionText(QStringLiteral("v.0.12.0")), QStringLiteral("0.12.0"));
    EXPECT_EQ(versionText(QString()), QString());
}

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
                 record("v.0.12.0", QJsonArray{asset("shadps4-macos-qt-0.12.0.zip", {}, "sha256:" + kSum)}));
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

TEST_F(ReleaseServerTest, AnErrorStatusIsReadLikeAnyBody) {
    server.route(kPath, 404, "{\"message\":\"Not Found\"}");
    std::optional<std::optional<ShadPS4::Release>> got;
    ShadPS4::latestRelease(&context, [&](std::optional<ShadPS4::Release> r) { got = r; });
    ASSERT_TRUE(test::waitUntil([&] { return got.has_value(); }));
    EXPECT_FALSE(got->has_value());
}

TEST_F(ReleaseServerTest, InstallHandsTheScriptToTheTerminal) {
    server.route(kPath, 200,
                 record("v.0.12.0", QJsonArray{asset("shadps4-macos-qt-0.12.0.zip", {}, "sha256:" + kSum)}));
    std::optional<std::optional<QString>> got;
    ShadPS4::install(&context, [&](std::optional<QString> m) { got = m; });
    ASSERT_TRUE(test::waitUntil([&] { return got.has_value(); }));
    EXPECT_EQ(*got, std::nullopt);
    const QString script = terminalScriptPath(QStringLiteral("install-shadps4"));
    EXPECT_EQ(terminal.opened, QStringList{script});
    const QString text = QString::fromUtf8(test::readFile(script));
    EXPECT_TRUE(text.startsWith(QStringLiteral("#!/bin/zsh\n")));
    EXPECT_TRUE(text.contains(shellQuoted(kDownloads + QStringLiteral("shadps4-macos-qt-0.12.0.zip"))));
    EXPECT_TRUE(text.contains(QStringLiteral("sum=") + shellQuoted(kSum)));
}

TEST_F(ReleaseServerTest, InstallWithoutAUsableReleaseSaysSoAndWritesNoScript) {
    const QString message =
        QStringLiteral("Couldn't reach shadPS4's GitHub page. Check your Internet connection and try again.");
    for (const QByteArray& body :
         {record("v1", QJsonArray{asset("shadps4-linux.zip")}), QByteArray("not json"),
          record("v1",
                 QJsonArray{asset("shadps4-macos.zip",
                                  "http://github.com/shadps4-emu/shadPS4/releases/download/v1/shadps4-macos.zip")})}) {
        server.route(kPath, 200, body);
        std::optional<std::optional<QString>> got;
        ShadPS4::install(&context, [&](std::optional<QString> m) { got = m; });
        ASSERT_TRUE(test::waitUntil([&] { return got.has_value(); }));
        EXPECT_EQ(*got, message);
    }
    // A server that is not there at all.
    http.setTarget(QStringLiteral("http://127.0.0.1:1"));
    std::optional<std::optional<QString>> got;
    ShadPS4::install(&context, [&](std::optional<QString> m) { got = m; });
    ASSERT_TRUE(test::waitUntil([&] { return got.has_value(); }));
    EXPECT_EQ(*got, message);
    EXPECT_TRUE(terminal.opened.isEmpty());
    EXPECT_FALSE(QFile::exists(terminalScriptPath(QStringLiteral("install-shadps4"))));
}

} // namespace
} // namespace quelm
