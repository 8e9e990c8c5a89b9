#pragma once

#include "emulators/AppFinder.h"
#include "emulators/Emulators.h"
#include "guide/GuideFixture.h"
#include "guide/GuideOverlay.h"
#include "input/ControllerInput.h"
#include "library/AppState.h"
#include "library/LibraryStore.h"
#include "library/PlaySessions.h"
#include "platform/AppActivation.h"
#include "platform/AppWindows.h"
#include "platform/Background.h"
#include "platform/HotKey.h"
#include "platform/RunningApplications.h"
#include "platform/UserDefaults.h"
#include "support/HomeLibrary.h"
#include "support/ScriptEmulator.h"
#include "support/fakes/FakeAppActivation.h"
#include "support/fakes/FakeAppWindows.h"
#include "support/fakes/FakeControllers.h"
#include "support/fakes/FakeHotKey.h"
#include "support/fakes/ManualScheduler.h"

#include <QCoreApplication>
#include <functional>

namespace quelm::test {

// A game launched for real: the real running-applications service sees the emulator's process, while
// windows, activation, the hot key and the controllers are faked. The emulator is a script that marks
// "record/started" and runs until `quitScript()`.
class RealLaunchTest : public GuideTest {
protected:
    Emulators::AppFinder finder; // the finder's memory, fresh for each test
    QString makeScriptApp() {
        return writeScriptEmulator(home(QStringLiteral("Emulators/PCSX2.app")), home(QStringLiteral("record")),
                                   QStringLiteral("touch \"$dir/started\"\n"));
    }
    // Lets the script end (never leave it running).
    void quitScript() { QFile(home(QStringLiteral("record/quit"))).open(QIODevice::WriteOnly); }

    // The library store as the app object wires it, holding "Ico" (PlayStation 2) whose emulator is the
    // script, with the in-game guide started over it. Returns the game's id.
    QUuid startWithIco() {
        UserDefaults::standard().set(QStringLiteral("emulatorPath.pcsx2"), makeScriptApp());
        const QString gamePath = writeFile(home(QStringLiteral("Games/Ico (USA).iso")), "game");
        library = homeLibrary(home, LibraryFileIn::home);
        library->setEmulators(Emulators::libraryHooks());
        library->setGuide(&guide);
        EXPECT_TRUE(settle(*library));
        library->setGames({GameEntry::make(QStringLiteral("Ico"), QStringLiteral("ps2"), gamePath)});
        guide.start(library.get(), nullptr, &appState, nullptr, &controller);
        return library->games().first().id;
    }

    // The running game's window comes up, full screen in front, as an emulator's does once the game
    // shows (a start that never shows one counts no session).
    void showGameWindow(const QUuid& id) {
        const RunningApp app = library->sessions().isRunning(id);
        ASSERT_TRUE(app);
        windows.addWindow(std::int32_t(app->processIdentifier()), windows.displays.value(0, QRectF(0, 0, 1440, 900)), 0,
                          true);
    }

    // Virtual time goes on while the real process runs and ends.
    bool runUntil(const std::function<bool()>& done, double limit = 30) {
        for (double t = 0; t < limit; t += 0.05) {
            if (done()) return true;
            clock.scheduler.advance(0.05);
            Background::waitUntilIdle();
            QCoreApplication::processEvents();
            if (!done()) waitUntil(done, 20);
        }
        return done();
    }

    ScopedManualScheduler clock;
    ProcessRunningApplications processes;
    ScopedService<RunningApplications> processesInPlace{processes};
    FakeAppWindows appWindows;
    ScopedService<AppWindows> appWindowsInPlace{appWindows};
    FakeAppActivation activation;
    ScopedService<AppActivation> activationInPlace{activation};
    FakeHotKeyService hotKey;
    ScopedService<HotKeyService> hotKeyInPlace{hotKey};
    FakeControllerService pads;
    ScopedService<ControllerService> padsInPlace{pads};
    AppState appState;
    ControllerInput controller{pads, activation};
    GuideOverlay guide;
    std::unique_ptr<LibraryStore> library;
};

} // namespace quelm::test
