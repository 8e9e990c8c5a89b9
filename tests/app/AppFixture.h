#pragma once

#include "app/AppQuit.h"
#include "app/StartupSequence.h"
#include "feedback/SetupReminder.h"
#include "guide/GuideOverlay.h"
#include "library/BigPictureSwitch.h"
#include "platform/AppWindows.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "support/ScopedService.h"
#include "support/StoresFixture.h"
#include "support/fakes/FakeAppWindows.h"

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

// The five stores of the app object (StoresTest, on a system that can build: the tests run builds), a
// fake window service, the guide and the quit.
class AppTest : public StoresTest {
protected:
    AppTest() { environment.toolChain = true; }
    ~AppTest() override { releaseStores(); }

    RootStores stores() {
        return RootStores{.appState = appState.get(),
                          .library = library.get(),
                          .buildStore = store.get(),
                          .controller = controller.get(),
                          .artwork = artwork.get(),
                          .guide = &guide,
                          .quit = &quit};
    }

    static void setFlag(const char* key, bool on = true) { UserDefaults::standard().set(QString::fromLatin1(key), on); }

    FakeAppWindows windows;
    ScopedService<AppWindows> windowsInPlace{windows};
    GuideOverlay guide;
    AppQuit quit;
};

} // namespace quelm::test
