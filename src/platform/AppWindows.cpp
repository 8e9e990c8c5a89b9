/*
 * Implements AppWindows over Qt's top-level windows. mainWindow() picks the first visible plain
 * window, else the focus window, and points the service's one QtWindow wrapper at it, so every
 * call returns the same wrapper with a possibly new target. The wrapper holds its target through a
 * QPointer, so its methods do nothing or report false once that window is gone. On the xcb
 * platform, bringing a window forward and telling whether it is visible also go through
 * WindowSystem's window list.
 */
#include "platform/AppWindows.h"

#include "platform/WindowSystem.h"

#include <QGuiApplication>
#include <QPointer>
#include <QVariant>
#include <QWindow>

namespace quelm {

namespace {
bool isPlainWindow(const QWindow* w) {
    const Qt::WindowType type = w->type();
    // Dialogs, tool windows, popups, any window with a transient parent and one flagged as a
    // floating panel all fail this.
    return (type == Qt::Window) && !w->transientParent() && !w->property(AppWindows::floatingPanelProperty()).toBool();
}
} // namespace

bool isUncoveredOnDesktop(std::uint32_t number) {
    const std::optional<QList<WindowListEntry>> list = WindowSystem::shared().windowList(windowListOnScreenOnly);
    if (!list) return false;
    // Front to back: every ordinary window met before ours lies above it.
    QList<QRectF> above;
    for (const WindowListEntry& entry : *list) {
        if (entry.number == number) {
            if (!entry.onScreen) return false;
            // Only a single frame that contains ours whole hides it: two windows that together
            // cover it still leave it counted as uncovered.
            for (const QRectF& frame : above)
                if (frame.contains(entry.bounds)) return false;
            return true;
        }
        // Only on-screen windows in layer 0 are collected, so windows in other layers never count
        // as covering.
        if (entry.layer == 0 && entry.onScreen) above.append(entry.bounds);
    }
    return false;
}

AppWindows& AppWindows::shared() {
    if (AppWindows* s = replacement.get()) return *s;
    static QtAppWindows real;
    return real;
}

class QtAppWindows::QtWindow final : public AppWindows::Window {
public:
    QPointer<QWindow> window;
    // The states from just before entering full screen, so that leaving it returns to maximized or
    // normal; reset when the wrapper is retargeted.
    Qt::WindowStates before = Qt::WindowNoState;

    bool isFullScreen() const override { return window && (window->windowStates() & Qt::WindowFullScreen); }

    void toggleFullScreen() override {
        if (!window) return;
        if (isFullScreen()) {
            if (before & Qt::WindowMaximized)
                window->showMaximized();
            else
                window->showNormal();
        } else {
            before = window->windowStates();
            window->showFullScreen();
        }
    }

    void makeKeyAndOrderFront() override {
        if (!window) return;
        window->raise();
        window->requestActivate();
        // The window manager may refuse the program's own request, dated by its last input, while
        // another application holds the focus; the same request as a direct user action goes through.
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            WindowSystem::shared().focus(static_cast<std::uint32_t>(window->winId()));
    }

    bool isVisibleOnActiveDesktop() const override {
        if (!window || !window->isVisible() || (window->windowStates() & Qt::WindowMinimized)) return false;
        // Any platform but xcb gives false, the "cannot tell" answer.
        if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
        return isUncoveredOnDesktop(static_cast<std::uint32_t>(window->winId()));
    }

    bool hasAttachedSheet() const override {
        if (!window) return false;
        if (window->property(AppWindows::sheetOpenProperty()).toBool()) return true;
        const auto windows = QGuiApplication::topLevelWindows();
        for (QWindow* w : windows) {
            // Both window-modal and application-modal children count; non-modal ones do not.
            if (w->isVisible() && w->transientParent() == window && w->modality() != Qt::NonModal) return true;
        }
        return false;
    }
};

QtAppWindows::QtAppWindows()
    : window_(std::make_unique<QtWindow>()) {}
QtAppWindows::~QtAppWindows() = default;

AppWindows::Window* QtAppWindows::mainWindow() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
    QWindow* found = nullptr;
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow* w : windows) {
        if (w->isVisible() && isPlainWindow(w)) {
            found = w;
            break;
        }
    }
    if (!found) found = QGuiApplication::focusWindow();
    if (!found) return nullptr;
    // A new target starts with no saved state, so a later toggle out of full screen shows it
    // normal.
    if (window_->window != found) {
        window_->window = found;
        window_->before = Qt::WindowNoState;
    }
    return window_.get();
}

bool QtAppWindows::anyPopoverVisible() const {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow* w : windows) {
        if (w->isVisible() && w->type() == Qt::Popup) return true;
    }
    return false;
}

bool QtAppWindows::isActive() const {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
           QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void QtAppWindows::activateIgnoringOtherApps() {
    if (Window* w = mainWindow()) w->makeKeyAndOrderFront();
}

} // namespace quelm
