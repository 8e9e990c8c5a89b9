#include "platform/Screens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <atomic>

namespace quelm {

namespace {
std::atomic<Screens*> g_override{nullptr};

bool hasGui() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }
} // namespace

Screens::~Screens() = default;

Screens& Screens::shared() {
    if (Screens* s = g_override.load()) return *s;
    static QtScreens* real = new QtScreens();
    return *real;
}

void Screens::setShared(Screens* service) { g_override.store(service); }

QList<QRect> QtScreens::screenFrames() const {
    QList<QRect> out;
    if (!hasGui()) return out;
    if (QScreen* primary = QGuiApplication::primaryScreen()) out.append(primary->geometry());
    for (QScreen* s : QGuiApplication::screens()) {
        if (s != QGuiApplication::primaryScreen()) out.append(s->geometry());
    }
    return out;
}

std::optional<QRect> QtScreens::appWindowScreen() const {
    if (!hasGui()) return std::nullopt;
    for (QWindow* w : QGuiApplication::topLevelWindows()) {
        if (!w->isVisible() || w->type() == Qt::Popup || w->type() == Qt::ToolTip) continue;
        if (QScreen* s = w->screen()) return s->geometry();
    }
    return std::nullopt;
}

QPoint QtScreens::pointerPosition() const { return hasGui() ? QCursor::pos() : QPoint(); }

void QtScreens::movePointer(QPoint position) {
    if (hasGui()) QCursor::setPos(position);
}

} // namespace quelm
