#pragma once

#include "library/ActivityData.h"
#include "library/GameEntry.h"

#include <QColor>
#include <QWidget>

namespace quelm {

// A game's play time per day over the last 14 days as a card of bars, with the total of the rolling
// week: "Activity", "last 14 days" and "%@ this week" above; one column per day (the bar, 110 points
// high at most, over its track, and the day's narrow weekday name in the interface language), today at
// the right; under them a note while no day has play. Each bar area's tooltip is its duration. The card
// draws its own 20-point margin, rounded background and border. The days are worked out whenever the
// game is set and each time the chart is shown.
class ActivityChart : public QWidget {
    Q_OBJECT
public:
    ActivityChart(const GameEntry& game, const QColor& color, QWidget* parent = nullptr);

    void setGame(const GameEntry& game);
    const ActivityData& data() const { return data_; }
    // The rectangle of one day's bar area (0 oldest, 13 today) in the widget.
    QRectF barArea(int day) const;
    // The height of the bar drawn for a day.
    double barHeight(int day) const;
    // The day label under a column.
    QString dayLabel(int day) const;
    QString weekText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    double contentHeight() const;
    GameEntry game_;
    QColor color_;
    ActivityData data_;
};

} // namespace quelm
