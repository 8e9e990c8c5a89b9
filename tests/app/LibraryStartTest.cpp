// The start of the program with a library on disk: the library file is read once the window shows its
// first frame, and the start-up work on games (interrupted moves, the legacy rename) waits for it.
#include "app/QuelmApp.h"

#include "AppFixture.h"

#include "library/LibraryFile.h"
#include "platform/Files.h"
#include "platform/FirstFrame.h"
#include "settings/FolderMoves.h"
#include "settings/FolderOrganizer.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

class LibraryStartTest : public test::AppTest {
protected:
    QString roms() const { return home(QStringLiteral("Roms")); }

    // library.json in the support folder, holding `games`.
    void writeLibrary(const QList<GameEntry>& games) {
        LibraryStore::Environment env;
        env.applicationFolders = {home(QStringLiteral("NoApplications"))};
        LibraryStore store(env);
        ASSERT_TRUE(test::settle(store));
        store.setGames(games);
        store.save();
        ASSERT_TRUE(store.flush());
    }
    static QList<GameEntry> libraryOnDisk() { return LibraryFile(libraryFilePath()).load().games; }

    static GameEntry played(const QString& title, const QString& path, double seconds) {
        GameEntry game = GameEntry::make(title, QStringLiteral("ps2"), path);
        game.playSeconds = seconds;
        game.sessionCount = 4;
        game.favorite = true;
        return game;
    }

    // Starts the app's library as the program does: made with the window, read once the first frame is
    // out. `beforeFirstFrame` runs in between (the window's own start-up steps).
    void start(QuelmApp& app, const std::function<void(QuelmApp&)>& beforeFirstFrame = {}) {
        FirstFrame::expect();
        LibraryStore& library = app.library();
        if (beforeFirstFrame) beforeFirstFrame(app);
        // Whatever the organiser started at once is over before the file is read.
        ASSERT_TRUE(test::waitUntil([&] { return !app.organizer().busy(); }));
        FirstFrame::watch(nullptr);
        clock.scheduler.advance(FirstFrame::kLongestWait);
        ASSERT_TRUE(test::waitUntil([&] {
            return !library.loading() && library.pendingTasks() == 0 && !library.scanning() && !app.organizer().busy();
        }));
        ASSERT_TRUE(library.flush());
    }
};

} // namespace

// A move killed after its item's files all arrived, before the library file had the new place.
TEST_F(LibraryStartTest, AnItemWhoseFilesArrivedIsFinishedOnceTheLibraryIsRead) {
    const QString root = home(QStringLiteral("Quelm"));
    const QString old = roms() + QStringLiteral("/Okami.iso");
    const QString moved = root + QStringLiteral("/Games/PlayStation 2/Okami.iso");
    const GameEntry game = played(QStringLiteral("Okami"), old, 3600);
    writeLibrary({game});
    test::writeFile(moved, "okami");
    FolderMove record{game.id, std::nullopt, old, {{old, moved}}, installationTag(), QStringLiteral("moving"), moved};
    ASSERT_TRUE(writeJournal(root, {record}));

    QuelmApp app;
    start(app);
    const QList<GameEntry> games = app.library().games();
    ASSERT_EQ(games.size(), 1);
    EXPECT_EQ(games[0].path, moved);
    EXPECT_EQ(games[0].playSeconds, 3600.0);
    ASSERT_EQ(libraryOnDisk().size(), 1);
    EXPECT_EQ(libraryOnDisk()[0].path, moved);
    const JournalRead journal = readJournal(root);
    ASSERT_EQ(journal.records.size(), 1);
    EXPECT_FALSE(journal.records[0].state.has_value()); // done, and the library file says so
}

// An undo whose file was back while the library file still named the Quelm folder: the game follows the
// file back, and the rescan of the watched folder adds no second game for it.
TEST_F(LibraryStartTest, AnUndoneItemIsFollowedBackBeforeTheWatchedFoldersAreScanned) {
    const QString root = home(QStringLiteral("Quelm"));
    const QString old = roms() + QStringLiteral("/Okami.iso");
    const QString moved = root + QStringLiteral("/Games/PlayStation 2/Okami.iso");
    const GameEntry game = played(QStringLiteral("Okami"), moved, 3600);
    writeLibrary({game});
    UserDefaults::standard().set(QStringLiteral("romFolders"), QVariantList{roms()});
    test::writeFile(old, "okami");
    QDir().mkpath(root + QStringLiteral("/Games"));
    FolderMove record{game.id,     std::nullopt, old, {{old, moved}}, installationTag(), QStringLiteral("undone"),
                      std::nullopt};
    ASSERT_TRUE(writePlacing(root, {record}));

    QuelmApp app;
    start(app);
    const QList<GameEntry> games = app.library().games();
    ASSERT_EQ(games.size(), 1);
    EXPECT_EQ(games[0].id, game.id);
    EXPECT_EQ(games[0].path, old);
    EXPECT_EQ(games[0].playSeconds, 3600.0);
    ASSERT_EQ(libraryOnDisk().size(), 1);
    EXPECT_EQ(libraryOnDisk()[0].path, old);
    EXPECT_FALSE(Files::exists(root + QLatin1Char('/') + placingFileName));
}

// The window asks for the legacy rename as soon as it is shown, before the library is read: the rename
// waits for the library, so its games follow the folder with their history.
TEST_F(LibraryStartTest, TheLegacyRenameWaitsForTheLibraryAndItsGamesFollowWithTheirHistory) {
    const QString legacy = home(QStringLiteral("VuzedEza"));
    const QString now = home(QStringLiteral("Quelm"));
    const QString iso = test::writeFile(legacy + QStringLiteral("/Games/PlayStation 2/Okami.iso"), "okami");
    const GameEntry game = played(QStringLiteral("Okami"), iso, 3600);
    writeLibrary({game});
    UserDefaults& defaults = UserDefaults::standard();
    defaults.set(QStringLiteral("romFolders"), QVariantList{legacy + QStringLiteral("/Games")});
    defaults.set(QStringLiteral("folderOrganized"), true);
    defaults.set(QStringLiteral("nxnativePath"), legacy + QStringLiteral("/nxnative"));

    QuelmApp app;
    start(app, [](QuelmApp& a) { a.organizer().renameLegacy(a.library()); });

    EXPECT_FALSE(Files::exists(legacy));
    const QString renamed = now + QStringLiteral("/Games/PlayStation 2/Okami.iso");
    for (const QList<GameEntry>& games :
         {app.library().games(), libraryOnDisk(),
          decodeGames(test::readFile(now + QStringLiteral("/Quelm Library.json"))).value_or(QList<GameEntry>())}) {
        ASSERT_EQ(games.size(), 1);
        EXPECT_EQ(games[0].id, game.id);
        EXPECT_TRUE(games[0].path == renamed || games[0].path == QStringLiteral("Games/PlayStation 2/Okami.iso"))
            << games[0].path.toString().toStdString();
        EXPECT_EQ(games[0].playSeconds, 3600.0);
        EXPECT_TRUE(games[0].isFavorite());
    }
    EXPECT_EQ(app.library().romFolders(), QStringList{now + QStringLiteral("/Games")});
    EXPECT_EQ(defaults.string(QStringLiteral("nxnativePath")), now + QStringLiteral("/nxnative"));
    EXPECT_EQ(app.organizer().report(),
              QStringLiteral("Your folder is now called “Quelm”: games, emulators and settings followed."));
}

// A library written by hand (or two copies merged) in which games 10-19 repeat the ids of games 0-9 with
// files of their own, and game 20 repeats game 5 whole: after the start and an organise, each file is
// named by exactly one game, which kept its own play time; the game written twice is one with the play
// time of both.
TEST_F(LibraryStartTest, GamesThatRepeatAnIdKeepTheirOwnFilesAndHistoryThroughAnOrganise) {
    const auto idOf = [](int i) {
        return QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
    };
    const auto titleOf = [](int i) { return QStringLiteral("Game %1").arg(i, 5, 10, QLatin1Char('0')); };
    const auto fileOf = [&](int i) { return roms() + QLatin1Char('/') + titleOf(i) + QStringLiteral(".iso"); };
    QStringList entries;
    const auto entry = [&](int id, int game, int seconds) {
        entries.append(QStringLiteral(R"({"id":"%1","title":"%2","consoleID":"ps2","path":"%3","addedAt":1,)"
                                      R"("playSeconds":%4,"sessionCount":1})")
                           .arg(idOf(id), titleOf(game), fileOf(game))
                           .arg(seconds));
    };
    for (int i = 0; i < 20; ++i) {
        test::writeFile(fileOf(i), titleOf(i).toUtf8());
        entry(i % 10, i, 1000 * (i + 1));
    }
    entry(5, 5, 50);
    test::writeFile(libraryFilePath(), (QLatin1Char('[') + entries.join(QLatin1Char(',')) + QLatin1Char(']')).toUtf8());

    QuelmApp app;
    start(app);
    LibraryStore& library = app.library();
    ASSERT_EQ(library.games().size(), 20);
    FolderOrganizer& organizer = app.organizer();
    organizer.makePlan(library);
    ASSERT_TRUE(test::waitUntil([&] { return organizer.plan().has_value() && !organizer.planning(); }));
    organizer.applyPlan(library, false);
    ASSERT_TRUE(test::waitUntil([&] { return !organizer.progress() && !organizer.busy(); }));
    ASSERT_TRUE(library.flush());

    for (const QList<GameEntry>& games : {library.games(), libraryOnDisk()}) {
        ASSERT_EQ(games.size(), 20);
        QSet<QUuid> ids;
        QSet<QString> paths;
        for (const GameEntry& game : games) {
            ids.insert(game.id);
            paths.insert(game.path.toString());
            const int number = game.title.toString().mid(5).toInt();
            // The file the game names is its own, now in the Quelm folder.
            EXPECT_TRUE(game.path.toString().startsWith(home(QStringLiteral("Quelm/Games/"))))
                << game.path.toString().toStdString();
            EXPECT_EQ(test::readFile(game.path.toString()), game.title.toString().toUtf8());
            EXPECT_EQ(game.playSeconds, 1000.0 * (number + 1) + (number == 5 ? 50 : 0)) << number;
            if (number < 10) EXPECT_EQ(game.id, QUuid(idOf(number)));
        }
        EXPECT_EQ(ids.size(), 20);
        EXPECT_EQ(paths.size(), 20);
    }
}
