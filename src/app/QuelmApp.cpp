/*
 * Builds the app object. The updater and the other long-lived services are made in the
 * constructor, after the legacy settings are copied. The five stores are made lazily by their
 * accessors and recorded in creationOrder. The library is wired to the guide, organiser, donation
 * prompt and statistics as it is made. The destructor lets the organiser finish, then releases the
 * stores in the reverse of their creation order, before the updater.
 */
#include "app/QuelmApp.h"

#include "app/AppQuit.h"
#include "app/QuelmUpdater.h"
#include "desktop/UpdatesCheck.h"
#include "emulators/AppFinder.h"
#include "emulators/LibraryHooks.h"
#include "feedback/QuelmStats.h"
#include "guide/GuideOverlay.h"
#include "guide/GuideScreenshots.h"
#include "input/ControllerInput.h"
#include "library/AppState.h"
#include "library/LibraryStore.h"
#include "media/ArtworkStore.h"
#include "media/CoverBackdrops.h"
#include "media/ScreenshotStore.h"
#include "platform/UserDefaults.h"
#include "settings/DonationNudge.h"
#include "settings/FolderOrganizer.h"
#include "settings/SupportersStore.h"
#include "switchbuild/BuildStore.h"

namespace quelm {

namespace {
const QString kMigratedKey = QStringLiteral("migratedFromLegacyIdentifier");
}

void migrateLegacySettings() {
    UserDefaults& defaults = UserDefaults::standard();
    // Runs only once: the flag stops every later run.
    if (defaults.boolValue(kMigratedKey)) return;
    const QString legacy = QString::fromLatin1(UserDefaults::kLegacyIdentifier);
    // A run under the legacy identifier itself returns before the flag is set, so it is checked
    // again on the next run.
    if (defaults.identifier() == legacy) return;
    const QVariantMap old = UserDefaults::readDomain(legacy);
    QVariantMap copy;
    for (auto it = old.cbegin(); it != old.cend(); ++it) {
        // Settings already present win: with legacy A=1 and B=2 and current B=5, only A is copied,
        // along with the flag.
        if (!defaults.contains(it.key())) copy.insert(it.key(), it.value());
    }
    copy.insert(kMigratedKey, true);
    defaults.setValues(copy);
}

QString appShortVersion() { return appShortVersion(mainBundleInfo()); }

QString appShortVersion(const QVariantMap& info) {
    const QVariant value = info.value(QStringLiteral("CFBundleShortVersionString"));
    // A non-text value, such as a number, gives the dash just as a missing key does.
    if (value.typeId() == QMetaType::QString) return value.toString();
    return QStringLiteral("—");
}

QuelmApp::QuelmApp(QObject* parent)
    : QObject(parent),
      finder_(std::make_unique<Emulators::AppFinder>()),
      quit_(std::make_unique<AppQuit>()),
      guide_(std::make_unique<GuideOverlay>()),
      organizer_(std::make_unique<FolderOrganizer>()),
      stats_(std::make_unique<QuelmStats>()),
      nudge_(std::make_unique<DonationNudge>()),
      screenshots_(std::make_unique<ScreenshotStore>()),
      supporters_(std::make_unique<SupportersStore>([] { return UpdaterFeed().feedURLString(); })),
      coverBackdrops_(std::make_unique<CoverBackdrops>()),
      keptUpdates_(std::make_unique<KeptUpdates>()) {
    guide_->screenshots().setStore(screenshots_.get());
    // Runs before the updater is made, so the feed, key and plain-HTTP settings it reads at start
    // are already migrated.
    migrateLegacySettings();
    updater_ = std::make_unique<QuelmUpdater>();
    // Connected before start, so a relaunch request from the installer reaches the quit flow with
    // its build and library checks.
    connect(updater_.get(), &QuelmUpdater::quitRequested, quit_.get(), &AppQuit::quit);
    updater_->start();
}

QuelmApp::~QuelmApp() {
    // A game on its way into (or out of) the Quelm folder arrives, or goes back, before the library goes;
    // then the organiser's worker, then the stores in the reverse of their creation order.
    if (organizer_ && library_) organizer_->finishBeforeQuit(kQuitWaitSeconds, kQuitWaitSeconds);
    organizer_.reset();
    controller_.reset();
    artwork_.reset();
    appState_.reset();
    library_.reset();
    buildStore_.reset();
    updater_.reset();
}

void QuelmApp::created(const QString& name) {
    creationOrder_ << name;
    if (onStoreCreated) onStoreCreated(name);
}

BuildStore& QuelmApp::buildStore() {
    if (!buildStore_) {
        buildStore_ = std::make_unique<BuildStore>();
        created(QStringLiteral("BuildStore"));
    }
    return *buildStore_;
}

LibraryStore& QuelmApp::library() {
    if (!library_) {
        library_ = std::make_unique<LibraryStore>();
        // Wired before created runs, so onStoreCreated sees a library that is already connected.
        wireLibrary(*library_);
        created(QStringLiteral("LibraryStore"));
    }
    return *library_;
}

void QuelmApp::wireLibrary(LibraryStore& library) {
    // OpenEmu's road places the game's window once OpenEmu's question is answered.
    library.setEmulators(Emulators::libraryHooks([guide = QPointer<GuideOverlay>(guide_.get())](const RunningApp& app) {
        if (guide) guide->place(app, true, false, false);
    }));
    library.setGuide(guide_.get());
    organizer_->placeAdditionsOf(library);
    // Once the library is read: interrupted moves are settled, then the legacy folder is renamed, before
    // the library scans its folders.
    library.setStartupWork([organizer = organizer_.get(), lib = &library](std::function<void()> done) {
        organizer->startUp(*lib, std::move(done));
    });
    connect(&library, &LibraryStore::sessionEnded, nudge_.get(), &DonationNudge::sessionEnded);
    stats_->start(&library);
}

AppState& QuelmApp::appState() {
    if (!appState_) {
        appState_ = std::make_unique<AppState>();
        created(QStringLiteral("AppState"));
    }
    return *appState_;
}

ArtworkStore& QuelmApp::artwork() {
    if (!artwork_) {
        artwork_ = std::make_unique<ArtworkStore>();
        created(QStringLiteral("ArtworkStore"));
    }
    return *artwork_;
}

ControllerInput& QuelmApp::controller() {
    if (!controller_) {
        controller_ = std::make_unique<ControllerInput>();
        // Keyboard watching starts as soon as the controller exists.
        controller_->watchKeyboard();
        created(QStringLiteral("ControllerInput"));
    }
    return *controller_;
}

void QuelmApp::readStores() {
    buildStore();
    library();
    appState();
    artwork();
    controller();
}

} // namespace quelm
