/*
 * Tests what happens when a game's file is missing at launch. The store's launches either fill the
 * gap and start the game, or mark the game as missing so the user is asked. A search of the home
 * folder runs first by the exact file name, then, if that finds nothing, by title and extension.
 * Trash, caches, vanished paths and other games' files are dropped, and among several matches the
 * old folder name decides. Cloud placeholders are downloaded with their companions before the
 * launch, and relocation asks an open panel. Each test calls launch or relocate, waits for
 * settled(), then checks the launcher's requests, the recorded path and missingFile().
 */
#include "PlayingFixture.h"

#include "library/LibraryLaunch.h"
#include "platform/Background.h"
#include "platform/Files.h"
#include "support/ScopedService.h"

using namespace quelm;
using namespace quelm::test;
using namespace Qt::StringLiterals;

namespace {

class MovedFileTest : public PlayingTest {
public:
    // A native game whose file was at Games/<folder>/<name> and is gone.
    GameEntry movedGame(const QString& title, const QString& folder, const QString& name) {
        // The path keeps a Games/<folder> level, so the old folder name is in it for the tie-break
        // test below.
        return game(title, u"switch"_s, u"Games/"_s + folder + u"/"_s + name, false);
    }
    // The search answers with these paths (made to exist) for an exact-name query.
    void exactAnswers(const QStringList& relative) {
        // Each answer is written as a real file under the home folder, because answers that no
        // longer exist are dropped (see the Nowhere path below).
        QStringList paths;
        for (const QString& r : relative) {
            paths.append(home(r));
            writeFile(home(r), "data");
        }
        // Only the exact-name query gets these paths; the title-and-extension query gets none, so
        // just exact matches can be chosen.
        search.answer = [paths](const QString&, const FileNameQuery& q) {
            return q.kind == FileNameQuery::Kind::exactName ? paths : QStringList();
        };
    }
    // The search runs in the background, so tests poll this until it ends: either a launch was
    // asked for or the game was marked missing.
    bool settled() { return launcher.requests.size() > 0 || store->launches().missingFile().has_value(); }
};

} // namespace

// One exact match is recorded as the game's new path and used for the launch.
TEST_F(MovedFileTest, UniqueMatchIsRecordedAndTheGameStarts) {
    GameEntry g = movedGame(u"Zelda"_s, u"Old"_s, u"zelda.app"_s);
    makeStore({g});
    exactAnswers({u"Moved/zelda.app"_s});
    store->launches().launch(g);
    // While the search runs, no launching state is shown yet.
    EXPECT_FALSE(store->launches().launching().has_value()); // nothing shows while searching
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_EQ(store->game(g.id)->path, home(u"Moved/zelda.app"_s));
    ASSERT_EQ(launcher.requests.size(), 1);
    EXPECT_EQ(launcher.requests.first().path, home(u"Moved/zelda.app"_s));
    EXPECT_FALSE(store->launches().missingFile().has_value());
}

// Two matches of a generic name, and neither sits in a folder named BLUS30001: nothing is recorded
// and the user is asked.
TEST_F(MovedFileTest, GenericNamesWithSeveralMatchesAskTheUser) {
    GameEntry g = movedGame(u"Game"_s, u"BLUS30001"_s, u"EBOOT.BIN"_s);
    makeStore({g});
    exactAnswers({u"A/BLES1/EBOOT.BIN"_s, u"B/BLUS2/EBOOT.BIN"_s});
    store->launches().launch(g);
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_EQ(store->launches().missingFile()->id, g.id);
    EXPECT_EQ(store->game(g.id)->path, g.path);
    EXPECT_TRUE(launcher.requests.isEmpty());
}

// Of three EBOOT.BIN matches, only Backup/BLUS30001 keeps the old folder name, so it is chosen
// over the other two.
TEST_F(MovedFileTest, AmongSeveralMatchesTheOneInTheOldFolderNameCounts) {
    GameEntry g = movedGame(u"Game"_s, u"BLUS30001"_s, u"EBOOT.BIN"_s);
    makeStore({g});
    exactAnswers({u"A/BLES1/EBOOT.BIN"_s, u"Backup/BLUS30001/EBOOT.BIN"_s, u"C/X/EBOOT.BIN"_s});
    store->launches().launch(g);
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_EQ(store->game(g.id)->path, home(u"Backup/BLUS30001/EBOOT.BIN"_s));
}

// The only match is the path another library game already uses, so the game stays missing.
TEST_F(MovedFileTest, FileOfAnotherGameNeverCounts) {
    GameEntry other = game(u"Other"_s, u"switch"_s, u"Lib/Other/EBOOT.BIN"_s);
    GameEntry g = movedGame(u"Game"_s, u"BLUS30001"_s, u"EBOOT.BIN"_s);
    makeStore({other, g});
    search.answer = [&](const QString&, const FileNameQuery& q) {
        return q.kind == FileNameQuery::Kind::exactName ? QStringList{other.path.toString()} : QStringList();
    };
    store->launches().launch(g);
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_EQ(store->launches().missingFile()->id, g.id);
    EXPECT_EQ(store->game(g.id)->path, g.path);
}

TEST_F(MovedFileTest, TrashAndCachesAndVanishedPathsAreIgnored) {
    GameEntry g = movedGame(u"Zelda"_s, u"Old"_s, u"zelda.app"_s);
    makeStore({g});
    writeFile(home(u".Trash/zelda.app"_s), "x");
    writeFile(home(u"Library/Caches/x/zelda.app"_s), "x");
    search.answer = [&](const QString&, const FileNameQuery&) {
        return QStringList{home(u".Trash/zelda.app"_s), home(u"Library/Caches/x/zelda.app"_s),
                           home(u"Nowhere/zelda.app"_s)};
    };
    store->launches().launch(g);
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_EQ(store->launches().missingFile()->id, g.id);
}

// The title-and-extension query is asked only after the exact name finds nothing. A renamed file
// is taken only when it is the single candidate, and a two-character title such as F1 is never
// asked for at all.
TEST_F(MovedFileTest, LooseQueryFindsARenamedFileOnlyWhenItIsTheOnlyOne) {
    struct Row {
        const char* name;
        QString title;
        QStringList loose;
        bool found;
        bool looseAsked;
    };
    const std::vector<Row> rows = {
        {"one renamed file", u"Zelda"_s, {u"R1/Zelda (USA).iso"_s}, true, true},
        {"two candidates", u"Zelda"_s, {u"R2/Zelda (USA).iso"_s, u"R2/Zelda (EUR).iso"_s}, false, true},
        {"title of two characters", u"F1"_s, {u"R3/F1 (USA).iso"_s}, false, false},
    };
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A fresh launcher per row, with a ps2 emulator, so a found game can start; the store is
        // rebuilt here and dropped at the end of the row.
        launcher = FakeLauncher();
        launcher.installed[u"ps2"_s] = emulator(u"pcsx2"_s, u"PCSX2"_s);
        // The counter gives each row its own old folder (Old1, Old2, Old3), while the exact query
        // still asks for game.iso.
        GameEntry g = game(r.title, u"ps2"_s, QStringLiteral("Games/Old%1/game.iso").arg(++n), false);
        makeStore({g});
        QStringList loose;
        for (const QString& p : r.loose) {
            writeFile(home(p), "x");
            loose.append(home(p));
        }
        QList<FileNameQuery> asked;
        // The answer runs on the search's thread and the test reads asked after settling, so both
        // sides lock.
        std::mutex m;
        search.answer = [&](const QString& root, const FileNameQuery& q) {
            std::lock_guard lock(m);
            EXPECT_EQ(root, Files::homeFolder());
            asked.append(q);
            return q.kind == FileNameQuery::Kind::titleAndExtension ? loose : QStringList();
        };
        store->launches().launch(g);
        ASSERT_TRUE(waitUntil([&] { return settled(); }));
        // Found means no missing-file alert was raised.
        EXPECT_EQ(!store->launches().missingFile().has_value(), r.found);
        std::lock_guard lock(m);
        // Two queries when the loose one was asked (exact, then title and extension), else only
        // the exact one.
        ASSERT_EQ(asked.size(), r.looseAsked ? 2 : 1);
        EXPECT_EQ(asked.first().name, u"game.iso"_s);
        if (r.looseAsked) {
            EXPECT_EQ(asked[1].name, r.title);
            EXPECT_EQ(asked[1].extension, u"iso"_s);
        }
        if (r.found) {
            EXPECT_EQ(store->game(g.id)->path, loose.first());
        }
        store.reset();
    }
}

// The search spins until the game has been removed, so its answer comes back for a game that is
// gone: no launch, no alert, and no second, looser search.
TEST_F(MovedFileTest, GameRemovedDuringTheSearchStopsTheRecovery) {
    GameEntry g = movedGame(u"Zelda"_s, u"Old"_s, u"zelda.app"_s);
    makeStore({g});
    std::atomic<bool> release{false};
    writeFile(home(u"Moved/zelda.app"_s), "x");
    search.answer = [&](const QString&, const FileNameQuery&) {
        while (!release.load()) std::this_thread::yield();
        return QStringList{home(u"Moved/zelda.app"_s)};
    };
    store->launches().launch(g);
    store->remove(g.id);
    release = true;
    ASSERT_TRUE(Background::waitUntilIdle()); // the search and its hand-back
    EXPECT_TRUE(launcher.requests.isEmpty());
    EXPECT_FALSE(store->launches().missingFile().has_value());
    EXPECT_EQ(search.searches.load(), 1);
}

// ---- Cloud downloads ---------------------------------------------------------------------------------------

TEST_F(MovedFileTest, EvictedFileIsDownloadedWithItsCompanionsAndTheGameStarts) {
    launcher.installed[u"ps1"_s] = emulator(u"duckstation"_s, u"DuckStation"_s);
    GameEntry g = game(u"Crash"_s, u"ps1"_s, u"Cloud/crash.cue"_s, false);
    // A .name.icloud file marks an evicted file. crash.bin shares the .cue's base name and is
    // fetched with it; notes.txt is no placeholder and is not requested.
    writeFile(home(u"Cloud/.crash.cue.icloud"_s), "");
    writeFile(home(u"Cloud/.crash.bin.icloud"_s), "");
    writeFile(home(u"Cloud/notes.txt"_s), "");
    makeStore({g});
    store->launches().launch(g);
    ASSERT_TRUE(store->launches().launching().has_value());
    EXPECT_EQ(store->launches().launching()->note, u"Downloading the game from iCloud…"_s);
    EXPECT_TRUE(store->launches().launching()->engine.isEmpty());
    QStringList requested = cloud.requested;
    requested.sort();
    EXPECT_EQ(requested, (QStringList{home(u"Cloud/crash.bin"_s), home(u"Cloud/crash.cue"_s)}));
    // While a download is possible, no search is made.
    EXPECT_EQ(search.searches.load(), 0);

    // Waiting is driven by the manual clock: with the .cue in place but the .bin placeholder still
    // there, no launch happens; once both are gone, the next advance starts the game.
    clock.scheduler.advance(3);
    QFile::remove(home(u"Cloud/.crash.cue.icloud"_s));
    writeFile(g.path.toString(), "cue");
    clock.scheduler.advance(3); // the companion is still downloading
    EXPECT_TRUE(launcher.requests.isEmpty());
    QFile::remove(home(u"Cloud/.crash.bin.icloud"_s));
    clock.scheduler.advance(0.5);
    ASSERT_EQ(launcher.requests.size(), 1);
    EXPECT_EQ(store->launches().launching()->engine, u"DuckStation"_s);
}

// After cancelLaunch, no scheduled wait remains, so the file arriving later starts nothing and
// raises no alert.
TEST_F(MovedFileTest, DismissedDownloadWaitStartsNothing) {
    GameEntry g = game(u"Crash"_s, u"switch"_s, u"Cloud/crash.app"_s, false);
    writeFile(home(u"Cloud/.crash.app.icloud"_s), "");
    makeStore({g});
    store->launches().launch(g);
    store->launches().cancelLaunch();
    QFile::remove(home(u"Cloud/.crash.app.icloud"_s));
    writeFile(g.path.toString(), "x");
    clock.scheduler.advance(5);
    EXPECT_TRUE(launcher.requests.isEmpty());
    EXPECT_FALSE(store->launches().missingFile().has_value());
    EXPECT_EQ(clock.scheduler.pendingCount(), 0u);
}

// At 599 seconds the download is still awaited; at 601 the launching state is cleared and the
// missing-file alert raised, the ten-minute limit lying between.
TEST_F(MovedFileTest, DownloadThatNeverEndsRaisesTheAlertAfterTenMinutes) {
    GameEntry g = game(u"Crash"_s, u"switch"_s, u"Cloud/crash.app"_s, false);
    writeFile(home(u"Cloud/.crash.app.icloud"_s), "");
    makeStore({g});
    store->launches().launch(g);
    clock.scheduler.advance(599);
    EXPECT_TRUE(store->launches().launching().has_value());
    EXPECT_FALSE(store->launches().missingFile().has_value());
    clock.scheduler.advance(2);
    EXPECT_FALSE(store->launches().launching().has_value());
    EXPECT_EQ(store->launches().missingFile()->id, g.id);
}

TEST_F(MovedFileTest, WithoutCloudDownloadsAPlaceholderLeadsToTheSearch) {
    // The unavailable service replaces the system's for this test, so the placeholder cannot be
    // downloaded and the two searches follow.
    UnavailableCloudFiles systemCloud; // this system's own: not available
    ScopedService<CloudFiles> systemCloudInPlace(systemCloud);
    GameEntry g = game(u"Crash"_s, u"switch"_s, u"Cloud/crash.app"_s, false);
    writeFile(home(u"Cloud/.crash.app.icloud"_s), "");
    makeStore({g});
    store->launches().launch(g);
    EXPECT_FALSE(store->launches().launching().has_value());
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_EQ(search.searches.load(), 2); // the exact name, then title and extension
    EXPECT_TRUE(cloud.requested.isEmpty());
    EXPECT_EQ(store->launches().missingFile()->id, g.id);
}

// ---- Pointing to the file by hand --------------------------------------------------------------------------

TEST_F(MovedFileTest, RelocateAsksInTheNearestExistingFolder) {
    // Games/Old/Deeper does not exist but Games does, so the panel opens in home/Games.
    GameEntry g = movedGame(u"Zelda"_s, u"Old/Deeper"_s, u"zelda.iso"_s);
    QDir().mkpath(home(u"Games"_s));
    makeStore({g});
    // Opening the panel clears the missing-file alert; the panel has no answer here, which leaves
    // the game as it was.
    store->launches().setMissingFile(g);
    store->launches().relocate(g, false);
    EXPECT_FALSE(store->launches().missingFile().has_value());
    ASSERT_EQ(panel.requests.size(), 1);
    const OpenPanel::Request& r = panel.requests.first();
    EXPECT_EQ(r.message, u"Where is “Zelda” now?"_s);
    EXPECT_EQ(r.prompt, u"Choose"_s);
    EXPECT_EQ(r.startFolder, home(u"Games"_s));
    EXPECT_TRUE(r.canChooseFiles);
    EXPECT_TRUE(r.canChooseFolders);
    EXPECT_TRUE(r.packagesAsItems);
    EXPECT_EQ(store->game(g.id)->path, g.path); // cancelled: nothing changes
    EXPECT_TRUE(launcher.requests.isEmpty());
}

// What is recorded can differ from the chosen path: a folder gives its disc image if it has one, a
// .bin gives the .cue beside it, and a bundle is kept whole.
TEST_F(MovedFileTest, RelocateRecordsWhatTheUserChose) {
    struct Row {
        const char* name;
        QString consoleID;
        QStringList files; // made under the home folder
        QString chosen; // the panel's answer
        QString recorded;
    };
    const std::vector<Row> rows = {
        {"folder with a disc image",
         u"ps2"_s,
         {u"R1/Okami/readme.txt"_s, u"R1/Okami/okami.iso"_s},
         u"R1/Okami"_s,
         u"R1/Okami/okami.iso"_s},
        {"folder without one stays", u"ps2"_s, {u"R2/Empty/readme.txt"_s}, u"R2/Empty"_s, u"R2/Empty"_s},
        {".bin beside its .cue",
         u"ps1"_s,
         {u"R3/crash.bin"_s, u"R3/crash.cue"_s},
         u"R3/crash.bin"_s,
         u"R3/crash.cue"_s},
        {"application bundle", u"switch"_s, {u"R4/Game.app/Contents/Info.plist"_s}, u"R4/Game.app"_s, u"R4/Game.app"_s},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        GameEntry g = game(u"G"_s, r.consoleID, u"Gone/g.iso"_s, false);
        makeStore({g});
        for (const QString& f : r.files) writeFile(home(f), "x");
        panel.answer = home(r.chosen);
        store->launches().relocate(g, false);
        EXPECT_EQ(store->game(g.id)->path, home(r.recorded));
        EXPECT_TRUE(launcher.requests.isEmpty());
        // Each row drops its store so the next row's makeStore starts from its own single game.
        store.reset();
    }
}

// The game has a saved state in the emulator's state folder, so relocating from the alert gives a
// pending launch at the new path instead of a launch request.
TEST_F(MovedFileTest, RelocateFromTheAlertStartsTheGameAskingAboutItsState) {
    launcher.installed[u"ps2"_s] = emulator(u"pcsx2"_s, u"PCSX2"_s);
    launcher.stateFolders[u"pcsx2"_s] = {home(u"States"_s)};
    GameEntry g = game(u"Okami"_s, u"ps2"_s, u"Gone/okami.iso"_s, false);
    g.stateSavedAt = quelm::now();
    g.statePath = home(u"States/okami.p2s"_s);
    writeFile(g.statePath->toString(), "s");
    makeStore({g});
    writeFile(home(u"New/okami.iso"_s), "x");
    panel.answer = home(u"New/okami.iso"_s);
    store->launches().relocate(g, true);
    ASSERT_TRUE(store->launches().pendingLaunch().has_value());
    EXPECT_EQ(store->launches().pendingLaunch()->path, home(u"New/okami.iso"_s));
}

TEST_F(MovedFileTest, RelocateOfAGameRemovedMeanwhileDoesNothing) {
    GameEntry g = game(u"Zelda"_s, u"switch"_s, u"Gone/z.app"_s, false);
    makeStore({g});
    // The panel holds its answer until pending() is called, so the game can be removed while it is
    // open; the late answer then re-adds nothing and launches nothing.
    panel.deferred = true;
    store->launches().relocate(g, true);
    store->remove(g.id);
    writeFile(home(u"New/z.app"_s), "x");
    panel.pending(home(u"New/z.app"_s));
    EXPECT_TRUE(store->games().isEmpty());
    EXPECT_TRUE(launcher.requests.isEmpty());
}
