#include "library/LibraryFile.h"

#include <QJsonDocument>
#include <benchmark/benchmark.h>

#include <random>

using namespace quelm;

namespace {

// A library of `count` games shaped like a well-used one: settings, a daily map of about ten days,
// absolute paths with slashes, a few accented titles.
QList<GameEntry> sampleLibrary(int count) {
    static const char* const consoles[] = {"ps2", "gc", "wii", "ps1", "gba", "snes", "n64", "psp", "ps3", "switch"};
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> seconds(0, 20000);
    QList<GameEntry> games;
    games.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString console = QString::fromLatin1(consoles[i % 10]);
        GameEntry g;
        g.id = QUuid::createUuid();
        g.title = (i % 7 == 0 ? QStringLiteral("Pokémon Édition ") : QStringLiteral("The Legend of Game ")) +
                  QString::number(i);
        g.consoleID = console;
        g.path =
            QStringLiteral("/Users/player/Quelm/Games/%1/%2 (Europe) (En,Fr,De).iso").arg(console.toUpper(), g.title);
        g.addedAt = Date::fromSecondsSinceReference(700000000.0 + i * 37.123456);
        g.lastPlayed = Date::fromSecondsSinceReference(760000000.0 + seconds(rng));
        GameSettings s;
        s.resolutionScale = 1 + i % 4;
        s.fps60 = i % 2;
        s.widescreen = i % 3 == 0;
        s.showFPS = false;
        if (i % 5 == 0) s.fullScreen = true;
        if (i % 4 == 0) s.quality = QualityPreset::maximum;
        g.settings = s;
        g.sourceFolder = QStringLiteral("/Volumes/Backup/ROMs/%1").arg(console);
        g.playSeconds = seconds(rng) * 10;
        g.sessionCount = i % 50;
        g.lastSessionSeconds = seconds(rng);
        DailyPlay daily;
        for (int d = 0; d < 10; ++d)
            daily.insert(QStringLiteral("2025-%1-%2")
                             .arg(1 + d % 12, 2, 10, QLatin1Char('0'))
                             .arg(1 + (i + d) % 28, 2, 10, QLatin1Char('0')),
                         seconds(rng));
        g.daily = daily;
        g.favorite = i % 9 == 0;
        if (i % 3 == 0) g.status = GameStatus::playing;
        if (i % 6 == 0) {
            g.stateSavedAt = Date::fromSecondsSinceReference(765000000.5);
            g.statePath = QStringLiteral("/Users/player/Library/Application Support/PCSX2/sstates/%1.p2s").arg(i);
        }
        games.append(g);
    }
    return games;
}

const QList<GameEntry>& library() {
    static const QList<GameEntry> games = sampleLibrary(10000);
    return games;
}

const QByteArray& libraryBytes() {
    static const QByteArray bytes = *encodeGames(library());
    return bytes;
}

void BM_EncodeLibrary10k(benchmark::State& state) {
    const QList<GameEntry>& games = library();
    for (auto _ : state) {
        auto bytes = encodeGames(games);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * libraryBytes().size());
}
BENCHMARK(BM_EncodeLibrary10k)->Unit(benchmark::kMillisecond);

void BM_DecodeLibrary10k(benchmark::State& state) {
    const QByteArray& bytes = libraryBytes();
    for (auto _ : state) {
        auto games = decodeGames(bytes);
        if (!games || games->size() != 10000) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(games);
        // Freeing the result is not part of reading the file.
        state.PauseTiming();
        games.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_DecodeLibrary10k)->Unit(benchmark::kMillisecond);

// For comparison: parsing the same text into a generic JSON document only.
void BM_QJsonDocumentParseOnly10k(benchmark::State& state) {
    const QByteArray& bytes = libraryBytes();
    for (auto _ : state) {
        auto doc = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_QJsonDocumentParseOnly10k)->Unit(benchmark::kMillisecond);

} // namespace
