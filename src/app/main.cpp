#include "app/QuelmApp.h"
#include "app/views/MainWindow.h"
#include "app/views/RootView.h"
#include "guide/GuideOverlay.h"
#include "guide/GuidePlacement.h"
#include "guide/views/CalibrationCurtain.h"
#include "guide/views/ControllerHintView.h"
#include "guide/views/GuideHudView.h"
#include "guide/views/GuidePanelWindow.h"
#include "l10n/Localization.h"
#include "platform/Files.h"
#include "platform/FirstFrame.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/ProcessPause.h"
#include "platform/SelfInstall.h"
#include "platform/SingleInstance.h"
#include "platform/Termination.h"
#include "platform/TextFormat.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/MessageBoxAlert.h"

#include <QApplication>
#include <QMessageBox>

namespace {

int run(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quelm"));
    QApplication::setApplicationVersion(QStringLiteral(QUELM_VERSION));
    QApplication::setOrganizationDomain(QStringLiteral("olvan.com"));
    // One running copy per user: a second start brings the first to the front and ends.
    quelm::SingleInstance instance;
    switch (instance.claim()) {
    case quelm::SingleInstance::Claim::first: break;
    case quelm::SingleInstance::Claim::otherRuns: return 0;
    case quelm::SingleInstance::Claim::unknown: {
        // Two copies would write over each other's library: rather none, and say why.
        const QString text = quelm::format(
            quelm::localized(QStringLiteral("Quelm can't tell whether it's already running, so it doesn't start. "
                                            "It can't lock %@.")),
            instance.problem());
        quelm::Log::system(text);
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Quelm"), text);
        box.exec();
        return 1;
    }
    }
    // An update installed by the run before has started: the copy it replaced goes.
    quelm::finishInstalledUpdate(quelm::Files::supportFolder() + QStringLiteral("/Updates"), quelm::runningCopy().path);
    quelm::applyDarkScheme();
    // The program's own accessible interfaces are in place before any widget is asked for.
    quelm::installAccessibleInterfaces();
    quelm::MessageBoxAlert alerts;
    quelm::ModalAlert::installWindowAlerts(&alerts);
    quelm::installAppActivationNotifications();

    // Games an earlier run paused and never resumed (it was killed) run again before anything shows.
    const int resumedAtStart = quelm::PausedProcesses::resumeRecordedPauses();

    // The library is read once the window shows its first frame, so a big one does not hold it up.
    quelm::FirstFrame::expect();
    quelm::QuelmApp app;
    app.guide().setPanelFactory(quelm::guidePanelFactory());
    app.guide().placement().setCurtainFactory(quelm::curtainFactory());
    // The capsule and the controller hint over the game follow the guide.
    quelm::GuideHudWindow hudWindow(app.guide());
    quelm::ControllerHintWindow hintWindow(app.guide());
    // SIGTERM, SIGINT and SIGHUP end the program as a quit does: paused games are let run again inside
    // the signal handler, then the event loop ends and the stores write what they hold.
    quelm::Termination::quitOnSignal(&app);
    quelm::MainWindow window(app);
    window.root()->showResumedAtStart(resumedAtStart);
    window.show();
    quelm::FirstFrame::watch(window.windowHandle());
    QObject::connect(&instance, &quelm::SingleInstance::activationRequested, &window, [&window] {
        if (window.isMinimized()) window.showNormal();
        window.show();
        window.raise();
        window.activateWindow();
    });
    const int status = application.exec();
    quelm::ModalAlert::installWindowAlerts(nullptr);
    return status;
}

} // namespace

int main(int argc, char** argv) {
    const int status = run(argc, argv);
    // An installed update starts in this process's place once everything above has ended: the stores
    // have written what they hold and the running copy's lock is free.
    if (const std::optional<quelm::RelaunchPlan> plan = quelm::takeScheduledRelaunch()) quelm::execRelaunch(*plan);
    return status;
}
