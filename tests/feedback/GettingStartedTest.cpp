/*
 * Tests the getting-started checklist: the six steps and their raw values, how a game counts as
 * played, how each step's completion follows live state (controller access, found emulators, the
 * library's games and stored flags), where performing a step leads in AppState, and that hiding is
 * stored. The fixture starts in English with controller access denied, installs the controller
 * service and the found-emulator list for the test's life, and waits for the library to finish
 * loading.
 */
#include "feedback/GettingStarted.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "library/LibraryStore.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/ScopedFoundEmulators.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/fakes/FakeControllers.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace quelm;
using Step = GettingStarted::Step;

namespace {

class GettingStartedTest : public test::HomeTest {
protected:
    GettingStartedTest() {
        setCurrentLanguage(AppLanguage::english);
        pads.setAccess(InputAccess::denied);
        test::waitUntil([&] { return !library.loading(); });
    }
    // A game whose session count and play time may each be absent.
    static GameEntry game(std::optional<qint64> sessions, std::optional<double> seconds) {
        GameEntry g = GameEntry::make(QStringLiteral("Okami"), QStringLiteral("ps2"), QStringLiteral("/g/okami.iso"));
        g.sessionCount = sessions;
        g.playSeconds = seconds;
        return g;
    }
    // Stores true under key in user defaults, as completing a flag-based step would.
    static void setFlag(const char* key) { UserDefaults::standard().set(QString::fromLatin1(key), true); }

    FakeControllerService pads;
    // Declared after pads, which it installs as the controller service.
    test::ScopedService<ControllerService> padsInPlace{pads};
    test::ScopedFoundEmulators found;
    LibraryStore library{LibraryStore::Environment{}};
    AppState appState;
};

// stepFromRaw accepts only the exact raw values: empty text, other letter case and a trailing
// space give no step.
TEST_F(GettingStartedTest, StepsHaveTheirRawValuesAndOnlyThoseBuildAStep) {
    QStringList raws;
    for (Step step : GettingStarted::steps()) {
        raws << GettingStarted::rawValue(step);
        EXPECT_EQ(GettingStarted::stepFromRaw(GettingStarted::rawValue(step)), step);
    }
    EXPECT_EQ(raws, (QStringList{"controller", "emulator", "game", "play", "menu", "bigPicture"}));
    for (const char* other : {"", "Menu", "bigpicture", "controller "})
        EXPECT_FALSE(GettingStarted::stepFromRaw(QString::fromLatin1(other))) << other;
    EXPECT_EQ(GettingStarted::title(Step::menu), QStringLiteral("Open the in-game menu"));
    EXPECT_EQ(GettingStarted::hint(Step::bigPicture), QStringLiteral("Menu on the controller, or Ctrl+Shift+B"));
}

TEST_F(GettingStartedTest, PlayLooksAtTheSessionCountBeforeThePlayTime) {
    struct Case {
        const char* name;
        QList<GameEntry> games;
        bool played;
    };
    // Played means a session count above 0 or a play time above 0: a count of 0 with 30 s counts,
    // 0 with none or zero time does not, and one played game in the list is enough.
    const Case cases[] = {
        {"no games", {}, false},
        {"never played", {game(std::nullopt, std::nullopt)}, false},
        {"a count of 0 without time", {game(0, std::nullopt)}, false},
        {"12.5 s without a count", {game(std::nullopt, 12.5)}, true},
        {"a count of 0 with time", {game(0, 30)}, true},
        {"one session", {game(1, std::nullopt)}, true},
        {"zero time", {game(std::nullopt, 0)}, false},
        {"the second game", {game(0, 0), game(2, std::nullopt)}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(GettingStarted::somethingPlayed(c.games), c.played) << c.name;
}

TEST_F(GettingStartedTest, EachStepReadsTheLiveSystem) {
    // Denied access, no emulators, an empty library and no flags leave every step open.
    GettingStartedChecklist checklist(&library, &appState);
    EXPECT_TRUE(checklist.doneSteps().isEmpty());

    pads.setAccess(InputAccess::unknown);
    EXPECT_FALSE(checklist.isComplete(Step::controller));
    pads.setAccess(InputAccess::granted);
    EXPECT_TRUE(checklist.isComplete(Step::controller));

    // The emulator answer comes once the card has appeared and the event loop turned.
    found.found = {QStringLiteral("dolphin")};
    checklist.appear();
    EXPECT_FALSE(checklist.isComplete(Step::emulator));
    QCoreApplication::processEvents();
    EXPECT_TRUE(checklist.isComplete(Step::emulator));

    library.setGames({game(0, std::nullopt)});
    EXPECT_TRUE(checklist.isComplete(Step::game));
    EXPECT_FALSE(checklist.isComplete(Step::play));
    library.setGames({game(std::nullopt, 12.5)});
    EXPECT_TRUE(checklist.isComplete(Step::play));

    EXPECT_FALSE(checklist.isComplete(Step::menu));
    setFlag("gettingStarted.menu");
    EXPECT_TRUE(checklist.isComplete(Step::menu));
    // Controller, emulator, game, play and menu are done; only bigPicture is left.
    EXPECT_EQ(checklist.doneCount(), 5);
    EXPECT_FALSE(checklist.allDone());
    setFlag("gettingStarted.bigPicture");
    EXPECT_TRUE(checklist.allDone());

    // A library emptied and the access taken away open their steps again.
    library.setGames({});
    pads.setAccess(InputAccess::denied);
    // Emptying the library reopens game and play, and denied access reopens controller; emulator
    // and the flag steps stay done.
    EXPECT_EQ(checklist.doneSteps(), (QList<Step>{Step::emulator, Step::menu, Step::bigPicture}));
}

TEST_F(GettingStartedTest, BecomingActiveAsksForEmulatorsAgainAndRedraws) {
    GettingStartedChecklist checklist(&library, &appState);
    int changes = 0;
    QObject::connect(&checklist, &GettingStartedChecklist::changed, [&] { ++changes; });
    found.found = {QStringLiteral("pcsx2")};
    // Each activation asks for emulators again and redraws once: tick and the changed signal both
    // advance by one.
    NotificationCenter::defaultCenter().post(appDidBecomeActiveName());
    EXPECT_TRUE(checklist.emulatorFound());
    EXPECT_EQ(checklist.tick(), 1);
    EXPECT_EQ(changes, 1);
    found.found.clear();
    NotificationCenter::defaultCenter().post(appDidBecomeActiveName());
    EXPECT_FALSE(checklist.emulatorFound());
    EXPECT_EQ(checklist.tick(), 2);
}

TEST_F(GettingStartedTest, OpenStepsLeadToTheirPlaceAndDoneStepsDoNothing) {
    GettingStartedChecklist checklist(&library, &appState);
    int bigPictureRequests = 0;
    checklist.enterBigPicture = [&] { ++bigPictureRequests; };
    const QUuid page = QUuid::createUuid();
    struct Case {
        Step step;
        AppTab tab;
        std::optional<SettingsSection> settings;
        int bigPicture;
    };
    // The menu step has no chevron but still leads to Games.
    const Case cases[] = {
        {Step::controller, AppTab::home, SettingsSection::permissions, 0},
        {Step::emulator, AppTab::essentials, std::nullopt, 0},
        {Step::game, AppTab::games, std::nullopt, 0},
        {Step::play, AppTab::games, std::nullopt, 0},
        {Step::menu, AppTab::games, std::nullopt, 0}, // no chevron, but it leads to Games all the same
        {Step::bigPicture, AppTab::home, std::nullopt, 1},
    };
    for (const Case& c : cases) {
        appState.setTab(AppTab::home);
        appState.setSettings(std::nullopt);
        // A game page is open before each step; it must close whenever the tab changes and stay
        // when the tab remains home.
        appState.setDetailGame(page);
        bigPictureRequests = 0;
        checklist.perform(c.step);
        EXPECT_EQ(appState.tab(), c.tab) << GettingStarted::rawValue(c.step).toStdString();
        EXPECT_EQ(appState.settings(), c.settings) << GettingStarted::rawValue(c.step).toStdString();
        EXPECT_EQ(bigPictureRequests, c.bigPicture);
        // A change of tab closes the game page that was open.
        EXPECT_EQ(appState.detailGame().has_value(), c.tab == AppTab::home);
    }

    // Once the menu step is done, performing it leaves the tab alone.
    setFlag("gettingStarted.menu");
    appState.setTab(AppTab::home);
    checklist.perform(Step::menu);
    EXPECT_EQ(appState.tab(), AppTab::home);
}

TEST_F(GettingStartedTest, HidingIsForGood) {
    {
        GettingStartedChecklist checklist(&library, &appState);
        EXPECT_FALSE(checklist.hidden());
        checklist.hide();
        EXPECT_TRUE(checklist.hidden());
    }
    // Hiding is written under hideKey and survives the checklist; a fresh UserDefaults on the same
    // identifier reads it back.
    EXPECT_TRUE(UserDefaults::standard().boolValue(GettingStarted::hideKey()));
    // A later run reads the stored flag again from the file.
    UserDefaults laterRun(QString::fromLatin1(UserDefaults::kIdentifier));
    test::ScopedService<UserDefaults> laterRunInPlace{laterRun};
    GettingStartedChecklist later(&library, &appState);
    EXPECT_TRUE(later.hidden());
}

} // namespace
