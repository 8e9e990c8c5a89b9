#include "app/AppQuit.h"

#include "l10n/Localization.h"
#include "library/AppState.h"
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
} // namespace

void AppQuit::setStores(AppState* appState, BuildStore* buildStore) {
    heldAppState() = appState;
    heldBuildStore() = buildStore;
}
AppState* AppQuit::appState() { return heldAppState(); }
BuildStore* AppQuit::buildStore() { return heldBuildStore(); }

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

    if (appState && !appState->quitting()) {
        appState->setQuitting(true);
        Scheduler::shared().after(kQuitOverlayDelay, [] { terminateApp(); });
        return;
    }
    terminateApp();
}

} // namespace quelm
