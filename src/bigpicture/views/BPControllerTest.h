#pragma once

// Stand-in: Controller test: both stick clicks leave it. Replaced by the work that builds this screen.

#include "ui/views/StandIn.h"
#include <QMouseEvent>
#include <functional>
namespace quelm {

class BPControllerTest : public StandInPanel {
public:
    explicit BPControllerTest(std::function<void()> leave, QWidget* parent = nullptr)
        : StandInPanel(QStringLiteral("BPControllerTest"),
                       QStringLiteral("Controller test: both stick clicks leave it."), parent),
          leave(std::move(leave)) {
        setCovering(true, QColor::fromRgbF(0.027f, 0.031f, 0.051f, 0.92f));
    }

    // Stand-in: a click leaves the test (the real one leaves with both stick clicks).
    void mousePressEvent(QMouseEvent*) override {
        if (leave) leave();
    }

private:
    std::function<void()> leave;
};

} // namespace quelm
