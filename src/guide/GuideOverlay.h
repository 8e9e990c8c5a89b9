#pragma once

// Stand-in: the in-game guide. Keeps the stores it is started with; the guide panel, its hooks and the
// hot key come with the guide work.

#include <QObject>
#include <QPointer>

namespace quelm {

class AppState;
class ArtworkStore;
class BuildStore;
class ControllerInput;
class LibraryStore;

class GuideOverlay : public QObject {
    Q_OBJECT
public:
    static GuideOverlay& shared();

    // Keeps the five stores (replacing those of an earlier call).
    void start(LibraryStore* library, ArtworkStore* artwork, AppState* appState, BuildStore* store,
               ControllerInput* controller);

    int startCount() const { return starts_; }
    LibraryStore* library() const { return library_; }

private:
    QPointer<LibraryStore> library_;
    QPointer<ArtworkStore> artwork_;
    QPointer<AppState> appState_;
    QPointer<BuildStore> store_;
    QPointer<ControllerInput> controller_;
    int starts_ = 0;
};

} // namespace quelm
