// The Social tab's hero: picking the 14 most recently played of 10,000 games must take under 5 ms, and
// one frame of the hero at 1600 points wide (the strip moved, the layers over it, the rounded frame)
// under 2 ms of main-thread work.

#include "BenchSupport.h"
#include "library/LibraryStore.h"
#include "media/ArtworkStore.h"
#include "platform/Background.h"
#include "platform/UserDefaults.h"
#include "settings/SocialModel.h"
#include "settings/views/SocialHero.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace quelm;
using namespace quelm::bench;

namespace {

void BM_HeroGamesOf10000(benchmark::State& state) {
    const QList<GameEntry> games = sampleLibrary(10000);
    for (auto _ : state) benchmark::DoNotOptimize(SocialHeroModel::heroGames(games));
}
BENCHMARK(BM_HeroGamesOf10000)->Unit(benchmark::kMicrosecond);

QImage cover(int hue) {
    QImage image(300, 400, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient g(0, 0, 300, 400);
    g.setColorAt(0, QColor::fromHsv(hue, 200, 235));
    g.setColorAt(1, QColor::fromHsv((hue + 70) % 360, 220, 80));
    p.fillRect(image.rect(), g);
    return image;
}

// One frame of a hero 1600 x 280 over 14 covers, the clock moving on 1/60 s each frame.
void BM_SocialHeroFrame(benchmark::State& state) {
    ensureApp();
    QFile::remove(benchHome() + QStringLiteral("/Library/Application Support/VuzedEza/library.json"));
    UserDefaults::standard().remove(QStringLiteral("romFolders"));
    LibraryStore library{LibraryStore::Environment{}};
    waitIdle(library);
    library.setGames(sampleLibrary(10000));
    ArtworkStore artwork;
    const QList<GameEntry> shown = SocialHeroModel::heroGames(library.games());
    for (qsizetype i = 0; i < shown.size(); ++i) artwork.storeCover(cover(int(i * 37 % 360)), shown[i].id);
    SocialHero hero(false, &library, &artwork);
    hero.resize(1600, 280);
    hero.show();
    QApplication::processEvents();
    Background::waitUntilIdle();
    QApplication::processEvents();
    if (!hero.stripReady()) state.SkipWithError("the strip was not made");
    QImage target(hero.size(), QImage::Format_ARGB32_Premultiplied);
    double t = 8.1e8;
    for (auto _ : state) {
        QPainter painter(&target);
        hero.paintFrame(painter, Date::fromSecondsSinceReference(t));
        painter.end();
        t += 1.0 / 60;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SocialHeroFrame)->Unit(benchmark::kMicrosecond);

} // namespace
