/*
 * Draws a game's activity card from the ActivityData that activityData(game) computes, recomputing
 * it in the constructor, in setGame and on each show. All geometry comes from the constants below
 * and the fonts' metrics. barArea splits the width between the margins into equal columns, and
 * contentHeight adds up the header, bar area, labels and optional note. paintEvent draws through
 * barArea, and so does the tooltip's hit test, so what is hit is what is drawn.
 */
#include "library/views/ActivityChart.h"

#include "l10n/Localization.h"
#include "library/LibraryLaunch.h"
#include "platform/TextFormat.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/Theme.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace quelm {

namespace {

constexpr double kMargin = 20;
constexpr double kRadius = 20;
constexpr double kSpacing = 14;
constexpr double kColumnSpacing = 8;
constexpr double kLabelSpacing = 6;
constexpr double kBarRadius = 6;

QFont titleFont() { return Fonts::rounded(20, QFont::ExtraBold); }
QFont subtitleFont() { return Fonts::style(TextStyle::body); }
QFont weekFont() { return Fonts::style(TextStyle::callout, QFont::DemiBold); }
QFont dayFont() { return Fonts::style(TextStyle::caption2); }
QFont noteFont() { return Fonts::style(TextStyle::caption); }

QString emptyNote() {
    return localized(
        QStringLiteral("No play time recorded yet: it is counted from the next time you play from Quelm."));
}

// One line of the title font; barArea and contentHeight both add it, so the header grows with that
// font.
double headerHeight() { return QFontMetricsF(titleFont()).height(); }

} // namespace

ActivityChart::ActivityChart(const GameEntry& game, const QColor& color, QWidget* parent)
    : QWidget(parent),
      game_(game),
      color_(color),
      data_(activityData(game)) {
    setAccessibleRole(this, QAccessible::Chart);
    setAccessibleName(localized(QStringLiteral("Activity")));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Screen readers get the week total; setGame sets it again for a new game.
    setAccessibleDescription(weekText());
}

void ActivityChart::setGame(const GameEntry& game) {
    game_ = game;
    data_ = activityData(game);
    setAccessibleDescription(weekText());
    updateGeometry();
    update();
}

void ActivityChart::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The days move on after midnight.
    data_ = activityData(game_);
}

QString ActivityChart::weekText() const {
    return format(localized(QStringLiteral("%@ this week")), durationText(data_.weekSeconds));
}

QString ActivityChart::dayLabel(int day) const {
    if (day < 0 || day >= data_.days.size()) return {};
    // The day's timestamp is turned to local time before its weekday is taken, so the label
    // follows the user's zone; NarrowFormat gives the shortest name the interface locale has.
    return appLocale().dayName(data_.days[day].toDateTime().toLocalTime().date().dayOfWeek(), QLocale::NarrowFormat);
}

// Out-of-range days give 0, which paintEvent treats as no bar; the scale from seconds to points is
// ActivityData's.
double ActivityChart::barHeight(int day) const {
    return day >= 0 && day < data_.values.size() ? data_.barHeight(data_.values[day]) : 0;
}

QRectF ActivityChart::barArea(int day) const {
    const int count = int(data_.values.size());
    if (day < 0 || day >= count) return {};
    const double left = kMargin, right = width() - kMargin;
    // For a width of 560 and 14 days: 560 − 40 = 520, minus 13 gaps of 8 = 416, so each column is
    // 416 / 14 ≈ 29.7 points. With no values the check above returns first, so count is never 0
    // here.
    const double column = (right - left - kColumnSpacing * (count - 1)) / count;
    const double top = kMargin + headerHeight() + kSpacing;
    // Every area is the full kBarArea high whatever the day's value; the bar itself is drawn up
    // from its bottom.
    return {left + day * (column + kColumnSpacing), top, column, ActivityData::kBarArea};
}

double ActivityChart::contentHeight() const {
    double h = headerHeight() + kSpacing + ActivityData::kBarArea + kLabelSpacing + QFontMetricsF(dayFont()).height();
    // Room for two lines of the wrapped note.
    if (data_.empty) h += kSpacing + QFontMetricsF(noteFont()).height() * 2;
    return h;
}

// The vertical size policy is Fixed, so this height is the one a layout gives the card.
QSize ActivityChart::sizeHint() const { return {560, int(std::ceil(contentHeight() + 2 * kMargin))}; }
QSize ActivityChart::minimumSizeHint() const { return {300, sizeHint().height()}; }

void ActivityChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card(rect());
    painter.fillPath(continuousRoundedRect(card, kRadius), Palette::white05());
    strokeContinuousRoundedRectInside(painter, card, kRadius, QPen(Palette::white10(), 1));

    // Header: title, subtitle, space, week total, on one baseline.
    const QRectF header(kMargin, kMargin, width() - 2 * kMargin, headerHeight());
    const QFontMetricsF titleMetrics(titleFont());
    // The baseline comes from the title's ascent so the subtitle and the week total, in other
    // fonts, sit on the same line.
    const double baseline = header.top() + titleMetrics.ascent();
    const QColor text = Palette::nearWhite();
    const QString title = localized(QStringLiteral("Activity"));
    painter.setFont(titleFont());
    painter.setPen(text);
    painter.drawText(QPointF(header.left(), baseline), title);
    double x = header.left() + titleMetrics.horizontalAdvance(title) + 8;
    painter.setFont(subtitleFont());
    painter.setPen(Palette::grey());
    painter.drawText(QPointF(x, baseline), localized(QStringLiteral("last 14 days")));
    const QString week = weekText();
    painter.setFont(weekFont());
    // Right-aligned by starting the text its own advance left of the header's right edge.
    painter.drawText(QPointF(header.right() - QFontMetricsF(weekFont()).horizontalAdvance(week), baseline), week);

    // Bars and day labels.
    const QFontMetricsF dayMetrics(dayFont());
    for (int day = 0; day < data_.values.size(); ++day) {
        const QRectF area = barArea(day);
        // The faint track is drawn for every day, including days with no play.
        painter.fillPath(continuousRoundedRect(area, kBarRadius), QColor::fromRgbF(1, 1, 1, 0.05f));
        const double h = barHeight(day);
        if (h > 0) {
            const QRectF bar(area.left(), area.bottom() - h, area.width(), h);
            QLinearGradient gradient(bar.topLeft(), bar.bottomLeft());
            QColor bottom = color_;
            // The bar fades from the full colour at its top to 55% opacity at its bottom.
            bottom.setAlphaF(0.55f);
            gradient.setColorAt(0, color_);
            gradient.setColorAt(1, bottom);
            painter.fillPath(continuousRoundedRect(bar, kBarRadius), gradient);
        }
        painter.setFont(dayFont());
        painter.setPen(Palette::grey());
        painter.drawText(QRectF(area.left(), area.bottom() + kLabelSpacing, area.width(), dayMetrics.height()),
                         Qt::AlignHCenter | Qt::AlignTop, dayLabel(day));
    }
    if (data_.empty) {
        // Placed under the day labels, measured from the first column since all columns share top
        // and height.
        const double top = barArea(0).bottom() + kLabelSpacing + dayMetrics.height() + kSpacing;
        painter.setFont(noteFont());
        painter.setPen(Palette::grey());
        painter.drawText(QRectF(kMargin, top, width() - 2 * kMargin, height() - top - kMargin / 2),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, emptyNote());
    }
}

bool ActivityChart::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        for (int day = 0; day < data_.values.size(); ++day) {
            if (barArea(day).contains(help->pos())) {
                // The whole area counts, not just the bar, so a day with no play still shows its
                // duration; passing the area keeps the tooltip up only while the pointer stays
                // inside it.
                QToolTip::showText(help->globalPos(), durationText(data_.values[day]), this, barArea(day).toRect());
                return true;
            }
        }
        QToolTip::hideText();
        // Off the bars any tooltip is hidden and the event is ignored, but returning true keeps
        // QWidget's own handler from running.
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

} // namespace quelm
