/*
 * Times searchKey and cleanTitle on the same 10,000 generated file names and reports items per
 * second. titles builds the list once into a static, and each iteration of either benchmark runs
 * the function over every name in it.
 */
#include "library/TitleText.h"

#include <QStringList>
#include <benchmark/benchmark.h>

namespace {

// 10,000 file names in the mix a library holds: mostly plain Latin names with region, revision and
// dump tags, some with accented letters, some in Japanese.
const QStringList& titles() {
    static const QStringList list = [] {
        const QStringList words{"Super", "Kart",  "Racer", "Star",  "Fighter", "Quest", "Legend", "Dragon", "Puzzle",
                                "Block", "Party", "Sky",   "Ocean", "Turbo",   "Cup",   "Rally",  "Shadow", "Knight"};
        const QStringList accented{"Pokémon", "Édition", "Ærø", "Über", "Señor", "Crème"};
        const QStringList japanese{"東京クエスト", "ドラゴン", "冒険"};
        const QStringList tags{"(USA)", "(Europe) (Rev 1)", "[ABCDEF][Rev A]", "(Japan) (En,Ja)", "[!]", "(v1.02)", ""};
        QStringList out;
        out.reserve(10000);
        for (int i = 0; i < 10000; ++i) {
            QString name;
            // Each name has two to five words.
            const int n = 2 + i % 4;
            for (int w = 0; w < n; ++w) {
                // Every seventh name joins its words with a padded dash instead of a single space.
                if (w) name += (i % 7 == 0) ? QStringLiteral("  -  ") : QStringLiteral(" ");
                // For i = 1 the words are indexes 7, 10 and 13 ("Dragon Party Turbo"); with ": 2"
                // and tags[1] appended, the name is "Dragon Party Turbo: 2 (Europe) (Rev 1)".
                name += words[(i * 7 + w * 3) % words.size()];
            }
            // One name in ten ends with an accented word.
            if (i % 10 == 3) name += QLatin1Char(' ') + accented[i % accented.size()];
            // One name in 25, 400 in all, starts with a Japanese word.
            if (i % 25 == 11) name = japanese[i % japanese.size()] + QLatin1Char(' ') + name;
            name += QStringLiteral(": ") + QString::number(i % 5 + 1);
            name += QLatin1Char(' ') + tags[i % tags.size()];
            out.append(name);
        }
        return out;
    }();
    return list;
}

void BM_SearchKey10k(benchmark::State& state) {
    const QStringList& list = titles();
    for (auto _ : state) {
        for (const QString& title : list) benchmark::DoNotOptimize(quelm::searchKey(title));
    }
    // Each iteration handles the whole list, so the items counted are iterations times 10,000.
    state.SetItemsProcessed(state.iterations() * list.size());
}

void BM_CleanTitle10k(benchmark::State& state) {
    const QStringList& list = titles();
    for (auto _ : state) {
        for (const QString& title : list) benchmark::DoNotOptimize(quelm::cleanTitle(title));
    }
    state.SetItemsProcessed(state.iterations() * list.size());
}

} // namespace

BENCHMARK(BM_SearchKey10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CleanTitle10k)->Unit(benchmark::kMillisecond);
