#pragma once

#include "app/QuelmUpdater.h"
#include "app/views/RootView.h"
#include "bigpicture/BigPictureModel.h"
#include "desktop/UpdatesCheck.h"
#include "guide/GuideOverlay.h"
#include "l10n/Localization.h"
#include "library/BigPictureSwitch.h"
#include "platform/AppWindows.h"
#include "platform/UserDefaults.h"
#include "settings/DonationNudge.h"
#include "support/ScopedService.h"
#include "support/StoresFixture.h"
#include "support/fakes/FakeAppWindows.h"
#include "ui/views/Theme.h"

#include <QApplication>
#include <memory>

namespace quelm::test {

// The window root in a temporary home, over the stores the app object hands it (StoresTest): no shell is
// started, nothing goes to the network, time is the test's, animations are off, and the first-run screens
// and reminders count as seen. A test makes the stores (`makeStores`, once it has set what they start
// with), adds its games, then shows the root.
class RootViewFixture : public StoresTest {
protected:
    RootViewFixture()
        : StoresTest(Network::fake) {
        for (const char* key : {"skipLogoIntro", "skipXboxBanner", "onboardingDone", "hideSetupReminder"})
            UserDefaults::standard().set(QString::fromLatin1(key), true);
    }
    ~RootViewFixture() override {
        root.reset();
        updater.reset();
        releaseStores();
        setCurrentLanguage(AppLanguage::english);
    }

    // The root over the stores (and the updater and screenshots when the test has them), shown at `size`.
    RootView& show(const QSize& size = {1280, 800}) {
        root = std::make_unique<RootView>();
        root->attach(RootStores{.appState = appState.get(),
                                .library = library.get(),
                                .buildStore = store.get(),
                                .controller = controller.get(),
                                .artwork = artwork.get(),
                                .updater = updater.get(),
                                .guide = &guide,
                                .nudge = &nudge,
                                .screenshots = screenshots,
                                .updates = &kept});
        root->resize(size);
        root->show();
        settle();
        return *root;
    }
    // Runs what the root posted, deferred deletions included.
    static void settle() {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    FakeAppWindows windows;
    ScopedService<AppWindows> windowsInPlace{windows};
    GuideOverlay guide;
    DonationNudge nudge;
    std::unique_ptr<QuelmUpdater> updater; // only where a test wants the update commands in the menus
    ScreenshotStore* screenshots = nullptr; // only where a test shows them
    KeptUpdates kept; // the Essentials page's run-long updates and shadPS4 install
    std::unique_ptr<RootView> root;
};

} // namespace quelm::test
