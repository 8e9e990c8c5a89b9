// The Updates card's model: titles, one lookup at a time, the result kept for the run (unless some
// emulator could not be checked), and what "Update all" does.

#include "desktop/UpdatesCheck.h"

#include "emulators/EmulatorLookup.h"
#include "emulators/Emulators.h"
#include "l10n/Localization.h"
#include "platform/TerminalLauncher.h"
#include "platform/UserDefaults.h"
#include "shell/Shell.h"
#include "support/LocalServer.h"
#include "support/ReleaseRecords.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/fakes/FakeTerminalLauncher.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace quelm {
namespace {

class UpdatesCheckTest : public test::HomeTest {
protected:
    Emulators::Lookup emulators = Emulators::programLookup();
    test::ScopedService<Emulators::Lookup> emulatorsInPlace{emulators};

    UpdatesCheckTest() {
        setCurrentLanguage(AppLanguage::english);
        UserDefaults::standard().set(QStringLiteral("githubAPIHost"), server.base());
        emulators.appPath = [this](const QString& id) -> std::optional<QString> {
            if (!installed.contains(id)) return std::nullopt;
            return installed.value(id);
        };
        emulators.isRunning = [this](const QString& id) { return running.contains(id); };
        emulators.openApplication = [this](const QString& path) { opened << path; };
    }
    void install(const QString& id, const QString& version) {
        installed.insert(id, test::installedBundle(home, id, version));
    }
    void runCheck(UpdatesCheck& check) {
        check.check();
        ASSERT_TRUE(test::waitUntil([&] { return !check.checking(); }));
    }

    test::LocalServer server;
    KeptUpdates kept; // the run's last full check
    QMap<QString, QString> installed;
    QSet<QString> running;
    QStringList opened;
};

TEST_F(UpdatesCheckTest, TitlesBeforeDuringAndAfter) {
    install(QStringLiteral("flycast"), QStringLiteral("2.4"));
    server.route(
        QStringLiteral("/repos/flyinghead/flycast/releases/latest"),
        test::LocalServer::Route{200, test::releaseRecord("flyinghead/flycast", "v2.5", "flycast-macos.zip"), true});
    UpdatesCheck check(kept);
    EXPECT_EQ(check.title(), QStringLiteral("Emulator updates"));
    check.check();
    EXPECT_TRUE(check.checking());
    EXPECT_EQ(check.title(), QStringLiteral("Looking for updates…"));
    ASSERT_TRUE(test::waitUntil([&] { return server.held() == 1; }));
    server.release();
    ASSERT_TRUE(test::waitUntil([&] { return !check.checking(); }));
    EXPECT_EQ(check.title(), QStringLiteral("1 update available"));
    ASSERT_EQ(check.updates().size(), 1);
    EXPECT_EQ(UpdatesCheck::rowButtonTitle(check.updates()[0]), QStringLiteral("Update"));
}

TEST_F(UpdatesCheckTest, AsksOneEmulatorAtATimeInNameOrderAndKeepsTheResult) {
    install(QStringLiteral("xemu"), QStringLiteral("0.8"));
    install(QStringLiteral("azahar"), QStringLiteral("2120"));
    install(QStringLiteral("dolphin"), QStringLiteral("2503")); // updates itself: never asked
    install(QStringLiteral("duckstation"), QStringLiteral("0.1")); // likewise
    const QString azahar = QStringLiteral("/repos/azahar-emu/azahar/releases/latest");
    const QString xemu = QStringLiteral("/repos/xemu-project/xemu/releases/latest");
    server.route(azahar, test::LocalServer::Route{200, test::releaseRecord("azahar-emu/azahar", "2121"), true});
    server.route(xemu, test::LocalServer::Route{200, test::releaseRecord("xemu-project/xemu", "v0.7"), true});
    UpdatesCheck check(kept);
    check.appear();
    ASSERT_TRUE(test::waitUntil([&] { return server.held() == 1; }));
    EXPECT_EQ(server.paths(), QStringList{azahar});
    server.release();
    ASSERT_TRUE(test::waitUntil([&] { return server.held() == 1 && server.paths().size() == 2; }));
    EXPECT_EQ(server.paths(), (QStringList{azahar, xemu}));
    server.release();
    ASSERT_TRUE(test::waitUntil([&] { return !check.checking(); }));
    ASSERT_EQ(check.updates().size(), 1);
    EXPECT_EQ(check.updates()[0].def->name, QStringLiteral("Azahar"));
    EXPECT_EQ(UpdatesCheck::rowButtonTitle(check.updates()[0]), QStringLiteral("Download page"));
    ASSERT_TRUE(kept.result);

    // Shown again in the same run: the kept result at once, no request.
    server.clearRequests();
    UpdatesCheck again(kept);
    again.appear();
    EXPECT_TRUE(again.checked());
    EXPECT_FALSE(again.checking());
    EXPECT_EQ(again.updates(), check.updates());
    EXPECT_TRUE(server.requests().isEmpty());

    QStringList selfUpdating;
    for (const auto& [def, app] : UpdatesCheck::selfUpdatingInstalled()) selfUpdating << def->name;
    EXPECT_EQ(selfUpdating, (QStringList{"Dolphin", "DuckStation"}));
}

TEST_F(UpdatesCheckTest, ACheckThatCouldNotAskEveryEmulatorSaysSoAndIsNotKept) {
    install(QStringLiteral("ppsspp"), QStringLiteral("1.17"));
    install(QStringLiteral("mgba"), QStringLiteral("0.10"));
    server.route(QStringLiteral("/repos/hrydgard/ppsspp/releases/latest"), 403,
                 R"({"message":"API rate limit exceeded"})");
    server.route(QStringLiteral("/repos/mgba-emu/mgba/releases/latest"), 200, "<html>captive portal</html>");
    UpdatesCheck check(kept);
    runCheck(check);
    EXPECT_TRUE(check.updates().isEmpty());
    EXPECT_NE(check.title(), QStringLiteral("No update found for the emulators Quelm checks"));
    EXPECT_EQ(check.failureLine(), QStringLiteral("Couldn't check: PPSSPP, mGBA"));
    EXPECT_FALSE(kept.result);

    // Nothing installed: nothing asked, nothing failed, and that result is kept.
    installed.clear();
    server.clearRequests();
    UpdatesCheck none(kept);
    runCheck(none);
    EXPECT_EQ(none.title(), QStringLiteral("No update found for the emulators Quelm checks"));
    EXPECT_TRUE(none.failureLine().isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
    ASSERT_TRUE(kept.result);
    EXPECT_TRUE(kept.result->isEmpty());
}

TEST_F(UpdatesCheckTest, UpdateAllLeavesRunningEmulatorsAlone) {
    FakeTerminalLauncher terminal;
    test::ScopedService<TerminalLauncher> terminalInPlace{terminal};
    install(QStringLiteral("flycast"), QStringLiteral("2.4"));
    install(QStringLiteral("cemu"), QStringLiteral("2.0"));
    install(QStringLiteral("melonds"), QStringLiteral("0.9"));
    install(QStringLiteral("rpcs3"), QStringLiteral("0.0.34-910"));
    server.route(QStringLiteral("/repos/flyinghead/flycast/releases/latest"), 200,
                 test::releaseRecord("flyinghead/flycast", "v2.5", "flycast-macos.zip"));
    server.route(QStringLiteral("/repos/cemu-project/Cemu/releases/latest"), 200,
                 test::releaseRecord("cemu-project/Cemu", "v2.6", "cemu-macos-arm64.zip"));
    server.route(QStringLiteral("/repos/melonDS-emu/melonDS/releases/latest"), 200,
                 test::releaseRecord("melonDS-emu/melonDS", "1.0", "melonDS-macOS-universal.zip"));
    server.route(QStringLiteral("/repos/RPCS3/rpcs3-binaries-mac-arm64/releases/latest"), 200,
                 test::releaseRecord("RPCS3/rpcs3-binaries-mac-arm64", "build-0.0.35-950"));
    running = {QStringLiteral("cemu"), QStringLiteral("rpcs3")};
    UpdatesCheck check(kept);
    runCheck(check);
    ASSERT_EQ(check.updates().size(), 4);
    for (const EmulatorUpdate& u : check.updates()) {
        SCOPED_TRACE(u.def->name.toStdString());
        const bool isRunning = running.contains(u.def->id);
        EXPECT_EQ(UpdatesCheck::isRunning(u), isRunning);
        EXPECT_EQ(UpdatesCheck::rowButtonToolTip(u) == QStringLiteral("Quit your games first."), isRunning);
    }
    const EmulatorUpdate& rpcs3 = check.updates()[2];
    ASSERT_EQ(rpcs3.def->id, QStringLiteral("rpcs3"));
    EXPECT_EQ(UpdatesCheck::rowButtonTitle(rpcs3), QStringLiteral("Update in RPCS3"));

    check.updateAll();
    EXPECT_EQ(terminal.opened, QStringList{terminalScriptPath(QStringLiteral("update-emulators"))});
    const QString script = QString::fromUtf8(test::readFile(terminalScriptPath(QStringLiteral("update-emulators"))));
    EXPECT_EQ(script.count(QStringLiteral("\nupdate_app ")), 2);
    EXPECT_TRUE(script.contains(QStringLiteral("update_app 'Flycast'")));
    EXPECT_TRUE(script.contains(QStringLiteral("update_app 'melonDS'")));
    EXPECT_FALSE(script.contains(QStringLiteral("'Cemu'")));
    // RPCS3 updates itself once opened, but it runs: it is not opened either.
    EXPECT_TRUE(opened.isEmpty());

    running.clear();
    check.updateAll();
    EXPECT_EQ(opened, QStringList{installed.value(QStringLiteral("rpcs3"))});
}

} // namespace
} // namespace quelm
