// A launch from end to end in the window: the library wired to the real emulator table and launcher
// over the fake workspace, the window root showing the launch overlays, and the controller driving
// them.

#include "app/views/RootView.h"

#include "emulators/Emulators.h"
#include "emulators/LibraryHooks.h"
#include "guide/GuideOverlay.h"
#include "input/ControllerInput.h"
#include "launch/views/ControllerNoticeView.h"
#include "launch/views/LaunchingView.h"
#include "library/AppState.h"
#include "library/LibraryStore.h"
#include "media/ArtworkStore.h"
#include "platform/AppWindows.h"
#include "platform/Http.h"
#include "platform/RunningApplications.h"
#include "platform/Screens.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/fakes/FakeAppActivation.h"
#include "support/fakes/FakeAppWindows.h"
#include "support/fakes/FakeCommandRunner.h"
#include "support/fakes/FakeControllers.h"
#include "support/fakes/FakeHttp.h"
#include "support/fakes/FakeRunningApplications.h"
#include "support/fakes/FakeScreens.h"
#include "support/fakes/FakeWorkspace.h"
#include "support/fakes/ManualScheduler.h"
#include "switchbuild/BuildStore.h"
#include "ui/views/Theme.h"

#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

class LaunchOverlaysTest : public test::HomeTest {
protected:
    LaunchOverlaysTest() {
        Motion::setEnabled(false);
        screens.setScreens({QRectF(0, 0, 1920, 1080)});
        Emulators::resetFinder();
        Emulators::setSpotlightQuery([](const QString&) -> std::optional<QByteArray> { return std::nullopt; });
        for (const char* key : {"skipLogoIntro", "skipXboxBanner", "onboardingDone", "hideSetupReminder"})
            UserDefaults::standard().set(QString::fromLatin1(key), true);
        store = std::make_unique<BuildStore>();
        LibraryStore::Environment env;
        env.applicationFolders = {home(QStringLiteral("NoApplications"))};
        QDir().mkpath(env.applicationFolders.first());
        library = std::make_unique<LibraryStore>(env);
        library->setEmulators(Emulators::libraryHooks());
        library->setGuide(&guide);
        test::waitUntil([&] { return library->pendingTasks() == 0 && !library->scanning(); });
        appState = std::make_unique<AppState>();
        artwork = std::make_unique<ArtworkStore>();
        controller = std::make_unique<ControllerInput>(pads, activation);
        padID = pads.plugIn(FakeControllerService::xboxPad());
    }
    ~LaunchOverlaysTest() override {
        root.reset();
        QApplication::processEvents();
        library.reset();
        Emulators::resetFinder();
        Emulators::setSpotlightQuery(nullptr);
        Motion::setEnabled(true);
    }

    // Locates an emulator's application by hand: a bundle under the home folder.
    void install(const QString& emulatorID) {
        const EmulatorDescriptor* def = Emulators::find(emulatorID);
        ASSERT_TRUE(def);
        const QString path = home(QStringLiteral("Apps/") + def->appNames.first() + QStringLiteral(".app"));
        test::writeFile(path + QStringLiteral("/Contents/Info.plist"),
                        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
                                       "<key>CFBundleIdentifier</key><string>%1</string>\n"
                                       "<key>CFBundleExecutable</key><string>run</string>\n</dict></plist>\n")
                            .arg(def->bundleIDs.first())
                            .toUtf8());
        UserDefaults::standard().set(QStringLiteral("emulatorPath.") + emulatorID, path);
        Emulators::clearAppCache();
    }

    RootView& show() {
        root = std::make_unique<RootView>();
        root->attach(RootStores{.appState = appState.get(),
                                .library = library.get(),
                                .store = store.get(),
                                .controller = controller.get(),
                                .artwork = artwork.get(),
                                .guide = &guide});
        root->resize(1000, 700);
        root->show();
        settle();
        return *root;
    }
    static void settle() {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    void tap(PadElement element) {
        pads.tap(padID, element);
        settle();
    }

    ScopedManualScheduler clock;
    FakeCommandRunner shells;
    test::ScopedService<CommandRunner> shellsInPlace{shells};
    FakeAppWindows windows;
    test::ScopedService<AppWindows> windowsInPlace{windows};
    FakeWorkspace workspace;
    test::ScopedService<Workspace> workspaceInPlace{workspace};
    FakeRunningApplications running;
    test::ScopedService<RunningApplications> runningInPlace{running};
    FakeScreenService screens;
    test::ScopedService<ScreenService> screensInPlace{screens};
    FakeHttp http;
    test::ScopedService<Http> httpInPlace{http};
    FakeControllerService pads;
    FakeAppActivation activation;
    int padID = 0;
    GuideOverlay guide;
    std::unique_ptr<BuildStore> store;
    std::unique_ptr<LibraryStore> library;
    std::unique_ptr<AppState> appState;
    std::unique_ptr<ArtworkStore> artwork;
    std::unique_ptr<ControllerInput> controller;
    std::unique_ptr<RootView> root;
};

TEST_F(LaunchOverlaysTest, ASaveStateAsksWherePadDownThenAStartsNormallyAndXHidesTheProgress) {
    install(QStringLiteral("pcsx2"));
    GameEntry game = GameEntry::make(QStringLiteral("Okami"), QStringLiteral("ps2"),
                                     test::writeFile(home(QStringLiteral("Games/Okami.iso")), "game"));
    const QStringList stateFolders = Emulators::saveStateFolders(QStringLiteral("pcsx2"), game.path.toString());
    ASSERT_FALSE(stateFolders.isEmpty());
    game.stateSavedAt = quelm::now().addingSeconds(-3600);
    game.statePath = test::writeFile(stateFolders.first() + QStringLiteral("/Okami.p2s"), "state");
    library->setGames({game});
    RootView& view = show();

    workspace.holdCompletions = true;
    library->launch(game);
    settle();
    ASSERT_TRUE(view.overlay(QStringLiteral("LaunchChoiceView")));
    tap(PadElement::dpadDown);
    tap(PadElement::a);
    EXPECT_FALSE(view.overlay(QStringLiteral("LaunchChoiceView")));
    ASSERT_TRUE(library->launching());
    auto* progress = qobject_cast<LaunchingView*>(view.overlay(QStringLiteral("LaunchingView")));
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->statusText(), QStringLiteral("Opening PCSX2…"));
    ASSERT_EQ(workspace.opens.size(), 1);
    workspace.finishPending(); // the emulator was opened
    settle();
    EXPECT_EQ(progress->statusText(), QStringLiteral("Loading the game…"));
    // Started normally: no state is handed to the emulator.
    EXPECT_FALSE(
        workspace.opens.first().configuration.arguments.join(QLatin1Char(' ')).contains(QStringLiteral(".p2s")));

    tap(PadElement::x);
    EXPECT_FALSE(library->launching());
    EXPECT_FALSE(view.overlay(QStringLiteral("LaunchingView")));
    test::waitUntil([&] { return library->running().contains(game.id); });
    EXPECT_TRUE(library->running().contains(game.id)); // the launch went on
}

TEST_F(LaunchOverlaysTest, AnRPCS3GameShowsTheNoticeTickThenBStoresTheFlagAndTheNextLaunchSkipsIt) {
    install(QStringLiteral("rpcs3"));
    const GameEntry game = GameEntry::make(QStringLiteral("Demon's Souls"), QStringLiteral("ps3"),
                                           test::writeFile(home(QStringLiteral("Games/Demons Souls.iso")), "game"));
    library->setGames({game});
    RootView& view = show();

    library->launch(game);
    settle();
    auto* notice = qobject_cast<ControllerNoticeView*>(view.overlay(QStringLiteral("ControllerNoticeView")));
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->showsPictures());
    tap(PadElement::y);
    EXPECT_TRUE(notice->dontShow());
    tap(PadElement::b);
    EXPECT_TRUE(UserDefaults::standard().boolValue(QStringLiteral("hideControllerNotice.rpcs3")));
    EXPECT_FALSE(view.overlay(QStringLiteral("ControllerNoticeView")));
    EXPECT_TRUE(workspace.opens.isEmpty());

    library->launch(game);
    settle();
    EXPECT_FALSE(library->controllerNotice());
    EXPECT_TRUE(library->launching());
    EXPECT_EQ(workspace.opens.size(), 1);
}

} // namespace
