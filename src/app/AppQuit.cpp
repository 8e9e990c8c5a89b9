#include "app/AppQuit.h"

#include "l10n/Localization.h"
#include "library/AppState.h"
#include "library/LibraryStore.h"
#include "platform/ModalAlert.h"
#include "platform/Scheduler.h"
#include "platform/TextFormat.h"
#include "switchbuild/BuildStore.h"

#include <QCoreApplication>

namespace quelm {

namespace {
QPointer<AppState>& heldAppState() {
    static QPointer<AppState> ref;
    return ref;
}
QPointer<BuildStore>& heldBuildStore() {
    static QPointer<BuildStore> ref;
    return ref;
}
QPointer<LibraryStore>& heldLibrary() {
    static QPointer<LibraryStore> ref;
    return ref;
}
} // namespace

void AppQuit::setStores(AppState* appState, BuildStore* buildStore) {
    heldAppState() = appState;
    heldBuildStore() = buildStore;
}
AppState* AppQuit::appState() { return heldAppState(); }
BuildStore* AppQuit::buildStore() { return heldBuildStore(); }
void AppQuit::setLibrary(LibraryStore* library) { heldLibrary() = library; }
LibraryStore* AppQuit::library() { return heldLibrary(); }

namespace {
std::function<void()>& terminateAction() {
    static std::function<void()> action;
    return action;
}

} // namespace

void terminateApp() {
    if (terminateAction())
        terminateAction()();
    else
        QCoreApplication::quit();
}

void setTerminateAction(std::function<void()> action) { terminateAction() = std::move(action); }

namespace {

// The user chose to quit without the library's last changes (asked once per quit).
bool& unsavedLetGo() {
    static bool letGo = false;
    return letGo;
}

// Writes what the library has not on disk yet. True when the program may end: everything is written, or
// the user chose to quit without it. A library that was never read (the program ends before its first
// frame) is left to the store's own last write.
bool libraryWrittenOrLetGo() {
    QPointer<LibraryStore> library = AppQuit::library();
    while (library && !library->flush() && library->saveFailure() && !unsavedLetGo()) {
        ModalAlertRequest request;
        request.messageText = localized(QStringLiteral("Your library couldn't be saved"));
        request.informativeText =
            format(localized(QStringLiteral("%@ If you quit now, the changes since it was last saved are lost.")),
                   library->saveFailureReason());
        request.buttons = {localized(QStringLiteral("Try again")), localized(QStringLiteral("Quit anyway")),
                           localized(QStringLiteral("Cancel"))};
        const int answer = ModalAlert::shared().run(request);
        if (answer == 1)
            unsavedLetGo() = true;
        else if (answer != 0)
            return false;
    }
    return true;
}

// The program stays open after all: the closing overlay goes.
void stayOpen() {
    if (AppState* appState = AppQuit::appState()) appState->setQuitting(false);
}

} // namespace

void quitApp() {
    QPointer<AppState> appState = AppQuit::appState();
    QPointer<BuildStore> store = AppQuit::buildStore();

    if (store && store->isBuilding() && !(appState && appState->quitting())) {
        ModalAlertRequest request;
        request.messageText = localized(QStringLiteral("A game is being built"));
        const QString name = store->game() ? store->game()->name : QString();
        request.informativeText =
            format(localized(QStringLiteral("Quitting Quelm stops the build of %@. What's already done is kept, and "
                                            "the next build picks up from there.")),
                   name);
        request.buttons = {localized(QStringLiteral("Keep building")), localized(QStringLiteral("Quit anyway"))};
        const int answer = ModalAlert::shared().run(request);
        if (answer != 1) return;
        // The alert ran its own event loop: the store may be gone by now.
        if (store) store->cancelBuild();
    }

    if (!(appState && appState->quitting())) unsavedLetGo() = false;
    if (!libraryWrittenOrLetGo()) return stayOpen();
    if (appState && !appState->quitting()) {
        appState->setQuitting(true);
        Scheduler::shared().after(kQuitOverlayDelay, [] {
            // A change made while the overlay showed is written too.
            if (!libraryWrittenOrLetGo()) return stayOpen();
            terminateApp();
        });
        return;
    }
    terminateApp();
}

} // namespace quelm
