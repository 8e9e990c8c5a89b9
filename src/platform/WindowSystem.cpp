/*
 * Supplies the window-system service's defaults for features a back end may lack, the process-wide
 * instance, and text renderings of points, sizes and rectangles.
 */
#include "platform/WindowSystem.h"

#include <QLocale>
#include <cmath>

namespace quelm {

WindowSystem::~WindowSystem() = default;

// Answering nothing means observing is not supported, and no observer is kept.
std::optional<int> WindowSystem::addActiveProcessObserver(std::function<void(std::optional<std::int32_t>)>) {
    return std::nullopt;
}

void WindowSystem::removeActiveProcessObserver(int) {}

std::optional<int> WindowSystem::addCloseRequestObserver(std::int32_t, std::function<void()>) { return std::nullopt; }

void WindowSystem::removeCloseRequestObserver(int) {}

bool WindowSystem::compositorRunning() const { return false; }

bool WindowSystem::keepInFront(std::uint32_t window, bool focus) {
    // Raising happens whatever focus gives, and focus is asked for only when requested. The result
    // is true only when every step asked for succeeded.
    const bool raised = raise(window);
    return (!focus || this->focus(window)) && raised;
}

void WindowSystem::releaseFromFront(std::uint32_t) {}

std::optional<bool> WindowSystem::isInFront(std::uint32_t) const { return std::nullopt; }

std::optional<bool> WindowSystem::hasKeyboard(std::uint32_t) const { return std::nullopt; }

bool WindowSystem::keepAboveOwner(std::uint32_t, std::uint32_t) { return false; }

WindowSystem& WindowSystem::shared() {
    if (WindowSystem* s = replacement.get()) return *s;
    // Allocated once and never deleted.
    static X11WindowSystem* real = new X11WindowSystem();
    return *real;
}

std::optional<QRectF> WindowSystem::mainDisplayBounds() const {
    // The first rectangle activeDisplays(1) answers, or nothing when it answers none.
    const QList<QRectF> displays = activeDisplays(1);
    if (displays.isEmpty()) return std::nullopt;
    return displays.first();
}

// ---- descriptions ----

QString describeNumber(double value) {
    // Whole finite numbers below 1e15 keep one decimal, so 3 gives "3.0". Other numbers use the
    // shortest exact form, so 2.5 gives "2.5" and 1e20 gives "1e+20".
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(value, 'f', 1);
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString describe(QPointF p) { return QStringLiteral("(%1, %2)").arg(describeNumber(p.x()), describeNumber(p.y())); }

QString describe(QSizeF s) {
    return QStringLiteral("(%1, %2)").arg(describeNumber(s.width()), describeNumber(s.height()));
}

QString describe(const QRectF& r) {
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(describeNumber(r.x()), describeNumber(r.y()), describeNumber(r.width()), describeNumber(r.height()));
}

} // namespace quelm
