// A library game launched through the library store, the real emulator table and launcher, the real
// workspace and the real running-applications service, in an "X.app" whose executable is a shell
// script that records its arguments and environment and runs until the test lets it end.

#include "emulators/AppFinder.h"
#include "emulators/Emulators.h"
#include "emulators/LibraryHooks.h"
#include "guide/GuideOverlay.h"
#include "library/LibraryLaunch.h"
#include "library/LibraryStore.h"
#include "platform/ProgramFolders.h"
#include "platform/RunningApplications.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "support/ScopedService.h"
#include "support/ScriptEmulator.h"
#include "support/TestSupport.h"
#include "support/fakes/FakeControllers.h"
#include "support/fakes/FakeScreens.h"
#include "support/fakes/ManualScheduler.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

using namespace quelm;
using namespace quelm::test;

namespace {

class EndToEndTest : public HomeTest {
protected:
    Emulators::AppFinder finder; // the finder's memory, fresh for each test
    void SetUp() override {
        screens.setScreens({QRectF(0, 0, 1920, 1080)}); // one screen
    }
    void TearDown() override {
        QFile(home(QStringLiteral("record/quit"))).open(QIODevice::WriteOnly); // never leave the script running
        if (store) waitUntil([&] { return store->sessions().running().isEmpty(); });
        store.reset();
    }

    // "PCSX2.app" whose executable records "$@" one per line and its environment, then waits for the
    // file "quit".
    QString makeScriptApp() {
        return writeScriptEmulator(
            home(QStringLiteral("Emulators/PCSX2.app")), home(QStringLiteral("record")),
            QStringLiteral("for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$dir/args.tmp\"\n"
                           "env > \"$dir/env.tmp\"\n"
                           "mv \"$dir/args.tmp\" \"$dir/args\"; mv \"$dir/env.tmp\" \"$dir/env\"\n"));
    }

    // The store as the app object wires it, over a library file in the temporary home.
    void makeStore() {
        LibraryStore::Environment env;
        env.libraryPath = home(QStringLiteral("library.json"));
        env.applicationFolders = {home(QStringLiteral("NoApps"))};
        store = std::make_unique<LibraryStore>(env);
        store->setEmulators(Emulators::libraryHooks());
        store->setGuide(&guide);
        ASSERT_TRUE(waitUntil([&] { return store->pendingTasks() == 0; }));
    }

    ScopedManualScheduler clock;
    ProcessRunningApplications processes;
    FakeScreenService screens;
    ScopedService<RunningApplications> processesInPlace{processes};
    ScopedService<ScreenService> screensInPlace{screens};
    FakeControllerService pads; // no controller connected
    ScopedService<ControllerService> padsInPlace{pads};
    GuideOverlay guide;
    std::unique_ptr<LibraryStore> store;
};

} // namespace

TEST_F(EndToEndTest, ScriptAppRecordsItsLaunchAndTheSessionCountsPlayTime) {
    const QString bundle = makeScriptApp();
    UserDefaults::standard().set(QStringLiteral("emulatorPath.pcsx2"), bundle);
    const QString gamePath = writeFile(home(QStringLiteral("Games/Space Game (USA).iso")), "game");
    GameEntry game = GameEntry::make(QStringLiteral("Space Game"), QStringLiteral("ps2"), gamePath);
    GameSettings settings;
    settings.showFPS = true;
    settings.fps60 = true; // no pacing variables for an emulator
    game.settings = settings;

    makeStore();
    store->setGames({game});
    store->save();

    const Date start = quelm::now();
    store->launches().launch(game);
    EXPECT_FALSE(store->lastError()) << store->lastError().value_or(QString()).toStdString();
    EXPECT_FALSE(store->launches().setupIssue());
    EXPECT_FALSE(store->launches().controllerNotice());
    ASSERT_TRUE(store->launches().launching());

    // The session starts when the workspace hands back the running application.
    ASSERT_TRUE(waitUntil([&] { return store->sessions().running().contains(game.id); }));
    const RunningApp app = store->sessions().isRunning(game.id);
    ASSERT_TRUE(app);
    EXPECT_GT(app->processIdentifier(), 0);
    EXPECT_EQ(app->bundleIdentifier(), u"net.pcsx2.pcsx2");
    EXPECT_EQ(app->bundlePath(), bundle);
    EXPECT_EQ(app->localizedName(), u"PCSX2");
    EXPECT_EQ(Emulators::emulatorID(app), u"pcsx2");
    EXPECT_EQ(store->sessions().all().value(game.id).start, start);

    // The script saw the argument list and the environment.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(home(QStringLiteral("record/env"))); }));
    const QStringList args =
        QString::fromUtf8(readFile(home(QStringLiteral("record/args")))).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(args,
              (QStringList{QStringLiteral("-fullscreen"), QStringLiteral("-batch"), QStringLiteral("--"), gamePath}));
    const QStringList envLines = QString::fromUtf8(readFile(home(QStringLiteral("record/env")))).split(u'\n');
    EXPECT_TRUE(envLines.contains(QStringLiteral("MTL_HUD_ENABLED=1")));
    EXPECT_TRUE(envLines.contains(QStringLiteral("DM_METAL_HUD=1")));
    EXPECT_FALSE(envLines.filter(QStringLiteral("DM_FPS_TARGET")).size());
    EXPECT_TRUE(envLines.contains(QStringLiteral("HOME=") + home.path())) << "the program's own environment is kept";

    // 95 s of play, then the emulator quits: the session ends with its play time.
    clock.scheduler.advance(95);
    EXPECT_TRUE(store->sessions().running().contains(game.id));
    QFile(home(QStringLiteral("record/quit"))).open(QIODevice::WriteOnly);
    ASSERT_TRUE(waitUntil([&] { return store->sessions().running().isEmpty(); }));
    EXPECT_TRUE(app->isTerminated());
    const auto after = store->game(game.id);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->sessionCount, 1);
    EXPECT_DOUBLE_EQ(after->playSeconds.value_or(0), 95);
    EXPECT_DOUBLE_EQ(after->lastSessionSeconds.value_or(0), 95);
    clock.scheduler.advance(LibraryLaunch::kLaunchWatchPoll); // the launch watch's next look
    EXPECT_FALSE(store->launches().launching()) << "the launch progress ended with the application";
}

TEST_F(EndToEndTest, ABundleWithoutItsExecutableEndsTheLaunchWithoutASession) {
    const QString bundle = makeScriptApp();
    QFile::remove(bundle + QStringLiteral("/Contents/MacOS/pcsx2-qt"));
    UserDefaults::standard().set(QStringLiteral("emulatorPath.pcsx2"), bundle);
    const GameEntry game =
        GameEntry::make(QStringLiteral("G"), QStringLiteral("ps2"), writeFile(home(QStringLiteral("g.iso")), "g"));
    makeStore();
    store->setGames({game});
    store->launches().launch(game);
    ASSERT_TRUE(store->launches().launching());
    ASSERT_TRUE(waitUntil([&] { return !store->launches().launching(); }));
    EXPECT_TRUE(store->sessions().running().isEmpty());
}

// A Flatpak emulator: started through a stand-in "flatpak" program whose "sandbox" is a child in its
// process group, followed to the end of that program, with its files written inside the Flatpak's own
// folder.
TEST_F(EndToEndTest, AFlatpakIsFollowedThroughFlatpakRunAndItsFilesAreItsOwn) {
    const QString record = home(QStringLiteral("record"));
    QDir().mkpath(record);
    QDir().mkpath(home(QStringLiteral("flatpak/app/net.pcsx2.PCSX2/current")));
    const QString script = QStringLiteral("#!/bin/sh\n"
                                          "dir='%1'\n"
                                          "pwd > \"$dir/pwd\"\n"
                                          "( while [ ! -e \"$dir/quit\" ]; do sleep 0.02; done ) &\n"
                                          "echo $! > \"$dir/child.tmp\"; mv \"$dir/child.tmp\" \"$dir/child\"\n"
                                          "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$dir/args.tmp\"\n"
                                          "mv \"$dir/args.tmp\" \"$dir/args\"\n"
                                          "wait\n")
                               .arg(record);
    const QString flatpak = writeFile(home(QStringLiteral("bin/flatpak")), script.toUtf8());
    QFile::setPermissions(flatpak, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ProgramFolders::Folders folders{{home(QStringLiteral("bin"))}, {home(QStringLiteral("flatpak"))}};
    ScopedService<ProgramFolders::Folders> foldersInPlace{folders};
    UserDefaults::standard().set(QStringLiteral("defaultQuality"), QStringLiteral("maximum"));
    writeFile(home(QStringLiteral(".var/app/net.pcsx2.PCSX2/config/PCSX2/inis/PCSX2.ini")), "[EmuCore/GS]\n");
    const QString gamePath = writeFile(home(QStringLiteral("Games/Space Game.iso")), "game");
    const GameEntry game = GameEntry::make(QStringLiteral("Space Game"), QStringLiteral("ps2"), gamePath);

    makeStore();
    store->setGames({game});
    store->launches().launch(game);
    ASSERT_TRUE(waitUntil([&] { return store->sessions().running().contains(game.id); }));
    const RunningApp app = store->sessions().isRunning(game.id);
    EXPECT_EQ(Emulators::emulatorID(app), u"pcsx2");
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(home(QStringLiteral("record/args"))); }));
    EXPECT_EQ(QString::fromUtf8(readFile(home(QStringLiteral("record/args")))).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("run"), QStringLiteral("net.pcsx2.PCSX2"), QStringLiteral("-fullscreen"),
                           QStringLiteral("-batch"), QStringLiteral("--"), gamePath}));
    EXPECT_EQ(QString::fromUtf8(readFile(home(QStringLiteral("record/pwd")))).trimmed(), home.path());
    EXPECT_TRUE(readFile(home(QStringLiteral(".var/app/net.pcsx2.PCSX2/config/PCSX2/inis/PCSX2.ini")))
                    .contains("upscale_multiplier = 4"));

    // The sandbox runs in the process group "flatpak run" leads: pausing that group pauses it.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(home(QStringLiteral("record/child"))); }));
    const QByteArray child = readFile(home(QStringLiteral("record/child"))).trimmed();
    const QByteArray stat = readFile(QStringLiteral("/proc/") + QString::fromLatin1(child) + QStringLiteral("/stat"));
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    ASSERT_GE(fields.size(), 3);
    EXPECT_EQ(fields[2].toLongLong(), app->processIdentifier());

    QFile(home(QStringLiteral("record/quit"))).open(QIODevice::WriteOnly);
    ASSERT_TRUE(waitUntil([&] { return store->sessions().running().isEmpty(); }));
    EXPECT_EQ(store->game(game.id)->sessionCount, 1);
}
