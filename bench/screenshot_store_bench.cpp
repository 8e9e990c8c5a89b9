#include "media/ScreenshotStore.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace quelm;

namespace {

constexpr int kShots = 30000;
constexpr int kGames = 10000;

QString gameTitle(int i) {
    // A few titles carry the characters the file names replace, and accents.
    switch (i % 5) {
    case 0: return QStringLiteral("Ember Vale: Dusk/Dawn %1").arg(i);
    case 1: return QStringLiteral("Épopée des %1 étoiles").arg(i);
    default: return QStringLiteral("Game number %1").arg(i);
    }
}

// 30,000 screenshots of 10,000 games (three each, over a year), plus a few names without a time.
const QString& shotsFolder() {
    static QTemporaryDir dir;
    static const bool made = [] {
        const QDateTime start(QDate(2024, 1, 1), QTime(9, 0));
        for (int i = 0; i < kShots; ++i) {
            const QString name = i % 1000 == 999
                                     ? QStringLiteral("Holiday %1.png").arg(i)
                                     : screenshotFileName(gameTitle(i % kGames), start.addSecs(qint64(i) * 997));
            QFile file(dir.path() + QLatin1Char('/') + name);
            file.open(QIODevice::WriteOnly);
        }
        return true;
    }();
    (void)made;
    static const QString path = dir.path();
    return path;
}

QList<GameEntry> games() {
    QList<GameEntry> list;
    list.reserve(kGames);
    for (int i = 0; i < kGames; ++i)
        list.append(GameEntry::make(gameTitle(i), QStringLiteral("ps2"), QStringLiteral("/games/%1.iso").arg(i)));
    return list;
}

// The background part of a reload: listing and reading back 30,000 names (target < 1 s).
void BM_ScreenshotListing(benchmark::State& state) {
    const QString folder = shotsFolder();
    for (auto _ : state) {
        const ScreenshotStore::Listing listing = ScreenshotStore::listing(folder);
        benchmark::DoNotOptimize(listing.shots.size());
    }
}
BENCHMARK(BM_ScreenshotListing)->Unit(benchmark::kMillisecond);

// The main-thread part: publishing a 30,000-shot listing (target < 5 ms).
void BM_ScreenshotPublish(benchmark::State& state) {
    const ScreenshotStore::Listing listing = ScreenshotStore::listing(shotsFolder());
    ScreenshotStore store;
    for (auto _ : state) {
        store.publish(listing);
        benchmark::DoNotOptimize(store.all().size());
    }
}
BENCHMARK(BM_ScreenshotPublish)->Unit(benchmark::kMillisecond);

// groups of 30,000 shots against 10,000 games, as a screen calls it on every redraw (target < 10 ms).
void BM_ScreenshotGroups(benchmark::State& state) {
    ScreenshotStore store;
    store.publish(ScreenshotStore::listing(shotsFolder()));
    const QList<GameEntry> library = games();
    for (auto _ : state) {
        const QList<ScreenshotGroup> groups = store.groups(library);
        benchmark::DoNotOptimize(groups.size());
    }
}
BENCHMARK(BM_ScreenshotGroups)->Unit(benchmark::kMillisecond);

} // namespace
