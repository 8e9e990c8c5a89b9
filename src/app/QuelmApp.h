#pragma once

#include "platform/MainBundle.h"

#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace quelm {

class AppQuit;
class AppState;
class ArtworkStore;
class BuildStore;
class ControllerInput;
class CoverBackdrops;
class DonationNudge;
class FolderOrganizer;
class GuideOverlay;
class LibraryStore;
class QuelmStats;
class QuelmUpdater;
class ScreenshotStore;
class SupportersStore;
struct KeptUpdates;
namespace Emulators {
class AppFinder;
}

// The app object: copies the legacy settings once, makes and starts the self-updater, and owns it, the
// quit, the in-game guide, the folder organiser, the statistics, the donation prompt, the screenshots,
// the supporters, Big Picture's backdrops, the emulator finder's memory, the last check of the emulators' updates and the five long-lived stores for the life of the process. Nothing of these is reached through a process-wide accessor. Each store is made on its
// first read; the window reads them, right after making its window root, in the order BuildStore,
// LibraryStore, AppState, ArtworkStore, ControllerInput (readStores), so they are made in that order,
// after the copy. The window hands them, and the app object's other model objects, to its views
// (RootStores).
class QuelmApp : public QObject {
    Q_OBJECT
public:
    // The start-up steps: migrateLegacySettings(), then the updater is made and started.
    explicit QuelmApp(QObject* parent = nullptr);
    // Waits (bounded) for the folder organiser's item under way before the stores go.
    ~QuelmApp() override;

    // How long quitting waits for a move's item to finish, and then again for it to go back.
    static constexpr double kQuitWaitSeconds = 15;

    QuelmUpdater& updater() { return *updater_; }
    // The one quit operation.
    AppQuit& quit() { return *quit_; }

    BuildStore& buildStore();
    LibraryStore& library();
    AppState& appState();
    ArtworkStore& artwork();
    ControllerInput& controller();
    // The in-game guide, made with the app object.
    GuideOverlay& guide() { return *guide_; }
    FolderOrganizer& organizer() { return *organizer_; }
    QuelmStats& stats() { return *stats_; }
    DonationNudge& nudge() { return *nudge_; }
    // The screenshots in Pictures/Quelm; lists nothing until its first reload.
    ScreenshotStore& screenshots() { return *screenshots_; }
    // The supporters' names; fetched when the first wall comes on screen.
    SupportersStore& supporters() { return *supporters_; }
    // Big Picture's backdrops, kept while its screens come and go.
    CoverBackdrops& coverBackdrops() { return *coverBackdrops_; }
    // The Essentials page's last full check of the emulators' updates, kept for the run.
    KeptUpdates& keptUpdates() { return *keptUpdates_; }

    // Reads the five stores in their order (making those not made yet).
    void readStores();

    // The stores made so far, by type name, in the order they were made.
    const QStringList& creationOrder() const { return creationOrder_; }
    // Told right after each store is made, with its type name.
    std::function<void(const QString&)> onStoreCreated;

private:
    void created(const QString& name);
    // Hands the library what it needs from the layers above: the emulator launcher, the guide, the
    // automatic placement of added games, the donation prompt's session notices and the statistics.
    void wireLibrary(LibraryStore& library);

    // Made first and gone last: everything below may look for an emulator's application.
    std::unique_ptr<Emulators::AppFinder> finder_;
    std::unique_ptr<AppQuit> quit_;
    std::unique_ptr<QuelmUpdater> updater_;
    // These outlive the stores they are started with or connected to (the organiser is stopped first:
    // its worker may be moving a library's games).
    std::unique_ptr<GuideOverlay> guide_;
    std::unique_ptr<FolderOrganizer> organizer_;
    std::unique_ptr<QuelmStats> stats_;
    std::unique_ptr<DonationNudge> nudge_;
    std::unique_ptr<ScreenshotStore> screenshots_;
    std::unique_ptr<SupportersStore> supporters_;
    std::unique_ptr<CoverBackdrops> coverBackdrops_;
    std::unique_ptr<KeptUpdates> keptUpdates_;
    // Declared in creation order, so they are destroyed in the reverse order.
    std::unique_ptr<BuildStore> buildStore_;
    std::unique_ptr<LibraryStore> library_;
    std::unique_ptr<AppState> appState_;
    std::unique_ptr<ArtworkStore> artwork_;
    std::unique_ptr<ControllerInput> controller_;
    QStringList creationOrder_;
};

// The one-time copy of every setting that the legacy identifier's domain holds and the program's own
// settings lack; sets "migratedFromLegacyIdentifier" (also when nothing was there to copy). A run under
// the legacy identifier itself copies nothing and leaves the flag unset.
void migrateLegacySettings();

// "CFBundleShortVersionString" of the Info dictionary when present and text, otherwise "—".
QString appShortVersion();
QString appShortVersion(const QVariantMap& info);

} // namespace quelm
