/*
 * Ties a window's keep-in-front state to its visibility: an event filter on the window calls
 * bringForward on Show and release on Hide. Both reach the window system only on the xcb platform.
 * kept_ records that a keep was requested, so release sends nothing for a window that was never
 * kept.
 */
#include "ui/views/KeptInFront.h"

#include "platform/WindowSystem.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

namespace quelm {

namespace {
bool systemWindows() { return QGuiApplication::platformName() == QLatin1String("xcb"); }
} // namespace

// Parented to the window, so it is deleted together with it.
KeptInFront::KeptInFront(QWidget* window, bool focus)
    : QObject(window),
      window_(window),
      focus_(focus) {
    window->installEventFilter(this);
}

KeptInFront* KeptInFront::install(QWidget* window, bool focus) { return new KeptInFront(window, focus); }

void KeptInFront::setFocus(bool focus) { focus_ = focus; }

void KeptInFront::bringForward() {
    if (!systemWindows() || !window_->isVisible()) return;
    kept_ = true;
    WindowSystem::shared().keepInFront(static_cast<std::uint32_t>(window_->winId()), focus_);
}

void KeptInFront::release() {
    if (!kept_) return;
    kept_ = false;
    if (systemWindows()) WindowSystem::shared().releaseFromFront(static_cast<std::uint32_t>(window_->winId()));
}

bool KeptInFront::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        if (event->type() == QEvent::Show)
            bringForward();
        else if (event->type() == QEvent::Hide)
            release();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quelm
