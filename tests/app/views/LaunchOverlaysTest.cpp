// A launch from end to end in the window: the library wired to the real emulator table and launcher
// over the fake workspace, the window root showing the launch overlays, and the controller driving
// them.

#include "app/views/RootView.h"

#include "bigpicture/BigPictureModel.h"
#include "bigpicture/views/BigPictureView.h"
#include "emulators/AppFinder.h"
#include "emulators/Emulators.h"
#include "emulators/LibraryHooks.h"
#include "guide/GuideOverlay.h"
#include "input/ControllerInput.h"
#include "launch/views/ControllerNoticeView.h"
#include "launch/views/LaunchingView.h"
#include "launch/views/NoticeView.h"
#include "library/AppState.h"
#include "library/LibraryLaunch.h"
#include "library/LibraryStore.h"
#include "media/ArtworkStore.h"
#include "platform/RunningApplications.h"
#include "platform/Screens.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "support/RootViewFixture.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/fakes/FakeAppActivation.h"
#include "support/fakes/FakeControllers.h"
#include "support/fakes/FakeRunningApplications.h"
#include "support/fakes/FakeScreens.h"
#include "support/fakes/FakeWorkspace.h"
#include "switchbuild/BuildStore.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMessageBox>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

// Each test gets a library over an empty home, a window and a controller. The fakes below are
// members, each installed as its service by the ScopedService declared right after it, so they are
// in place before this constructor's body makes the stores.
class LaunchOverlaysTest : public test::RootViewFixture {
protected:
    Emulators::AppFinder finder; // the finder's memory, fresh for each test
    // The library over a home with no applications, wired to the emulator table and the guide; the
    // controller over the fake pads with one pad plugged in.
    LaunchOverlaysTest() {
        screens.setScreens({QRectF(0, 0, 1920, 1080)});
        // Cleared before the stores are made, because the controller here is built by hand below
        // over the fake pads and activation, and taps go through it.
        withController = false;
        makeStores();
        // The library launches through the real emulator table, so lookups, save-state folders and
        // open arguments are the ones a user gets.
        library->setEmulators(Emulators::libraryHooks());
        library->setGuide(&guide);
        controller = std::make_unique<ControllerInput>(pads, activation);
        // The pad's ID is kept for every tap; it is plugged in only once the controller exists.
        padID = pads.plugIn(FakeControllerService::xboxPad());
    }
    // The stores go while the fakes they were made over are still in place.
    ~LaunchOverlaysTest() override {
        // The window goes first and the deferred deletions it queued are run, so no widget still
        // points at the stores when releaseStores frees them. The fake services, being members,
        // outlive this body.
        root.reset();
        QApplication::processEvents();
        releaseStores();
    }

    // Locates an emulator's application by hand: a bundle under the home folder.
    void install(const QString& emulatorID) {
        // An unknown ID fails the test at once; ASSERT only returns from this helper, so a caller
        // should not go on as if the emulator were installed.
        const EmulatorDescriptor* def = Emulators::find(emulatorID);
        ASSERT_TRUE(def);
        const QString path = home(QStringLiteral("Apps/") + def->appNames.first() + QStringLiteral(".app"));
        // The Info.plist holds only the first bundle ID and an executable named run. That is what
        // this bundle offers to be recognised as the emulator.
        test::writeFile(path + QStringLiteral("/Contents/Info.plist"),
                        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
                                       "<key>CFBundleIdentifier</key><string>%1</string>\n"
                                       "<key>CFBundleExecutable</key><string>run</string>\n</dict></plist>\n")
                            .arg(def->bundleIDs.first())
                            .toUtf8());
        // The path setting points at the bundle. The app cache is cleared after it so the next
        // lookup reads the new path rather than a remembered result.
        UserDefaults::standard().set(QStringLiteral("emulatorPath.") + emulatorID, path);
        Emulators::clearAppCache();
    }

    void tap(PadElement element) {
        pads.tap(padID, element);
        // Settling after each tap lets the overlays react before the test looks at them.
        settle();
    }
    // A key typed where the window sends its keys.
    void type(int key) {
        // Keys go to whichever widget has focus, so a missing focus widget is a failure rather
        // than a lost key.
        QWidget* focus = root->window()->focusWidget();
        ASSERT_TRUE(focus) << "no widget has the keys";
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(focus, &press);
        settle();
    }
    // Null whenever the main view is not Big Picture, which the callers check first.
    BigPictureView* bigPicture() const { return qobject_cast<BigPictureView*>(root->mainView()); }
    // Big Picture has the keys: they reach its handler, and Right moves to the next game.
    ::testing::AssertionResult bigPictureAnswersKeys() {
        BigPictureView* big = bigPicture();
        if (!big) return ::testing::AssertionFailure() << "Big Picture is not shown";
        // Focus must be the Big Picture view itself; when it is elsewhere, the failure names the
        // focused widget's objectName or says nothing has focus.
        if (root->window()->focusWidget() != big)
            return ::testing::AssertionFailure()
                   << "the keys go to "
                   << (root->window()->focusWidget() ? root->window()->focusWidget()->objectName().toStdString()
                                                     : std::string("nothing"));
        const auto before = big->model().selection();
        // The arrow is chosen so the selection has somewhere to go: with Okami selected Right is
        // sent, otherwise Left. With Okami and Ico in the library, either arrow should land on the
        // other game.
        type(before && before->game.title == QLatin1String("Okami") ? Qt::Key_Right : Qt::Key_Left);
        const auto after = big->model().selection();
        // A missing selection, or the same game ID as before, means the key did not reach the
        // handler.
        if (!after || (before && after->game.id == before->game.id))
            return ::testing::AssertionFailure() << "an arrow key did not move the selection";
        return ::testing::AssertionSuccess();
    }

    FakeWorkspace workspace;
    test::ScopedService<Workspace> workspaceInPlace{workspace};
    FakeRunningApplications running;
    test::ScopedService<RunningApplications> runningInPlace{running};
    FakeScreenService screens;
    test::ScopedService<ScreenService> screensInPlace{screens};
    FakeControllerService pads;
    FakeAppActivation activation;
    int padID = 0;
};

// Okami's state is an hour old, so launching asks whether to resume. Down moves to the title
// screen and A starts the game without the state.
TEST_F(LaunchOverlaysTest, ASaveStateAsksWherePadDownThenAStartsNormallyAndXHidesTheProgress) {
    install(QStringLiteral("pcsx2"));
    GameEntry game = GameEntry::make(QStringLiteral("Okami"), QStringLiteral("ps2"),
                                     test::writeFile(home(QStringLiteral("Games/Okami.iso")), "game"));
    // The state file goes in PCSX2's first save-state folder for this game; an empty list would
    // leave nowhere to write it.
    const QStringList stateFolders = Emulators::saveStateFolders(QStringLiteral("pcsx2"), game.path.toString());
    ASSERT_FALSE(stateFolders.isEmpty());
    game.stateSavedAt = quelm::now().addingSeconds(-3600);
    game.statePath = test::writeFile(stateFolders.first() + QStringLiteral("/Okami.p2s"), "state");
    library->setGames({game});
    RootView& view = show({1000, 700});

    // Opens are held pending, so the progress overlay stays up with its first status until
    // finishPending completes the open.
    workspace.holdCompletions = true;
    library->launches().launch(game);
    settle();
    ASSERT_TRUE(view.overlay(QStringLiteral("LaunchChoiceView")));
    tap(PadElement::dpadDown);
    tap(PadElement::a);
    EXPECT_FALSE(view.overlay(QStringLiteral("LaunchChoiceView")));
    ASSERT_TRUE(library->launches().launching());
    auto* progress = qobject_cast<LaunchingView*>(view.overlay(QStringLiteral("LaunchingView")));
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->statusText(), QStringLiteral("Opening PCSX2…"));
    // Exactly one open was asked of the workspace by the time the choice was made.
    ASSERT_EQ(workspace.opens.size(), 1);
    workspace.finishPending(); // the emulator was opened
    settle();
    EXPECT_EQ(progress->statusText(), QStringLiteral("Loading the game…"));
    // Started normally: no state is handed to the emulator.
    EXPECT_FALSE(
        workspace.opens.first().configuration.arguments.join(QLatin1Char(' ')).contains(QStringLiteral(".p2s")));

    // X closes the progress overlay and clears launching(), but the session still starts; it is
    // recorded later, so the check polls.
    tap(PadElement::x);
    EXPECT_FALSE(library->launches().launching());
    EXPECT_FALSE(view.overlay(QStringLiteral("LaunchingView")));
    test::waitUntil([&] { return library->sessions().running().contains(game.id); });
    EXPECT_TRUE(library->sessions().running().contains(game.id)); // the launch went on
}

TEST_F(LaunchOverlaysTest, AnRPCS3GameShowsTheNoticeTickThenBStoresTheFlagAndTheNextLaunchSkipsIt) {
    install(QStringLiteral("rpcs3"));
    const GameEntry game = GameEntry::make(QStringLiteral("Demon's Souls"), QStringLiteral("ps3"),
                                           test::writeFile(home(QStringLiteral("Games/Demons Souls.iso")), "game"));
    library->setGames({game});
    RootView& view = show({1000, 700});

    library->launches().launch(game);
    settle();
    // RPCS3 games show the controller notice before anything is opened.
    auto* notice = qobject_cast<ControllerNoticeView*>(view.overlay(QStringLiteral("ControllerNoticeView")));
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->showsPictures());
    // Y ticks the don't-show box; B then closes the notice and stores the flag under the
    // emulator's own key.
    tap(PadElement::y);
    EXPECT_TRUE(notice->dontShow());
    tap(PadElement::b);
    EXPECT_TRUE(UserDefaults::standard().boolValue(QStringLiteral("hideControllerNotice.rpcs3")));
    EXPECT_FALSE(view.overlay(QStringLiteral("ControllerNoticeView")));
    // Closing the notice with B opened nothing.
    EXPECT_TRUE(workspace.opens.isEmpty());

    // With the flag stored, this launch skips the notice and goes straight to opening; the one
    // open counted is this launch's.
    library->launches().launch(game);
    settle();
    EXPECT_FALSE(library->launches().controllerNotice());
    EXPECT_TRUE(library->launches().launching());
    EXPECT_EQ(workspace.opens.size(), 1);
}

TEST_F(LaunchOverlaysTest, InBigPictureTheKeysComeBackAfterEachWayOutOfTheLaunchChoice) {
    install(QStringLiteral("pcsx2"));
    GameEntry game = GameEntry::make(QStringLiteral("Okami"), QStringLiteral("ps2"),
                                     test::writeFile(home(QStringLiteral("Games/Okami.iso")), "game"));
    game.stateSavedAt = quelm::now().addingSeconds(-3600);
    game.statePath =
        test::writeFile(Emulators::saveStateFolders(QStringLiteral("pcsx2"), game.path.toString()).first() +
                            QStringLiteral("/Okami.p2s"),
                        "state");
    const GameEntry other = GameEntry::make(QStringLiteral("Ico"), QStringLiteral("ps2"),
                                            test::writeFile(home(QStringLiteral("Games/Ico.iso")), "game"));
    // Two games, so the arrow check in bigPictureAnswersKeys has another game to move to.
    library->setGames({game, other});
    appState->setBigPicture(true);
    RootView& view = show({1000, 700});
    ASSERT_TRUE(bigPictureAnswersKeys());

    struct Way {
        const char* name;
        std::function<void()> leave;
    };
    // Escape and B close the choice; Return starts from the save state, which is selected first;
    // Down then A starts from the title screen.
    const Way ways[] = {
        {"Escape", [&] { type(Qt::Key_Escape); }},
        {"the pad's B", [&] { tap(PadElement::b); }},
        {"Return on the save state", [&] { type(Qt::Key_Return); }},
        {"the pad's A on the title screen",
         [&] {
             tap(PadElement::dpadDown);
             tap(PadElement::a);
         }},
    };
    for (const Way& way : ways) {
        // Each round holds opens again and launches anew, so a started launch stays pending and
        // can be cancelled below.
        workspace.holdCompletions = true;
        library->launches().launch(game);
        settle();
        ASSERT_TRUE(view.overlay(QStringLiteral("LaunchChoiceView"))) << way.name;
        // While the choice is up it has the keys, not Big Picture.
        EXPECT_EQ(root->window()->focusWidget(), view.overlay(QStringLiteral("LaunchChoiceView"))) << way.name;
        way.leave();
        EXPECT_FALSE(view.overlay(QStringLiteral("LaunchChoiceView"))) << way.name;
        // A way that started the game leaves a launch pending; cancelling it means the next round
        // and the key check begin with no launch overlay.
        if (library->launches().launching()) library->launches().cancelLaunch();
        settle();
        EXPECT_TRUE(bigPictureAnswersKeys()) << way.name;
    }
}

// Nothing is installed, so launching Okami fails with a missing-emulator error.
TEST_F(LaunchOverlaysTest, AMissingEmulatorInBigPictureIsItsOwnNoticeWithoutTheDesktopsTab) {
    const GameEntry game = GameEntry::make(QStringLiteral("Okami"), QStringLiteral("ps2"),
                                           test::writeFile(home(QStringLiteral("Games/Okami.iso")), "game"));
    const GameEntry other = GameEntry::make(QStringLiteral("Ico"), QStringLiteral("ps2"),
                                            test::writeFile(home(QStringLiteral("Games/Ico.iso")), "game"));
    library->setGames({game, other});
    appState->setBigPicture(true);
    RootView& view = show({1000, 700});

    library->launches().launch(game);
    settle();
    ASSERT_TRUE(library->lastError());
    // The library's error keeps the desktop wording; only the notice drops the tab reference.
    EXPECT_TRUE(library->lastError()->contains(QStringLiteral("(Essentials tab)"))); // the desktop's text
    EXPECT_TRUE(root->window()->findChildren<QMessageBox*>().isEmpty()) << "a desktop message box";
    auto* notice = qobject_cast<NoticeView*>(view.overlay(QStringLiteral("NoticeView")));
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->accessibleName(), QStringLiteral("Oops"));
    EXPECT_EQ(notice->accessibleDescription(),
              QStringLiteral("No emulator installed for PlayStation 2. Install PCSX2."));
    EXPECT_EQ(root->window()->focusWidget(), notice);
    // The notice has a single answer, and Return takes it.
    ASSERT_EQ(notice->answers().size(), 1); // writing a report is for the desktop

    // Answering clears lastError, closes the notice and gives the keys back to Big Picture.
    type(Qt::Key_Return);
    EXPECT_FALSE(library->lastError());
    EXPECT_FALSE(view.overlay(QStringLiteral("NoticeView")));
    EXPECT_TRUE(bigPictureAnswersKeys());

    // The pad answers it too.
    library->launches().launch(game);
    settle();
    ASSERT_TRUE(view.overlay(QStringLiteral("NoticeView")));
    // B answers the notice the same way as Return.
    tap(PadElement::b);
    EXPECT_FALSE(library->lastError());
    EXPECT_TRUE(bigPictureAnswersKeys());
}

// Only the full missing-emulator sentence loses its tab note: "… Install Dolphin (Essentials
// tab)." becomes "… Install Dolphin.". Other texts come back unchanged, including an empty one and
// "No emulator installed (Essentials tab)." without a console or emulator name.
TEST(BigPictureErrorText, LeavesOutOnlyTheDesktopsTabFromTheMissingEmulatorText) {
    EXPECT_EQ(
        bigPictureErrorText(QStringLiteral("No emulator installed for GameCube. Install Dolphin (Essentials tab).")),
        QStringLiteral("No emulator installed for GameCube. Install Dolphin."));
    for (const QString& other : {QStringLiteral("Your library couldn't be read (disk full). It was left as it is."),
                                 QString(), QStringLiteral("No emulator installed (Essentials tab).")})
        EXPECT_EQ(bigPictureErrorText(other), other);
}

} // namespace
