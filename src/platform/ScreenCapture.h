#pragma once

#include "platform/ServiceReplacement.h"

#include <QImage>
#include <QRect>
#include <cstdint>

namespace quelm {

// Pictures of what the screen shows, for screenshots. Every call may come from any thread and blocks
// while the pixels are read; a picture that cannot be taken is a null image.
class ScreenCapture {
public:
    virtual ~ScreenCapture();
    // The content of one window (no decorations or shadow). Where a compositor keeps the window's own
    // copy, that copy (whole even where other windows cover it); otherwise what the screen shows of it.
    virtual QImage captureWindow(std::uint32_t window) const = 0;
    // An area of the screen (global display space), as the screen shows it now.
    virtual QImage captureArea(const QRect& area) const = 0;

    // The process-wide service (X11 on the display named by DISPLAY unless a test installed another).
    static ScreenCapture& shared();
    // What tests put in its place (see ServiceReplacement).
    static inline ServiceReplacement<ScreenCapture> replacement;
};

// X11: each capture opens a connection of its own, so it never waits for another thread's requests.
// A window is read from the composite extension's copy of its top-level frame when a compositor runs,
// else from the window itself; an area from the root window.
class X11ScreenCapture final : public ScreenCapture {
public:
    // `displayName` empty: the display named by DISPLAY.
    explicit X11ScreenCapture(const QString& displayName = QString());
    QImage captureWindow(std::uint32_t window) const override;
    QImage captureArea(const QRect& area) const override;

private:
    QByteArray displayName_;
};

} // namespace quelm
