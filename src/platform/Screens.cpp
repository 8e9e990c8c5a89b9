/*
 * Describes the screens and this program's top-level windows from Qt, falling back to the window
 * system's display list when no QGuiApplication exists. screensFromBounds turns display-space
 * rectangles into flipped screen-space frames measured from the first rectangle's lower edge.
 * QtScreenService therefore puts the primary screen first and attaches device pixel ratios
 * afterwards by index.
 */
#include "platform/Screens.h"

#include "platform/AppWindows.h"
#include "platform/WindowSystem.h"

#include <QGuiApplication>
#include <QScreen>

namespace quelm {

QList<ScreenInfo> screensFromBounds(const QList<QRectF>& bounds) {
    QList<ScreenInfo> screens;
    if (bounds.isEmpty()) return screens;
    // Example: a first screen (0,0,1920,1080) has bottom 1080 and frame y 0; a second at
    // (1920,-200,1280,1024) has bottom 824, so its frame y is 1080-824 = 256.
    const double reference = bounds.first().bottom(); // the first screen's lower edge, y downward
    for (const QRectF& b : bounds) screens.append({b, QRectF(b.x(), reference - b.bottom(), b.width(), b.height())});
    return screens;
}

ScreenService::~ScreenService() = default;

ScreenService& ScreenService::shared() {
    if (ScreenService* s = replacement.get()) return *s;
    static QtScreenService* real = new QtScreenService();
    return *real;
}

QList<ScreenInfo> QtScreenService::screens() const {
    // Without a GUI application there are no QScreens; the window system's displays are used and
    // keep the default scale of 1.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return screensFromBounds(WindowSystem::shared().activeDisplays());
    QList<QRectF> bounds;
    QList<double> scales;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) {
        bounds.append(primary->geometry());
        scales.append(primary->devicePixelRatio());
    }
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen == primary) continue;
        bounds.append(screen->geometry());
        scales.append(screen->devicePixelRatio());
    }
    QList<ScreenInfo> out = screensFromBounds(bounds);
    // Scales line up with bounds because both lists were filled in the same order.
    for (qsizetype i = 0; i < out.size() && i < scales.size(); ++i) out[i].scale = scales[i];
    return out;
}

QList<AppWindowInfo> QtScreenService::appWindows() const {
    QList<AppWindowInfo> list;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return list;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        AppWindowInfo info;
        info.window = window;
        const Qt::WindowType type = window->type();
        info.panel = type == Qt::Tool || type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen ||
                     type == Qt::Drawer || window->property(AppWindows::floatingPanelProperty()).toBool();
        info.canBecomeMain = type == Qt::Window || type == Qt::Dialog;
        info.visible = window->isVisible();
        if (QScreen* screen = window->screen()) info.screenBounds = QRectF(screen->geometry());
        list.append(info);
    }
    return list;
}

} // namespace quelm
