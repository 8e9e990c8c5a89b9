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

// Swaps in an emulator lookup whose appPath, isRunning and openApplication answer from the
// fixture's maps, and points release lookups at a local server, so a test decides what is
// installed, what runs and what each release says.
class UpdatesCheckTest : public test::HomeTest {
protected:
    Emulators::Lookup emulators = Emulators::programLookup();
    test::ScopedService<Emulators::Lookup> emulatorsInPlace{emulators};

    UpdatesCheckTest() {
        setCurrentLanguage(AppLanguage::english);
        // Release requests go to this host; one test later points it at an unreachable loopback
        // port to act offline.
        UserDefaults::standard().set(QStringLiteral("githubAPIHost"), server.base());
        // Any id not in installed has no app path, so it counts as not installed.
        emulators.appPath = [this](const QString& id) -> std::optional<QString> {
            if (!installed.contains(id)) return std::nullopt;
            return installed.value(id);
        };
        emulators.isRunning = [this](const QString& id) { return running.contains(id); };
        emulators.openApplication = [this](const QString& path) { opened << path; };
    }
    void install(const QString& id, const QString& version) {
        // Writes an installed bundle for the given version under home and records its path by id.
        installed.insert(id, test::installedBundle(home, id, version));
    }
    // An ASSERT inside a void helper returns only from the helper, so the test goes on even if the
    // check never finished.
    void runCheck(UpdatesCheck& check) {
        check.check();
        ASSERT_TRUE(test::waitUntil([&] { return !check.checking(); }));
    }

    test::LocalServer server;
    // Shared by each UpdatesCheck a test builds, so a later instance can show an earlier full
    // check without asking again.
    KeptUpdates kept; // the run's last full check
    QMap<QString, QString> installed;
    QSet<QString> running;
    QStringList opened;
};

TEST_F(UpdatesCheckTest, TitlesBeforeDuringAndAfter) {
    install(QStringLiteral("flycast"), QStringLiteral("2.4"));
    // The route's last field true holds the reply until release(), which lets the test see the
    // title while the check is under way.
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
    // Installed 2.4 against release v2.5 is one update, and its row button reads "Update".
    EXPECT_EQ(check.title(), QStringLiteral("1 update available"));
    ASSERT_EQ(check.updates().size(), 1);
    EXPECT_EQ(UpdatesCheck::rowButtonTitle(check.updates()[0]), QStringLiteral("Update"));
}

// Only azahar and xemu are asked, azahar first; each reply is held, so the second request
// appearing only after release() shows one lookup at a time.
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
    // xemu 0.8 against v0.7 is not an update; azahar 2120 against 2121 is, and its row offers the
    // download page.
    ASSERT_EQ(check.updates().size(), 1);
    EXPECT_EQ(check.updates()[0].def->name, QStringLiteral("Azahar"));
    EXPECT_EQ(UpdatesCheck::rowButtonTitle(check.updates()[0]), QStringLiteral("Download page"));
    ASSERT_TRUE(kept.result);

    // Shown again in the same run: the kept result at once, no request.
    server.clearRequests();
    // A new instance on the same kept result shows it at once as checked, without checking or any
    // request.
    UpdatesCheck again(kept);
    again.appear();
    EXPECT_TRUE(again.checked());
    EXPECT_FALSE(again.checking());
    EXPECT_EQ(again.updates(), check.updates());
    EXPECT_TRUE(server.requests().isEmpty());

    QStringList selfUpdating;
    // The self-updating ones are listed apart, by name, even though they were never asked.
    for (const auto& [def, app] : UpdatesCheck::selfUpdatingInstalled()) selfUpdating << def->name;
    EXPECT_EQ(selfUpdating, (QStringList{"Dolphin", "DuckStation"}));
}

TEST_F(UpdatesCheckTest, ACheckThatCouldNotAskEveryEmulatorSaysSoAndIsNotKept) {
    install(QStringLiteral("ppsspp"), QStringLiteral("1.17"));
    install(QStringLiteral("mgba"), QStringLiteral("0.10"));
    // A rate-limit 403 and an HTML body with status 200 both count as emulators that could not be
    // checked.
    server.route(QStringLiteral("/repos/hrydgard/ppsspp/releases/latest"), 403,
                 R"({"message":"API rate limit exceeded"})");
    server.route(QStringLiteral("/repos/mgba-emu/mgba/releases/latest"), 200, "<html>captive portal</html>");
    UpdatesCheck check(kept);
    runCheck(check);
    EXPECT_TRUE(check.updates().isEmpty());
    // With failures the title must not claim that no update was found, and nothing is kept, so the
    // next showing checks again.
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

// Every installed emulator is named with what brings its updates: an AppImage is asked about (and one
// that cannot be asked says so), a program of the system's folders is its package manager's, a Flatpak
// is "flatpak update"'s, DuckStation's AppImage updates itself, and one built by hand is the user's.
TEST_F(UpdatesCheckTest, EveryInstalledEmulatorIsNamedWithWhatUpdatesIt) {
    // The AppImage's file name carries version 0.10.3, which the online part compares with the
    // release. The Flatpak is recognised by its metadata file under the user's flatpak app folder.
    const QString appImage = test::writeFile(home(QStringLiteral("Applications/mGBA-0.10.3-x86_64.AppImage")), "elf");
    const QString flatpak = home(QStringLiteral(".local/share/flatpak/app/org.ppsspp.PPSSPP"));
    test::writeFile(flatpak + QStringLiteral("/current/active/metadata"), "[Application]\n");
    // Paths under /usr go to the package manager, DuckStation's AppImage updates itself, and a
    // build under src is the user's own.
    installed = {
        {QStringLiteral("mgba"), appImage},
        {QStringLiteral("dolphin"), QStringLiteral("/usr/games/dolphin-emu")},
        {QStringLiteral("retroarch"), QStringLiteral("/usr/bin/retroarch")},
        {QStringLiteral("ppsspp"), flatpak},
        {QStringLiteral("duckstation"),
         test::writeFile(home(QStringLiteral("Applications/DuckStation-x64.AppImage")), "elf")},
        {QStringLiteral("xemu"), test::writeFile(home(QStringLiteral("src/xemu/build/xemu")), "elf")},
    };
    // Reduces each pair to the emulator's display name so the groups compare as plain lists.
    const auto names = [](const QList<std::pair<const EmulatorDescriptor*, QString>>& list) {
        QStringList out;
        for (const auto& [def, app] : list) out << def->name;
        return out;
    };
    EXPECT_EQ(names(UpdatesCheck::installedOn(UpdateRoad::checked)), QStringList{"mGBA"});
    EXPECT_EQ(names(UpdatesCheck::installedOn(UpdateRoad::packageManager)), (QStringList{"Dolphin", "RetroArch"}));
    EXPECT_EQ(names(UpdatesCheck::installedOn(UpdateRoad::flatpak)), QStringList{"PPSSPP"});
    EXPECT_EQ(names(UpdatesCheck::installedOn(UpdateRoad::itself)), QStringList{"DuckStation"});
    EXPECT_EQ(names(UpdatesCheck::installedOn(UpdateRoad::elsewhere)), QStringList{"xemu"});
    EXPECT_EQ(UpdatesCheck::roadLabel(UpdateRoad::packageManager),
              QStringLiteral("Updated by your system's package manager:"));
    EXPECT_TRUE(UpdatesCheck::roadNote(UpdateRoad::flatpak).contains(QStringLiteral("flatpak update")));

    // Offline: the AppImage was asked about and could not be checked; nothing else was asked.
    UserDefaults::standard().set(QStringLiteral("githubAPIHost"), QStringLiteral("http://127.0.0.1:1"));
    UpdatesCheck offline(kept);
    runCheck(offline);
    EXPECT_EQ(offline.title(), QStringLiteral("Couldn't check for updates"));
    EXPECT_EQ(offline.failureLine(), QStringLiteral("Couldn't check: mGBA"));
    EXPECT_TRUE(offline.upToDate().isEmpty());
    EXPECT_FALSE(kept.result);

    // Online: the version its name carries is compared with the release's; up to date, it is named so.
    UserDefaults::standard().set(QStringLiteral("githubAPIHost"), server.base());
    // The release's 0.10.3 equals the version in the file name, so mGBA is up to date and only its
    // path is requested.
    server.route(QStringLiteral("/repos/mgba-emu/mgba/releases/latest"), 200,
                 test::releaseRecord("mgba-emu/mgba", "0.10.3", "mGBA-0.10.3-macos.dmg"));
    UpdatesCheck current(kept);
    runCheck(current);
    EXPECT_EQ(server.paths(), QStringList{QStringLiteral("/repos/mgba-emu/mgba/releases/latest")});
    EXPECT_TRUE(current.updates().isEmpty());
    EXPECT_EQ(names(current.upToDate()), QStringList{"mGBA"});
    EXPECT_EQ(current.title(), QStringLiteral("No update found for the emulators Quelm checks"));
    // Built from the kept result only; appear must fill upToDate from it, not just updates.
    UpdatesCheck shownAgain(kept);
    shownAgain.appear();
    EXPECT_EQ(names(shownAgain.upToDate()), QStringList{"mGBA"}) << "the kept result names it too";

    // A newer release: the AppImage's row opens the release's page (a Mac download is never offered).
    server.route(QStringLiteral("/repos/mgba-emu/mgba/releases/latest"), 200,
                 test::releaseRecord("mgba-emu/mgba", "0.11.0", "mGBA-0.11.0-macos.dmg"));
    UpdatesCheck newer(kept);
    runCheck(newer);
    ASSERT_EQ(newer.updates().size(), 1);
    EXPECT_EQ(newer.updates()[0].installed, QStringLiteral("0.10.3"));
    EXPECT_EQ(newer.updates()[0].download, std::nullopt);
    EXPECT_EQ(UpdatesCheck::rowButtonTitle(newer.updates()[0]), QStringLiteral("Download page"));
    EXPECT_TRUE(newer.upToDate().isEmpty());
}

// Four updates, two of them for running emulators; exactly the running ones report isRunning and
// get the "Quit your games first." tool tip.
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
    // The test relies on RPCS3 sitting at index 2 and asserts its id, so a change in row order
    // fails here rather than further down.
    const EmulatorUpdate& rpcs3 = check.updates()[2];
    ASSERT_EQ(rpcs3.def->id, QStringLiteral("rpcs3"));
    EXPECT_EQ(UpdatesCheck::rowButtonTitle(rpcs3), QStringLiteral("Update in RPCS3"));

    // Update all writes the update-emulators script and opens it in the terminal; only Flycast and
    // melonDS get an update_app line, each at the start of a line, and running Cemu is left out.
    check.updateAll();
    EXPECT_EQ(terminal.opened, QStringList{terminalScriptPath(QStringLiteral("update-emulators"))});
    const QString script = QString::fromUtf8(test::readFile(terminalScriptPath(QStringLiteral("update-emulators"))));
    EXPECT_EQ(script.count(QStringLiteral("\nupdate_app ")), 2);
    EXPECT_TRUE(script.contains(QStringLiteral("update_app 'Flycast'")));
    EXPECT_TRUE(script.contains(QStringLiteral("update_app 'melonDS'")));
    EXPECT_FALSE(script.contains(QStringLiteral("'Cemu'")));
    // RPCS3 updates itself once opened, but it runs: it is not opened either.
    EXPECT_TRUE(opened.isEmpty());

    // Once nothing runs, Update all opens RPCS3 through openApplication using its installed path.
    running.clear();
    check.updateAll();
    EXPECT_EQ(opened, QStringList{installed.value(QStringLiteral("rpcs3"))});
}

} // namespace
} // namespace quelm
