/*
 * Implements AppActivation over Qt; shared() gives a test replacement when one is installed, else
 * a Qt instance made on first use. Every Qt method first checks that the application object is a
 * QGuiApplication; without one it does nothing or reports inactive. Pointer hiding goes through
 * one CursorRestorer parented to the application. It pushes a blank override cursor and watches
 * application-wide input until the first mouse move, press or wheel event pops it.
 */
#include "platform/AppActivation.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

namespace quelm {

namespace {
// Takes the blank override cursor away again at the first mouse movement, click or wheel turn.
class CursorRestorer final : public QObject {
public:
    using QObject::QObject;
    // Keeps pushes and pops of the override cursor paired: repeated hide() calls push one cursor
    // only, and show() pops only what hide() pushed.
    bool hidden = false;

    void hide() {
        if (hidden) return;
        hidden = true;
        QGuiApplication::setOverrideCursor(Qt::BlankCursor);
        qApp->installEventFilter(this);
    }

    void show() {
        if (!hidden) return;
        hidden = false;
        qApp->removeEventFilter(this);
        QGuiApplication::restoreOverrideCursor();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::Wheel: show(); break;
        default: break;
        }
        // The event is passed on, not consumed, so the movement that restores the pointer still
        // reaches its window.
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

AppActivation::~AppActivation() = default;

AppActivation& AppActivation::shared() {
    if (AppActivation* s = replacement.get()) return *s;
    static QtAppActivation* real = new QtAppActivation();
    return *real;
}

bool QtAppActivation::isActive() const {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void QtAppActivation::activateIgnoringOtherApps() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible() || window->type() == Qt::Popup || window->type() == Qt::ToolTip) continue;
        window->raise();
        window->requestActivate();
        return;
    }
}

namespace {
CursorRestorer* cursorRestorer() {
    static CursorRestorer* restorer = new CursorRestorer(qApp);
    return restorer;
}
} // namespace

void QtAppActivation::hideCursorUntilMouseMoves() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    cursorRestorer()->hide();
}

void QtAppActivation::showCursor() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    cursorRestorer()->show();
}

} // namespace quelm
