#pragma once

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
struct KeptUpdates;
class LibraryStore;
class QuelmStats;
class QuelmUpdater;
class ScreenshotStore;
class SupportersStore;
class WindowBackdrop;

// What the window root is handed: the five stores, in the order it holds them, and beside them the
// app object's other long-lived model objects, all owned by the app object (QuelmApp). The window root
// adds its own backdrop for the pages it makes. Every screen is built over these; a view includes the
// headers of the objects it uses.
struct RootStores {
    AppState* appState = nullptr;
    LibraryStore* library = nullptr;
    BuildStore* buildStore = nullptr; // the Switch builds' store
    ControllerInput* controller = nullptr;
    ArtworkStore* artwork = nullptr;

    QuelmUpdater* updater = nullptr;
    GuideOverlay* guide = nullptr;
    FolderOrganizer* organizer = nullptr;
    QuelmStats* stats = nullptr;
    DonationNudge* nudge = nullptr;
    ScreenshotStore* screenshots = nullptr;
    SupportersStore* supporters = nullptr;
    AppQuit* quit = nullptr;
    CoverBackdrops* coverBackdrops = nullptr; // Big Picture's
    KeptUpdates* updates = nullptr; // the Essentials page's last full check of the emulators' updates

    WindowBackdrop* backdrop = nullptr; // the window root's
};

} // namespace quelm
