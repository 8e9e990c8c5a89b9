#include "platform/NotificationCenter.h"

#include <QGuiApplication>

namespace quelm {

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter* center = new NotificationCenter;
    return *center;
}

void NotificationCenter::post(const QString& name) { Q_EMIT posted(name); }

const QString& appDidBecomeActiveName() {
    static const QString name = QStringLiteral("quelm.applicationDidBecomeActive");
    return name;
}

const QString& closeWindowMenusName() {
    static const QString name = QStringLiteral("quelm.closeWindowMenus");
    return name;
}

void installAppActivationNotifications() {
    static bool installed = false;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (installed || !app) return;
    installed = true;
    QObject::connect(app, &QGuiApplication::applicationStateChanged, app, [](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) NotificationCenter::defaultCenter().post(appDidBecomeActiveName());
    });
}

} // namespace quelm
