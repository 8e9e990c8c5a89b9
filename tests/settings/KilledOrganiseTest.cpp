// An organise and an undo of many games, each cut off several times by SIGKILL in a child process, each
// kill followed by a start of the library with its organiser as the program wires them: afterwards every
// game file is on disk once, every game names an existing file, no file is named twice and every game
// keeps its play time.
//
// The scale is set from the environment: QUELM_KILL_GAMES games (default 160) and QUELM_KILL_POINTS kills in
// each direction (default 3). With QUELM_KILL_SEED set, the kills fall at random moves, each a random
// moment (up to 30 ms) after its move began, from that seed; each child moves at most an equal share of
// all the moves before its kill, so that the kills fall before the operation ends.
//
// The legacy rename of the Quelm folder, killed at several moments after the folder moved, likewise leaves
// one game per file, each with its history.
#include "OrganizerFixture.h"

#include "library/LibraryCodec.h"
#include "library/LibraryFile.h"
#include "library/LibraryWriter.h"
#include "settings/FolderMoves.h"
#include "support/ScopedService.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>

#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace quelm;
using namespace quelm::test;

namespace {

int envOr(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value >= 0 ? value : fallback;
}

// A library store over the home's support folder, its organiser wired to it as the app object wires them,
// both started.
struct Started {
    std::unique_ptr<FolderOrganizer> organizer = std::make_unique<FolderOrganizer>();
    std::unique_ptr<LibraryStore> store;

    Started() {
        // The real services, without the running applications and the emulator table of this machine.
        organizer->services().runningApplicationPaths = [] { return QStringList(); };
        organizer->services().emulators = [] { return QList<FolderServices::EmulatorRow>(); };
        LibraryStore::Environment env;
        env.applicationFolders = {Files::homeFolder() + QStringLiteral("/NoApplications")};
        store = std::make_unique<LibraryStore>(env);
        organizer->placeAdditionsOf(*store);
        LibraryStore* s = store.get();
        FolderOrganizer* o = organizer.get();
        store->setStartupWork([o, s](std::function<void()> done) { o->startUp(*s, std::move(done)); });
    }
    bool settle(int timeoutMs = 120000) {
        return waitUntil(
            [&] {
                return store->started() && store->pendingTasks() == 0 && !store->scanning() && !organizer->busy() &&
                       !organizer->progress() && !organizer->planning();
            },
            timeoutMs);
    }
    ~Started() {
        // The organiser goes first, as in the program.
        organizer.reset();
        store.reset();
    }
};

class KilledOrganiseTest : public HomeTest {
protected:
    QString roms() const { return home(QStringLiteral("Roms")); }
    QString root() const { return home(QStringLiteral("Quelm")); }

    // `count` games under Roms: mostly single discs, every tenth a cue sheet with two tracks; each with its
    // own play time, every seventh a favourite. The library is watched in Roms, so every start rescans it.
    void makeLibrary(int count) {
        Started s;
        ASSERT_TRUE(s.settle());
        QList<GameEntry> games;
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("Game %1").arg(i, 4, 10, QLatin1Char('0'));
            QString path;
            if (i % 10 == 9) {
                const QString folder = roms() + QStringLiteral("/Discs");
                writeFile(folder + QLatin1Char('/') + name + QStringLiteral(" (Track 1).bin"), name.toUtf8() + " 1");
                writeFile(folder + QLatin1Char('/') + name + QStringLiteral(" (Track 2).bin"), name.toUtf8() + " 2");
                path = writeFile(folder + QLatin1Char('/') + name + QStringLiteral(".cue"),
                                 "FILE \"" + name.toUtf8() + " (Track 1).bin\" BINARY\nFILE \"" + name.toUtf8() +
                                     " (Track 2).bin\" BINARY\n");
            } else {
                path = writeFile(roms() + QLatin1Char('/') + name + QStringLiteral(".iso"), name.toUtf8());
            }
            GameEntry game = GameEntry::make(name, i % 10 == 9 ? QStringLiteral("ps1") : QStringLiteral("ps2"), path);
            game.playSeconds = 60.0 * (i + 1);
            game.sessionCount = i + 1;
            if (i % 7 == 0) game.favorite = true;
            games << game;
            playTime.insert(QFileInfo(path).fileName(), 60.0 * (i + 1));
        }
        s.store->setGames(games);
        s.store->setRomFolders({roms()});
        s.store->save();
        ASSERT_TRUE(s.store->flush());
        installationTag(); // shared with the children through the settings file
        fileCount = int(files().size());
    }

    // Every game file under Roms and the Quelm folder, by name: each name must be there once.
    QHash<QString, QStringList> files() const {
        QHash<QString, QStringList> found;
        for (const QString& folder : {roms(), root()}) {
            QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                const QString name = it.fileName();
                if (name.endsWith(QLatin1String(".iso")) || name.endsWith(QLatin1String(".cue")) ||
                    name.endsWith(QLatin1String(".bin")))
                    found[name] << path;
            }
        }
        return found;
    }

    // Starts the library and its organiser and checks what the user would see.
    void startAndCheck(const QString& when) {
        SCOPED_TRACE(when.toStdString());
        // The settings as the child left them, read anew from the file.
        UserDefaults written(QString::fromLatin1(UserDefaults::kIdentifier));
        ScopedService<UserDefaults> writtenInPlace{written};
        Started s;
        ASSERT_TRUE(s.settle());
        const QHash<QString, QStringList> onDisk = files();
        EXPECT_EQ(onDisk.size(), fileCount);
        for (auto it = onDisk.cbegin(); it != onDisk.cend(); ++it)
            EXPECT_EQ(it->size(), 1) << it.key().toStdString() << " is on disk " << it->size() << " times";
        const QList<GameEntry>& games = s.store->games();
        EXPECT_EQ(games.size(), playTime.size());
        QSet<QString> named;
        for (const GameEntry& game : games) {
            const QString path = game.path.toString();
            EXPECT_TRUE(Files::exists(path)) << game.title.toString().toStdString() << " names " << path.toStdString();
            EXPECT_FALSE(named.contains(path)) << path.toStdString() << " is named twice";
            named.insert(path);
            EXPECT_EQ(game.playSeconds, playTime.value(QFileInfo(path).fileName(), -1))
                << game.title.toString().toStdString();
        }
        // The library file says the same.
        ASSERT_TRUE(s.store->flush());
        EXPECT_EQ(LibraryFile(s.store->writer().path()).load().games.size(), games.size());
    }

    // Runs the child in `mode`; it kills itself at its `killAt`-th file move (`delayUs` later), or runs to
    // the end when `killAt` is 0. True when it ran to the end.
    bool runChild(const char* mode, int killAt, int delayUs) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUELM_ORGANISE_CHILD"), QString::fromLatin1(mode));
        environment.insert(QStringLiteral("QUELM_KILL_AT_MOVE"), QString::number(killAt));
        environment.insert(QStringLiteral("QUELM_KILL_DELAY_US"), QString::number(delayUs));
        child.setProcessEnvironment(environment);
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({QStringLiteral("--gtest_filter=KilledOrganiseChild.RunsUntilKilled")});
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer timer;
        timer.start();
        child.start(QIODevice::ReadOnly);
        EXPECT_TRUE(child.waitForStarted());
        EXPECT_TRUE(waitUntil([&] { return child.state() == QProcess::NotRunning; }, 600000));
        // For a person running it at scale: how long each child ran.
        if (qEnvironmentVariableIsSet("QUELM_KILL_VERBOSE"))
            std::printf("%s, kill at move %d: %lld ms\n", mode, killAt, qint64(timer.elapsed()));
        const QByteArray said = child.readAllStandardOutput();
        EXPECT_EQ(test::badEnd(child).toStdString(), "");
        const bool finished = child.exitStatus() == QProcess::NormalExit;
        if (finished)
            EXPECT_TRUE(said.contains("[  PASSED  ]")) << said.constData();
        else
            EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
        return finished;
    }

    // Kills the child `points` times in `mode` (at chosen moves, or at random ones with a seed), starting
    // after each, then lets it finish.
    void killAndStart(const char* mode, int points, int movesExpected) {
        const QByteArray seed = qgetenv("QUELM_KILL_SEED");
        QRandomGenerator random(seed.isEmpty() ? 1u : seed.toUInt());
        for (int k = 1; k <= points; ++k) {
            // Each child moves about an equal share before it is killed; a kill a few milliseconds after
            // its move began falls anywhere in the work around it (the library's writes, the journal's).
            int at = std::max(1, movesExpected / (points + 1) - k);
            int delayUs = (k % 3) * 4000;
            if (!seed.isEmpty()) {
                at = 1 + int(random.bounded(std::max(1, movesExpected / points - 1)));
                delayUs = int(random.bounded(30000));
            }
            const bool finished = runChild(mode, at, delayUs);
            startAndCheck(
                QStringLiteral("%1: killed at move %2, %3 us later").arg(QLatin1String(mode)).arg(at).arg(delayUs));
            if (HasFatalFailure() || finished) return;
        }
        ASSERT_TRUE(runChild(mode, 0, 0));
        startAndCheck(QStringLiteral("%1 finished").arg(QLatin1String(mode)));
    }

    QHash<QString, double> playTime; // by file name
    int fileCount = 0;
};

} // namespace

// The child: starts the library and its organiser, organises (a plan of every game) or undoes, and kills
// itself where the parent says.
TEST(KilledOrganiseChild, RunsUntilKilled) {
    const QString mode = qEnvironmentVariable("QUELM_ORGANISE_CHILD");
    if (mode.isEmpty()) GTEST_SKIP() << "run by the killed-organise tests as their child process";
    const int killAt = qEnvironmentVariableIntValue("QUELM_KILL_AT_MOVE");
    const int delayUs = qEnvironmentVariableIntValue("QUELM_KILL_DELAY_US");
    Started s;
    ASSERT_TRUE(s.settle());
    std::atomic<int> moves{0};
    s.organizer->setFaults(MoveFaults{{}, [&](const QString&, const QString&) -> std::optional<QString> {
                                          if (++moves != killAt) return std::nullopt;
                                          if (delayUs == 0) ::kill(::getpid(), SIGKILL);
                                          std::thread([delayUs] {
                                              std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
                                              ::kill(::getpid(), SIGKILL);
                                          }).detach();
                                          return std::nullopt;
                                      }});
    if (mode == QLatin1String("organise")) {
        s.organizer->makePlan(*s.store);
        ASSERT_TRUE(waitUntil([&] { return s.organizer->plan().has_value(); }, 120000));
        s.organizer->applyPlan(*s.store, false);
    } else {
        s.organizer->undoMoves(*s.store);
    }
    ASSERT_TRUE(s.settle(600000));
    // Killed meanwhile, or done: the library is on disk as it ends.
}

TEST_F(KilledOrganiseTest, EveryGameStaysOnceAtAPlaceOnDiskWithItsPlayTime) {
    const int games = envOr("QUELM_KILL_GAMES", 160);
    const int points = envOr("QUELM_KILL_POINTS", 3);
    makeLibrary(games);
    ASSERT_FALSE(HasFatalFailure());
    startAndCheck(QStringLiteral("before"));
    ASSERT_FALSE(HasFatalFailure());

    killAndStart("organise", points, fileCount);
    ASSERT_FALSE(HasFatalFailure());
    // Everything is in the Quelm folder.
    for (const QStringList& places : files())
        EXPECT_TRUE(places.first().startsWith(root())) << places.first().toStdString();

    killAndStart("undo", points, fileCount);
    ASSERT_FALSE(HasFatalFailure());
    for (const QStringList& places : files())
        EXPECT_TRUE(places.first().startsWith(roms())) << places.first().toStdString();
    EXPECT_FALSE(Files::exists(root() + QLatin1Char('/') + journalFileName));
}

// ---- The legacy rename cut short ---------------------------------------------------------------------------
//
// A Quelm folder still named "VuzedEza" holding 500 games (a hand-made library with play time and favourites,
// the folder organised and watched), renamed at start; the program killed a given time after the folder
// moved. The next start must leave one game per file, each at its file, with its history.

namespace {

constexpr int kRenameGames = 500;

class KilledRenameTest : public HomeTest, public ::testing::WithParamInterface<int> {
protected:
    QString legacy() const { return home(QStringLiteral("VuzedEza")); }
    QString renamed() const { return home(QStringLiteral("Quelm")); }

    void makeLibrary() {
        QList<GameEntry> games;
        for (int i = 0; i < kRenameGames; ++i) {
            const QString name = QStringLiteral("Game %1").arg(i, 3, 10, QLatin1Char('0'));
            QString path;
            if (i % 10 == 9) {
                const QString folder = legacy() + QStringLiteral("/Games/PlayStation/") + name;
                writeFile(folder + QStringLiteral("/") + name + QStringLiteral(".bin"), name.toUtf8());
                path = writeFile(folder + QLatin1Char('/') + name + QStringLiteral(".cue"),
                                 "FILE \"" + name.toUtf8() + ".bin\" BINARY\n");
            } else {
                path = writeFile(legacy() + QStringLiteral("/Games/PlayStation 2/") + name + QStringLiteral(".iso"),
                                 name.toUtf8());
            }
            GameEntry game = GameEntry::make(name, i % 10 == 9 ? QStringLiteral("ps1") : QStringLiteral("ps2"), path);
            game.playSeconds = 30.0 * (i + 1);
            game.sessionCount = 1 + i % 4;
            if (i % 3 == 0) game.favorite = true;
            games << game;
            history.insert(QFileInfo(path).fileName(), {30.0 * (i + 1), i % 3 == 0});
        }
        writeFile(libraryFilePath(), encodeGames(games).value());
        UserDefaults::standard().set(QStringLiteral("romFolders"), QStringList{legacy() + QStringLiteral("/Games")});
        UserDefaults::standard().set(QStringLiteral("folderOrganized"), true);
    }

    // Runs the child, which starts the program's library and organiser and is killed `afterMs` after the
    // folder moved.
    void runChild(int afterMs) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUELM_RENAME_KILL_AFTER_MS"), QString::number(afterMs));
        child.setProcessEnvironment(environment);
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({QStringLiteral("--gtest_filter=KilledRenameChild.RunsUntilKilled")});
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QIODevice::ReadOnly);
        ASSERT_TRUE(child.waitForStarted());
        ASSERT_TRUE(waitUntil([&] { return child.state() == QProcess::NotRunning; }, 120000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardOutput().constData();
    }

    struct History {
        double playSeconds = 0;
        bool favorite = false;
    };
    QHash<QString, History> history; // by file name
};

} // namespace

// The child: starts the library and its organiser (which renames the folder) and is killed where the parent
// says, counted from the moment the folder has its new name.
TEST(KilledRenameChild, RunsUntilKilled) {
    if (!qEnvironmentVariableIsSet("QUELM_RENAME_KILL_AFTER_MS"))
        GTEST_SKIP() << "run by the killed-rename tests as their child process";
    const int afterMs = qEnvironmentVariableIntValue("QUELM_RENAME_KILL_AFTER_MS");
    const QByteArray renamed = QFile::encodeName(Files::homeFolder() + QStringLiteral("/Quelm"));
    std::thread([renamed, afterMs] {
        struct stat st {};
        while (::lstat(renamed.constData(), &st) != 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
        ::kill(::getpid(), SIGKILL);
    }).detach();
    Started s;
    ASSERT_TRUE(s.settle());
    // The kill comes meanwhile, whatever the library and the organiser are doing.
    waitUntil([] { return false; }, 30000);
    FAIL() << "the folder was never renamed";
}

TEST_P(KilledRenameTest, TheNextStartKeepsOneGamePerFileWithItsHistory) {
    makeLibrary();
    runChild(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(Files::exists(legacy()));
    ASSERT_TRUE(Files::isDirectory(renamed()));

    // The settings as the child left them, read anew from the file.
    UserDefaults written(QString::fromLatin1(UserDefaults::kIdentifier));
    ScopedService<UserDefaults> writtenInPlace{written};
    Started s;
    ASSERT_TRUE(s.settle());
    const QList<GameEntry>& games = s.store->games();
    EXPECT_EQ(games.size(), kRenameGames);
    QSet<QString> named;
    for (const GameEntry& game : games) {
        const QString path = game.path.toString();
        EXPECT_TRUE(Files::exists(path)) << game.title.toString().toStdString() << " names " << path.toStdString();
        EXPECT_TRUE(Files::isInside(path, renamed())) << path.toStdString();
        EXPECT_FALSE(named.contains(path)) << path.toStdString() << " is named twice";
        named.insert(path);
        const History kept = history.value(QFileInfo(path).fileName(), History{-1, false});
        EXPECT_EQ(game.playSeconds.value_or(0), kept.playSeconds) << path.toStdString();
        EXPECT_EQ(game.favorite.value_or(false), kept.favorite) << path.toStdString();
    }
    EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("quelmFolder")), renamed());
    EXPECT_EQ(s.store->romFolders(), QStringList{renamed() + QStringLiteral("/Games")});

    // The library file and the portable copy say the same.
    ASSERT_TRUE(s.store->flush());
    EXPECT_EQ(LibraryFile(s.store->writer().path()).load().games.size(), kRenameGames);
    const auto portable = decodeGames(readFile(renamed() + QStringLiteral("/Quelm Library.json")));
    ASSERT_TRUE(portable.has_value());
    EXPECT_EQ(portable->size(), kRenameGames);
    for (const GameEntry& game : *portable)
        EXPECT_FALSE(game.path.startsWith(QLatin1Char('/'))) << game.path.toString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(AfterTheFolderMoved, KilledRenameTest, ::testing::Values(50, 150, 300, 450),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "ms"; });
