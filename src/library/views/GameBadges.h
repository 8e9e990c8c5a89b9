#pragma once

// The small capsules that name a game's console and say that it runs: PlatformBadge (the short name on
// a cover tile, "?" for a console the catalogue lacks), ConsoleTag (the full name in capitals) and
// RunningBadge (the green "PLAYING" capsule with its pulsing dot). Each is a paint function with a size
// function, for painted lists and grids, and a small widget for layouts.

#include "library/Console.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QVariantAnimation;

namespace quelm {

// ---- Console badges ---------------------------------------------------------------------------------

QSizeF platformBadgeSize(const std::optional<Console>& console);
void paintPlatformBadge(QPainter& painter, const QRectF& rect, const std::optional<Console>& console);
QSizeF consoleTagSize(const Console& console);
void paintConsoleTag(QPainter& painter, const QRectF& rect, const Console& console);
// The disc of a game whose title another disc shares ("Disc 2"), in the platform badge's form on a dark
// capsule: on a cover, whose picture is the same for every disc.
QSizeF discBadgeSize(const QString& disc);
void paintDiscBadge(QPainter& painter, const QRectF& rect, const QString& disc);

class PlatformBadge : public QWidget {
    Q_OBJECT
public:
    explicit PlatformBadge(std::optional<Console> console, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<Console> console_;
};

class ConsoleTag : public QWidget {
    Q_OBJECT
public:
    explicit ConsoleTag(const Console& console, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Console console_;
};

// ---- The running badge ------------------------------------------------------------------------------

// The pulse of the badge's dot at `seconds` on a clock that starts when the badge appears: 0 (small,
// dim) to 1 (grown, bright) over 0.9 s with an ease in and out, then back, for as long as it is shown.
double runningPulse(double seconds);
inline constexpr double kRunningPulsePeriod = 0.9;

// The badge's size; `large` is the larger form of Big Picture's tiles.
QSizeF runningBadgeSize(bool large = false);
// Paints the badge (its glow reaches 12 points beyond `rect`) with the dot at `pulse` (0 to 1).
void paintRunningBadge(QPainter& painter, const QRectF& rect, double pulse, bool large = false);

class RunningBadge : public QWidget {
    Q_OBJECT
public:
    explicit RunningBadge(bool large = false, QWidget* parent = nullptr);
    ~RunningBadge() override;
    double pulse() const { return pulse_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool large_;
    double pulse_ = 0;
    QPointer<QVariantAnimation> animation_;
};

} // namespace quelm
