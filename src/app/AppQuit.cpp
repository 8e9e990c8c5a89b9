/*
 * Runs the quit path in a fixed order: a running build is confirmed first, then the library is
 * flushed (asking the user when it can't be), then the closing overlay is shown and terminate runs
 * after kQuitOverlayDelay. A second quit while AppState is quitting skips the build question and
 * the overlay, and terminates once the library is written or let go. The stores are held through
 * QPointer and each is checked before use.
 */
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

AppQuit::AppQuit(QObject* parent)
    : QObject(parent) {}

void AppQuit::setStores(AppState* appState, BuildStore* buildStore) {
    appState_ = appState;
    buildStore_ = buildStore;
}

void AppQuit::setLibrary(LibraryStore* library) { library_ = library; }

AppState* AppQuit::appState() const { return appState_; }
BuildStore* AppQuit::buildStore() const { return buildStore_; }
LibraryStore* AppQuit::library() const { return library_; }

// Tests can swap this action; an empty function falls back to QCoreApplication::quit.
void AppQuit::terminate() {
    if (terminateAction_)
        terminateAction_();
    else
        QCoreApplication::quit();
}

bool AppQuit::libraryWrittenOrLetGo() {
    // The user is asked only while flush fails and a failure is recorded; a failed flush with no
    // recorded failure ends the loop and lets the program end. Answer 0 (Try again) loops to flush
    // again, 1 (Quit anyway) sets unsavedLetGo_ so the condition stops, and any other answer
    // cancels.
    while (library_ && !library_->flush() && library_->saveFailure() && !unsavedLetGo_) {
        ModalAlertRequest request;
        request.messageText = localized(QStringLiteral("Your library couldn't be saved"));
        request.informativeText =
            format(localized(QStringLiteral("%@ If you quit now, the changes since it was last saved are lost.")),
                   library_->saveFailureReason());
        request.buttons = {localized(QStringLiteral("Try again")), localized(QStringLiteral("Quit anyway")),
                           localized(QStringLiteral("Cancel"))};
        const int answer = ModalAlert::shared().run(request);
        if (answer == 1)
            unsavedLetGo_ = true;
        else if (answer != 0)
            return false;
    }
    return true;
}

void AppQuit::stayOpen() {
    if (appState_) appState_->setQuitting(false);
}

void AppQuit::quit() {
    QPointer<AppState> appState = appState_;
    QPointer<BuildStore> store = buildStore_;

    // The build question is not asked again while AppState is quitting.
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

    // A fresh quit asks about unsaved changes anew; during the overlay an earlier Quit anyway
    // still holds, so the second check does not ask twice.
    if (!(appState && appState->quitting())) unsavedLetGo_ = false;
    if (!libraryWrittenOrLetGo()) return stayOpen();
    if (appState && !appState->quitting()) {
        appState->setQuitting(true);
        QPointer<AppQuit> self(this);
        // self guards against this AppQuit being destroyed before the delay ends.
        Scheduler::shared().after(kQuitOverlayDelay, [self] {
            if (!self) return;
            // A change made while the overlay showed is written too.
            if (!self->libraryWrittenOrLetGo()) return self->stayOpen();
            self->terminate();
        });
        return;
    }
    terminate();
}

} // namespace quelm
