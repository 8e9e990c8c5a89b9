/*
 * Builds the benchmarks' sample libraries and stores, and the helpers around them. sampleGame
 * gives the shared fields of game i. sampleLibrary fills in settings, play data and save states
 * from a generator with a fixed seed, while plainSampleLibrary adds only paths. storeWithGames
 * makes a LibraryStore and waits on Background before putting the games in; waitIdle then pumps
 * events until the store reports no pending tasks and no scan, which needs the application object
 * ensureApp makes.
 */
#include "BenchSupport.h"

#include "library/LibraryStore.h"
#include "platform/Background.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <random>

namespace quelm::bench {

namespace {

// Game `i` of either sample: a fresh id, its title (every seventh accented), its console (ten in turn)
// and the date it was added.
GameEntry sampleGame(int i) {
    static const char* const consoles[] = {"ps2", "gc", "wii", "ps1", "gba", "snes", "n64", "psp", "ps3", "switch"};
    GameEntry g;
    g.id = QUuid::createUuid();
    g.title =
        (i % 7 == 0 ? QStringLiteral("Pokémon Édition ") : QStringLiteral("The Legend of Game ")) + QString::number(i);
    g.consoleID = QString::fromLatin1(consoles[i % 10]);
    // Added dates rise by about 37 s per game: game 2 sits at 700000074.246912.
    g.addedAt = Date::fromSecondsSinceReference(700000000.0 + i * 37.123456);
    return g;
}

} // namespace

QList<GameEntry> sampleLibrary(int count) {
    // The fixed seed gives the same values on each run. Each game draws 13 numbers in order (last
    // played, play time, last session, then ten days), so moving one draw shifts the values of
    // every game after it.
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> seconds(0, 20000);
    QList<GameEntry> games;
    games.reserve(count);
    for (int i = 0; i < count; ++i) {
        GameEntry g = sampleGame(i);
        const QString console = g.consoleID.toString();
        // Four games in five sit in a folder per console; the fifth in a folder of its own, as a game
        // that came unpacked with its other files.
        g.path =
            i % 5 == 4
                ? QStringLiteral("/Users/player/Games/%1 (Europe)/%1 (Europe) (En,Fr,De).iso").arg(g.title.toString())
                : QStringLiteral("/Users/player/Quelm/Games/%1/%2 (Europe) (En,Fr,De).iso")
                      .arg(console.toUpper(), g.title.toString());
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
        // The month is 1 + d % 12, so for d from 0 to 9 it runs 1 to 10 and differs for each d.
        // All ten keys are therefore distinct and none overwrites another; the day is 1 + (i + d)
        // % 28, zero-padded to two digits.
        for (int d = 0; d < 10; ++d)
            daily.insert(QStringLiteral("2025-%1-%2")
                             .arg(1 + d % 12, 2, 10, QLatin1Char('0'))
                             .arg(1 + (i + d) % 28, 2, 10, QLatin1Char('0')),
                         seconds(rng));
        g.daily = daily;
        g.favorite = i % 9 == 0;
        if (i % 3 == 0) g.status = GameStatus::playing;
        // Every sixth game is also every third, so it is both playing and has a save state.
        if (i % 6 == 0) {
            g.stateSavedAt = Date::fromSecondsSinceReference(765000000.5);
            g.statePath = QStringLiteral("/Users/player/Library/Application Support/PCSX2/sstates/%1.p2s").arg(i);
        }
        games.append(g);
    }
    return games;
}

QList<GameEntry> plainSampleLibrary(int count) {
    QList<GameEntry> games;
    games.reserve(count);
    for (int i = 0; i < count; ++i) {
        GameEntry g = sampleGame(i);
        g.path = i % 5 == 4 ? QStringLiteral("/home/player/Games/%1/%1.iso").arg(g.title.toString())
                            : QStringLiteral("/home/player/Quelm/Games/%1/%2.iso")
                                  .arg(g.consoleID.toString().toUpper(), g.title.toString());
        games.append(g);
    }
    return games;
}

void ensureApp() {
    static int argc = 1;
    static char name[] = "quelm_bench";
    static char* argv[] = {name, nullptr};
    // The application is made only when none exists yet, and it is never deleted. argc and argv
    // are static because the application keeps referring to them for as long as it lives.
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

void touch(const QString& path) {
    QFile f(path);
    // Opening for writing creates or truncates the file, which closes when f leaves scope. A
    // failed open leaves no file and reports nothing.
    f.open(QIODevice::WriteOnly);
}

bool waitIdle(const LibraryStore& store) {
    // Gives up after 60 s and returns false, so a stuck store cannot hang the run.
    QDeadlineTimer deadline(60000);
    // Sleeps until an event comes (the hand-back of the work, or the tick that checks the deadline),
    // so that the main thread takes no core from the work it waits for.
    QTimer tick;
    tick.start(100);
    while (store.pendingTasks() > 0 || store.scanning()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

std::unique_ptr<LibraryStore> storeWithGames(const QString& home, QList<GameEntry> games) {
    LibraryStore::Environment env;
    env.libraryPath = home + QStringLiteral("/library.json");
    env.applicationFolders = {home + QStringLiteral("/Applications")};
    QDir().mkpath(env.applicationFolders.first());
    auto library = std::make_unique<LibraryStore>(env);
    // The background work the store started on construction is finished before the games are put
    // in.
    Background::waitUntilIdle();
    library->setGames(std::move(games));
    return library;
}

std::unique_ptr<LibraryStore> storeWithShuffledGames(const QString& home, int count,
                                                     const std::function<QString(int)>& consoleOf) {
    QList<GameEntry> games;
    games.reserve(count);
    for (int i = 0; i < count; ++i)
        games.append(GameEntry::make(QStringLiteral("Game %1").arg((qint64(i) * 7919) % count),
                                     consoleOf ? consoleOf(i) : QStringLiteral("ps2"),
                                     QStringLiteral("/g/%1.iso").arg(i)));
    return storeWithGames(home, std::move(games));
}

} // namespace quelm::bench
