/*
 * Checks the activity chart, which turns a game's seconds of play per day into fourteen daily bars
 * ending today, a total for the last seven days and a letter per day, and draws it beside the
 * platform, console and running badges. The fixture pins the manual clock to a fixed Wednesday
 * noon, and played() builds a game whose daily entries are counted back from that same day, so
 * column 13 is today. The tests read the chart's numbers directly, then render a page on a dark
 * backing and measure its colours.
 */
#include "library/views/ActivityChart.h"

#include "l10n/Localization.h"
#include "library/views/GameBadges.h"
#include "support/TestSupport.h"
#include "support/ViewSupport.h"
#include "support/fakes/ManualScheduler.h"
#include "ui/Palette.h"
#include "ui/views/Theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

class ActivityChartTest : public test::HomeTest {
protected:
    ActivityChartTest() {
        // A Wednesday noon, local time.
        clock.scheduler.setNow(Date::fromDateTime(QDateTime(QDate(2026, 12, 9), QTime(12, 0))));
    }
    // Restores English after each test, since DayLabelsFollowTheLanguageAndEndToday switches the
    // language and the setting would otherwise carry into later tests.
    ~ActivityChartTest() override { setCurrentLanguage(AppLanguage::english); }
    // Takes pairs of days before the fixed today and seconds played; an empty list leaves the game
    // with no daily record at all.
    static GameEntry played(const QList<std::pair<int, double>>& daysAgoSeconds) {
        GameEntry game = GameEntry::make(QStringLiteral("Chart"), QStringLiteral("ps2"), QStringLiteral("/g"));
        if (daysAgoSeconds.isEmpty()) return game;
        DailyPlay daily;
        const QDate today = QDate(2026, 12, 9);
        for (const auto& [ago, seconds] : daysAgoSeconds)
            daily.insert(dayKey(Date::fromDateTime(today.addDays(-ago).startOfDay().addSecs(3600))), seconds);
        game.daily = daily;
        return game;
    }
    ScopedManualScheduler clock;
};

} // namespace

TEST_F(ActivityChartTest, NumbersOfTheChart) {
    struct Case {
        const char* name;
        QList<std::pair<int, double>> play;
        QString week;
        bool empty;
        QList<std::pair<int, double>> bars; // column, height
    };
    // A day's column is 13 minus its days ago: today is 13, three days ago 10, ten days ago 3.
    // Heights read off these cases: 3600 s beside 1800 s gives 110 and 55, 7200 s beside 60 s
    // gives 110 and 6, and 30 s alone gives 55. Only days 0 to 6 ago count for the week text, so
    // ten days ago shows 0 min yet is not empty, while twenty days ago falls off the chart and
    // leaves it empty.
    const Case cases[] = {
        {"never", {}, "0 min this week", true, {{13, 0}, {0, 0}}},
        {"30 s today", {{0, 30}}, "< 1 min this week", false, {{13, 55}}},
        {"2 h and 1 min", {{0, 7200}, {3, 60}}, "2 h 01 min this week", false, {{13, 110}, {10, 6}}},
        {"10 days ago", {{10, 600}}, "0 min this week", false, {{3, 110}, {13, 0}}},
        {"20 days ago", {{20, 600}}, "0 min this week", true, {{0, 0}}},
        {"a week ago", {{7, 3600}, {6, 1800}}, "30 min this week", false, {{6, 110}, {7, 55}}},
    };
    for (const Case& c : cases) {
        ActivityChart chart(played(c.play), Palette::blue());
        chart.resize(600, chart.sizeHint().height());
        EXPECT_EQ(chart.data().values.size(), 14) << c.name;
        EXPECT_EQ(chart.weekText(), c.week) << c.name;
        EXPECT_EQ(chart.data().empty, c.empty) << c.name;
        for (const auto& [column, height] : c.bars) EXPECT_DOUBLE_EQ(chart.barHeight(column), height) << c.name;
    }
}

TEST_F(ActivityChartTest, DayLabelsFollowTheLanguageAndEndToday) {
    ActivityChart chart(played({}), Palette::blue());
    EXPECT_EQ(chart.dayLabel(13), QStringLiteral("W"));
    // Fourteen days make two whole weeks, so each letter repeats seven columns later.
    for (int k = 0; k < 7; ++k) EXPECT_EQ(chart.dayLabel(k), chart.dayLabel(k + 7));
    setCurrentLanguage(AppLanguage::german);
    ActivityChart german(played({}), Palette::blue());
    // In German Wednesday is Mittwoch, so its letter is M; the labels follow the language current
    // when this chart is made.
    EXPECT_EQ(german.dayLabel(13), QStringLiteral("M"));
}

TEST_F(ActivityChartTest, RendersItsCases) {
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(20);
    auto* empty = new ActivityChart(played({}), Palette::blue());
    column->addWidget(empty);
    column->addWidget(new ActivityChart(played({{0, 30}}), color(Maker::sony)));
    auto* busy = new ActivityChart(played({{0, 7200}, {3, 60}, {5, 2400}, {9, 4000}, {12, 600}}), Palette::green());
    column->addWidget(busy);
    auto* badges = new QHBoxLayout;
    badges->setSpacing(12);
    badges->addWidget(new PlatformBadge(Console::find(u"ps2")));
    badges->addWidget(new PlatformBadge(Console::find(u"gba")));
    badges->addWidget(new PlatformBadge(std::nullopt));
    badges->addWidget(new ConsoleTag(*Console::find(u"gc")));
    badges->addWidget(new ConsoleTag(*Console::find(u"native")));
    badges->addWidget(new RunningBadge);
    badges->addWidget(new RunningBadge(true));
    badges->addStretch(1);
    column->addLayout(badges);
    page.resize(720, page.sizeHint().height());
    page.show();
    QApplication::processEvents();
    // renderOnDark pads the page by this margin, so every widget position read below is shifted by
    // it.
    const int margin = 16;
    const QImage image = test::renderOnDark(page, margin);
    // Each played day's bar shows in the chart's colour, filled up to its height; an unplayed day and
    // the empty chart show none of it.
    const auto barOf = [&](const ActivityChart* chart, int day) {
        return chart->barArea(day).toRect().translated(chart->pos() + QPoint(margin, margin));
    };
    int shownBars = 0;
    for (int day = 0; day < busy->data().values.size(); ++day) {
        QRect bar = barOf(busy, day);
        // Keeps only the filled part of the bar, from its foot up to its height less 3 pixels; the
        // adjust below also trims 2 pixels at each side and the foot, so smoothed edges don't
        // lower the share.
        bar.setTop(bar.bottom() - int(busy->barHeight(day)) + 3);
        const double green = test::shareOfColour(image, bar.adjusted(2, 0, -2, -2), Palette::green(), 60);
        // The busy game played 0, 3, 5, 9 and 12 days ago, columns 13, 10, 8, 4 and 1. Bars of 6
        // or less are too thin to measure and are checked neither way; an unplayed day must show
        // no green at all.
        if (busy->barHeight(day) > 6) {
            EXPECT_GT(green, 0.5) << "day " << day;
            ++shownBars;
        } else if (busy->barHeight(day) == 0) {
            EXPECT_EQ(green, 0) << "day " << day;
        }
    }
    EXPECT_GE(shownBars, 3);
    // The chart without play must show none of its blue anywhere in its rectangle.
    EXPECT_EQ(test::shareOfColour(image, empty->geometry().translated(margin, margin), Palette::blue(), 40), 0);
    EXPECT_TRUE(image.save(test::outputDir() + QStringLiteral("/activity-chart-and-badges.png")));
}

TEST_F(ActivityChartTest, BadgesOfConsoles) {
    // The short name keeps its case; the tag shows the name in capitals; a missing console is "?".
    const Console gba = *Console::find(u"gba");
    EXPECT_GT(consoleTagSize(gba).width(), platformBadgeSize(gba).width());
    EXPECT_EQ(PlatformBadge(std::nullopt).accessibleName(), QStringLiteral("?"));
    EXPECT_EQ(RunningBadge().accessibleName(), QStringLiteral("PLAYING"));
    EXPECT_GT(runningBadgeSize(true).width(), runningBadgeSize().width());
    // The pulse: small at the start, grown after 0.9 s, small again after 1.8 s.
    EXPECT_DOUBLE_EQ(runningPulse(0), 0);
    EXPECT_NEAR(runningPulse(0.9), 1, 1e-9);
    EXPECT_NEAR(runningPulse(1.8), 0, 1e-9);
    EXPECT_NEAR(runningPulse(0.45), 0.5, 1e-9);
}
