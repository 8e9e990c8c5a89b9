#include "platform/NotificationCenter.h"

#include <QGuiApplication>
#include <QScreen>

namespace quelm {

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter* center = new NotificationCenter;
    return *center;
}

void NotificationCenter::post(const QString& name) { Q_EMIT posted(name); }

const QString& screenParametersChangedName() {
    static const QString name = QStringLiteral("quelm.screenParametersChanged");
    return name;
}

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
    auto screensChanged = [] { NotificationCenter::defaultCenter().post(screenParametersChangedName()); };
    auto watchScreen = [app, screensChanged](QScreen* screen) {
        QObject::connect(screen, &QScreen::geometryChanged, app, screensChanged);
    };
    for (QScreen* screen : QGuiApplication::screens()) watchScreen(screen);
    QObject::connect(app, &QGuiApplication::screenAdded, app, [watchScreen, screensChanged](QScreen* screen) {
        watchScreen(screen);
        screensChanged();
    });
    QObject::connect(app, &QGuiApplication::screenRemoved, app, screensChanged);
    QObject::connect(app, &QGuiApplication::primaryScreenChanged, app, screensChanged);
}

} // namespace quelm
