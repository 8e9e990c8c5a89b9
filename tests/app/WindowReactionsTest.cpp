/*
 * These tests check how WindowReactions turns store state into window behaviour. Launch problems
 * and the library's last error become alerts, and dismissing an alert with a button index runs
 * that button's action. A finished build adds or updates a library entry. The close-window-menus
 * notification clears transient state, and the ready-to-play gate decides when to show tips. Each
 * test uses fresh stores from the fixture, a StartupSequence attached to them, and a
 * WindowReactions built over both.
 */
#include "app/WindowReactions.h"

#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"

#include "AppFixture.h"
#include "library/LibraryLaunch.h"
#include "platform/Background.h"
#include "shell/Shell.h"
#include "support/FakeBuildTool.h"

#include <gtest/gtest.h>

using namespace quelm;

namespace {

class WindowReactionsTest : public test::AppTest {
protected:
    // The stores must exist before the sequence attaches to them. Reactions keeps a pointer to the
    // sequence, and since members are destroyed in reverse declaration order, reactions goes
    // before the sequence it points to.
    WindowReactionsTest() {
        makeStores();
        sequence = std::make_unique<StartupSequence>();
        sequence->attach(stores());
        reactions = std::make_unique<WindowReactions>(stores(), sequence.get());
    }
    GameEntry addGame(const QString& title, const QString& console, const QString& path) {
        return library->add(title, console, path);
    }
    std::unique_ptr<StartupSequence> sequence;
    std::unique_ptr<WindowReactions> reactions;
};

// Setup issue, missing file and last error are raised one at a time, and each is resolved before
// the next, so currentAlert reflects only the newest state.
TEST_F(WindowReactionsTest, EachLaunchStateRaisesItsAlert) {
    EXPECT_FALSE(reactions->currentAlert());

    library->launches().setSetupIssue(
        LibraryLaunch::SetupIssue{QStringLiteral("nosuchemu"), QStringLiteral("Needs its BIOS.")});
    auto setup = reactions->currentAlert();
    ASSERT_TRUE(setup);
    EXPECT_EQ(setup->kind, AlertSpec::Kind::setupIssue);
    EXPECT_EQ(setup->title, QStringLiteral("Set up the emulator first"));
    EXPECT_EQ(setup->message, QStringLiteral("Needs its BIOS."));
    // The setup alert's first button opens the emulator, and its last button is the cancel.
    ASSERT_EQ(setup->buttons.size(), 2);
    EXPECT_EQ(setup->buttons[0].label, QStringLiteral("Open ")); // unknown emulator: empty name
    EXPECT_EQ(setup->buttons[1].role, AlertButton::Role::cancel);
    reactions->dismiss(*setup, 0); // only closes
    EXPECT_FALSE(library->launches().setupIssue());

    // The alert quotes the file name from the path, "Ico (EU).iso", not the title "Ico".
    GameEntry game = addGame(QStringLiteral("Ico"), QStringLiteral("ps2"), QStringLiteral("/gone/Ico (EU).iso"));
    library->launches().setMissingFile(game);
    auto missing = reactions->currentAlert();
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->title, QStringLiteral("Game file not found"));
    EXPECT_TRUE(missing->message.startsWith(QStringLiteral("“Ico (EU).iso” isn't at its usual place anymore")));
    // The missing-file alert has three buttons: index 1 removes the game (destructive), and index
    // 2 cancels.
    ASSERT_EQ(missing->buttons.size(), 3);
    EXPECT_EQ(missing->buttons[1].role, AlertButton::Role::destructive);
    // Cancelling clears the missing-file state but leaves the entry in the library.
    reactions->dismiss(*missing, 2); // Cancel
    EXPECT_FALSE(library->launches().missingFile());
    EXPECT_TRUE(library->game(game.id));

    // The same game is raised again so that button 1 can be tried. currentAlert is dereferenced
    // directly because the state was just set.
    library->launches().setMissingFile(game);
    reactions->dismiss(*reactions->currentAlert(), 1); // Remove from library
    EXPECT_FALSE(library->launches().missingFile());
    EXPECT_FALSE(library->game(game.id));

    // Any last error becomes a generic "Oops" alert whose first button, OK, has the cancel role.
    // Its second button is used by the next test.
    library->setLastError(QStringLiteral("The disk is full."));
    auto oops = reactions->currentAlert();
    ASSERT_TRUE(oops);
    EXPECT_EQ(oops->title, QStringLiteral("Oops"));
    EXPECT_EQ(oops->message, QStringLiteral("The disk is full."));
    ASSERT_EQ(oops->buttons.size(), 2);
    EXPECT_EQ(oops->buttons[0].label, QStringLiteral("OK"));
    EXPECT_EQ(oops->buttons[0].role, AlertButton::Role::cancel);
}

// The two advances add up to 0.30 s, and the report appears only after the second one, so it opens
// after more than 0.29 s and by 0.30 s. The last error, however, is cleared the moment the button
// is pressed.
TEST_F(WindowReactionsTest, ReportThisProblemOpensTheReportAThirdOfASecondLater) {
    library->setLastError(QStringLiteral("Could not write the file."));
    reactions->dismiss(*reactions->currentAlert(), 1);
    EXPECT_FALSE(library->lastError());
    clock.scheduler.advance(0.29);
    EXPECT_FALSE(appState->report());
    clock.scheduler.advance(0.01);
    ASSERT_TRUE(appState->report());
    EXPECT_EQ(appState->report()->note, QStringLiteral("Could not write the file."));
    EXPECT_EQ(appState->report()->category, BugReport::Category::game);
    EXPECT_FALSE(appState->report()->gameID);
}

// Each case describes one build. title holds the expected entry title, or nothing when no entry
// should be added, and console holds the expected console id.
struct BuildCase {
    const char* name;
    std::optional<QString> app; // relative to home
    std::optional<QString> titleID; // with a loaded game named "Zelda"
    bool loaded;
    const char* bundleID; // for a build without a loaded game
    std::optional<const char*> title; // expected; nothing: the library is unchanged
    const char* console;
};

// A title ID beginning with "04", in either letter case, gives switch2, and any other title ID or
// none gives switch. With no game loaded, the bundle ID decides the console and the app name
// without ".app" becomes the title. An .ipa or a build with no location adds nothing.
TEST_F(WindowReactionsTest, ABuiltApplicationJoinsTheLibraryByTitleID) {
    const BuildCase cases[] = {
        {"switch 2 title id", QStringLiteral("Built/Zelda.app"), QStringLiteral("0400abcdEF"), true, "", "Zelda",
         "switch2"},
        {"lower-case digits", QStringLiteral("Built/Zelda2.app"), QStringLiteral("04aa"), true, "", "Zelda", "switch2"},
        {"switch title id", QStringLiteral("Built/Mario.app"), QStringLiteral("0100000000010000"), true, "", "Zelda",
         "switch"},
        {"no title id", QStringLiteral("Built/Other.app"), std::nullopt, true, "", "Zelda", "switch"},
        {"no game loaded", QStringLiteral("Built/My.Game.app"), std::nullopt, false, "org.nxnative.0400", "My.Game",
         "switch2"},
        {"phone package", QStringLiteral("Built/Zelda.ipa"), QStringLiteral("0100"), true, "", std::nullopt, ""},
        {"no location", std::nullopt, QStringLiteral("0100"), true, "", std::nullopt, ""},
    };
    for (const BuildCase& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = library->games().size();
        // The loaded game is always titled "Zelda" with the case's title ID, and its source folder
        // is Dumps/Zelda.
        if (c.loaded)
            store->setGame(test::gameInfo(home(QStringLiteral("Dumps/Zelda")), QStringLiteral("Zelda"), c.titleID));
        else
            store->setGame(std::nullopt);
        std::optional<QString> app;
        if (c.app) {
            app = home(*c.app);
            // Every app gets an Info.plist carrying the case's bundle ID, which is empty whenever
            // a game is loaded.
            test::writeFile(
                *app + QStringLiteral("/Contents/Info.plist"),
                Plist::serialize(QVariantMap{{QStringLiteral("CFBundleIdentifier"), QString::fromLatin1(c.bundleID)}}));
        }
        // Each case moves from running to success, so every build reaches success afresh.
        store->setState(BuildState::running());
        store->setState(BuildState::success(app));
        if (!c.title) {
            EXPECT_EQ(library->games().size(), before);
            continue;
        }
        // Exactly one entry is added, and it is appended at the end.
        ASSERT_EQ(library->games().size(), before + 1);
        const GameEntry& added = library->games().last();
        EXPECT_EQ(added.title, QString::fromUtf8(*c.title));
        EXPECT_EQ(added.consoleID, QString::fromLatin1(c.console));
        EXPECT_EQ(added.path, *app);
        if (c.loaded)
            EXPECT_EQ(added.sourceFolder, home(QStringLiteral("Dumps/Zelda")));
        else
            EXPECT_FALSE(added.sourceFolder);
    }
    // A second build of the same application updates its entry.
    store->setGame(
        test::gameInfo(home(QStringLiteral("Dumps/Zelda")), QStringLiteral("Zelda BotW"), QStringLiteral("0100")));
    // Built/Zelda.app is already in the library from the first case, so this build must leave the
    // count unchanged and rename the first entry to the newly loaded title.
    const qsizetype before = library->games().size();
    store->setState(BuildState::running());
    store->setState(BuildState::success(home(QStringLiteral("Built/Zelda.app"))));
    EXPECT_EQ(library->games().size(), before);
    EXPECT_EQ(library->games().first().title, QStringLiteral("Zelda BotW"));
}

// The fake tool waits for the "go" file. While it waits, another game is scanned into the store,
// and the entry must still describe the game the build started with.
TEST_F(WindowReactionsTest, AGameScannedDuringABuildDoesNotRenameTheBuiltApplication) {
    ASSERT_TRUE(Background::waitUntilIdle()); // the store's first tool check is over
    setChosenPython(QStringLiteral("/usr/bin/python3"));
    // These variables control the fake tool: wait mode, the file whose appearance releases it, and
    // the application path it reports as its result.
    test::ScopedEnvironment mode("QUELM_FAKE_TOOL", "wait");
    test::ScopedEnvironment go("QUELM_FAKE_GO", home(QStringLiteral("go")).toUtf8());
    test::ScopedEnvironment result("QUELM_FAKE_RESULT", home(QStringLiteral("Built/Zelda.app")).toUtf8());
    store->setNxnativePath(test::installFakeBuildTool(home(QStringLiteral("nxnative"))));
    store->setKeysPath(home(QStringLiteral("prod.keys")));
    store->setInstallToApplications(false);
    setFlag("ownCopiesConfirmed");
    store->setGame(test::switchGame(home(QStringLiteral("Dumps/Zelda")), QStringLiteral("Zelda"),
                                    QStringLiteral("0100000000010000")));
    store->build();
    // Two stages mean the build is under way and held at the wait.
    ASSERT_TRUE(test::waitUntil([&] { return store->stages().size() == 2; }));
    // The Sky dump has a 0400 title ID, so taking it by mistake would show up as a switch2 console
    // and a Sky title.
    test::writeFile(home(QStringLiteral("Dumps/Sky/Sky [0400000000020000][v0].nsp")), "");
    store->scanGame(home(QStringLiteral("Dumps/Sky")));
    test::writeFile(home(QStringLiteral("go")), "");
    ASSERT_TRUE(test::waitUntil([&] { return store->state().kind == BuildState::Kind::success; }, 20000));
    ASSERT_FALSE(library->games().isEmpty());
    const GameEntry& added = library->games().last();
    EXPECT_EQ(added.title, QStringLiteral("Zelda"));
    EXPECT_EQ(added.consoleID, QStringLiteral("switch"));
    EXPECT_EQ(added.path, home(QStringLiteral("Built/Zelda.app")));
    EXPECT_EQ(added.sourceFolder, home(QStringLiteral("Dumps/Zelda")));
    setChosenPython(QStringLiteral("python3"));
}

// Every sheet and alert source is set first, then one notification must clear all of them while
// the report stays open.
TEST_F(WindowReactionsTest, ClosingWindowMenusClearsSheetsAndAlertsButNotTheReport) {
    GameEntry game = addGame(QStringLiteral("Ico"), QStringLiteral("ps2"), QStringLiteral("/g/ico.iso"));
    sequence->setShowSetupReminder(true);
    library->setJustAdded(game);
    artwork->setCropRequest(CropRequest{QUuid::createUuid(), game, {}, {}});
    library->launches().setSetupIssue(LibraryLaunch::SetupIssue{QStringLiteral("xemu"), QStringLiteral("m")});
    library->launches().setMissingFile(game);
    library->setLastError(QStringLiteral("e"));
    appState->setReport(ReportRequest::make(std::nullopt, BugReport::Category::other));

    NotificationCenter::defaultCenter().post(closeWindowMenusName());

    EXPECT_FALSE(sequence->showSetupReminder());
    EXPECT_FALSE(library->justAdded());
    EXPECT_FALSE(artwork->cropRequest());
    EXPECT_FALSE(library->launches().setupIssue());
    EXPECT_FALSE(library->launches().missingFile());
    EXPECT_FALSE(library->lastError());
    EXPECT_TRUE(appState->report());
    // Clearing the missing-file alert this way runs no button action, so the game is neither
    // removed nor relocated.
    EXPECT_TRUE(library->game(game.id)); // nothing removed or relocated
}

// The gate needs a just-added game, at least one tip for its console and no
// "hideAddedTips.<console>" flag. Tips are injected so that only ps2 has any.
TEST_F(WindowReactionsTest, TheReadyToPlayGateNeedsTipsAndNoHiddenFlag) {
    GameEntry game = addGame(QStringLiteral("Ico"), QStringLiteral("ps2"), QStringLiteral("/g/ico.iso"));
    reactions->tips = [](const GameEntry& g) {
        QList<ConsoleGuide::Tip> list;
        if (g.consoleID == QLatin1String("ps2"))
            list.append(ConsoleGuide::Tip{QUuid::createUuid(), QStringLiteral("cpu.fill"), QStringLiteral("tip"),
                                          std::nullopt});
        return list;
    };
    EXPECT_FALSE(reactions->readyToPlayGame());
    library->setJustAdded(game);
    ASSERT_TRUE(reactions->readyToPlayGame());
    EXPECT_EQ(reactions->readyToPlayGame()->id, game.id);

    // The flag name is formed from the console id. It hides the tips but leaves the just-added
    // game in place.
    setFlag("hideAddedTips.ps2");
    EXPECT_FALSE(reactions->readyToPlayGame());
    EXPECT_TRUE(library->justAdded()); // the game stays

    GameEntry gba = addGame(QStringLiteral("Pokemon"), QStringLiteral("gba"), QStringLiteral("/g/p.gba"));
    library->setJustAdded(gba);
    EXPECT_FALSE(reactions->readyToPlayGame()); // no tips
    EXPECT_TRUE(library->justAdded());
}

} // namespace
