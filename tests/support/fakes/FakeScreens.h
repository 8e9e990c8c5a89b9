#pragma once

#include "platform/Screens.h"

#include <QList>
#include <QRectF>

namespace quelm {

// For tests: screens and windows set by hand (no screen until set).
class FakeScreenService final : public ScreenService {
public:
    QList<ScreenInfo> screens() const override { return screenList; }
    QList<AppWindowInfo> appWindows() const override { return windows; }
    void setScreens(const QList<QRectF>& bounds) { screenList = screensFromBounds(bounds); }

    QList<ScreenInfo> screenList;
    QList<AppWindowInfo> windows;
};

} // namespace quelm
