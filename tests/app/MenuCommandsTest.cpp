/*
 * Checks the app menu's commands: the fixed list of items with their English titles and shortcuts,
 * how those titles are translated, and what MenuCommands::run does for each command given an
 * AppState, an updater and the fixture's quit. The updater here builds a CountingFramework when
 * updater.start() is called, so tests that count checks start it first and then read the framework
 * pointer it stored. Browser commands reach a FakeBrowser put in place of the Browser service for
 * the fixture's lifetime, and timed effects happen only when a test advances the fixture's manual
 * scheduler.
 */
#include "app/MenuCommands.h"

#include "AppFixture.h"
#include "app/QuelmUpdater.h"
#include "l10n/Localization.h"
#include "platform/Browser.h"
#include "platform/NotificationCenter.h"
#include "support/ScopedService.h"
#include "support/fakes/FakeBrowser.h"

#include <gtest/gtest.h>

using namespace quelm;
using MenuCommands::Command;

namespace {

// An update framework that always says it can check and only counts checkForUpdates calls; start()
// returns no error, so the updater takes it as started.
class CountingFramework final : public SelfUpdater {
public:
    std::optional<QString> start() override { return std::nullopt; }
    bool canCheckForUpdates() const override { return true; }
    void checkForUpdates() override { ++checks; }
    std::optional<Date> lastUpdateCheckDate() const override { return std::nullopt; }
    bool automaticallyChecksForUpdates() const override { return false; }
    void setAutomaticallyChecksForUpdates(bool) override {}
    int checks = 0;
};

class MenuCommandsTest : public test::AppTest {
protected:
    // Each test gets a fresh AppState, so Big Picture, open settings or a report request set by
    // one test cannot carry into the next.
    MenuCommandsTest() { appState = std::make_unique<AppState>(); }

    FakeBrowser browser;
    // Puts the fake in as the Browser service while the fixture lives; declared after browser, it
    // is built after it and torn down before it.
    test::ScopedService<Browser> browserInPlace{browser};
    // The updater the commands are given, over a framework that counts checks (once started).
    CountingFramework* framework = nullptr;
    // The factory is called from updater.start(); it keeps a raw pointer so tests can read checks,
    // while the updater owns the framework through the returned unique_ptr.
    QuelmUpdater updater{[this](UpdateUserDriver&, UpdateFeedDelegate&) {
        auto f = std::make_unique<CountingFramework>();
        framework = f.get();
        return f;
    }};
};

// Pins the menu order and shortcuts: only Quit and Big Picture have keys, the other four have
// empty strings, and Big Picture is the last item and sits in the View menu.
TEST_F(MenuCommandsTest, TheItemsInMenuOrderWithTheirKeys) {
    QStringList titles, keys;
    for (const auto& item : MenuCommands::items()) {
        titles << item.englishTitle;
        keys << item.shortcut;
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Check for Updates…"), QStringLiteral("Support Quelm…"),
                                   QStringLiteral("Report a Problem…"), QStringLiteral("Join the Discord…"),
                                   QStringLiteral("Quit Quelm"), QStringLiteral("Big Picture")}));
    EXPECT_EQ(keys, (QStringList{{}, {}, {}, {}, QStringLiteral("Ctrl+Q"), QStringLiteral("Ctrl+Shift+B")}));
    EXPECT_EQ(MenuCommands::items().last().menu, MenuCommands::Menu::view);
}

// In French every title goes through localized() except Big Picture, which keeps its English name;
// the check on the first item proves the lookup really changed the text. English is set back at
// the end so later tests read English titles.
TEST_F(MenuCommandsTest, TitlesAreLookedUpExceptBigPicture) {
    setCurrentLanguage(AppLanguage::french);
    for (const auto& item : MenuCommands::items()) {
        if (item.command == Command::bigPicture)
            EXPECT_EQ(item.title(), QStringLiteral("Big Picture"));
        else
            EXPECT_EQ(item.title(), localized(item.englishTitle));
    }
    EXPECT_NE(MenuCommands::items().first().title(), QStringLiteral("Check for Updates…"));
    setCurrentLanguage(AppLanguage::english);
}

// Running the command twice turns the mode on and then off; afterwards the fixture's window must
// not be left full screen.
TEST_F(MenuCommandsTest, BigPictureTogglesAndTwiceReturnsToTheWindow) {
    MenuCommands::run(Command::bigPicture, *appState, updater, &quit);
    EXPECT_TRUE(appState->bigPicture());
    MenuCommands::run(Command::bigPicture, *appState, updater, &quit);
    EXPECT_FALSE(appState->bigPicture());
    EXPECT_FALSE(windows.window.fullScreen);
}

// The report request appears only after the scheduler runs its zero-delay step, so the menu action
// itself never opens it; each run yields a request with no game, the other category, an empty note
// and a new non-null id.
TEST_F(MenuCommandsTest, ReportAProblemAsksForANewReportFromALaterTurn) {
    MenuCommands::run(Command::reportProblem, *appState, updater, &quit);
    EXPECT_FALSE(appState->report()); // never inside the menu action
    clock.scheduler.advance(0);
    ASSERT_TRUE(appState->report());
    const ReportRequest first = *appState->report();
    EXPECT_FALSE(first.gameID);
    EXPECT_EQ(first.category, BugReport::Category::other);
    EXPECT_TRUE(first.note.isEmpty());
    EXPECT_FALSE(first.id.isNull());

    MenuCommands::run(Command::reportProblem, *appState, updater, &quit);
    clock.scheduler.advance(0);
    ASSERT_TRUE(appState->report());
    EXPECT_NE(appState->report()->id, first.id); // a fresh request each time
}

// Leaving Big Picture happens at once, but the report waits 0.9 on the scheduler's clock: nothing
// after 0.89, the request after 0.89 + 0.01.
TEST_F(MenuCommandsTest, ReportAProblemInBigPictureLeavesItThenWaitsNineTenths) {
    setBigPicture(*appState, true);
    ASSERT_TRUE(appState->bigPicture());
    MenuCommands::reportProblem(*appState);
    EXPECT_FALSE(appState->bigPicture());
    clock.scheduler.advance(0.89);
    EXPECT_FALSE(appState->report());
    clock.scheduler.advance(0.01);
    ASSERT_TRUE(appState->report());
    EXPECT_EQ(appState->report()->category, BugReport::Category::other);
}

// Three cases: with no offer the command opens General and checks (1 check); with a release on
// offer it opens General but checks no more (still 1); after Later drops the offer, in Big Picture
// it opens nothing yet checks (2).
TEST_F(MenuCommandsTest, CheckForUpdatesOpensGeneralOnlyOnTheDesktopAndChecksOnlyWithoutAnOffer) {
    updater.start();
    ASSERT_TRUE(framework);

    MenuCommands::checkForUpdates(*appState, updater);
    EXPECT_EQ(appState->settings(), SettingsSection::general);
    EXPECT_EQ(framework->checks, 1);

    // A release on offer: the page opens, no new check.
    appState->setSettings(std::nullopt);
    // Offering version 2.0 through the driver gives the updater a pending release, which is what
    // keeps the next command from checking.
    updater.driver().showUpdateFound(UpdateItem{QStringLiteral("2.0"), QStringLiteral("200"), QString(), 10},
                                     UpdateState{}, [](UpdateChoice) {});
    MenuCommands::checkForUpdates(*appState, updater);
    EXPECT_EQ(appState->settings(), SettingsSection::general);
    EXPECT_EQ(framework->checks, 1);

    // In Big Picture nothing opens.
    updater.later();
    appState->setSettings(std::nullopt);
    setBigPicture(*appState, true);
    MenuCommands::checkForUpdates(*appState, updater);
    EXPECT_FALSE(appState->settings());
    EXPECT_EQ(framework->checks, 2);
}

// run() must use the updater it is passed: the check lands on this fixture's framework.
TEST_F(MenuCommandsTest, CheckForUpdatesAsksTheUpdaterItIsGiven) {
    updater.start();
    ASSERT_TRUE(framework);
    MenuCommands::run(Command::checkForUpdates, *appState, updater, &quit);
    EXPECT_EQ(framework->checks, 1);
    EXPECT_EQ(appState->settings(), SettingsSection::general);
}

// Quit sets the quitting overlay at once and calls the terminate action only after
// kQuitOverlayDelay has passed on the scheduler, and then once.
TEST_F(MenuCommandsTest, QuitGoesThroughTheOneQuit) {
    int terminated = 0;
    // Counts terminations instead of ending the test process.
    quit.setTerminateAction([&] { ++terminated; });
    quit.setStores(appState.get(), nullptr);
    MenuCommands::run(Command::quit, *appState, updater, &quit);
    EXPECT_TRUE(appState->quitting()); // the closing overlay first
    EXPECT_EQ(terminated, 0);
    clock.scheduler.advance(kQuitOverlayDelay);
    EXPECT_EQ(terminated, 1);
}

// Support and Discord open their fixed pages in that order through the Browser service, and both
// addresses pass the web-address check.
TEST_F(MenuCommandsTest, TheTwoPagesOpenInTheBrowser) {
    MenuCommands::run(Command::supportQuelm, *appState, updater, &quit);
    MenuCommands::run(Command::joinDiscord, *appState, updater, &quit);
    EXPECT_EQ(browser.opened, (QList<QUrl>{donationPageURL(), communityInviteURL()}));
    EXPECT_TRUE(Browser::isWebAddress(donationPageURL()));
    EXPECT_TRUE(Browser::isWebAddress(communityInviteURL()));
}

// isWebAddress rejects other schemes, a scheme with no host, plain text, text starting with a dash
// and the empty string, yet accepts an upper-case HTTPS scheme with odd query characters; the fake
// refuses a file URL without recording it, and the desktop browser refuses an ftp URL.
TEST(BrowserTest, OnlyWebAddressesAreHandedOn) {
    for (const char* bad :
         {"file:///etc/passwd", "javascript:alert(1)", "https://", "not an address", "-e /bin/sh", ""})
        EXPECT_FALSE(Browser::isWebAddress(QUrl(QString::fromLatin1(bad)))) << bad;
    EXPECT_TRUE(Browser::isWebAddress(QUrl(QStringLiteral("HTTPS://quelm.app/x?a=1;b=$(x)"))));
    FakeBrowser fake;
    EXPECT_FALSE(fake.openURL(QUrl(QStringLiteral("file:///tmp"))));
    EXPECT_TRUE(fake.opened.isEmpty());
    DesktopBrowser desktop;
    EXPECT_FALSE(desktop.openURL(QUrl(QStringLiteral("ftp://example.org/"))));
}

} // namespace
