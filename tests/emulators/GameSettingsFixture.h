/*
 * Shared setup for the game settings tests. FakeUnlocker stands in for the 60 FPS build pass and
 * holds each completion until the test calls answer(). writeRPCS3PatchList writes a patch list the
 * lookup can match by title. GameSettingsTest builds a library in the temporary home, in English,
 * with a fake network. Its emulator hooks count each console's first emulator as installed, always
 * report automatic setup and record launches. The host factories count dismiss, close and restart
 * calls in fields the tests read afterwards.
 */
#pragma once

#include "emulators/FPSPatch.h"
#include "emulators/FPSUnlocker.h"
#include "emulators/GameSettingsModel.h"
#include "l10n/Localization.h"
#include "platform/Background.h"
#include "platform/OpenPanel.h"
#include "platform/UserDefaults.h"
#include "support/ScopedFoundEmulators.h"
#include "support/StoresFixture.h"
#include "support/fakes/FakeOpenPanel.h"

#include <QDir>
#include <QFile>
#include <QList>

namespace quelm::test {

// A build store's 60 FPS pass that answers when the test says so.
class FakeUnlocker final : public FPSUnlocker {
public:
    // Records the folder and keeps the completion, so nothing is answered until the test calls
    // answer().
    void unlock60FPS(const QString& folder, Answer then) override {
        folders << folder;
        pending = std::move(then);
    }
    bool isBuilding() const override { return building; }
    bool rebuildsHere() const override { return toolChain; }
    void setBuilding(bool on) {
        building = on;
        // Emitted so that anything bound to the signal, such as the model's unlockEnabled, rereads
        // isBuilding().
        Q_EMIT buildingChanged();
    }
    void answer(bool ok, const QString& message) {
        // The completion is taken out and cleared before it is called, so a completion that starts
        // another unlock stores its new pending without it being wiped afterwards. answer() must
        // follow an unlock60FPS call.
        Answer then = std::move(pending);
        pending = nullptr;
        then(ok, message);
    }
    QStringList folders;
    Answer pending;
    bool building = false;
    // Tests set this to false to say that no build can run on this machine.
    bool toolChain = true;
};

// RPCS3's patch list with a 60 FPS patch for "Demon's Souls" (found by title).
inline void writeRPCS3PatchList() {
    writeFile(FPSPatch::rpcs3PatchListPath(), R"(Version: 1.2

PPU-1234:
  "60 FPS":
    Games:
      "Demon's Souls":
        BLUS30443: [ 01.00 ]
    Patch Version: 1.0
    Patch:
      - [ be32, 0x001234, 0x60000000 ]
)");
}

// The library (its file in the home) and the navigation of StoresTest, with the network faked, in English;
// the games of several consoles and the host's actions are the test's.
class GameSettingsTest : public StoresTest {
protected:
    GameSettingsTest()
        : StoresTest(Network::fake) {
        setCurrentLanguage(AppLanguage::english);
        libraryFile = LibraryFileIn::home;
        makeLibrary();
        appState = std::make_unique<AppState>();
        EmulatorHooks emulators;
        // A console with no emulators gets none. Any other console gets its first emulator id as
        // both id and name, at /Applications/<id>.app.
        emulators.installedEmulator = [](const Console& console) -> std::optional<FoundEmulator> {
            if (console.emulators.isEmpty()) return std::nullopt;
            const QString id = console.emulators.first();
            return FoundEmulator{id, id, QStringLiteral("/Applications/") + id + QStringLiteral(".app")};
        };
        emulators.automaticSetup = [](const QString&) { return std::optional<bool>(true); };
        // Every request is recorded, and the completion, if any, is called at once with nullptr
        // and false. The empty optional return means no launch text.
        emulators.launch = [this](const EmulatorLaunchRequest& request, EmulatorLaunchCompletion completion) {
            launches << request;
            if (completion) completion(nullptr, false);
            return std::optional<QString>();
        };
        library->setEmulators(emulators);
    }
    ~GameSettingsTest() override { releaseStores(); }

    // A game of `console` whose file exists.
    GameEntry add(const QString& title, const QString& console, const QString& file = QStringLiteral("game.iso")) {
        // Each game gets a one-byte file under Games/<title>/, so its entry points at a file that
        // exists.
        const QString path = writeFile(home(QStringLiteral("Games/") + title + QLatin1Char('/') + file), "x");
        return library->add(title, console, path);
    }
    // Looks the entry up again so the test sees what the library holds now. The game must still be
    // in the library.
    std::optional<GameSettings> stored(const GameEntry& game) const { return library->game(game.id)->settings; }

    GameSettingsModel::Host sheet() {
        GameSettingsModel::Host host;
        host.dismiss = [this] { ++dismissed; };
        return host;
    }
    GameSettingsModel::Host embedded() {
        GameSettingsModel::Host host = sheet();
        host.embedded = true;
        return host;
    }
    // By default the guide host carries a menu pulse with serial 7.
    GameSettingsModel::Host inGame(std::optional<PadPulse> pad = PadPulse{PadEvent::menu, 7}) {
        GameSettingsModel::Host host;
        host.inGame = true;
        host.pad = pad;
        host.onClose = [this] { ++closed; };
        // Reads restartGame's entry at the moment of the restart, which shows whether the settings
        // were written before it. Tests using this host must set restartGame first.
        host.onRestart = [this] { restartedWith << library->game(restartGame)->settings; };
        return host;
    }

    FakeUnlocker unlocker;
    // These four emulators count as found for the whole test.
    ScopedFoundEmulators found{
        {QStringLiteral("pcsx2"), QStringLiteral("rpcs3"), QStringLiteral("dolphin"), QStringLiteral("shadps4")}};
    QList<EmulatorLaunchRequest> launches;
    QList<std::optional<GameSettings>> restartedWith;
    QUuid restartGame;
    int dismissed = 0;
    int closed = 0;
};

} // namespace quelm::test
