#pragma once

#include "app/AppQuit.h"
#include "app/StartupSequence.h"
#include "bigpicture/BigPictureSwitch.h"
#include "feedback/SetupReminder.h"
#include "guide/GuideOverlay.h"
#include "input/ControllerInput.h"
#include "library/AppState.h"
#include "library/LibraryStore.h"
#include "media/ArtworkStore.h"
#include "platform/AppWindows.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "support/HomeLibrary.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/fakes/FakeAppWindows.h"
#include "support/fakes/FakeCommandRunner.h"
#include "support/fakes/ManualScheduler.h"
#include "switchbuild/BuildStore.h"

#include <QDir>
#include <memory>

namespace quelm::test {

inline GameInfo gameInfo(const QString& folder, const QString& name, std::optional<QString> titleID) {
    GameInfo info;
    info.folder = folder;
    info.name = name;
    info.titleID = std::move(titleID);
    return info;
}

// A temporary home, virtual time, a command runner that starts no shells, a fake window service and the
// five stores (the library over an empty
// temporary application folder, its start-up work finished).
class AppTest : public HomeTest {
protected:
    void makeStores() {
        // A system that can build: the tests run builds.
        BuildStore::Environment buildEnvironment;
        buildEnvironment.toolChain = true;
        store = std::make_unique<BuildStore>(buildEnvironment);
        library = settledHomeLibrary(home);
        appState = std::make_unique<AppState>();
        artwork = std::make_unique<ArtworkStore>();
        controller = std::make_unique<ControllerInput>();
    }

    RootStores stores() {
        return RootStores{.appState = appState.get(),
                          .library = library.get(),
                          .store = store.get(),
                          .controller = controller.get(),
                          .artwork = artwork.get(),
                          .guide = &guide,
                          .quit = &quit};
    }

    static void setFlag(const char* key, bool on = true) { UserDefaults::standard().set(QString::fromLatin1(key), on); }

    ScopedManualScheduler clock;
    // The build store checks its tools when made: answered here, no shell starts.
    FakeCommandRunner shells;
    ScopedService<CommandRunner> shellsInPlace{shells};
    FakeAppWindows windows;
    ScopedService<AppWindows> windowsInPlace{windows};
    GuideOverlay guide;
    AppQuit quit;
    std::unique_ptr<BuildStore> store;
    std::unique_ptr<LibraryStore> library;
    std::unique_ptr<AppState> appState;
    std::unique_ptr<ArtworkStore> artwork;
    std::unique_ptr<ControllerInput> controller;
};

} // namespace quelm::test
