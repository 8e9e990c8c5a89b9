#include "app/views/MainWindow.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quelm"));
    QApplication::setOrganizationDomain(QStringLiteral("olvan.com"));
    quelm::MainWindow window;
    window.show();
    return app.exec();
}
