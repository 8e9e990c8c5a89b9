#include "l10n/Localization.h"
#include "library/GameScanner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace quelm;

namespace {

void writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(data);
}

// A folder of 2,000 tagged Switch files: one base game, then updates and DLC with title-id and
// version tags, and a build tool checkout that lists the game.
struct Fixture {
    QTemporaryDir dir;
    QString folder;
    QString tool;

    Fixture() {
        setCurrentLanguage(AppLanguage::english);
        folder = dir.path() + QStringLiteral("/Star Fighter");
        tool = dir.path() + QStringLiteral("/nxnative");
        QDir().mkpath(folder);
        for (int i = 0; i < 2000; ++i) {
            QString name;
            if (i == 0)
                name = QStringLiteral("Star Fighter [0100ABCDEF123000][v0].nsp");
            else if (i % 3 == 1)
                name = QStringLiteral("Star Fighter Update %1 [0100ABCDEF123800][v%2].nsp").arg(i).arg(i * 65536);
            else
                name = QStringLiteral("Star Fighter DLC %1 (USA) [0100ABCDEF12%2][v0].nsp")
                           .arg(i)
                           .arg(4000 + i, 4, 16, QLatin1Char('0'));
            writeFile(folder + QLatin1Char('/') + name, QByteArray());
        }
        writeFile(tool + QStringLiteral("/dm/games/0100ABCDEF123000/game.tsv"), "name\tStar Fighter\nfps_target\t60\n");
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_ScanTaggedFolder2000(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        std::optional<GameInfo> game = GameScanner::scan(f.folder, std::nullopt);
        if (!game || game->files.size() != 2000) {
            state.SkipWithError("scan failed");
            break; // the timer may not be paused or resumed after an error
        }
        benchmark::DoNotOptimize(game);
    }
}
BENCHMARK(BM_ScanTaggedFolder2000)->Unit(benchmark::kMillisecond);

void BM_ScanTaggedFolder2000WithTool(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        std::optional<GameInfo> game = GameScanner::scan(f.folder, f.tool);
        if (!game || game->support != SupportLevel::official(true)) {
            state.SkipWithError("scan failed");
            break; // the timer may not be paused or resumed after an error
        }
        benchmark::DoNotOptimize(game);
    }
}
BENCHMARK(BM_ScanTaggedFolder2000WithTool)->Unit(benchmark::kMillisecond);

} // namespace
