#include "guide/GuideOverlay.h"

#include "input/ControllerInput.h"
#include "library/AppState.h"
#include "library/LibraryStore.h"
#include "media/ArtworkStore.h"
#include "switchbuild/BuildStore.h"

namespace quelm {

GuideOverlay::GuideOverlay(QObject* parent) : QObject(parent) {}

GuideOverlay::~GuideOverlay() { showCursor(); }

void GuideOverlay::start(LibraryStore* library, ArtworkStore* artwork, AppState* appState, BuildStore* store,
                         ControllerInput* controller) {
    library_ = library;
    artwork_ = artwork;
    appState_ = appState;
    store_ = store;
    controller_ = controller;
    ++starts_;
}

LibraryStore* GuideOverlay::library() const { return library_; }

} // namespace quelm
