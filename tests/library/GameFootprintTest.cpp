/*
 * Tests gameFootprint, which takes a game entry and its console and works out three things: the
 * paths that make the game up on disk, an optional subfolder, and a relative newPath that keeps
 * the game's folder or subfolder name in front of its file. Console rules take a PS4 folder with
 * its "-UPDATE" sibling, the folder above PS3_GAME, a Wii U folder above "code", and a cue sheet
 * with its tracks; a game under any other console stands alone. The guarded list handed in stops
 * these rules from claiming home, the support folder, the Quelm folder, watched folders, or any
 * folder that holds one. The last test runs the same lookup through LibraryStore, whose answer
 * comes back later through a callback.
 */
#include "library/LibraryFiles.h"
#include "library/LibraryStore.h"

#include "platform/Files.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "support/SfoBytes.h"
#include "support/TestSupport.h"
#include "support/fakes/ManualScheduler.h"

#include <gtest/gtest.h>

using namespace quelm;
using quelm::test::writeFile;

namespace {

class GameFootprintTest : public quelm::test::HomeTest {
protected:
    // Turns a path relative to the test home into an absolute one.
    QString h(const char* rel) const { return home(QString::fromUtf8(rel)); }
    QString file(const char* rel, const QByteArray& data = "x") { return writeFile(h(rel), data); }

    // Console::find is dereferenced without a check, so only console ids the catalogue knows may
    // be passed here.
    std::optional<GameFootprint> footprint(const QString& path, const char* console) {
        const GameEntry g = GameEntry::make(QStringLiteral("G"), QString::fromUtf8(console), path);
        return gameFootprint(g, *Console::find(QString::fromUtf8(console)), guarded());
    }

    // What the library guards: home, support folder, Quelm folder and the watched folders.
    QStringList guarded() const {
        // "Downloads/../Watched" is passed unresolved, and it must still guard Watched, as the
        // inWatched2 row expects.
        return {Files::homeFolder(), Files::supportFolder(), h("Quelm"), h("Roms"), h("Downloads/../Watched")};
    }

    // The footprint of a game that stands alone: its own path is the only source, there is no
    // subfolder, and newPath is the file name, so ".../Games/Ico.iso" gives "Ico.iso".
    static GameFootprint single(const QString& path) {
        return GameFootprint{{path}, std::nullopt, path.mid(path.lastIndexOf(QLatin1Char('/')) + 1)};
    }

    ScopedManualScheduler clock;
};

} // namespace

TEST_F(GameFootprintTest, MissingFileHasNone) { EXPECT_FALSE(footprint(h("nothing.iso"), "ps2").has_value()); }

TEST_F(GameFootprintTest, GameFoldersAndFiles) {
    // PS4: the game folder with its "-UPDATE" sibling (no "-patch").
    file("Games/CUSA00001/sce_sys/param.sfo", quelm::test::ps4Sfo());
    const QString eboot = file("Games/CUSA00001/eboot.bin");
    // This param.sfo holds only "x", yet the folder is still expected among the PS4 sources, next
    // to the game folder.
    file("Games/CUSA00001-UPDATE/sce_sys/param.sfo");
    // PS3 and Wii U folder games.
    const QString ps3 = file("Games/Demon Quest/PS3_GAME/USRDIR/EBOOT.BIN");
    const QString wiiu = file("Games/Zelda/code/zelda.rpx");
    // A cue sheet with two tracks, and a plain file.
    file("Games/Saturn/Game (1).bin");
    file("Games/Saturn/Game (2).bin");
    // The sheet's FILE lines name both tracks. The expected sources list the sheet first and then
    // the tracks in sheet order, and the subfolder "Game" matches the sheet's base name.
    const QString cue = file("Games/Saturn/Game.cue", "FILE \"Game (1).bin\" BINARY\nFILE \"Game (2).bin\" BINARY\n");
    const QString iso = file("Games/Ico.iso");

    const struct {
        QString path;
        const char* console;
        GameFootprint expected;
    } rows[] = {
        {eboot,
         "ps4",
         {{h("Games/CUSA00001"), h("Games/CUSA00001-UPDATE")}, std::nullopt, QStringLiteral("CUSA00001/eboot.bin")}},
        {h("Games/CUSA00001/./eboot.bin"),
         "ps4",
         {{h("Games/CUSA00001"), h("Games/CUSA00001-UPDATE")}, std::nullopt, QStringLiteral("CUSA00001/eboot.bin")}},
        {eboot, "ps2", single(eboot)}, // the PS4 rule is only for PS4 games
        {ps3, "ps3", {{h("Games/Demon Quest")}, std::nullopt, QStringLiteral("Demon Quest/PS3_GAME/USRDIR/EBOOT.BIN")}},
        {wiiu, "wiiu", {{h("Games/Zelda")}, std::nullopt, QStringLiteral("Zelda/code/zelda.rpx")}},
        {cue,
         "saturn",
         {{cue, h("Games/Saturn/Game (1).bin"), h("Games/Saturn/Game (2).bin")},
          QStringLiteral("Game"),
          QStringLiteral("Game/Game.cue")}},
        {iso, "ps2", single(iso)},
    };
    // ASSERT stops a row that found nothing before fp is dereferenced; comparing the fields one by
    // one makes a failure name the field that differs.
    for (const auto& row : rows) {
        const auto fp = footprint(row.path, row.console);
        ASSERT_TRUE(fp.has_value()) << row.path.toStdString();
        EXPECT_EQ(fp->sources, row.expected.sources) << row.path.toStdString();
        EXPECT_EQ(fp->subfolder, row.expected.subfolder) << row.path.toStdString();
        EXPECT_EQ(fp->newPath, row.expected.newPath) << row.path.toStdString();
    }
}

// Every row is laid out like a folder game, but the folder the rule would take is guarded or holds
// a guarded folder, so each row must fall back to the file alone.
TEST_F(GameFootprintTest, NeverTakesAGuardedFolderOrOneThatHoldsOneAsTheGameFolder) {
    UserDefaults::standard().set(QStringLiteral("quelmFolder"), h("Quelm"));
    // Makes the Watched folder exist for the guarded entry that reaches it through "..".
    file("Watched/.keep");
    const QString inHome = file("PS3_GAME/USRDIR/EBOOT.BIN"); // PS3_GAME directly in home
    const QString codeInHome = file("code/game.rpx"); // Wii U "code" in home
    file("sce_sys/param.sfo", quelm::test::ps4Sfo()); // a PS4 dump unpacked into home
    const QString ps4InHome = file("eboot.bin");
    const QString ps4Below = file("USRDIR/movie.bin"); // ... found from one level below
    const QString inWatched = file("Roms/PS3_GAME/USRDIR/EBOOT.BIN"); // directly in a watched folder
    const QString inWatched2 = file("Watched/code/x.rpx"); // a watched folder given unstandardised
    const QString inQuelm = file("Quelm/PS3_GAME/EBOOT.BIN"); // directly in the Quelm folder
    const QString inLibrary = file("Library/PS3_GAME/EBOOT.BIN"); // Library holds the support folder
    const QString inSupport = file("Library/Application Support/VuzedEza/PS3_GAME/EBOOT.BIN");
    const QString inApp = file("Library/Application Support/PS3_GAME/EBOOT.BIN"); // holds the support folder
    const struct {
        QString path;
        const char* console;
    } rows[] = {
        {inHome, "ps3"},      {codeInHome, "wiiu"}, {ps4InHome, "ps4"}, {ps4Below, "ps4"},  {inWatched, "ps3"},
        {inWatched2, "wiiu"}, {inQuelm, "ps3"},     {inLibrary, "ps3"}, {inSupport, "ps3"}, {inApp, "ps3"},
    };
    for (const auto& row : rows) {
        const auto fp = footprint(row.path, row.console);
        ASSERT_TRUE(fp.has_value()) << row.path.toStdString();
        EXPECT_EQ(*fp, single(row.path)) << row.path.toStdString();
    }

    // One level further down, the same layouts are ordinary game folders.
    const QString nested = file("Roms/Demon/PS3_GAME/USRDIR/EBOOT.BIN");
    // Roms/Demon sits one level under the guarded Roms; it is neither guarded nor holds a guarded
    // folder, so the PS3 rule takes it.
    EXPECT_EQ(footprint(nested, "ps3")->sources, QStringList{h("Roms/Demon")});
}

// The store's protected folders include home, so a PS3 layout placed straight in home comes back
// as the file alone.
TEST_F(GameFootprintTest, LibraryStoreHandsTheFootprintBackOnTheMainThread) {
    LibraryStore::Environment env;
    LibraryStore store(env);
    // Waits until the work started by the constructor has ended before a game is added.
    ASSERT_TRUE(quelm::test::waitUntil([&] { return store.pendingTasks() == 0; }));
    const QString inHome = file("PS3_GAME/USRDIR/EBOOT.BIN");
    const GameEntry g = store.add(QStringLiteral("Demon"), QStringLiteral("ps3"), inHome);
    EXPECT_TRUE(store.protectedFolders().contains(Files::homeFolder()));

    // The outer optional tells "callback not yet run" apart from "callback run with no footprint".
    std::optional<std::optional<GameFootprint>> got;
    store.footprint(g.id, [&](std::optional<GameFootprint> fp) { got = fp; });
    ASSERT_TRUE(quelm::test::waitUntil([&] { return got.has_value(); }));
    ASSERT_TRUE(got->has_value());
    EXPECT_EQ((*got)->sources, QStringList{inHome});

    got.reset();
    // A fresh id matches no game; the callback still runs, with an empty result.
    store.footprint(QUuid::createUuid(), [&](std::optional<GameFootprint> fp) { got = fp; });
    ASSERT_TRUE(quelm::test::waitUntil([&] { return got.has_value(); }));
    EXPECT_FALSE(got->has_value());
}
