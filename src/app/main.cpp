#include "app/VuzedEzaApp.h"
#include "app/views/MainWindow.h"
#include "platform/NotificationCenter.h"
#include "ui/views/MessageBoxAlert.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quelm"));
    QApplication::setApplicationVersion(QStringLiteral(QUELM_VERSION));
    QApplication::setOrganizationDomain(QStringLiteral("olvan.com"));
    quelm::applyDarkScheme();
    quelm::MessageBoxAlert alerts;
    quelm::ModalAlert::installWindowAlerts(&alerts);
    quelm::installAppActivationNotifications();

    quelm::VuzedEzaApp app;
    quelm::MainWindow window(app);
    window.show();
    const int status = application.exec();
    quelm::ModalAlert::installWindowAlerts(nullptr);
    return status;
}
