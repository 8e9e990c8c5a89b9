#pragma once

// A private Xvfb with two monitors side by side and openbox managing it, for the window tests.

#include "support/XvfbServer.h"

#include <QRectF>

namespace quelm::test {

inline const QRectF kLeft(0, 0, 640, 480);
inline const QRectF kRight(640, 0, 800, 600);

// Xvfb with one 1440 x 600 screen split into two RandR monitors (which Xinerama reports as two heads),
// and openbox managing it.
class TwoMonitorServer : public XvfbServer {
public:
    TwoMonitorServer()
        : XvfbServer("1440x600x24") {
        if (name().isEmpty()) return;
        if (!splitIntoMonitors()) {
            fail("the X server has no RandR monitors");
            return;
        }
        startWindowManager(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    }

private:
    bool splitIntoMonitors();
};

} // namespace quelm::test
