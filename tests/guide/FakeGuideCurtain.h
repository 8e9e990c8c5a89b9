#pragma once

#include "guide/GuidePlacement.h"
#include "platform/WindowSystem.h"

#include <QStringList>

namespace quelm::test {

// Records what the guide asks of its curtain: "show (x, y, w, h)", "fade 0.45", "out".
class FakeGuideCurtain final : public GuideCurtain {
public:
    explicit FakeGuideCurtain(QStringList& calls)
        : calls_(calls) {}
    void show(const QRectF& screen) override {
        calls_ << QStringLiteral("show ") + describe(screen);
        visible = true;
    }
    void fade(double seconds) override { calls_ << QStringLiteral("fade %1").arg(seconds); }
    void orderOut() override {
        calls_ << QStringLiteral("out");
        visible = false;
    }
    bool isVisible() const override { return visible; }
    bool visible = false;

private:
    QStringList& calls_;
};

} // namespace quelm::test
