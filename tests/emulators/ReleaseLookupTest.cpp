// The emulator release lookup: version order, stable releases, reading a release record, and the
// requests themselves against release records served on 127.0.0.1.

#include "emulators/ReleaseLookup.h"
#include "emulators/Emulators.h"
#include "platform/UserDefaults.h"
#include "support/LocalServer.h"
#include "support/ScopedFoundEmulators.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace quelm {
namespace {

QString bundle(const test::TempHome& home, const QString& name, const QMap<QString, QString>& info) {
    QString dict;
    // QMap walks its keys in sorted order, so the plist entries come out sorted; for example,
    // CFBundleShortVersionString is written before CFBundleVersion, whatever order the caller
    // listed them in.
    for (auto it = info.cbegin(); it != info.cend(); ++it)
        dict += QStringLiteral("<key>%1</key><string>%2</string>").arg(it.key(), it.value());
    const QString path = home(QStringLiteral("Applications/") + name + QStringLiteral(".app"));
    test::writeFile(
        path + QStringLiteral("/Contents/Info.plist"),
        QStringLiteral("<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>%1</dict></plist>\n").arg(dict).toUtf8());
    return path;
}

// Builds a release record with tag_name, an html_url under the tag and the given assets. The extra
// fields are copied first, so a tag_name or assets in extra is replaced by the arguments.
QByteArray release(const QString& tag, const QJsonArray& assets = {}, const QJsonObject& extra = {}) {
    QJsonObject o = extra;
    o.insert("tag_name", tag);
    // Always present, because the "no html_url" case below shows that a record without it reads as
    // a failure.
    o.insert("html_url", QStringLiteral("https://github.com/x/y/releases/tag/") + tag);
    o.insert("assets", assets);
    return QJsonDocument(o).toJson();
}

// Builds an asset whose download address lies under the given repository's own release downloads
// at tag v9. A digest is added only when one is given, so the cases can also test an asset without
// one.
QJsonObject lookupAsset(const QString& repo, const QString& name, const QString& digest = {}) {
    QJsonObject a{
        {"name", name},
        {"browser_download_url", QStringLiteral("https://github.com/%1/releases/download/v9/%2").arg(repo, name)}};
    if (!digest.isEmpty()) a.insert("digest", digest);
    return a;
}

TEST(ReleaseLookupTest, ComparesVersionsByTheirNumbers) {
    struct Case {
        const char* a;
        const char* b;
        bool newer;
    };
    const Case cases[] = {
        {"v1.2.3", "1.2.3", false},  {"v1.2.0", "1.2", false},           {"v1.10.0", "1.9.9", true},
        {"v2.1.0.1", "2.1.0", true}, {"latest", "1.0", false},           {"v1.0", "nightly", false},
        {"1234", "1233", true},      {"0.0.35-950", "0.0.34-910", true}, {"1.0", "1.0.1", false},
    };
    // Labels any failure with the pair being compared, so one loop can report each case
    // separately.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(isNewerVersion(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.newer);
    }
}

// The prerelease flag alone makes a release unstable, and so do the words rc, beta or preview in
// the tag or name. Only whole words count: "betas" and "prerelease" are different words, so those
// releases stay stable.
TEST(ReleaseLookupTest, TellsStableReleasesByWholeWords) {
    struct Case {
        const char* tag;
        const char* name; // nullptr: no name
        bool prerelease;
        bool stable;
    };
    const Case cases[] = {
        {"v3.0.0", nullptr, false, true},
        {"v3.0.0", nullptr, true, false},
        {"v3.0.0-rc1", nullptr, false, false},
        {"v3.0.0", "Beta 3", false, false},
        {"v3.0.0", "Developer preview", false, false},
        {"v3.0.0", "Developer testing betas", false, true},
        {"v3.0.0-beta2", nullptr, false, false},
        {"v3.0.0", "prerelease", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + (c.name ? c.name : ""));
        // The prerelease field is always set, while name is left out when the case has none.
        QJsonObject r{{"prerelease", c.prerelease}};
        if (c.name) r.insert("name", QString::fromUtf8(c.name));
        EXPECT_EQ(isStableRelease(r, QString::fromUtf8(c.tag)), c.stable);
    }
    // Splits at every non-letter and keeps the runs of letters, so "pre-release" yields the two
    // words pre and release, and "rc2" yields rc.
    EXPECT_EQ(letterWords(QStringLiteral("v1.2.0-rc2 pre-release")), (QStringList{"v", "rc", "pre", "release"}));
    // Takes the first version with a dash and build number, 0.0.34-910, and drops the "-abc" after
    // it. A plain 0.0.34 with no build part gives no version at all.
    EXPECT_EQ(rpcs3VersionText(QStringLiteral("RPCS3 0.0.34-910-abc 0.0.35-1")), QStringLiteral("0.0.34-910"));
    EXPECT_EQ(rpcs3VersionText(QStringLiteral("0.0.34")), std::nullopt);
}

// Reads records for the pcsx2 descriptor; repo is the owner and name used to build its assets'
// download addresses.
class ReleaseRecordTest : public test::HomeTest {
protected:
    const EmulatorDescriptor& pcsx2 = *Emulators::find(QStringLiteral("pcsx2"));
    const QString repo = QStringLiteral("PCSX2/pcsx2");
};

// Every case reads a body against an installed 1.0.0. Non-JSON, an error record and a missing
// html_url fail. An older release or a pre-release gives neither an update nor a failure. A newer
// release gives an update, with a download only for a suitable Mac asset.
TEST_F(ReleaseRecordTest, ReadsARecordIntoAnUpdateOrAFailure) {
    // A 64-hex-digit digest; the arm64 case expects it back with its "sha256:" prefix removed.
    const QString sum(64, QLatin1Char('c'));
    struct Case {
        const char* what;
        QByteArray body;
        bool failed;
        bool update;
        std::optional<QString> download; // the asset's name
        std::optional<QString> sha256;
    };
    const QList<Case> cases = {
        {"not JSON (a proxy's page)", "<html>offline</html>", true, false, {}, {}},
        {"an error record (rate limit)", R"({"message":"API rate limit exceeded"})", true, false, {}, {}},
        {"no html_url", R"({"tag_name":"v9.0.0"})", true, false, {}, {}},
        {"not newer", release("v1.0.0"), false, false, {}, {}},
        {"a pre-release", release("v9.0.0", {}, {{"prerelease", true}}), false, false, {}, {}},
        {"newer without a Mac asset", release("v9.0.0", {lookupAsset(repo, "pcsx2-windows.zip")}), false, true, {}, {}},
        {"newer with the arm64 build and its digest",
         release("v9.0.0", {lookupAsset(repo, "pcsx2-macos-x64.zip"),
                            lookupAsset(repo, "pcsx2-macos-arm64.zip", "sha256:" + sum)}),
         false, true, QStringLiteral("pcsx2-macos-arm64.zip"), sum},
        {"a damaged digest is never downloaded",
         release("v9.0.0", {lookupAsset(repo, "pcsx2-macos.zip", "sha256:xyz")}),
         false,
         true,
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const UpdateLookup got =
            readRelease(pcsx2, QStringLiteral("/Applications/PCSX2.app"), QStringLiteral("1.0.0"), c.body);
        EXPECT_EQ(got.failed, c.failed);
        ASSERT_EQ(got.update.has_value(), c.update);
        // Only cases with an update have more fields to check.
        if (!got.update) continue;
        EXPECT_EQ(got.update->latest, QStringLiteral("v9.0.0"));
        EXPECT_EQ(got.update->installed, QStringLiteral("1.0.0"));
        EXPECT_FALSE(got.update->opensApp);
        EXPECT_EQ(got.update->download.has_value(), c.download.has_value());
        if (c.download) EXPECT_TRUE(got.update->download->path().endsWith(*c.download));
        EXPECT_EQ(got.update->sha256, c.sha256);
    }
}

// Each address breaks one rule: plain http, another owner, a look-alike host, ".." segments in the
// path, or a user name before the host. The update is still reported, and only its download is
// dropped.
TEST_F(ReleaseRecordTest, InstallsOnlyTheRepositorysOwnReleaseDownloads) {
    const QStringList refused{
        QStringLiteral("http://github.com/PCSX2/pcsx2/releases/download/v9/pcsx2-macos.zip"),
        QStringLiteral("https://github.com/evil/pcsx2/releases/download/v9/pcsx2-macos.zip"),
        QStringLiteral("https://github.com.evil.example/PCSX2/pcsx2/releases/download/v9/pcsx2-macos.zip"),
        QStringLiteral("https://github.com/PCSX2/pcsx2/releases/download/../../../x/pcsx2-macos.zip"),
        QStringLiteral("https://user@github.com/PCSX2/pcsx2/releases/download/v9/pcsx2-macos.zip"),
    };
    for (const QString& url : refused) {
        SCOPED_TRACE(url.toStdString());
        QJsonObject a{{"name", "pcsx2-macos.zip"}, {"browser_download_url", url}};
        const UpdateLookup got =
            readRelease(pcsx2, QStringLiteral("/A.app"), QStringLiteral("1.0"), release("v9.0.0", {a}));
        ASSERT_TRUE(got.update);
        EXPECT_FALSE(got.update->download);
    }
}

// CFBundleShortVersionString wins over CFBundleVersion, and CFBundleVersion is the fallback. A
// plist with neither, or a bundle that does not exist, gives no version.
TEST_F(ReleaseRecordTest, ReadsTheBundlesVersion) {
    EXPECT_EQ(installedVersion(bundle(home, "A", {{"CFBundleShortVersionString", "2.2.0"}, {"CFBundleVersion", "99"}})),
              QStringLiteral("2.2.0"));
    EXPECT_EQ(installedVersion(bundle(home, "B", {{"CFBundleVersion", "1234"}})), QStringLiteral("1234"));
    EXPECT_EQ(installedVersion(bundle(home, "C", {{"CFBundleName", "C"}})), std::nullopt);
    EXPECT_EQ(installedVersion(home(QStringLiteral("Applications/Missing.app"))), std::nullopt);
}

// Capital letters sort before small ones, so mGBA, melonDS, shadPS4 and xemu come after RPCS3
// whatever order they were found in.
TEST(ReleaseLookupTest, ListsInstalledEmulatorsInPlainCharacterOrder) {
    test::ScopedFoundEmulators found{{"xemu", "mgba", "azahar", "rpcs3", "ppsspp", "melonds", "shadps4", "pcsx2"}};
    QStringList names;
    for (const auto& [def, app] : installedEmulatorApps()) names << def->name;
    EXPECT_EQ(names, (QStringList{"Azahar", "PCSX2", "PPSSPP", "RPCS3", "mGBA", "melonDS", "shadPS4", "xemu"}));
}

// The constructor points githubAPIHost at the local server, so every lookup in these tests goes to
// 127.0.0.1.
class LookupServerTest : public test::HomeTest {
protected:
    LookupServerTest() { UserDefaults::standard().set(QStringLiteral("githubAPIHost"), server.base()); }

    // Starts lookUpUpdate, keeps the returned call in a member and waits for the callback. If no
    // answer arrives, it returns an empty UpdateLookup after the failed expectation.
    UpdateLookup lookUp(const QString& id, const QString& app) {
        std::optional<UpdateLookup> got;
        call = lookUpUpdate(*Emulators::find(id), app, &context, [&](UpdateLookup r) { got = std::move(r); });
        EXPECT_TRUE(test::waitUntil([&] { return got.has_value(); }));
        return got.value_or(UpdateLookup{});
    }

    test::LocalServer server;
    QObject context;
    std::shared_ptr<UpdateLookupCall> call;
    const QString arm = QStringLiteral("/repos/RPCS3/rpcs3-binaries-mac-arm64/releases/latest");
    const QString intel = QStringLiteral("/repos/RPCS3/rpcs3-binaries-mac/releases/latest");
};

// Installed 2.4 against v2.5 gives an update with a download, because the asset lies under
// flycast's own repository. Exactly one request is made, to that path, with the Quelm user agent.
TEST_F(LookupServerTest, AsksTheRepositorysLatestReleaseOnce) {
    server.route(QStringLiteral("/repos/flyinghead/flycast/releases/latest"), 200,
                 release("v2.5", {lookupAsset("flyinghead/flycast", "flycast-macOS-universal.zip")}));
    const UpdateLookup got =
        lookUp(QStringLiteral("flycast"), bundle(home, "Flycast", {{"CFBundleShortVersionString", "2.4"}}));
    ASSERT_TRUE(got.update);
    EXPECT_EQ(got.update->def->id, QStringLiteral("flycast"));
    ASSERT_TRUE(got.update->download);
    EXPECT_EQ(server.paths(), QStringList{QStringLiteral("/repos/flyinghead/flycast/releases/latest")});
    EXPECT_EQ(server.requests().first().userAgent, QByteArray("Quelm"));
}

// A 403 with an error message counts as a failure. A closed port also counts as a failure, and it
// reports no update rather than "up to date".
TEST_F(LookupServerTest, AnErrorAnswerOrNoServerIsAFailureNotNoUpdate) {
    server.route(QStringLiteral("/repos/hrydgard/ppsspp/releases/latest"), 403,
                 R"({"message":"API rate limit exceeded for 127.0.0.1."})");
    const QString app = bundle(home, "PPSSPP", {{"CFBundleShortVersionString", "1.17"}});
    EXPECT_TRUE(lookUp(QStringLiteral("ppsspp"), app).failed);

    test::ClosedPort closed;
    UserDefaults::standard().set(QStringLiteral("githubAPIHost"), closed.base());
    const UpdateLookup offline = lookUp(QStringLiteral("ppsspp"), app);
    EXPECT_TRUE(offline.failed);
    EXPECT_FALSE(offline.update);
}

// For both of these bundles the lookup ends without a failure, and the server sees no request at
// all.
TEST_F(LookupServerTest, AnEmulatorWithoutARowOrVersionIsNotAsked) {
    EXPECT_FALSE(lookUp(QStringLiteral("duckstation"), bundle(home, "DuckStation", {{"CFBundleVersion", "1"}})).failed);
    EXPECT_FALSE(lookUp(QStringLiteral("cemu"), bundle(home, "Cemu", {{"CFBundleName", "Cemu"}})).failed);
    EXPECT_TRUE(server.requests().isEmpty());
}

// The arm repository answers 500 with a non-JSON body, so the intel one is asked. The version
// comes from that release's name (0.0.35-950), not from its tag build-950. It is newer than
// 0.0.34-910, and the update opens the app instead of offering a download.
TEST_F(LookupServerTest, RPCS3AsksItsSecondRepositoryOnlyAfterAFailure) {
    const QString app = bundle(home, "RPCS3", {{"CFBundleShortVersionString", "0.0.34-910"}});
    QJsonObject named{{"name", "0.0.35-950 (arm64) build"}};
    const QByteArray newer = release("build-950", {}, named);

    server.route(arm, 500, "not json");
    server.route(intel, 200, newer);
    UpdateLookup got = lookUp(QStringLiteral("rpcs3"), app);
    ASSERT_TRUE(got.update);
    EXPECT_EQ(got.update->latest, QStringLiteral("0.0.35-950"));
    EXPECT_TRUE(got.update->opensApp);
    EXPECT_FALSE(got.update->download);
    EXPECT_EQ(server.paths(), (QStringList{arm, intel}));

    // Clears the first lookup's requests so that paths() shows only the second one.
    server.clearRequests();
    // This time the arm repository answers with 0.0.34-900, which is older than the installed
    // 0.0.34-910. The answer is a success, so the intel repository is never asked.
    server.route(arm, 200, release("build-900", {}, QJsonObject{{"name", "0.0.34-900"}}));
    got = lookUp(QStringLiteral("rpcs3"), app);
    EXPECT_FALSE(got.update);
    EXPECT_FALSE(got.failed);
    EXPECT_EQ(server.paths(), QStringList{arm});
}

} // namespace
} // namespace quelm
