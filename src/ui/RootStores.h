#pragma once

namespace quelm {

class AppState;
class ArtworkStore;
class BuildStore;
class ControllerInput;
class LibraryStore;

// The five stores the window root is handed, in the order it holds them. Every screen is built over
// these; a view includes the headers of the stores it uses.
struct RootStores {
    AppState* appState = nullptr;
    LibraryStore* library = nullptr;
    BuildStore* store = nullptr;
    ControllerInput* controller = nullptr;
    ArtworkStore* artwork = nullptr;
};

} // namespace quelm
