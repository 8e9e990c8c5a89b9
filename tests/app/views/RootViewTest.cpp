/*
 * Checks the window's root view: which main view, tab screen, overlays, sheets, alerts and banners
 * it shows as AppState, the library and its launches change, and how MainWindow is built and
 * closed. Each test gets the view from show(size), drives the state, then calls settle() so queued
 * work runs before it compares object names or geometry. Steps that depend on time move the
 * fixture's clock.scheduler forward instead of waiting, so splash, banners and quit happen at
 * exact moments. Pictures are saved to the output folder, and screen-fit checks run on the root or
 * dialog.
 */
#include "app/views/RootView.h"

#include "app/AppQuit.h"
#include "app/QuelmApp.h"
#include "app/QuelmUpdater.h"
#include "app/views/AppMenu.h"
#include "app/views/MainWindow.h"
#include "app/views/TopBar.h"
#include "app/views/WindowBanner.h"
#include "bigpicture/views/BigPictureView.h"
#include "feedback/Notices.h"
#include "input/ControllerInput.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "library/LibraryLaunch.h"
#include "library/LibraryStore.h"
#include "library/LibraryWriter.h"
#include "platform/Background.h"
#include "platform/NotificationCenter.h"
#include "platform/OpenPanel.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "platform/views/FileDialogOpenPanel.h"
#include "settings/DonationNudge.h"
#include "settings/views/SettingsSheet.h"
#include "support/HomeLibrary.h"
#include "support/QStringPrinter.h"
#include "support/RootViewFixture.h"
#include "support/ScopedMotion.h"
#include "support/ScreenChecks.h"
#include "support/TestSupport.h"
#include "support/ViewSupport.h"
#include "support/fakes/FakeAppActivation.h"
#include "support/fakes/FakeControllers.h"
#include "support/fakes/FakeFileReveal.h"
#include "support/fakes/ManualScheduler.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/ButtonBadge.h"
#include "ui/views/Pill.h"
#include "ui/views/SettingsRows.h"
#include "ui/views/Sheet.h"
#include "ui/views/Theme.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

// Every test starts with the stores built and three games added (Ico, Metroid Prime, Wipeout) with
// paths under Games; tests that need a game take library->games().first().
class RootViewTest : public test::RootViewFixture {
protected:
    RootViewTest() {
        makeStores();
        for (const auto& [title, console] : {std::pair{"Ico", "ps2"}, {"Metroid Prime", "gc"}, {"Wipeout", "psx"}})
            library->add(QString::fromLatin1(title), QString::fromLatin1(console),
                         home(QStringLiteral("Games/%1.iso").arg(QString::fromLatin1(title))));
    }

    // Failures here are EXPECTs, not ASSERTs, so a failed grab or write is reported and the test
    // goes on; the name doubles as file name and screen-fit label.
    void save(const QString& name) {
        const QImage image = root->grab().toImage();
        EXPECT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(test::outputDir() + QLatin1Char('/') + name));
        test::expectScreenFits(*root, name);
    }
    // A missing pill yields an empty string, so a tab that is not there fails the comparison
    // instead of dereferencing null.
    QString pillText(const QString& objectName) const {
        auto* pill = root->findChild<Pill*>(objectName);
        return pill ? pill->text() : QString();
    }
};

TEST_F(RootViewTest, RendersTheDesktopAtTheSmallestAndALargeSize) {
    // The first size is the smallest the window allows, 1000 x 700; each pass shows the view again
    // at the new size.
    for (const QSize size : {QSize(1000, 700), QSize(1600, 1000)}) {
        RootView& view = show(size);
        EXPECT_EQ(view.mainView()->objectName(), QStringLiteral("DesktopLayer"));
        EXPECT_EQ(view.tabScreen()->objectName(), QStringLiteral("HomeView"));
        EXPECT_TRUE(view.overlayNames().isEmpty());
        save(QStringLiteral("root-%1x%2.png").arg(size.width()).arg(size.height()));
    }
}

TEST_F(RootViewTest, TheGamePageShowsWhateverTheTabAndTheTabsFollowAppState) {
    RootView& view = show({1000, 700});
    appState->setTab(AppTab::essentials);
    EXPECT_EQ(view.tabScreen()->objectName(), QStringLiteral("EssentialsView"));
    appState->setTab(AppTab::home);
    // An open game takes over the tab screen as LibraryView even on the Home tab, and clearing it
    // brings HomeView back.
    appState->setDetailGame(library->games().first().id);
    EXPECT_EQ(view.tabScreen()->objectName(), QStringLiteral("LibraryView"));
    appState->setDetailGame(std::nullopt);
    EXPECT_EQ(view.tabScreen()->objectName(), QStringLiteral("HomeView"));
}

TEST_F(RootViewTest, LaunchOverlaysStackAndCoverBigPicture) {
    RootView& view = show({1000, 700});
    const GameEntry game = library->games().first();
    // With both a controller notice and a pending launch set, both overlays show at once, listed
    // in exactly this order.
    library->launches().setControllerNotice(LibraryLaunch::ControllerNotice{game, QStringLiteral("pcsx2")});
    library->launches().setPendingLaunch(game);
    EXPECT_EQ(view.overlayNames(),
              (QStringList{QStringLiteral("ControllerNoticeView"), QStringLiteral("LaunchChoiceView")}));
    // Both are cleared before Big Picture so that only the launching overlay is left for the
    // checks that follow.
    library->launches().setControllerNotice(std::nullopt);
    library->launches().setPendingLaunch(std::nullopt);

    setBigPicture(*appState, true);
    EXPECT_EQ(view.mainView()->objectName(), QStringLiteral("BigPictureView"));
    LibraryLaunch::Launching launching;
    launching.gameID = game.id;
    launching.note = QStringLiteral("Downloading the game from iCloud…");
    library->launches().setLaunching(launching);
    EXPECT_EQ(view.overlayNames(), QStringList{QStringLiteral("LaunchingView")});
    save(QStringLiteral("root-bigpicture-launching.png"));

    // The controller test and the tour are not shown over Big Picture.
    appState->setControllerTest(true);
    appState->setOnboarding(true);
    EXPECT_EQ(view.overlayNames(), QStringList{QStringLiteral("LaunchingView")});

    // A launch whose game has left the library shows nothing.
    library->remove(game.id);
    EXPECT_TRUE(view.overlayNames().isEmpty());
}

// Big Picture entered with Ctrl+Shift+B shows the keys in its hints from the start, and so does the
// launch choice over it; a pad press takes them away at once, without leaving a hint cut or covered.
TEST_F(RootViewTest, BigPictureEnteredByItsShortcutAndTheLaunchChoiceShowTheKeys) {
    FakeControllerService pads;
    FakeAppActivation activation;
    activation.active = true;
    // The fixture's controller is replaced by one fed from fake pads and a fake activation marked
    // active, and watchKeyboard lets key presses count as input.
    controller = std::make_unique<ControllerInput>(pads, activation);
    const int pad = pads.plugIn(FakeControllerService::xboxPad());
    controller->watchKeyboard();
    RootView& view = show({1280, 720});
    QuelmUpdater updater;
    AppQuit quit;
    AppMenu menu(&view, *appState, updater, quit);
    QApplication::setActiveWindow(&view);
    // A pad press first makes the pad the last input, so any keys shown afterwards come from the
    // shortcut alone.
    pads.tap(pad, PadElement::leftTrigger);
    ASSERT_FALSE(controller->keyboardLast());

    // The shortcut is sent to the active view while an AppMenu built over it exists.
    QTest::keyClick(&view, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    settle();
    ASSERT_TRUE(appState->bigPicture());
    ASSERT_EQ(view.mainView()->objectName(), QStringLiteral("BigPictureView"));
    QWidget* hintsRow = view.mainView()->findChild<QWidget*>(QStringLiteral("BPHintsRow"));
    ASSERT_TRUE(hintsRow);
    EXPECT_TRUE(hintsRow->accessibleName().contains(QStringLiteral("B / Esc: Exit")))
        << hintsRow->accessibleName().toStdString();

    library->launches().setPendingLaunch(library->games().first());
    settle();
    QWidget* choice = view.findChild<QWidget*>(QStringLiteral("LaunchChoiceView"));
    ASSERT_TRUE(choice);
    // The hints are read again on every call, because the shown buttons change once the pad is
    // pressed.
    const auto buttons = [&] {
        QStringList shown;
        for (const Hint* hint : choice->findChildren<Hint*>()) shown << hint->shownButton();
        return shown;
    };
    EXPECT_TRUE(buttons().contains(QStringLiteral("A ⏎"))) << buttons().join(u'|').toStdString();
    EXPECT_TRUE(buttons().contains(QStringLiteral("B Esc"))) << buttons().join(u'|').toStdString();
    test::expectScreenFits(*root, QStringLiteral("the launch choice after a key"));

    // The trigger changes only which input came last; the launch choice stays up, as the next
    // ASSERT requires.
    pads.tap(pad, PadElement::leftTrigger); // the choice does nothing with it
    settle();
    ASSERT_EQ(view.overlayNames(), QStringList{QStringLiteral("LaunchChoiceView")});
    // After the pad press the hints show only pad buttons: "A" is present and no hint, in the
    // choice or Big Picture's row, mentions Esc.
    EXPECT_TRUE(buttons().contains(QStringLiteral("A"))) << buttons().join(u'|').toStdString();
    EXPECT_FALSE(buttons().join(u' ').contains(QStringLiteral("Esc")));
    EXPECT_FALSE(hintsRow->accessibleName().contains(QStringLiteral("Esc")));
    test::expectScreenFits(*root, QStringLiteral("the launch choice after a pad press"));
    // An empty result means no stale pixels were found on the root after the hints changed.
    EXPECT_EQ(test::staleShownPixels(*root, QStringLiteral("root-launch-choice-pad")), QString());
    library->launches().setPendingLaunch(std::nullopt);
}

// Big Picture's sorted lists (a copy of every game) are let go once its screen is gone.
TEST_F(RootViewTest, LeavingBigPictureLetsTheLibrarysSortedListsGo) {
    RootView& view = show({1000, 700});
    setBigPicture(*appState, true);
    settle();
    // Two calls sharing the same list data show that the sorted list is held while Big Picture is
    // up.
    const QList<GameEntry> seen = library->titleSortedGames();
    EXPECT_TRUE(seen.isSharedWith(library->titleSortedGames()));
    setBigPicture(*appState, false);
    test::waitUntil([&] { return !view.findChild<QWidget*>(QStringLiteral("BigPictureView")); });
    settle();
    // After the screen is gone a fresh call builds a new list, equal in content but no longer
    // shared, so the held copy was released.
    EXPECT_FALSE(seen.isSharedWith(library->titleSortedGames()));
    EXPECT_EQ(library->titleSortedGames(), seen);
}

TEST_F(RootViewTest, TheThanksBannerShowsSeventyBelowTheTopOutsideBigPicture) {
    RootView& view = show({1600, 1000});
    appState->setTab(AppTab::social);
    EXPECT_EQ(view.tabScreen()->objectName(), QStringLiteral("SocialView"));
    // A session end reported for a game is expected to raise the thanks banner on the Social tab.
    nudge.sessionEnded(QStringLiteral("Ico"), 2700);
    settle();
    QWidget* banner = view.overlay(QStringLiteral("DonationThanksBanner"));
    ASSERT_TRUE(banner);
    // At 1600 wide the 900-wide banner is centred: (1600 - 900) / 2 = 350, and its top sits 70
    // below the window's top.
    EXPECT_EQ(banner->geometry().topLeft(), QPoint(350, 70));
    EXPECT_EQ(banner->width(), 900);
    save(QStringLiteral("root-social-thanks.png"));
    root->resize(1000, 700); // the smallest window: 50 from each side
    settle();
    // At 1000 wide the same centring gives (1000 - 900) / 2 = 50 on each side.
    EXPECT_EQ(banner->geometry().left(), 50);
    EXPECT_EQ(banner->width(), 900);

    setBigPicture(*appState, true);
    // In Big Picture the banner is not an overlay, yet it comes back afterwards, so it is hidden
    // for that time, not dropped.
    EXPECT_FALSE(view.overlay(QStringLiteral("DonationThanksBanner")));
    setBigPicture(*appState, false);
    settle();
    ASSERT_TRUE(view.overlay(QStringLiteral("DonationThanksBanner")));
    // Its life ends 25 s after it was raised.
    clock.scheduler.advance(25);
    settle();
    EXPECT_FALSE(view.overlay(QStringLiteral("DonationThanksBanner")));
}

TEST_F(RootViewTest, TheControllerTestHoldsThePadUntilLeft) {
    RootView& view = show({1000, 700});
    appState->setControllerTest(true);
    ASSERT_TRUE(view.overlay(QStringLiteral("BPControllerTest")));
    // While the test screen is up the controller's overlay handler is set; leaving must clear both
    // it and AppState's flag.
    EXPECT_TRUE(controller->overlayHandler);
    view.leaveControllerTest();
    EXPECT_FALSE(controller->overlayHandler);
    EXPECT_FALSE(appState->controllerTest());
    EXPECT_FALSE(view.overlay(QStringLiteral("BPControllerTest")));
}

TEST_F(RootViewTest, ALanguageChangeRebuildsTheContentWhileTheSettingsSheetStaysUp) {
    RootView& view = show({1000, 700});
    EXPECT_EQ(pillText(QStringLiteral("tab.Home")), QStringLiteral("Home"));
    appState->setSettings(SettingsSection::general);
    SheetPanel* sheet = view.sheet(QStringLiteral("SettingsSheet"));
    ASSERT_TRUE(sheet);
    const QWidget* oldContent = view.contentLayer();
    // contentBuilds counts how often the content layer was built; 1 after the first show.
    EXPECT_EQ(view.contentBuilds(), 1);

    auto* language = sheet->findChild<SettingsMenuChoiceView*>(QStringLiteral("language"));
    ASSERT_TRUE(language);
    // The menu takes an index into allAppLanguages, so the index of French selects it.
    language->choose(int(allAppLanguages().indexOf(AppLanguage::french)));
    settle();

    EXPECT_EQ(view.contentBuilds(), 2);
    EXPECT_NE(view.contentLayer(), oldContent);
    // The settings sheet is the same object after the rebuild, while the content layer under it is
    // new.
    EXPECT_EQ(view.sheet(QStringLiteral("SettingsSheet")), sheet); // the same sheet, still up
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(pillText(QStringLiteral("tab.Home")), QStringLiteral("Accueil"));
    save(QStringLiteral("root-language-settings-open.png"));

    // The inside sheets go with the content and come back built anew.
    view.sequence().setShowSetupReminder(true);
    SheetPanel* reminder = view.sheet(QStringLiteral("SetupReminderSheet"));
    ASSERT_TRUE(reminder);
    appState->setLanguage(AppLanguage::english);
    settle();
    ASSERT_TRUE(view.sheet(QStringLiteral("SetupReminderSheet")));
    EXPECT_NE(view.sheet(QStringLiteral("SetupReminderSheet")), reminder);
    EXPECT_TRUE(view.sheet(QStringLiteral("SettingsSheet")));

    // Closing the settings sheet resets its trigger.
    sheet->closeSheet();
    // Closing the sheet from inside must clear the settings section in AppState too.
    EXPECT_FALSE(appState->settings());
}

TEST_F(RootViewTest, EveryScreenIsInTheUsersLanguage) {
    appState->setLanguage(AppLanguage::german);
    RootView& view = show({1280, 800});
    const auto expectGerman = [&](const QString& where) {
        settle();
        // An empty joined list means no untranslated text was found; where names the screen in the
        // failure message.
        EXPECT_EQ(test::untranslatedTexts(view).join(QStringLiteral(" | ")).toStdString(), "") << where.toStdString();
    };
    for (AppTab tab : allAppTabs()) {
        appState->setTab(tab);
        expectGerman(rawValue(tab));
    }
    appState->setDetailGame(library->games().first().id);
    expectGerman(QStringLiteral("game page"));
    appState->setDetailGame(std::nullopt);
    for (SettingsSection section : allSettingsSections()) {
        appState->setSettings(section);
        expectGerman(QStringLiteral("settings %1").arg(int(section)));
    }
    appState->setSettings(std::nullopt);
    setBigPicture(*appState, true);
    settle();
    auto* bigPicture = qobject_cast<BigPictureView*>(view.mainView());
    ASSERT_TRUE(bigPicture);
    // Each Big Picture section is selected in turn and checked after settling.
    for (BPSection section : kAllSections) {
        bigPicture->model().selectSection(section);
        expectGerman(QStringLiteral("Big Picture ") + sectionName(section));
    }
}

TEST_F(RootViewTest, ALanguageChangeInBigPictureReturnsToTheSameSectionAndRows) {
    RootView& view = show({1280, 720});
    setBigPicture(*appState, true);
    auto* before = qobject_cast<BigPictureView*>(view.mainView());
    ASSERT_TRUE(before);
    before->model().selectSection(BPSection::settings);
    // Two downs in the settings section move settingsIndex from 0 to 2, as the ASSERT confirms,
    // while the games list's row is set directly.
    before->model().handle(PadEvent::down);
    before->model().handle(PadEvent::down);
    before->model().mutableState().itemIndex[QStringLiteral("games:all")] = 2;
    ASSERT_EQ(before->model().state().settingsIndex, 2);

    appState->setLanguage(AppLanguage::french);
    settle();
    auto* after = qobject_cast<BigPictureView*>(view.mainView());
    ASSERT_TRUE(after);
    // The language change builds a new Big Picture view, which must restore the section and both
    // saved rows.
    EXPECT_NE(after, before);
    EXPECT_EQ(after->model().state().section, BPSection::settings);
    EXPECT_EQ(after->model().state().settingsIndex, 2);
    EXPECT_EQ(after->model().state().itemIndex.value(QStringLiteral("games:all")), 2);
    EXPECT_TRUE(controller->onEvent);
    // Sending up through the controller's handler moves the new model from 2 to 1, proving the
    // controller now drives the new screen.
    controller->onEvent(PadEvent::up);
    EXPECT_EQ(after->model().state().settingsIndex, 1); // the new screen holds the controller
    save(QStringLiteral("root-bigpicture-french.png"));
}

TEST_F(RootViewTest, TheSettingsSheetFollowsAppStatesSection) {
    RootView& view = show({1000, 700});
    appState->setSettings(SettingsSection::general);
    SheetPanel* first = view.sheet(QStringLiteral("SettingsSheet"));
    ASSERT_TRUE(first);
    auto* settings = qobject_cast<SettingsSheet*>(first->content());
    ASSERT_TRUE(settings);
    // The sidebar changes only the sheet's own section.
    settings->showSection(SettingsSection::storage);
    EXPECT_EQ(appState->settings(), SettingsSection::general);
    EXPECT_EQ(view.sheet(QStringLiteral("SettingsSheet")), first);

    // A new section in AppState replaces the sheet by one opened there.
    appState->setSettings(SettingsSection::permissions);
    settle();
    SheetPanel* second = view.sheet(QStringLiteral("SettingsSheet"));
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(qobject_cast<SettingsSheet*>(second->content())->section(), SettingsSection::permissions);
    save(QStringLiteral("root-settings-permissions.png"));
}

TEST_F(RootViewTest, EscapeClosesTheSettingsAndLeavingInformationMarksTheNoticesRead) {
    // Clearing the stored read notices makes them unread before the Information section opens.
    UserDefaults::standard().remove(QStringLiteral("readNotices"));
    RootView& view = show({1000, 700});
    appState->setSettings(SettingsSection::notices);
    SheetPanel* panel = view.sheet(QStringLiteral("SettingsSheet"));
    ASSERT_TRUE(panel);
    EXPECT_TRUE(hasUnreadNotices());
    // Escape must close the sheet, clear AppState's section, and, because Information was showing,
    // mark the notices read.
    QTest::keyClick(panel, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(appState->settings());
    EXPECT_FALSE(view.sheet(QStringLiteral("SettingsSheet")));
    EXPECT_FALSE(hasUnreadNotices());

    // A sheet replaced while Information shows marks them too.
    UserDefaults::standard().remove(QStringLiteral("readNotices"));
    appState->setSettings(SettingsSection::notices);
    settle();
    // Switching from notices to general replaces the sheet, and that replacement marks the notices
    // read as well.
    appState->setSettings(SettingsSection::general);
    settle();
    EXPECT_FALSE(hasUnreadNotices());
}

TEST_F(RootViewTest, AlertsFollowTheirFieldsAndCloseBeforeBigPicture) {
    RootView& view = show({1000, 700});
    library->setLastError(QStringLiteral("The disk is full."));
    settle();
    // A library error raises an alert titled "Oops" with the error as its informative text.
    ASSERT_TRUE(view.alert());
    EXPECT_EQ(view.alert()->text(), QStringLiteral("Oops"));
    EXPECT_EQ(view.alert()->informativeText(), QStringLiteral("The disk is full."));

    // Posting the close-window-menus notification must close the alert and clear the library's
    // error with it.
    NotificationCenter::defaultCenter().post(closeWindowMenusName());
    settle();
    EXPECT_FALSE(view.alert());
    EXPECT_FALSE(library->lastError());

    // A button closes the alert and clears its field.
    library->launches().setSetupIssue(
        LibraryLaunch::SetupIssue{QStringLiteral("xemu"), QStringLiteral("Needs its BIOS.")});
    settle();
    ASSERT_TRUE(view.alert());
    QList<QAbstractButton*> buttons = view.alert()->buttons();
    // The Cancel button is found by its text; clicking it must clear the setup issue along with
    // the alert.
    auto cancel = std::find_if(buttons.begin(), buttons.end(),
                               [](QAbstractButton* b) { return b->text() == QStringLiteral("Cancel"); });
    ASSERT_NE(cancel, buttons.end());
    (*cancel)->click();
    settle();
    EXPECT_FALSE(library->launches().setupIssue());
    EXPECT_FALSE(view.alert());
}

TEST_F(RootViewTest, TheStartUpChainShowsSplashBannerAndTour) {
    // Removing these three flags makes the start-up chain show each step: splash, banner, then
    // tour.
    UserDefaults::standard().remove(QStringLiteral("skipLogoIntro"));
    UserDefaults::standard().remove(QStringLiteral("skipXboxBanner"));
    UserDefaults::standard().remove(QStringLiteral("onboardingDone"));
    RootView& view = show({1000, 700});
    EXPECT_EQ(view.overlayNames(), QStringList{QStringLiteral("LogoSplash")});
    save(QStringLiteral("root-splash.png"));
    // Each advance is a sum of delays and must move the chain exactly one step, here from the
    // splash to the banner.
    clock.scheduler.advance(3.5 + 1.1);
    settle();
    EXPECT_EQ(view.overlayNames(), QStringList{QStringLiteral("XboxBanner")});
    save(QStringLiteral("root-banner.png"));
    clock.scheduler.advance(10 + 0.35 + 0.3);
    settle();
    EXPECT_EQ(view.overlayNames(), QStringList{QStringLiteral("OnboardingView")});
    // Skipping the tour leaves no overlay and stores onboardingDone so it will not show again.
    view.findChild<QPushButton*>(QStringLiteral("skipTour"))->click();
    settle();
    EXPECT_TRUE(view.overlayNames().isEmpty());
    EXPECT_TRUE(UserDefaults::standard().boolValue(QStringLiteral("onboardingDone")));
}

TEST_F(RootViewTest, TheMainWindowBuildsItsRootThenTheStoresAndKeepsItsMinimumSize) {
    QStringList order;
    QuelmApp app;
    // The callback records each store created, letting the test count them: five once the window
    // exists.
    app.onStoreCreated = [&](const QString& name) { order << name; };
    {
        MainWindow window(app);
        EXPECT_EQ(order.size(), 5);
        // The views get the app object's own stores, the screenshots among them.
        EXPECT_EQ(window.root()->stores().library, &app.library());
        EXPECT_EQ(window.root()->stores().screenshots, &app.screenshots());
        // At least 1000 x 700, lower only where the screen's available area is lower, never narrower.
        const QRect available = window.screen()->availableGeometry();
        // The width floor is always 1000; the height floor is 700 unless the available height is
        // lower, e.g. 1366 x 668 available gives 1000 x 668.
        const QSize least(1000, std::min(700, available.height()));
        EXPECT_EQ(window.minimumSize(), least);
        // The window is only required to lie inside the available area when that area is at least
        // 1000 wide.
        if (available.width() >= least.width()) EXPECT_TRUE(available.contains(window.geometry()));
        EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
        // A resize below the minimum is clamped, so both sides still meet the floor.
        window.resize(500, 400);
        EXPECT_GE(window.width(), least.width());
        EXPECT_GE(window.height(), least.height());
        // The library's pending tasks and scan are waited out inside the scope, before the window
        // and app are torn down.
        test::waitUntil([&] { return app.library().pendingTasks() == 0 && !app.library().scanning(); });
    }
}

TEST_F(RootViewTest, TheMainWindowOpensTheFilePanelWhileItExists) {
    QuelmApp app;
    {
        MainWindow window(app);
        // A moved game's "Where is … now?" goes to a file dialog over the window, not to the
        // window-less default that answers every request as cancelled.
        EXPECT_NE(dynamic_cast<FileDialogOpenPanel*>(&OpenPanel::shared()), nullptr);
        test::waitUntil([&] { return app.library().pendingTasks() == 0 && !app.library().scanning(); });
    }
    EXPECT_EQ(dynamic_cast<FileDialogOpenPanel*>(&OpenPanel::shared()), nullptr);
}

// Closing the window from the window system (a taskbar, Alt+F4) is the Quit command, not an exit that
// skips it: the closing overlay shows and the library's last changes are written first.
TEST_F(RootViewTest, TheWindowSystemsCloseQuitsAsTheQuitCommandDoes) {
    QuelmApp app;
    int terminations = 0;
    // The terminate action is replaced by a counter, so the quit can finish without ending the
    // test process.
    app.quit().setTerminateAction([&] { ++terminations; });
    {
        MainWindow window(app);
        window.show();
        AppState appState;
        // The quit is given an AppState so that its quitting flag can be checked.
        app.quit().setStores(&appState, nullptr);
        // close() returns false: the window stays up while the quit begins, and termination waits
        // for kQuitOverlayDelay on the clock.
        EXPECT_FALSE(window.close());
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(appState.quitting());
        EXPECT_EQ(terminations, 0);
        clock.scheduler.advance(kQuitOverlayDelay);
        EXPECT_EQ(terminations, 1);
        // The quit's own closing of its windows goes through.
        EXPECT_TRUE(window.close());
        test::waitUntil([&] { return app.library().pendingTasks() == 0 && !app.library().scanning(); });
    }
}

// The desktop's top bar has a glowing logo: Qt cannot draw that glow inside the page that fades as
// Big Picture comes or goes, and made the fading page's picture without it ("A paint device can only be
// painted by one painter at a time"), a broken frame each switch.
TEST_F(RootViewTest, SwitchingToBigPictureAndBackFadesWholePages) {
    RootView& view = show({1280, 800});
    settle();
    // The handler must be a plain function pointer, so the lambda cannot capture and the list is
    // static; it is cleared first in case of an earlier run.
    static QStringList complaints;
    complaints.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            // Matching "aint" catches both "Painter" and "paint device" messages whatever their
            // first letter's case.
            if (text.contains(QLatin1String("aint"))) complaints.append(text); // painter, paint device
        });
    {
        // Motion is turned on only within this block, so the switches really fade.
        const test::ScopedMotion motionOn(true);
        for (const bool bigPicture : {true, false}) {
            setBigPicture(*appState, bigPicture);
            view.repaint(); // the first step of both fades, painted as the screen is
            settle();
        }
    }
    // The previous handler is put back before the check, so later logging goes where it went
    // before.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(complaints.isEmpty()) << complaints.join(QLatin1Char('\n')).toStdString();
}

// The library cannot be written: a banner says so and why, over the desktop and Big Picture alike,
// without covering them, until a write succeeds ("Try again" asks for one at once).
TEST_F(RootViewTest, AFailedSaveIsToldOverBothFacesUntilAWriteSucceeds) {
    const QString folder = home(QStringLiteral("Support"));
    // A file is written where the Support folder should be, so library.json inside it cannot be
    // written.
    test::writeFile(folder, "not a folder");
    LibraryStore::Environment env;
    env.libraryPath = folder + QStringLiteral("/library.json");
    env.applicationFolders = {home(QStringLiteral("NoApplications"))};
    library = std::make_unique<LibraryStore>(env);
    ASSERT_TRUE(test::settle(*library));
    RootView& view = show({1280, 800});
    // No write has been tried yet, so no banner shows.
    EXPECT_FALSE(view.overlay(QStringLiteral("LibrarySaveBanner")));

    library->add(QStringLiteral("Rez"), QStringLiteral("ps2"), home(QStringLiteral("Games/Rez.iso")));
    // Moving the clock past the gather delay starts the write, and the background wait lets it
    // fail before the check.
    clock.scheduler.advance(LibraryWriter::kGatherDelay);
    ASSERT_TRUE(Background::waitUntilIdle());
    settle();
    auto* banner = qobject_cast<WindowBanner*>(view.overlay(QStringLiteral("LibrarySaveBanner")));
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->title(), QStringLiteral("Your library couldn't be saved"));
    EXPECT_EQ(banner->body(), QStringLiteral("The folder %1 can't be found. Your changes are kept, and Quelm keeps "
                                             "trying to save them.")
                                  .arg(folder));
    EXPECT_EQ(banner->accessibleName(), banner->title());
    // At 1280 wide the 900-wide banner is centred at (1280 - 900) / 2 = 190, 70 from the top, as
    // tall as its text needs at that width.
    EXPECT_EQ(banner->geometry(), QRect(190, 70, 900, banner->heightForWidth(900)));
    EXPECT_FALSE(isAccessiblyCovered(view.findChild<TopBar*>())) << "the window stays usable";
    save(QStringLiteral("root-save-failed.png"));

    setBigPicture(*appState, true);
    settle();
    ASSERT_EQ(view.overlay(QStringLiteral("LibrarySaveBanner")), banner);
    EXPECT_TRUE(banner->isVisible());
    // In Big Picture the same banner object moves down to 110 and stays visible.
    EXPECT_EQ(banner->geometry().top(), 110) << "below Big Picture's top bar";
    save(QStringLiteral("root-save-failed-bigpicture.png"));

    // Room again: "Try again" writes at once and the banner goes.
    QFile::remove(folder);
    QDir().mkpath(folder);
    ASSERT_TRUE(banner->button(QStringLiteral("retrySave")));
    banner->button(QStringLiteral("retrySave"))->click();
    ASSERT_TRUE(Background::waitUntilIdle());
    settle();
    EXPECT_FALSE(view.overlay(QStringLiteral("LibrarySaveBanner")));
    EXPECT_FALSE(library->saveFailure());
    const auto written = decodeGames(test::readFile(env.libraryPath));
    ASSERT_TRUE(written);
    // The file written must decode and hold as many games as the library has.
    EXPECT_EQ(written->size(), library->games().size());
}

// A library file that cannot be read is kept under another name and the library starts empty: a banner
// says so, where the file is (shown in the file manager) and how to get the games back, until closed.
TEST_F(RootViewTest, AnUnreadableLibraryIsToldWithWhereItWasKept) {
    const QString path = home(QStringLiteral("Support/library.json"));
    // Cut-off JSON makes the load fail, so the store moves the file aside and starts empty.
    test::writeFile(path, R"([{"id":"oops")");
    LibraryStore::Environment env;
    env.libraryPath = path;
    env.applicationFolders = {home(QStringLiteral("NoApplications"))};
    library = std::make_unique<LibraryStore>(env);
    ASSERT_TRUE(test::settle(*library));
    ASSERT_EQ(library->loadResult().status, LibraryFile::LoadStatus::movedAside);
    const QString kept = *library->loadResult().movedAsideTo;
    // The moved file keeps its bytes unchanged.
    EXPECT_EQ(test::readFile(kept), R"([{"id":"oops")");
    FakeFileReveal reveal;
    // For this scope, revealing a file goes to the fake, which records the path instead of opening
    // a file manager.
    test::ScopedService<FileReveal> revealInPlace{reveal};
    RootView& view = show({1280, 800});
    // One resumed game is announced too, so both banners show and their stacking can be checked.
    view.showResumedAtStart(1);
    settle();

    auto* banner = qobject_cast<WindowBanner*>(view.overlay(QStringLiteral("LibraryUnreadableBanner")));
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->title(), QStringLiteral("Your library couldn't be read"));
    EXPECT_EQ(banner->body(),
              QStringLiteral("Quelm kept it as “%1” in the same folder and started with an empty library. To get your "
                             "games and their play time back, quit Quelm, repair that file or take a backup of your "
                             "library, and put it in place of “library.json”. What was wrong: %2.")
                  .arg(QFileInfo(kept).fileName(), library->loadResult().problem));
    EXPECT_EQ(QFileInfo(kept).path(), QFileInfo(path).path());
    EXPECT_EQ(banner->geometry().top(), 70);
    // The games let run again are told below it.
    auto* resumed = view.overlay(QStringLiteral("ResumedGamesBanner"));
    ASSERT_TRUE(resumed);
    // The resumed banner starts below the bottom of the unreadable banner, not on top of it.
    EXPECT_GT(resumed->geometry().top(), banner->geometry().bottom());
    EXPECT_FALSE(isAccessiblyCovered(view.findChild<TopBar*>())) << "the window stays usable";
    save(QStringLiteral("root-library-unreadable.png"));

    ASSERT_TRUE(banner->button(QStringLiteral("showUnreadable")));
    EXPECT_EQ(banner->button(QStringLiteral("showUnreadable"))->text(), QStringLiteral("Show in Files"));
    banner->button(QStringLiteral("showUnreadable"))->click();
    // The button reveals exactly the moved-aside file, once.
    EXPECT_EQ(reveal.revealed, QStringList{kept});

    setBigPicture(*appState, true);
    settle();
    ASSERT_EQ(view.overlay(QStringLiteral("LibraryUnreadableBanner")), banner);
    EXPECT_EQ(banner->geometry().top(), 110) << "below Big Picture's top bar";
    setBigPicture(*appState, false);
    settle();

    ASSERT_TRUE(banner->button(QStringLiteral("closeUnreadable")));
    banner->button(QStringLiteral("closeUnreadable"))->click();
    settle();
    EXPECT_FALSE(view.overlay(QStringLiteral("LibraryUnreadableBanner")));
    // With the unreadable banner closed, the resumed banner moves up to the top position, 70.
    EXPECT_EQ(view.overlay(QStringLiteral("ResumedGamesBanner"))->geometry().top(), 70);
}

// Games an earlier run left paused, let run again at this start: told in one banner, in the right number,
// until closed or for 20 s.
TEST_F(RootViewTest, GamesLetRunAgainAtStartAreTold) {
    RootView& view = show({1280, 800});
    struct Case {
        int count;
        QString text;
    };
    // One game and several games read differently, and the count shows up in the plural text.
    const Case cases[] = {
        {1, QStringLiteral("Quelm last ended while a game was paused. That game runs again now.")},
        {3, QStringLiteral("Quelm last ended while 3 games were paused. They run again now.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        view.showResumedAtStart(c.count);
        settle();
        auto* banner = qobject_cast<WindowBanner*>(view.overlay(QStringLiteral("ResumedGamesBanner")));
        ASSERT_TRUE(banner);
        EXPECT_EQ(banner->title(), c.text);
        EXPECT_EQ(banner->geometry().top(), 70);
        ASSERT_TRUE(banner->button(QStringLiteral("closeResumed")));
        banner->button(QStringLiteral("closeResumed"))->click();
        settle();
        EXPECT_FALSE(view.overlay(QStringLiteral("ResumedGamesBanner")));
    }
    // A count of zero raises no banner.
    view.showResumedAtStart(0);
    settle();
    EXPECT_FALSE(view.overlay(QStringLiteral("ResumedGamesBanner")));
    view.showResumedAtStart(2);
    // Just short of kResumedBannerSeconds the banner is still up; one more tenth of a second
    // removes it.
    clock.scheduler.advance(RootView::kResumedBannerSeconds - 0.1);
    settle();
    EXPECT_TRUE(view.overlay(QStringLiteral("ResumedGamesBanner")));
    clock.scheduler.advance(0.1);
    settle();
    EXPECT_FALSE(view.overlay(QStringLiteral("ResumedGamesBanner")));
}

} // namespace
