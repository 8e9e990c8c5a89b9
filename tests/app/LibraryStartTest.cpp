// The start of the program with a library on disk: the library file is read once the window shows its
// first frame, and the start-up work on games (interrupted moves, the legacy rename) waits for it.
#include "app/QuelmApp.h"

#include "AppFixture.h"

#include "library/LibraryFile.h"
#include "platform/Files.h"
#include "platform/FirstFrame.h"
#include "settings/FolderMoves.h"
#include "settings/FolderOrganizer.h"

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
