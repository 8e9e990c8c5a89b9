// The statistics document of a 10,000-game library with seven days of play each, once the emulator
// finder has its answers (must build in under 20 ms), and the problem-report sheet made and laid out
// over that library (must open in under 100 ms: the picker's titles are sorted once).

#include "feedback/QuelmStats.h"
#include "feedback/views/ReportProblemSheet.h"
#include "library/AppState.h"
#include "library/LibraryStore.h"
#include "media/ScreenshotStore.h"
#include "platform/Background.h"
#include "support/ScopedFoundEmulators.h"
#include "support/ScopedMotion.h"
#include "support/TestSupport.h"
#include "ui/views/Theme.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace quelm;

namespace {

QList<GameEntry> weekOfPlay(int count) {
    static const char* consoles[] = {"ps2", "ps1", "gba", "nds", "gamecube", "wii", "psp", "n64", "snes", "ps3"};
    QList<GameEntry> games;
    games.reserve(count);
    const QDate today = QDate::currentDate();
    for (int i = 0; i < count; ++i) {
        GameEntry game = GameEntry::make(QStringLiteral("Game number %1 of the big library").arg((i * 7919) % count),
                                         QString::fromLatin1(consoles[i % 10]), QStringLiteral("/games/%1.iso").arg(i));
        DailyPlay daily;
        for (int d = 0; d < 7; ++d)
            daily.insert(today.addDays(-d).toString(QStringLiteral("yyyy-MM-dd")), 60 + i % 300);
        game.daily = daily;
        game.playSeconds = 3600;
        game.sessionCount = 4;
        games.append(game);
    }
    return games;
}

void BM_StatisticsDocument(benchmark::State& state) {
    test::TempHome home;
    test::ScopedFoundEmulators found({QStringLiteral("pcsx2"), QStringLiteral("duckstation"), QStringLiteral("mgba"),
                                      QStringLiteral("dolphin"), QStringLiteral("ppsspp")});
    const QList<GameEntry> games = weekOfPlay(10000);
    const StatsFacts facts = StatsFacts::current();
    for (auto _ : state) {
        // The bytes the daily send posts, with a week of per-game titles (nothing sent before).
        const QByteArray document = QuelmStats::document(games, facts, quelm::now(), QString());
        benchmark::DoNotOptimize(document);
    }
}
BENCHMARK(BM_StatisticsDocument)->Unit(benchmark::kMillisecond);

void BM_ReportSheetOpen(benchmark::State& state) {
    test::TempHome home;
    const test::ScopedMotion motionOff(false);
    LibraryStore library(LibraryStore::Environment{home(QStringLiteral("library.json")), {}});
    test::waitUntil([&] { return !library.loading(); });
    library.setGames(weekOfPlay(10000));
    AppState appState;
    ScreenshotStore screenshots;
    QWidget host;
    host.resize(1200, 900);
    for (auto _ : state) {
        auto* sheet = new ReportProblemSheet(ReportRequest::make(std::nullopt, BugReport::Category::other), &library,
                                             &appState, &screenshots, &host);
        sheet->show();
        sheet->adjustSize();
        QApplication::processEvents();
        state.PauseTiming();
        delete sheet;
        Background::waitUntilIdle();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReportSheetOpen)->Unit(benchmark::kMillisecond);

} // namespace
