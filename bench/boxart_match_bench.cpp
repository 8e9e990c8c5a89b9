/*
 * Times box-art matching on a fixed synthetic set. matchData builds, once, 30,000 file names from
 * random runs of words with a region tag and .png, plus 10,000 titles drawn from their bases. One
 * benchmark builds a BoxartIndex and matches every title, one only builds the index, and one times
 * boxartMatchKey on a single name.
 */
#include "media/Boxart.h"

#include <QRandomGenerator>
#include <QStringList>
#include <benchmark/benchmark.h>

using namespace quelm;

namespace {

struct MatchData {
    QStringList names; // 30,000 box-art file names
    QStringList titles; // 10,000 library titles: half exact, a quarter near, a quarter unmatched
};

const MatchData& matchData() {
    static const MatchData data = [] {
        // The fixed seed makes the names and titles the same on every run.
        QRandomGenerator rng(30000);
        const char* words[] = {"Super",  "Mega",   "Star",    "Moon",    "Racer",  "Quest",  "Legend",
                               "Dragon", "Soccer", "Fighter", "World",   "Tennis", "Golf",   "Castle",
                               "Shadow", "Ninja",  "Pinball", "Kart",    "Island", "Hero",   "Rally",
                               "Ghost",  "Puzzle", "Zone",    "Blaster", "Tales",  "Knight", "Wings",
                               "Turbo",  "Arcade", "Deluxe",  "Pro",     "Jam",    "Hunter", "Saga"};
        const char* tags[] = {" (USA)",   " (Europe)",        " (Japan)",   " (France)",  " (USA, Europe)",
                              " (World)", " (Japan) (Rev 1)", " (USA) [b]", " (Germany)", " (Proto)"};
        auto word = [&] { return QString::fromLatin1(words[rng.bounded(int(std::size(words)))]); };
        MatchData d;
        QStringList bases;
        for (int i = 0; i < 30000; ++i) {
            QString base = word();
            // One to four extra words give a base of two to five words; a third of bases then end
            // in a number from 1 to 9.
            const int extra = 1 + rng.bounded(4);
            for (int w = 0; w < extra; ++w) base += QLatin1Char(' ') + word();
            if (rng.bounded(3) == 0) base += QStringLiteral(" %1").arg(rng.bounded(1, 10));
            if (rng.bounded(8) == 0) base.replace(QStringLiteral(" and "), QStringLiteral(" & "));
            bases << base;
            d.names << base + QString::fromLatin1(tags[rng.bounded(int(std::size(tags)))]) + QStringLiteral(".png");
        }
        for (int i = 0; i < 10000; ++i) {
            // Bases are drawn with replacement, so titles can repeat.
            const QString& base = bases.at(rng.bounded(int(bases.size())));
            // i % 4 cycles from 0 to 3: cases 0 and 1 give exact bases (half the titles), case 2 a
            // near title, and case 3 an unmatched one.
            switch (i % 4) {
            case 0:
            case 1: d.titles << base; break;
            // Drops the last word and adds a subtitle: Moon Racer Quest becomes Moon Racer: Extra.
            case 2: d.titles << base.section(QLatin1Char(' '), 0, -2) + QStringLiteral(": Extra"); break;
            default: d.titles << QStringLiteral("Unknown %1 Adventure %2").arg(word()).arg(i); break;
            }
        }
        return d;
    }();
    return data;
}

// The whole task: prepare the list once, then match every title.
void BM_BestBoxartMatch_10kTitles_30kNames(benchmark::State& state) {
    const MatchData& d = matchData();
    for (auto _ : state) {
        // The index is built inside the timed loop, so its preparation counts in this figure.
        const BoxartIndex index(d.names);
        int found = 0;
        for (const QString& title : d.titles) found += index.bestMatch(title).has_value();
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_BestBoxartMatch_10kTitles_30kNames)->Unit(benchmark::kMillisecond);

// Preparing a list of 30,000 names (once per list and run).
void BM_BoxartIndex_30kNames(benchmark::State& state) {
    const MatchData& d = matchData();
    for (auto _ : state) {
        const BoxartIndex index(d.names);
        // Passing the index's address keeps its construction from being optimised away.
        benchmark::DoNotOptimize(&index);
    }
}
BENCHMARK(BM_BoxartIndex_30kNames)->Unit(benchmark::kMillisecond);

void BM_BoxartMatchKey(benchmark::State& state) {
    const QString name = QStringLiteral("Super Star & Moon Racer Deluxe (USA, Europe) (Rev 1) [b].png");
    for (auto _ : state) benchmark::DoNotOptimize(boxartMatchKey(name));
}
BENCHMARK(BM_BoxartMatchKey);

} // namespace
