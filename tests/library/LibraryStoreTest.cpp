/*
 * Drives LibraryStore over a temporary home. It covers reading and saving the library file, native
 * app bundles found in two application folders, ROM folder rescans, upserts by path, merges,
 * renames, removals and the kept sorted lists. Each store comes from makeStore, which passes both
 * application folders and waits until no task is pending and no scan runs. The start-up scan reads
 * the ROM folders from the "romFolders" user default. The tests use saveCount to pin how many
 * saves each operation causes, and flush followed by fileGames to check that the file on disk
 * matches memory.
 */
#include "library/LibraryStore.h"
#include "library/LibraryFiles.h"

#include "library/LibraryFile.h"
#include "library/RomScanner.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/PropertyList.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"
#include "support/fakes/CapturedLog.h"
#include "support/fakes/ManualScheduler.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

using namespace quelm;
using quelm::test::readFile;
using quelm::test::waitUntil;
using quelm::test::writeFile;

namespace {

class LibraryStoreTest : public quelm::test::HomeTest {
protected:
    // Both application folders exist in every test, even when no bundle is placed in them.
    LibraryStoreTest() {
        QDir().mkpath(appsA());
        QDir().mkpath(appsB());
    }

    QString appsA() const { return home(QStringLiteral("SystemApplications")); }
    QString appsB() const { return home(QStringLiteral("Applications")); }
    // The store's library file is read and written here directly to set up or check what is on
    // disk.
    QString libraryPath() const { return home(QStringLiteral("Library/Application Support/VuzedEza/library.json")); }

    // Makes a store over the temporary application folders and waits for its start-up work.
    std::unique_ptr<LibraryStore> makeStore() {
        // Only the application folders are set; the other environment fields keep their defaults.
        LibraryStore::Environment env;
        env.applicationFolders = {appsA(), appsB()};
        auto store = std::make_unique<LibraryStore>(env);
        settle(*store);
        return store;
    }

    static void settle(LibraryStore& store) {
        // Pending tasks and a running scan are tracked separately, so both must be idle before a
        // store counts as settled.
        EXPECT_TRUE(waitUntil([&] { return store.pendingTasks() == 0 && !store.scanning(); }));
    }

    // An application bundle with an Info.plist holding the given keys.
    QString makeBundle(const QString& folder, const QString& name, const QVariantMap& info) {
        const QString bundle = folder + QLatin1Char('/') + name;
        // A bundle here is only a folder holding Contents/Info.plist with the given keys.
        writeFile(bundle + QStringLiteral("/Contents/Info.plist"), Plist::serialize(info));
        return bundle;
    }

    QList<GameEntry> fileGames() {
        // A missing or undecodable file gives an empty list, so a comparison with the store fails
        // instead of dereferencing an empty optional.
        const auto decoded = decodeGames(readFile(libraryPath()));
        return decoded.value_or(QList<GameEntry>());
    }

    ScopedManualScheduler clock;
    CapturedLog capturedLog;
    QStringList& logged = capturedLog.lines;
};

// With only an identifier, the title falls back to the bundle's file name, so "Quest.app" becomes
// "Quest".
QVariantMap ident(const QString& id) { return {{QStringLiteral("CFBundleIdentifier"), id}}; }

} // namespace

// ---- Making the store ----------------------------------------------------------------------------------

TEST_F(LibraryStoreTest, FirstStartWithoutFileOrFoldersIsEmptyAndWritesNothing) {
    auto store = makeStore();
    // With no library file, no ROM folders and no bundles, the store is empty, has no report,
    // saves nothing and creates no file.
    EXPECT_TRUE(store->games().isEmpty());
    EXPECT_TRUE(store->romFolders().isEmpty());
    EXPECT_FALSE(store->scanReport().has_value());
    EXPECT_EQ(store->saveCount(), 0);
    EXPECT_FALSE(Files::exists(libraryPath()));
    EXPECT_EQ(store->loadResult().status, LibraryFile::LoadStatus::firstStart);
}

TEST_F(LibraryStoreTest, FirstStartAddsNativeGamesFromTheApplicationFoldersAndSavesOnce) {
    // The identifiers decide the console: 0100 gives switch and 04 gives switch2, as the
    // identifier table further down spells out. Kart takes its display name.
    makeBundle(appsA(), QStringLiteral("Kart.app"),
               {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("org.nxnative.0100ABCD")},
                {QStringLiteral("CFBundleDisplayName"), QStringLiteral("Kart Deluxe")}});
    makeBundle(appsB(), QStringLiteral("Quest.app"), ident(QStringLiteral("org.nxnative.04001122")));
    auto store = makeStore();
    ASSERT_EQ(store->games().size(), 2);
    EXPECT_EQ(store->games()[0].title, QStringLiteral("Kart Deluxe"));
    EXPECT_EQ(store->games()[0].consoleID, QStringLiteral("switch"));
    EXPECT_EQ(store->games()[1].title, QStringLiteral("Quest"));
    EXPECT_EQ(store->games()[1].consoleID, QStringLiteral("switch2"));
    // Both native games arrive with a single save.
    EXPECT_EQ(store->saveCount(), 1);
    store->flush();
    EXPECT_EQ(fileGames(), store->games());
}

TEST_F(LibraryStoreTest, RomFoldersOfTheWrongTypeStartEmptyAndAreOverwrittenByTheNextAssignment) {
    // The three wrong shapes are a lone string, a list holding a number, and a number. Each gives
    // an empty folder list and is left untouched in the defaults until setRomFolders writes an
    // empty string list over it.
    for (const QVariant& stored : {QVariant(QStringLiteral("/games")),
                                   QVariant(QVariantList{QStringLiteral("/games"), qint64(3)}), QVariant(qint64(1))}) {
        UserDefaults::standard().set(QStringLiteral("romFolders"), stored);
        auto store = makeStore();
        EXPECT_TRUE(store->romFolders().isEmpty());
        EXPECT_EQ(UserDefaults::standard().object(QStringLiteral("romFolders")), stored) << "not written back";
        store->setRomFolders({});
        EXPECT_EQ(UserDefaults::standard().stringList(QStringLiteral("romFolders")), QStringList());
    }
}

TEST_F(LibraryStoreTest, LoadsTheLibraryInFileOrderAndSavesChangesBack) {
    QList<GameEntry> games{GameEntry::make(QStringLiteral("B"), QStringLiteral("ps2"), QStringLiteral("/g/b.iso")),
                           GameEntry::make(QStringLiteral("A"), QStringLiteral("gba"), QStringLiteral("/g/a.gba"))};
    writeFile(libraryPath(), *encodeGames(games));
    auto store = makeStore();
    EXPECT_EQ(store->games(), games);
    EXPECT_EQ(store->game(games[1].id), games[1]);
    // index gives the position in the file's order, and an unknown id gives no value.
    EXPECT_EQ(store->index(games[1].id), 1);
    EXPECT_FALSE(store->index(QUuid::createUuid()).has_value());

    // setGame followed by save emits gamesChanged once in total.
    QSignalSpy changed(store.get(), &LibraryStore::gamesChanged);
    GameEntry copy = *store->game(games[0].id);
    copy.playSeconds = 12.5;
    store->setGame(*store->index(copy.id), copy);
    store->save();
    EXPECT_EQ(changed.count(), 1);
    store->flush();
    // flush writes the pending save, so the file read back holds the new play time.
    EXPECT_EQ(fileGames()[0].playSeconds, 12.5);
}

TEST_F(LibraryStoreTest, AnUnreadableLibraryStartsEmptyAndIsKeptAside) {
    // An entry whose id is a number cannot be decoded. The file is moved aside with its bytes
    // intact, and the store starts empty before adding the native game into a fresh file.
    writeFile(libraryPath(), QByteArray("[{\"id\": 3}]"));
    makeBundle(appsA(), QStringLiteral("Kart.app"), ident(QStringLiteral("org.nxnative.0100")));
    auto store = makeStore();
    EXPECT_EQ(store->loadResult().status, LibraryFile::LoadStatus::movedAside);
    ASSERT_TRUE(store->loadResult().movedAsideTo.has_value());
    EXPECT_EQ(readFile(*store->loadResult().movedAsideTo), QByteArray("[{\"id\": 3}]"));
    EXPECT_EQ(store->games().size(), 1); // the native game, saved into a fresh file
}

TEST_F(LibraryStoreTest, ALibraryThatCannotBeReachedIsLeftInPlaceAndTheWindowSaysSo) {
    // library.json is a link to a disk that is not mounted yet.
    const QString onDisk = home(QStringLiteral("Volumes/Games/library.json"));
    QDir().mkpath(QFileInfo(libraryPath()).absolutePath());
    // The link points to a path that does not exist, so the library cannot be read, though a file
    // name is present.
    ASSERT_TRUE(QFile::link(onDisk, libraryPath()));
    makeBundle(appsA(), QStringLiteral("Kart.app"), ident(QStringLiteral("org.nxnative.0100")));
    auto store = makeStore();
    EXPECT_EQ(store->loadResult().status, LibraryFile::LoadStatus::unreachable);
    ASSERT_TRUE(store->lastError().has_value());
    EXPECT_TRUE(store->lastError()->contains(QStringLiteral("couldn't be read"))) << store->lastError()->toStdString();
    // The native game is in memory, but nothing replaced the link or was set aside.
    EXPECT_EQ(store->games().size(), 1);
    EXPECT_TRUE(QFileInfo(libraryPath()).isSymLink());
    EXPECT_FALSE(QFile::exists(onDisk));
    // The folder still holds only the link, so nothing was set aside or written beside it.
    EXPECT_EQ(
        QDir(QFileInfo(libraryPath()).absolutePath()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("library.json")});
}

// ---- Adding, rescanning, merging, removing -------------------------------------------------------------

TEST_F(LibraryStoreTest, AddIsAnUpsertByPath) {
    // add matches an existing game by path. A second add of the same path updates that game
    // instead of appending a new one.
    auto store = makeStore();
    const GameEntry first =
        store->add(QStringLiteral("Ico"), QStringLiteral("ps2"), QStringLiteral("/g/Ico.iso"), QStringLiteral("/src"));
    EXPECT_EQ(store->games().size(), 1);
    EXPECT_EQ(first.sourceFolder, QStringLiteral("/src"));
    // addedAt comes from the scheduler's clock.
    EXPECT_EQ(first.addedAt, clock.scheduler.now());

    GameEntry played = first;
    played.playSeconds = 100;
    played.settings = GameSettings::defaults();
    store->setGame(0, played);
    // Moving the clock by 60 seconds means a re-stamped addedAt would no longer equal the first
    // one.
    clock.scheduler.advance(60);

    // The second add keeps the id, addedAt, play time, settings and source folder, and replaces
    // the title and console.
    const GameEntry again = store->add(QStringLiteral("ICO"), QStringLiteral("ps3"), QStringLiteral("/g/Ico.iso"));
    EXPECT_EQ(store->games().size(), 1);
    EXPECT_EQ(again.id, first.id);
    EXPECT_EQ(again.title, QStringLiteral("ICO"));
    EXPECT_EQ(again.consoleID, QStringLiteral("ps3"));
    EXPECT_EQ(again.addedAt, first.addedAt);
    EXPECT_EQ(again.playSeconds, 100);
    EXPECT_TRUE(again.settings.has_value());
    EXPECT_EQ(again.sourceFolder, QStringLiteral("/src")) << "an absent source folder keeps the old one";
    // setGame does not save on its own, so the two calls to add account for both saves.
    EXPECT_EQ(store->saveCount(), 2);
    store->flush();
    EXPECT_EQ(fileGames(), store->games());

    // Canonically equivalent paths are the same path.
    store->add(QStringLiteral("Pokémon"), QStringLiteral("gba"), QStringLiteral("/g/Pok\u00e9mon.gba"));
    // The precomposed and decomposed paths are canonically equal, so this add updates the first
    // Pokémon entry. The library then holds Ico plus one Pokémon game.
    store->add(QStringLiteral("Pokemon 2"), QStringLiteral("gba"), QStringLiteral("/g/Poke\u0301mon.gba"));
    EXPECT_EQ(store->games().size(), 2);
    EXPECT_EQ(store->games()[1].title, QStringLiteral("Pokemon 2"));
}

namespace {

// A watched folder with two PS2 games, a duplicate path through a second watched folder, and files the
// scanner cannot place.
struct WatchedFolders {
    QString ps2;
    QString mixed;
    // The PS2 folder holds two placeable games. The mixed folder holds Tetris.gba and three files
    // whose console the scanner cannot tell.
    explicit WatchedFolders(const quelm::test::TempHome& home) {
        ps2 = home(QStringLiteral("Roms/PS2"));
        mixed = home(QStringLiteral("Roms/Mixed"));
        writeFile(ps2 + QStringLiteral("/Ico (USA).iso"), "x");
        writeFile(ps2 + QStringLiteral("/Okami [SLUS-21115].iso"), "x");
        writeFile(mixed + QStringLiteral("/unknown1.iso"), "x");
        writeFile(mixed + QStringLiteral("/unknown2.chd"), "x");
        writeFile(mixed + QStringLiteral("/unknown3.zip"), "x");
        writeFile(mixed + QStringLiteral("/Tetris.gba"), "x");
    }
};

} // namespace

TEST_F(LibraryStoreTest, QuietRescanAtStartAddsNewGamesInOneSaveAndReports) {
    WatchedFolders folders(home);
    // The PS2 folder twice: the same file is found twice and added once.
    UserDefaults::standard().set(QStringLiteral("romFolders"), QVariantList{folders.ps2, folders.mixed, folders.ps2});
    auto store = makeStore();
    // The scan strips the "(USA)" and "[SLUS-…]" tags from file names to make titles.
    ASSERT_EQ(store->games().size(), 3);
    EXPECT_EQ(store->games()[0].title, QStringLiteral("Ico"));
    EXPECT_EQ(store->games()[0].consoleID, QStringLiteral("ps2"));
    EXPECT_EQ(store->games()[1].title, QStringLiteral("Okami"));
    EXPECT_EQ(store->games()[2].consoleID, QStringLiteral("gba"));
    // Games found by a scan carry no source folder.
    EXPECT_FALSE(store->games()[0].sourceFolder.has_value());
    EXPECT_EQ(store->saveCount(), 1);
    EXPECT_EQ(store->scanReport(), QStringLiteral("3 new games found · 3 files skipped (console unknown)"));
    store->flush();
    EXPECT_EQ(fileGames(), store->games());
}

// The work of the layers above on games runs once the library is read, and the scans wait for it.
TEST_F(LibraryStoreTest, StartupWorkRunsOnceTheLibraryIsReadAndTheScansWaitForIt) {
    // A first store records Ico and flushes it, so the second store starts with one known game and
    // one new file in the watched folder.
    const QString known = writeFile(home(QStringLiteral("Roms/Ico.iso")), "ico");
    writeFile(home(QStringLiteral("Roms/Okami.gba")), "okami");
    {
        auto first = makeStore();
        first->add(QStringLiteral("Ico"), QStringLiteral("ps2"), known);
        ASSERT_TRUE(first->flush());
    }
    UserDefaults::standard().set(QStringLiteral("romFolders"), QVariantList{home(QStringLiteral("Roms"))});
    LibraryStore::Environment env;
    env.applicationFolders = {appsA()};
    // The store is built directly rather than through makeStore, so the start-up work can be set
    // and held open before anything settles.
    LibraryStore store(env);
    std::function<void()> finish;
    qsizetype gamesSeen = -1;
    bool startedSeen = true;
    // The work receives a completion callback. Keeping it in finish leaves the work outstanding
    // until the test calls it.
    store.setStartupWork([&](std::function<void()> done) {
        gamesSeen = store.games().size();
        startedSeen = store.started();
        finish = std::move(done);
    });
    ASSERT_TRUE(waitUntil([&] { return bool(finish); }));
    EXPECT_EQ(gamesSeen, 1); // the library was read
    EXPECT_FALSE(startedSeen);
    // Nothing scans meanwhile, and a rescan asked for now does not start.
    store.rescan(false);
    EXPECT_FALSE(store.scanning());
    EXPECT_EQ(store.pendingTasks(), 1); // the start-up work alone
    EXPECT_EQ(store.games().size(), 1);
    // Once the work completes, the scan runs. It adds Okami and skips Ico, whose path is already
    // known.
    finish();
    EXPECT_TRUE(store.started());
    settle(store);
    ASSERT_EQ(store.games().size(), 2);
    EXPECT_EQ(store.games()[1].title, QStringLiteral("Okami"));
}

TEST_F(LibraryStoreTest, QuietRescanWithNothingNewKeepsTheReportWhileAReportedOneAlwaysSetsIt) {
    WatchedFolders folders(home);
    auto store = makeStore();
    store->setRomFolders({folders.ps2, folders.mixed});
    store->rescan(false);
    settle(*store);
    EXPECT_EQ(store->games().size(), 3);
    const qint64 saves = store->saveCount();

    // With nothing new, rescan(true) leaves the earlier report text in place and causes no save.
    store->rescan(true);
    settle(*store);
    EXPECT_EQ(store->scanReport(), QStringLiteral("3 new games found · 3 files skipped (console unknown)"));
    EXPECT_EQ(store->saveCount(), saves) << "nothing new, nothing written";

    // rescan(false) replaces the report even when it finds nothing, so the count drops to 0.
    store->rescan(false);
    settle(*store);
    EXPECT_EQ(store->scanReport(), QStringLiteral("0 new games found · 3 files skipped (console unknown)"));

    store->setRomFolders({folders.ps2});
    store->rescan(false);
    settle(*store);
    // When no file is skipped, the report carries no skipped part.
    EXPECT_EQ(store->scanReport(), QStringLiteral("0 new games found"));
}

// The rescans remember the folders, never the library: a game removed from the library is found again
// in its unchanged folder, and a file added to it is found.
TEST_F(LibraryStoreTest, ARescanOfAnUnchangedFolderStillFindsWhatTheLibraryLacks) {
    WatchedFolders folders(home);
    auto store = makeStore();
    store->setRomFolders({folders.ps2});
    store->rescan(true);
    settle(*store);
    ASSERT_EQ(store->games().size(), 2);
    const GameEntry removed = store->games().first();
    // Removing a game does not stop the next rescan from finding its file again. It comes back
    // appended at the end.
    store->remove(removed.id);
    store->rescan(false);
    settle(*store);
    EXPECT_EQ(store->scanReport(), QStringLiteral("1 new game found"));
    ASSERT_EQ(store->games().size(), 2);
    EXPECT_EQ(store->games().last().path, removed.path);

    // A file added to the folder is found, and its title drops the "(USA)" tag.
    writeFile(folders.ps2 + QStringLiteral("/Rez (USA).iso"), "x");
    store->rescan(false);
    settle(*store);
    EXPECT_EQ(store->scanReport(), QStringLiteral("1 new game found"));
    EXPECT_EQ(store->games().last().title, QStringLiteral("Rez"));
}

TEST_F(LibraryStoreTest, AScanCutShortByTheFileCapIsReportedAndShown) {
    // A complete disc set over the file cap, then a second watched folder that is still scanned.
    const QString big = home(QStringLiteral("PlayStation"));
    QDir().mkpath(big);
    // The loop runs from 0 through maxFilesPerFolder inclusive, writing one file more than the
    // cap, with names zero-padded to five digits.
    for (int i = 0; i <= RomScanner::maxFilesPerFolder; ++i) {
        QFile f(big + QStringLiteral("/f%1.txt").arg(i, 5, 10, QLatin1Char('0')));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString other = home(QStringLiteral("GBA"));
    writeFile(other + QStringLiteral("/Golden Sun (USA).gba"), "x");
    UserDefaults::standard().set(QStringLiteral("romFolders"), QVariantList{big, other});
    // The cut-short folder does not stop the start-up scan from reading the second folder.
    auto store = makeStore();
    ASSERT_EQ(store->games().size(), 1);
    EXPECT_EQ(store->games()[0].title, QStringLiteral("Golden Sun"));
    ASSERT_TRUE(store->scanReport().has_value());
    EXPECT_TRUE(store->scanReport()->startsWith(QStringLiteral("1 new game found")));
    const QString cut =
        QStringLiteral("The scan of “%1” stopped after 20000 files: its other files were not read.").arg(big);
    EXPECT_TRUE(store->scanReport()->contains(cut)) << store->scanReport()->toStdString();
    // The same message is set as lastError, so the window shows it.
    EXPECT_EQ(store->lastError(), cut);
}

TEST_F(LibraryStoreTest, ARescanRequestWhileOneRunsIsDropped) {
    WatchedFolders folders(home);
    auto store = makeStore();
    store->setRomFolders({folders.ps2});
    QSignalSpy scanning(store.get(), &LibraryStore::scanningChanged);
    store->rescan(false);
    EXPECT_TRUE(store->scanning());
    // Both requests arrive while a scan runs and are dropped, so scanningChanged fires only on and
    // off.
    store->rescan(false);
    store->rescan(true);
    settle(*store);
    EXPECT_EQ(scanning.count(), 2); // on, then off: one rescan ran
    EXPECT_EQ(store->games().size(), 2);
}

// A folder cut short by the file cap is told in the window once per run; the report says it every time.
TEST_F(LibraryStoreTest, AFolderCutShortByTheFileCapIsToldOnce) {
    const QString big = home(QStringLiteral("Big"));
    QDir().mkpath(big);
    for (int i = 0; i <= RomScanner::maxFilesPerFolder; ++i) {
        QFile f(big + QStringLiteral("/f%1.txt").arg(i, 5, 10, QLatin1Char('0')));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    auto store = makeStore();
    store->setRomFolders({big});
    store->rescan(true);
    settle(*store);
    ASSERT_TRUE(store->lastError().has_value());
    EXPECT_TRUE(store->lastError()->contains(big)) << store->lastError()->toStdString();
    // Clearing lastError here does what the window does once it has shown the message.
    store->setLastError(std::nullopt); // the window showed it

    store->rescan(false);
    settle(*store);
    // The second run does not set lastError again, but the report still names the folder.
    EXPECT_FALSE(store->lastError().has_value());
    ASSERT_TRUE(store->scanReport().has_value());
    EXPECT_TRUE(store->scanReport()->contains(big));
}

TEST_F(LibraryStoreTest, RemovingAWatchedFolderKeepsItsGames) {
    WatchedFolders folders(home);
    auto store = makeStore();
    store->setRomFolders({folders.ps2, folders.mixed, folders.ps2});
    store->rescan(true);
    settle(*store);
    // Removing a folder removes every listed copy of it, in memory and in the defaults, and keeps
    // the games found there.
    store->removeRomFolder(folders.ps2);
    EXPECT_EQ(store->romFolders(), QStringList{folders.mixed});
    EXPECT_EQ(UserDefaults::standard().stringList(QStringLiteral("romFolders")), QStringList{folders.mixed});
    EXPECT_EQ(store->games().size(), 3);
}

TEST_F(LibraryStoreTest, MergeEntriesReplacesPathsOfKnownGamesAndAppendsTheRest) {
    auto store = makeStore();
    const GameEntry a = store->add(QStringLiteral("A"), QStringLiteral("ps2"), QStringLiteral("/old/a.iso"));
    const GameEntry b = store->add(QStringLiteral("B"), QStringLiteral("ps2"), QStringLiteral("/old/b.iso"));

    // This entry matches by id, so only the path is taken, and the title stays "A".
    GameEntry sameId = a; // same id, new path: only the path changes
    sameId.path = QStringLiteral("/Quelm/a.iso");
    sameId.title = QStringLiteral("changed");
    // This entry matches b by path, so b keeps its id and title.
    GameEntry samePath = GameEntry::make(QStringLiteral("B2"), QStringLiteral("gc"), QStringLiteral("/old/b.iso"));
    GameEntry fresh = GameEntry::make(QStringLiteral("C"), QStringLiteral("gba"), QStringLiteral("/Quelm/c.gba"));
    fresh.playSeconds = 42;

    const qint64 saves = store->saveCount();
    // Three entries give 3, and an empty list gives 0. Each call saves once, even when empty.
    EXPECT_EQ(store->mergeEntries({sameId, samePath, fresh}), 3);
    EXPECT_EQ(store->saveCount(), saves + 1);
    ASSERT_EQ(store->games().size(), 3);
    EXPECT_EQ(store->games()[0].path, QStringLiteral("/Quelm/a.iso"));
    EXPECT_EQ(store->games()[0].title, QStringLiteral("A"));
    EXPECT_EQ(store->games()[1].id, b.id);
    EXPECT_EQ(store->games()[1].title, QStringLiteral("B"));
    EXPECT_EQ(store->games()[2], fresh);
    EXPECT_EQ(store->game(fresh.id), fresh);
    EXPECT_EQ(store->indexOfPath(QStringLiteral("/Quelm/a.iso")), 0);
    // The path index follows the merge: the new path is found and the old one is not.
    EXPECT_FALSE(store->indexOfPath(QStringLiteral("/old/a.iso")).has_value());

    // Nothing to merge still saves once.
    EXPECT_EQ(store->mergeEntries({}), 0);
    EXPECT_EQ(store->saveCount(), saves + 2);
}

TEST_F(LibraryStoreTest, RenameStoresTheTitleAsGivenWhenItHoldsACharacter) {
    auto store = makeStore();
    const GameEntry g = store->add(QStringLiteral("A"), QStringLiteral("ps2"), QStringLiteral("/a.iso"));
    const qint64 saves = store->saveCount();
    // A null title and titles of only spaces or tabs are ignored. A rename for an unknown id saves
    // nothing.
    for (const QString& blank : {QString(), QStringLiteral("   "), QStringLiteral(" \t ")}) {
        store->rename(g.id, blank);
        EXPECT_EQ(store->game(g.id)->title, QStringLiteral("A"));
    }
    store->rename(QUuid::createUuid(), QStringLiteral("B"));
    EXPECT_EQ(store->saveCount(), saves);
    store->rename(g.id, QStringLiteral("  Space Race \t"));
    // A title with characters is stored untrimmed and saves once.
    EXPECT_EQ(store->game(g.id)->title, QStringLiteral("  Space Race \t"));
    EXPECT_EQ(store->saveCount(), saves + 1);
}

TEST_F(LibraryStoreTest, RemoveSourceFolderAndFavourite) {
    auto store = makeStore();
    const GameEntry a = store->add(QStringLiteral("A"), QStringLiteral("ps2"), QStringLiteral("/a.iso"));
    const GameEntry b = store->add(QStringLiteral("B"), QStringLiteral("ps2"), QStringLiteral("/b.iso"));

    // Toggling twice leaves the favourite stored as false, not absent.
    store->toggleFavorite(a.id);
    EXPECT_EQ(store->game(a.id)->favorite, true);
    store->toggleFavorite(a.id);
    EXPECT_EQ(store->game(a.id)->favorite, false) << "false, not unset";
    const qint64 saves = store->saveCount();
    // Toggling an unknown id saves nothing, while removing an unknown id still saves.
    store->toggleFavorite(QUuid::createUuid());
    EXPECT_EQ(store->saveCount(), saves);

    store->setSourceFolder(b.id, QStringLiteral("/dl"));
    EXPECT_EQ(store->game(b.id)->sourceFolder, QStringLiteral("/dl"));
    store->setSourceFolder(b.id, std::nullopt);
    EXPECT_FALSE(store->game(b.id)->sourceFolder.has_value());

    store->remove(a.id);
    EXPECT_EQ(store->games().size(), 1);
    // Removing a shifts b down to index 0.
    EXPECT_EQ(store->index(b.id), 0);
    EXPECT_FALSE(store->game(a.id).has_value());
    const qint64 before = store->saveCount();
    store->remove(QUuid::createUuid());
    EXPECT_EQ(store->saveCount(), before + 1) << "an unknown id still saves";
}

// Released lists are built again when asked for, the same as before; the store no longer holds the
// copies it kept (a caller's own copy stays), and changes after the release show.
TEST_F(LibraryStoreTest, ReleasedListsComeBackTheSameAndAreNoLongerKept) {
    auto store = makeStore();
    const GameEntry c = store->add(QStringLiteral("charlie"), QStringLiteral("ps2"), QStringLiteral("/c.iso"));
    const GameEntry a = store->add(QStringLiteral("Alpha"), QStringLiteral("gc"), QStringLiteral("/a.iso"));
    const GameEntry b = store->add(QStringLiteral("bravo"), QStringLiteral("ps2"), QStringLiteral("/b.iso"));
    store->toggleFavorite(c.id);
    store->toggleFavorite(a.id);
    const auto titles = [](const QList<GameEntry>& games) {
        QStringList out;
        for (const GameEntry& g : games) out << g.title.toString();
        return out;
    };
    const QList<GameEntry> sorted = store->titleSortedGames();
    const QList<GameEntry> favorites = store->favorites();
    const QList<GameEntry> ps2 = store->consoleGames(QStringLiteral("ps2"));
    // Between changes, the store hands out the same kept list, so the returned copies share their
    // data.
    EXPECT_TRUE(sorted.isSharedWith(store->titleSortedGames())); // kept between calls
    // After a release, the next list is rebuilt equal to the old one but no longer shares its
    // data, while the copy already held keeps its contents.
    store->releaseLists();
    EXPECT_EQ(titles(sorted), (QStringList{"Alpha", "bravo", "charlie"})); // a held copy stays
    EXPECT_FALSE(sorted.isSharedWith(store->titleSortedGames()));
    EXPECT_EQ(store->titleSortedGames(), sorted);
    EXPECT_EQ(store->favorites(), favorites);
    EXPECT_EQ(store->consoleGames(QStringLiteral("ps2")), ps2);
    // A change in place after a release (no kept list to patch) shows in the next lists.
    store->releaseLists();
    // With no kept list to update, the toggle still shows: all three games become favourites, and
    // bravo's flag is set in the title list.
    store->toggleFavorite(b.id);
    EXPECT_EQ(titles(store->favorites()), (QStringList{"Alpha", "bravo", "charlie"}));
    EXPECT_EQ(store->titleSortedGames()[1].favorite, true);
}

TEST_F(LibraryStoreTest, LookupsFindTheFirstOfTwoGamesSharingAnId) {
    auto store = makeStore();
    GameEntry a = GameEntry::make(QStringLiteral("A"), QStringLiteral("ps2"), QStringLiteral("/a.iso"));
    GameEntry twin = a;
    twin.title = QStringLiteral("twin");
    // a and twin share an id and a path. Lookups by id return the first match in list order.
    store->setGames({GameEntry::make(QStringLiteral("X"), QStringLiteral("ps2"), QStringLiteral("/x.iso")), a, twin});
    EXPECT_EQ(store->index(a.id), 1);
    EXPECT_EQ(store->game(a.id)->title, QStringLiteral("A"));
    // Replacing the first copy's id makes the second one the first.
    GameEntry other = a;
    other.id = QUuid::createUuid();
    // Once index 1 holds a new id, the twin at index 2 is the first match.
    store->setGame(1, other);
    EXPECT_EQ(store->index(a.id), 2);
}

// ---- Native games ----------------------------------------------------------------------------------------

TEST_F(LibraryStoreTest, NativeBundlesJoinOnlyWithTheirPrefixesAndMoveUpToSwitch2) {
    // Of these bundles, only the legacy-prefixed one and ".Hidden.app" join. The foreign
    // identifier, the bundle with no identifier, the folder with no Info.plist and the upper-case
    // ".APP" extension are all left out.
    const QString legacy =
        makeBundle(appsA(), QStringLiteral("Old.app"),
                   {{QStringLiteral("CFBundleIdentifier"), legacyNativeBundlePrefix + QStringLiteral("04abc")},
                    {QStringLiteral("CFBundleName"), QStringLiteral("Old Game")}});
    makeBundle(appsA(), QStringLiteral("Browser.app"), ident(QStringLiteral("org.example.browser")));
    makeBundle(appsA(), QStringLiteral("Broken.app"), {}); // no identifier
    writeFile(appsA() + QStringLiteral("/NoPlist.app/Contents/MacOS/x"), "x"); // not a readable bundle
    makeBundle(appsA(), QStringLiteral("Upper.APP"), ident(QStringLiteral("org.nxnative.0100"))); // not "app"
    makeBundle(appsA(), QStringLiteral(".Hidden.app"), ident(QStringLiteral("org.nxnative.0100dd")));
    const QString later = appsB() + QStringLiteral("/Later.app");

    auto store = makeStore();
    ASSERT_EQ(store->games().size(), 2);
    EXPECT_EQ(store->games()[0].path, appsA() + QStringLiteral("/.Hidden.app"));
    // The hidden bundle's title is its file name without ".app", dot included.
    EXPECT_EQ(store->games()[0].title, QStringLiteral(".Hidden"));
    EXPECT_EQ(store->games()[1].path, legacy);
    EXPECT_EQ(store->games()[1].consoleID, QStringLiteral("switch")) << "the legacy prefix is always switch";
    EXPECT_EQ(store->games()[1].title, QStringLiteral("Old Game"));

    // A game recorded as switch whose identifier now says switch2 moves up; never back down.
    store->add(QStringLiteral("Later"), QStringLiteral("switch"), later);
    GameEntry down =
        store->add(QStringLiteral("Down"), QStringLiteral("switch2"), appsB() + QStringLiteral("/Down.app"));
    // Later's identifier now says switch2, so it moves up. Down's says switch, but a switch2 game
    // never moves back down.
    makeBundle(appsB(), QStringLiteral("Later.app"), ident(QStringLiteral("org.nxnative.04FF")));
    makeBundle(appsB(), QStringLiteral("Down.app"), ident(QStringLiteral("org.nxnative.0100")));
    const qint64 saves = store->saveCount();
    bool done = false;
    // scanNativeApps calls the closure when it finishes. The single upgrade costs one save.
    store->scanNativeApps([&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(store->game(store->games()[*store->indexOfPath(later)].id)->consoleID, QStringLiteral("switch2"));
    EXPECT_EQ(store->game(down.id)->consoleID, QStringLiteral("switch2"));
    EXPECT_EQ(store->saveCount(), saves + 1);

    done = false;
    store->scanNativeApps([&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // A second scan with nothing to change saves nothing.
    EXPECT_EQ(store->saveCount(), saves + 1) << "nothing changed, nothing saved";
}

TEST(NativeApps, ConsoleOfABundleIdentifier) {
    const struct {
        const char* id;
        const char* console;
    } rows[] = {
        {"org.nxnative.04001", "switch2"},   {"org.nxnative.04", "switch2"},
        {"org.nxnative.0100", "switch"},     {"org.nxnative.", "switch"},
        {"org.NXNATIVE.04", "native"},       {"org.nxnative04", "native"},
        {"org.vuzedeza.games.04", "switch"}, {"org.vuzedeza.games.x", "switch"},
        {"com.example.game", "native"},      {"", "native"},
    };
    EXPECT_EQ(legacyNativeBundlePrefix.size(), 19);
    for (const auto& row : rows)
        EXPECT_EQ(nativeConsoleID(QString::fromUtf8(row.id)), QString::fromUtf8(row.console)) << row.id;
}

TEST_F(LibraryStoreTest, AppDisplayNamePrefersDisplayNameThenNameThenFileName) {
    // An empty CFBundleDisplayName is returned as it is. A display name that is not a string falls
    // back to CFBundleName. With neither key, or no bundle at all, the result is the file name
    // without its last ".app".
    const QString both = makeBundle(
        appsA(), QStringLiteral("A.app"),
        {{QStringLiteral("CFBundleDisplayName"), QString()}, {QStringLiteral("CFBundleName"), QStringLiteral("Name")}});
    const QString nameOnly = makeBundle(appsA(), QStringLiteral("B.app"),
                                        {{QStringLiteral("CFBundleDisplayName"), qint64(3)},
                                         {QStringLiteral("CFBundleName"), QStringLiteral("Name B")}});
    const QString none = makeBundle(appsA(), QStringLiteral("My Game.v2.app"), {});
    EXPECT_EQ(appDisplayName(both), QString()) << "an empty display name is returned as it is";
    EXPECT_EQ(appDisplayName(nameOnly), QStringLiteral("Name B"));
    EXPECT_EQ(appDisplayName(none), QStringLiteral("My Game.v2"));
    EXPECT_EQ(appDisplayName(appsA() + QStringLiteral("/Missing.app")), QStringLiteral("Missing"));
}

// ---- Sizes ---------------------------------------------------------------------------------------------

TEST_F(LibraryStoreTest, FileSizeOfMissingFileAndFolder) {
    // A missing path sizes to 0. A folder sizes to the sum of its files at every depth: 10 + 5 =
    // 15.
    EXPECT_EQ(fileSize(home(QStringLiteral("missing"))), 0);
    writeFile(home(QStringLiteral("d/a")), QByteArray(10, 'a'));
    writeFile(home(QStringLiteral("d/sub/b")), QByteArray(5, 'b'));
    EXPECT_EQ(fileSize(home(QStringLiteral("d"))), 15);
    EXPECT_EQ(fileSize(home(QStringLiteral("d/a"))), 10);
}
