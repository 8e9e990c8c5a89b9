// What the guide's views show, worked out without widgets: elapsed times, the capsule's counters and
// frames, the statistics and the info rows.

#include "guide/GuideLayout.h"
#include "guide/GuideOverlay.h"
#include "library/Console.h"
#include "support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace quelm;
using namespace quelm::test;

namespace {

// Elapsed seconds are truncated, not rounded, so 7.9 shows "0:07" and 3599.99 still shows "59:59";
// from 3600 on an hours field is added ("1:00:00"), and a negative time clamps to "0:00".
TEST(SessionTimeText, TruncatesAndAddsHoursFromAnHourOn) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {{0, "0:00"},        {7.9, "0:07"},     {59.9, "0:59"},    {750, "12:30"},
                 {3599.99, "59:59"}, {3600, "1:00:00"}, {3723, "1:02:03"}, {-5, "0:00"}};
    // The streamed seconds name the failing case, since several cases share one assertion.
    for (const auto& c : cases) EXPECT_EQ(sessionTimeText(c.seconds), QLatin1String(c.text)) << c.seconds;
}

// The counter is the whole seconds since `since`. The countdown for a 4 s limit is 4 less the
// elapsed time, truncated: 0.1 s gives 3.9, shown as 3. It holds at 0 from 4 s to just before 6 s,
// and becomes nullopt at 6.0.
TEST(HudCounters, CountUpAndDownInWholeSecondsAndTheCountdownGoesTwoSecondsAfterItsEnd) {
    const Date since = Date::fromUnixSeconds(1'000'000);
    // A quit that forces the application after 4 s.
    const struct {
        double at;
        long long counter;
        std::optional<long long> countdown;
    } cases[] = {{0, 0, 4},
                 {0.1, 0, 3},
                 {0.99, 0, 3},
                 {3.5, 3, 0},
                 {5.99, 5, 0},
                 {6.0, 6, std::nullopt},
                 {59.9, 59, std::nullopt}};
    for (const auto& c : cases) {
        // Each case is an offset from the same start, so both functions are judged on elapsed time
        // alone.
        const Date at = since.addingSeconds(c.at);
        EXPECT_EQ(hudCounterSeconds(since, at), c.counter) << c.at;
        EXPECT_EQ(hudCountdownSeconds(since, 4, at), c.countdown) << c.at;
    }
}

// Widths come from the text width plus a margin, rounded up and clamped between a minimum and the
// screen width less 80. For example, a 300.2 toast becomes 301 + 150 = 451, centred at 1920 + 720.
// A counter makes the panel taller (96 instead of 70), and a detail makes it taller still (130).
TEST(HudPanelFrame, SizesAndPlacesEachKindOfMessage) {
    // The screen's origin is not zero, so each expected x includes its 1920 offset; a frame
    // computed from the main screen would fail.
    const QRectF screen(1920, 0, 1440, 900); // a second screen, right of the main one
    GuideHUD toast;
    GuideHUD combo;
    combo.combo = true;
    GuideHUD status;
    status.busy = true;
    // Copies the busy status and then adds a start time, so this case differs from `status` only
    // by its counter.
    GuideHUD counting = status;
    counting.since = Date::fromUnixSeconds(0);
    GuideHUD detailed = status;
    detailed.detail = QStringLiteral("B: cancel the launch");
    const struct {
        const char* kind;
        GuideHUD hud;
        double textWidth;
        QRectF frame;
    } cases[] = {
        // toasts are centred: 150 extra, 420 at least
        {"short toast", toast, 100, QRectF(1920 + 720 - 210, 40, 420, 70)},
        {"toast", toast, 300.2, QRectF(1920 + 720 - 225.5, 40, 451, 70)}, // the text width rounds up
        {"chord toast", combo, 400, QRectF(1920 + 720 - 340, 40, 680, 70)},
        // statuses sit 24 from the right edge: 200 extra, 600 at least (680 with a detail)
        {"status", status, 250, QRectF(1920 + 1440 - 600 - 24, 40, 600, 70)},
        {"status with a counter", counting, 500, QRectF(1920 + 1440 - 700 - 24, 40, 700, 96)},
        {"status with a detail", detailed, 300, QRectF(1920 + 1440 - 680 - 24, 40, 680, 130)},
        // never wider than the screen less 80
        {"long toast", toast, 5000, QRectF(1920 + 720 - 680, 40, 1360, 70)},
        {"long status", counting, 5000, QRectF(1920 + 1440 - 1360 - 24, 40, 1360, 96)},
    };
    // Every panel sits 40 from the screen's top, whatever its kind.
    for (const auto& c : cases) EXPECT_EQ(hudPanelFrame(c.hud, c.textWidth, screen), c.frame) << c.kind;
    // The hint panel ignores any text: it is always 620 by 92, centred horizontally.
    EXPECT_EQ(hintPanelFrame(screen), QRectF(1920 + 720 - 310, 40, 620, 92));
}

// Uses HomeTest for its `home` folder, which the size test writes files into.
class GuideFactsTest : public HomeTest {};

// After 83 s of a first session, the session row reads "1:23" and the count row reads 1. The
// current session is counted even though the entry's totals are still zero.
TEST_F(GuideFactsTest, AGameNeverPlayedCountsThisSessionAndZeroElsewhere) {
    const GameEntry game = GameEntry::make(QStringLiteral("Ico"), QStringLiteral("ps2"), QStringLiteral("/x/Ico.iso"));
    const Date start = Date::fromUnixSeconds(2'000'000);
    const QList<GuideFact> stats = guideStats(game, start, start.addingSeconds(83));
    ASSERT_EQ(stats.size(), 4);
    EXPECT_EQ(stats[0].value, QStringLiteral("1:23"));
    EXPECT_EQ(stats[1].value, QStringLiteral("0 min"));
    EXPECT_EQ(stats[2].value, QStringLiteral("1"));
    EXPECT_EQ(stats[3].value, QStringLiteral("0 min"));
}

// The session row shows 4000 s as "1:06:40". The total shows only the stored 7500 s ("2 h 05 min")
// and does not add the running session. The count is 6 stored + 1 running = 7. Today's row reads
// the daily entry keyed by dayKey(now).
TEST_F(GuideFactsTest, AGameWithHistoryCountsItsTotalsAndToday) {
    GameEntry game = GameEntry::make(QStringLiteral("Ico"), QStringLiteral("ps2"), QStringLiteral("/x/Ico.iso"));
    const Date now = Date::fromUnixSeconds(2'000'000);
    game.playSeconds = 2 * 3600 + 5 * 60;
    game.sessionCount = 6;
    DailyPlay daily;
    daily.insert(dayKey(now), 25 * 60);
    game.daily = daily;
    const QList<GuideFact> stats = guideStats(game, now.addingSeconds(-4000), now);
    EXPECT_EQ(stats[0].value, QStringLiteral("1:06:40"));
    EXPECT_EQ(stats[1].value, QStringLiteral("2 h 05 min"));
    EXPECT_EQ(stats[2].value, QStringLiteral("7"));
    EXPECT_EQ(stats[3].value, QStringLiteral("25 min"));
}

// Without lastSessionSeconds there are five rows. Setting it to 0 adds a sixth, so zero counts as
// a value and only its absence drops the row. Row 4 is the file name taken from the path.
TEST_F(GuideFactsTest, InfoRowsLeaveOutTheLastSessionOnlyWhenThereIsNone) {
    GameEntry game = GameEntry::make(QStringLiteral("Ico"), QStringLiteral("ps2"), QStringLiteral("/x/Ico.iso"));
    QList<GuideFact> rows = guideInfoRows(game, QStringLiteral("PCSX2"), QStringLiteral("4.2 GB"));
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0].value, Console::find(u"ps2")->name);
    EXPECT_EQ(rows[1].value, QStringLiteral("PCSX2"));
    EXPECT_EQ(rows[3].value, QStringLiteral("4.2 GB"));
    EXPECT_EQ(rows[4].value, QStringLiteral("Ico.iso"));
    game.lastSessionSeconds = 0;
    rows = guideInfoRows(game, QStringLiteral("PCSX2"), QStringLiteral("4.2 GB"));
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[5].label, QStringLiteral("Last session"));
    EXPECT_EQ(rows[5].value, QStringLiteral("0 min"));
    game.consoleID = QStringLiteral("nothing-known");
    // With a console ID that Console doesn't know, the first row reads "?".
    EXPECT_EQ(guideInfoRows(game, QStringLiteral("?"), QString())[0].value, QStringLiteral("?"));
}

// A bundle's size sums every file inside it, hidden ones included: 1500 + 500 = 2000. An empty
// bundle, an empty file and a missing path all give 0.
TEST_F(GuideFactsTest, SizeOfBundlesFilesAndNothing) {
    const QString folder = home.path() + QStringLiteral("/Games");
    QDir().mkpath(folder + QStringLiteral("/Empty.app"));
    writeFile(folder + QStringLiteral("/Zero.iso"), QByteArray());
    writeFile(folder + QStringLiteral("/Full.app/Contents/MacOS/Full"), QByteArray(1500, 'x'));
    writeFile(folder + QStringLiteral("/Full.app/.hidden"), QByteArray(500, 'x'));
    writeFile(folder + QStringLiteral("/Game.iso"), QByteArray(2500, 'x'));
    const struct {
        const char* name;
        qint64 bytes;
        bool dash;
    } cases[] = {{"Empty.app", 0, true},
                 {"Zero.iso", 0, true},
                 {"Missing.iso", 0, true},
                 {"Full.app", 2000, false},
                 {"Game.iso", 2500, false}};
    for (const auto& c : cases) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(c.name);
        EXPECT_EQ(guideSizeBytes(path), c.bytes) << c.name;
        // A size of 0 is shown as an em dash, not as "0 bytes".
        EXPECT_EQ(guideSizeText(path) == QStringLiteral("\u2014"), c.dash) << c.name;
    }
}

} // namespace
