#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

namespace quelm {

class AppState;
class BuildStore;
class LibraryStore;

// How long the closing overlay is shown before the program terminates.
inline constexpr double kQuitOverlayDelay = 1.1;

// The one quit operation, owned by the app object (QuelmApp) and handed to whatever offers a quit (the
// menu, the top bar's button, Big Picture's power item, the window system's close, the self-updater).
//
// What it asks before the program ends: the app-wide state (for the closing overlay), the build store
// (for a native build that runs) and the library whose changes must be on disk. The start-up sequence
// hands them over when the window's content appears; they are held weakly, so a quit still works once
// any of them is gone.
class AppQuit : public QObject {
    Q_OBJECT
public:
    explicit AppQuit(QObject* parent = nullptr);

    void setStores(AppState* appState, BuildStore* buildStore);
    AppState* appState() const;
    BuildStore* buildStore() const;
    void setLibrary(LibraryStore* library);
    LibraryStore* library() const;

    // While a native build runs it asks whether to stop it ("Keep building" / "Quit anyway"); then it
    // shows the closing overlay (AppState.quitting) and terminates 1.1 s later. A second request while
    // quitting terminates at once. Without any AppState (the window root was never shown) it terminates
    // at once.
    //
    // Before the overlay and again before it terminates, the library's changes are written (waiting for
    // a write under way). When they cannot be, the user is told why and chooses: "Try again" writes
    // again, "Quit anyway" ends without them, "Cancel" (or closing the question) keeps the program open
    // and the closing overlay goes.
    void quit();

    // Asks the application to terminate.
    void terminate();
    // Replaces what terminate does (nullptr restores QCoreApplication::quit). Tests only.
    void setTerminateAction(std::function<void()> action) { terminateAction_ = std::move(action); }

private:
    // Writes what the library has not on disk yet. True when the program may end: everything is
    // written, or the user chose to quit without it. A library that was never read (the program ends
    // before its first frame) is left to the store's own last write.
    bool libraryWrittenOrLetGo();
    // The program stays open after all: the closing overlay goes.
    void stayOpen();

    QPointer<AppState> appState_;
    QPointer<BuildStore> buildStore_;
    QPointer<LibraryStore> library_;
    std::function<void()> terminateAction_;
    // The user chose to quit without the library's last changes (asked once per quit).
    bool unsavedLetGo_ = false;
};

} // namespace quelm
