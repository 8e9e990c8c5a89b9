#pragma once

#include "platform/ServiceReplacement.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWindow>
#include <optional>

namespace quelm {

// One screen. `bounds` is in global display space (origin at the top-left corner of the main display,
// y growing downward); `frame` is in screen space (origin at the bottom-left corner of the first
// screen, y growing upward).
struct ScreenInfo {
    QRectF bounds;
    QRectF frame;
    double scale = 1; // pixels per point (the device pixel ratio)
    bool operator==(const ScreenInfo&) const = default;
};

// One top-level window of this program, as the screen queries see it.
struct AppWindowInfo {
    QPointer<QWindow> window; // null for windows described by a test
    bool panel = false; // a floating panel (tool window, popup, tooltip, splash)
    bool canBecomeMain = true; // an ordinary window or dialog
    bool visible = true;
    std::optional<QRectF> screenBounds; // display bounds of the screen it is on; absent when unknown
};

// Screen-space frames for screens given by their display bounds, the first one being the reference.
QList<ScreenInfo> screensFromBounds(const QList<QRectF>& bounds);

// The screens and this program's own windows.
class ScreenService {
public:
    virtual ~ScreenService();
    // The screens, the main one first.
    virtual QList<ScreenInfo> screens() const = 0;
    // This program's top-level windows, in the order the application keeps them.
    virtual QList<AppWindowInfo> appWindows() const = 0;

    int screenCount() const { return int(screens().size()); }

    // The process-wide service (the Qt one unless a test installed another).
    static ScreenService& shared();
    // What tests put in its place (see ServiceReplacement).
    static inline ServiceReplacement<ScreenService> replacement;
};

// Qt's screens (the primary one first) and top-level windows. In a process without a GUI application the
// screens are the window system's displays (Xinerama or RandR) and there are no windows.
class QtScreenService final : public ScreenService {
public:
    QList<ScreenInfo> screens() const override;
    QList<AppWindowInfo> appWindows() const override;
};

} // namespace quelm
