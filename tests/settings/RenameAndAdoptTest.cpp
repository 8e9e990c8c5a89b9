/*
 * Tests for how FolderOrganizer renames a legacy-named folder and adopts an existing folder. Both
 * run on the OrganizerTest fixture, a store from makeStore and the shared UserDefaults. The rename
 * tests fill the legacy folder with games, rom folders, path settings, a move journal and a
 * portable library, then call renameLegacy. They check that every stored path inside the old
 * folder now points into the new one, while paths that only share its prefix stay as they were.
 * The adopt tests put a library, app bundles and artwork into a folder on disk(), then check what
 * adopt merges into the store, the settings and the support folder.
 */
#include "OrganizerFixture.h"

#include "library/PlaySessions.h"
#include "settings/FolderArtwork.h"
#include "settings/FolderMoves.h"

using namespace quelm;
using namespace quelm::test;

namespace {

class LegacyRenameTest : public OrganizerTest {
protected:
    // The legacy-named folder that every rename test builds and expects to see renamed.
    QString legacy() const { return h(QStringLiteral("VuzedEza")); }
};

} // namespace

TEST_F(LegacyRenameTest, TheFolderAndEveryPathFollow) {
    const QString iso = writeFile(legacy() + QStringLiteral("/Games/PS2/x.iso"), "x");
    // A sibling whose name only begins with the legacy name. Its game path and rom folder must
    // come through unchanged (see the checks below), so matching the old folder has to stop at a
    // path separator and not at a bare string prefix.
    writeFile(h(QStringLiteral("VuzedEza Games/y.iso")), "y");
    auto store = makeStore();
    const GameEntry x =
        store->add(QStringLiteral("X"), QStringLiteral("ps2"), iso, legacy() + QStringLiteral("/Games"));
    const GameEntry y =
        store->add(QStringLiteral("Y"), QStringLiteral("ps2"), h(QStringLiteral("VuzedEza Games/y.iso")));
    store->setRomFolders({legacy(), h(QStringLiteral("VuzedEza Games"))});
    UserDefaults& d = UserDefaults::standard();
    d.set(QStringLiteral("emulatorPath.pcsx2"), legacy() + QStringLiteral("/Emulators/PCSX2.app"));
    d.set(QStringLiteral("emulatorPath.dolphin"), h(QStringLiteral("Applications/Dolphin.app")));
    // A setting that is not text, under an emulator-path key. After the rename it must still read
    // back as the integer 3, so only text values are rewritten.
    d.set(QStringLiteral("emulatorPath.odd"), qint64(3));
    d.set(QStringLiteral("nxnativePath"), legacy() + QStringLiteral("/nxnative"));
    d.set(QStringLiteral("keysPath"), legacy() + QStringLiteral("/prod.keys"));
    const GameEntry movedGame = x;
    // The one journal record has an old path outside the legacy folder and two move pairs. After
    // the rename, only the halves inside the legacy folder are rewritten and the outside path is
    // kept as is.
    writeJournal(legacy(), {FolderMove{movedGame.id,
                                       std::nullopt,
                                       h(QStringLiteral("Roms/x.iso")),
                                       {{h(QStringLiteral("Roms/x.iso")), iso},
                                        {legacy() + QStringLiteral("/a"), legacy() + QStringLiteral("/b")}},
                                       std::nullopt}});
    // A portable library under the legacy name. After the rename it no longer exists, and flushing
    // the store writes the library under the new name with both games.
    writeFile(legacy() + QStringLiteral("/VuzedEza Library.json"), "[]");

    organizer.renameLegacy(*store);
    const QString now = h(QStringLiteral("Quelm"));
    EXPECT_FALSE(Files::exists(legacy()));
    EXPECT_EQ(readFile(now + QStringLiteral("/Games/PS2/x.iso")), "x");
    EXPECT_EQ(d.string(QStringLiteral("quelmFolder")), now);
    EXPECT_EQ(pathOf(*store, x.id), now + QStringLiteral("/Games/PS2/x.iso"));
    EXPECT_EQ(store->game(x.id)->sourceFolder, now + QStringLiteral("/Games"));
    EXPECT_EQ(pathOf(*store, y.id), h(QStringLiteral("VuzedEza Games/y.iso")));
    EXPECT_EQ(store->romFolders(), (QStringList{now, h(QStringLiteral("VuzedEza Games"))}));
    EXPECT_EQ(d.stringList(QStringLiteral("romFolders")), store->romFolders());
    EXPECT_EQ(d.string(QStringLiteral("emulatorPath.pcsx2")), now + QStringLiteral("/Emulators/PCSX2.app"));
    EXPECT_EQ(d.string(QStringLiteral("emulatorPath.dolphin")), h(QStringLiteral("Applications/Dolphin.app")));
    EXPECT_EQ(d.integer(QStringLiteral("emulatorPath.odd")), 3);
    EXPECT_EQ(d.string(QStringLiteral("nxnativePath")), now + QStringLiteral("/nxnative"));
    EXPECT_EQ(d.string(QStringLiteral("keysPath")), now + QStringLiteral("/prod.keys"));

    const JournalRead journal = readJournal(now);
    ASSERT_EQ(journal.records.size(), 1);
    EXPECT_EQ(journal.records[0].oldPath, h(QStringLiteral("Roms/x.iso")));
    EXPECT_EQ(journal.records[0].moves,
              (QList<QStringList>{{h(QStringLiteral("Roms/x.iso")), now + QStringLiteral("/Games/PS2/x.iso")},
                                  {now + QStringLiteral("/a"), now + QStringLiteral("/b")}}));
    // The portable library was given its current name and written.
    EXPECT_FALSE(Files::exists(now + QStringLiteral("/VuzedEza Library.json")));
    store->flush();
    const auto portable = decodeGames(readFile(now + QStringLiteral("/Quelm Library.json")));
    ASSERT_TRUE(portable.has_value());
    EXPECT_EQ(portable->size(), 2);
    EXPECT_EQ(organizer.report(),
              QStringLiteral("Your folder is now called “Quelm”: games, emulators and settings followed."));
    // cacheClears is counted by the fixture. The rename must clear at least one cache, because the
    // cached paths point into the old folder.
    EXPECT_GT(cacheClears, 0);

    // Once renamed, a later start changes nothing.
    organizer.setReport(std::nullopt);
    // The legacy folder is gone now, so this call has nothing to do and sets no report.
    organizer.renameLegacy(*store);
    EXPECT_FALSE(organizer.report().has_value());
}

TEST_F(LegacyRenameTest, NothingHappensWhileSomethingRunsOrTheNameIsTaken) {
    writeFile(legacy() + QStringLiteral("/Games/x.iso"), "x");
    auto store = makeStore();
    const GameEntry g =
        store->add(QStringLiteral("X"), QStringLiteral("ps2"), legacy() + QStringLiteral("/Games/x.iso"));

    // A running game session blocks the rename, and so does a running emulator inside the folder
    // (the next step). Each block is cleared before the next case is tried.
    store->sessions().setRunning({g.id});
    organizer.renameLegacy(*store);
    EXPECT_TRUE(Files::exists(legacy()));
    store->sessions().setRunning({});

    // running is the fixture's list of running app paths. An emulator inside the legacy folder
    // counts even though no game session is open.
    running = {legacy() + QStringLiteral("/Emulators/PCSX2.app")};
    organizer.renameLegacy(*store);
    EXPECT_TRUE(Files::exists(legacy()));
    running.clear();

    // The target name already exists. No rename happens, no report is set and no folder setting is
    // written, so the user's existing folder is never merged or overwritten.
    QDir().mkpath(h(QStringLiteral("Quelm")));
    organizer.renameLegacy(*store);
    EXPECT_TRUE(Files::exists(legacy()));
    EXPECT_FALSE(organizer.report().has_value());
    EXPECT_FALSE(UserDefaults::standard().contains(QStringLiteral("quelmFolder")));
    QDir(h(QStringLiteral("Quelm"))).removeRecursively();

    // Another name (even in another letter case) is left alone.
    UserDefaults::standard().set(QStringLiteral("quelmFolder"), h(QStringLiteral("vuzedeza")));
    QDir().mkpath(h(QStringLiteral("vuzedeza")));
    organizer.renameLegacy(*store);
    EXPECT_TRUE(Files::exists(h(QStringLiteral("vuzedeza"))));

    // A folder on another disk with the legacy name follows on that disk.
    const QString external = disk() + QStringLiteral("/VuzedEza");
    QDir().mkpath(external);
    // Here the folder setting points at the legacy-named folder on the other disk. The new name is
    // made beside it in the same parent, and the setting is updated to match.
    UserDefaults::standard().set(QStringLiteral("quelmFolder"), external);
    organizer.renameLegacy(*store);
    EXPECT_TRUE(Files::isDirectory(disk() + QStringLiteral("/Quelm")));
    EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("quelmFolder")), disk() + QStringLiteral("/Quelm"));
}

// The start-up recovery still runs when the window first appears: the rename waits for it and then
// happens, once, and says so.
TEST_F(LegacyRenameTest, ARenameAskedForWhileTheRecoveryRunsHappensWhenItEnds) {
    const QString iso = writeFile(legacy() + QStringLiteral("/Games/x.iso"), "x");
    auto store = makeStore();
    const GameEntry g = store->add(QStringLiteral("X"), QStringLiteral("ps2"), iso);
    int renamed = 0;
    // The signal count shows that the deferred rename runs exactly once, even though renameLegacy
    // is called twice in total.
    QObject::connect(&organizer, &FolderOrganizer::legacyFolderRenamed, [&] { ++renamed; });

    // Recovery leaves the organizer busy. The rename asked for meanwhile is held rather than
    // dropped: the folder still exists right after the call and is gone only after settle.
    organizer.recoverInterruptedMoves(*store);
    ASSERT_TRUE(organizer.busy());
    organizer.renameLegacy(*store);
    EXPECT_TRUE(Files::exists(legacy()));
    settle(organizer);
    EXPECT_FALSE(Files::exists(legacy()));
    EXPECT_EQ(readFile(h(QStringLiteral("Quelm/Games/x.iso"))), "x");
    EXPECT_EQ(pathOf(*store, g.id), h(QStringLiteral("Quelm/Games/x.iso")));
    EXPECT_EQ(renamed, 1);
    EXPECT_EQ(organizer.report(),
              QStringLiteral("Your folder is now called “Quelm”: games, emulators and settings followed."));

    // Asked for again while busy, with nothing left to rename: nothing happens.
    organizer.recoverInterruptedMoves(*store);
    // By now no legacy folder is left, so the held request finds nothing to do and no second
    // signal is sent.
    organizer.renameLegacy(*store);
    settle(organizer);
    EXPECT_EQ(renamed, 1);
}

// ---- Adopting a folder -----------------------------------------------------------------------------------

namespace {

class AdoptTest : public OrganizerTest {
protected:
    // The folder being adopted lives on the other disk, not in the home, so adopt has to take any
    // location.
    QString folder() const { return disk() + QStringLiteral("/Quelm"); }
};

// Builds a new ps2 game with a set play time. The tests use it to tell entries that come whole
// from entries whose fields are ignored.
GameEntry entry(const QString& title, const QString& path, double playSeconds) {
    GameEntry e = GameEntry::make(title, QStringLiteral("ps2"), path);
    e.playSeconds = playSeconds;
    return e;
}

} // namespace

TEST_F(AdoptTest, GamesWithRelativePathsEmulatorsArtworkAndTheGamesFolder) {
    auto store = makeStore();
    const GameEntry known =
        store->add(QStringLiteral("Known"), QStringLiteral("ps2"), file(QStringLiteral("Roms/known.iso")));
    // Has the same id as a game already in the store, but a relative path and 999 seconds. Adopt
    // takes only the path, resolved inside the folder, and leaves the store's unset play time
    // alone.
    GameEntry knownThere = known;
    knownThere.path = QStringLiteral("Games/PlayStation 2/known.iso");
    knownThere.playSeconds = 999;
    // Four entries: a known one, a new relative one, an absolute one outside the folder (taken as
    // is), and one whose ".." parts climb out of the folder (refused). That gives "3 games" in the
    // answer.
    const QList<GameEntry> entries{
        knownThere,
        entry(QStringLiteral("Relative"), QStringLiteral("Games/PlayStation 2/r.iso"), 60),
        entry(QStringLiteral("Absolute"), QStringLiteral("/elsewhere/a.iso"), 5),
        entry(QStringLiteral("Escaping"), QStringLiteral("Games/../../../outside.iso"), 1),
    };
    writeFile(folder() + QStringLiteral("/Quelm Library.json"), *encodeGames(entries));
    // Three bundles, and two are counted as emulators. The first is matched to the pcsx2 key even
    // though its identifier is not recognised. The third is not counted, and neither is the disk
    // image beside them.
    bundle(QStringLiteral("Disk/Quelm/Emulators/PCSX2 Nightly.app"), QStringLiteral("unknown.id"));
    bundle(QStringLiteral("Disk/Quelm/Emulators/Duck.app"), QStringLiteral("com.github.stenzek.duckstation"));
    bundle(QStringLiteral("Disk/Quelm/Emulators/Other.app"), QStringLiteral("com.other"));
    writeFile(folder() + QStringLiteral("/Emulators/Dolphin.dmg"), "image");
    writeFile(folder() + QStringLiteral("/Covers/covers/new.png"), "new cover");
    writeFile(folder() + QStringLiteral("/Covers/covers/mine.png"), "theirs");
    writeFile(folder() + QStringLiteral("/Covers/logos/ps2.png"), "logo");
    // A cover with the same name already exists in the support folder. The copy from the adopted
    // folder must not replace it, as the check for mine.png shows.
    writeFile(Files::supportFolder() + QStringLiteral("/covers/mine.png"), "mine");

    const QString answer = organizer.adopt(folder(), *store);
    EXPECT_EQ(answer, QStringLiteral("Done: 3 games and 2 emulators found in the folder."));
    UserDefaults& d = UserDefaults::standard();
    EXPECT_EQ(d.string(QStringLiteral("quelmFolder")), folder());
    EXPECT_TRUE(d.boolValue(QStringLiteral("folderOrganized")));
    EXPECT_EQ(d.string(QStringLiteral("emulatorPath.pcsx2")),
              folder() + QStringLiteral("/Emulators/PCSX2 Nightly.app"));
    EXPECT_EQ(d.string(QStringLiteral("emulatorPath.duckstation")), folder() + QStringLiteral("/Emulators/Duck.app"));

    // A known game only gets the new path; new ones come whole; paths out of the folder are not taken.
    EXPECT_EQ(pathOf(*store, known.id), folder() + QStringLiteral("/Games/PlayStation 2/known.iso"));
    EXPECT_FALSE(store->game(known.id)->playSeconds.has_value());
    EXPECT_EQ(pathOf(*store, entries[1].id), folder() + QStringLiteral("/Games/PlayStation 2/r.iso"));
    EXPECT_EQ(store->game(entries[1].id)->playSeconds, 60);
    EXPECT_EQ(pathOf(*store, entries[2].id), QStringLiteral("/elsewhere/a.iso"));
    EXPECT_FALSE(store->game(entries[3].id).has_value());

    // Artwork is copied in, never over what is there.
    EXPECT_EQ(readFile(Files::supportFolder() + QStringLiteral("/covers/new.png")), "new cover");
    EXPECT_EQ(readFile(Files::supportFolder() + QStringLiteral("/covers/mine.png")), "mine");
    EXPECT_EQ(readFile(Files::supportFolder() + QStringLiteral("/logos/ps2.png")), "logo");

    EXPECT_TRUE(store->romFolders().contains(folder() + QStringLiteral("/Games")));
    settle(*store);
    // A second adopt of the same folder must not add its Games folder to the rom folders again.
    organizer.adopt(folder(), *store);
    EXPECT_EQ(store->romFolders().count(folder() + QStringLiteral("/Games")), 1);
    settle(*store);
}

TEST_F(AdoptTest, AFolderThatIsNotAQuelmFolderOrWhoseLibraryCannotBeReadIsRefused) {
    auto store = makeStore();
    // An empty folder has neither a Games folder nor a library, so it is refused and the folder
    // setting stays unset.
    QDir().mkpath(folder());
    EXPECT_EQ(organizer.adopt(folder(), *store),
              QStringLiteral("This isn't a Quelm folder (no “Games” folder or library inside)."));
    EXPECT_FALSE(UserDefaults::standard().contains(QStringLiteral("quelmFolder")));

    // A truncated library next to a Games folder. Adopt refuses it before changing anything: the
    // file, the settings and the rom folders all stay untouched.
    writeFile(folder() + QStringLiteral("/Quelm Library.json"), "[{\"id\": 1");
    QDir().mkpath(folder() + QStringLiteral("/Games"));
    const QString answer = organizer.adopt(folder(), *store);
    EXPECT_EQ(answer,
              QStringLiteral("Quelm can't read this folder's library (“Quelm Library.json”): nothing was changed."));
    EXPECT_EQ(readFile(folder() + QStringLiteral("/Quelm Library.json")), "[{\"id\": 1");
    EXPECT_FALSE(UserDefaults::standard().contains(QStringLiteral("quelmFolder")));
    EXPECT_FALSE(UserDefaults::standard().boolValue(QStringLiteral("folderOrganized")));
    EXPECT_TRUE(store->romFolders().isEmpty());
}

TEST_F(AdoptTest, ALegacyLibraryAloneIsAccepted) {
    auto store = makeStore();
    const GameEntry e = entry(QStringLiteral("Old"), QStringLiteral("Games/o.iso"), 1);
    // Only the legacy-named library is present. Adopt accepts it, writes it under the current name
    // and resolves its relative path. The answer uses the singular "game" for a count of one.
    writeFile(folder() + QStringLiteral("/VuzedEza Library.json"), *encodeGames({e}));
    EXPECT_EQ(organizer.adopt(folder(), *store), QStringLiteral("Done: 1 game and 0 emulators found in the folder."));
    EXPECT_TRUE(Files::exists(folder() + QStringLiteral("/Quelm Library.json")));
    EXPECT_EQ(pathOf(*store, e.id), folder() + QStringLiteral("/Games/o.iso"));
    settle(*store);
}

TEST(FolderArtworkTest, CopiesIntoTheFolderNeverReplace) {
    TempHome home;
    const QString support = Files::supportFolder();
    writeFile(support + QStringLiteral("/covers/a.png"), "a");
    writeFile(support + QStringLiteral("/covers/b.png"), "b");
    // No folder setting is made in this test, and the copies go to Quelm in the home. The b.png
    // already there keeps its content, a logos folder is created even with no logos in the source,
    // and the source files stay.
    QDir().mkpath(home(QStringLiteral("Quelm")));
    writeFile(home(QStringLiteral("Quelm/Covers/covers/b.png")), "other b");
    copyArtworkIntoQuelmFolder();
    EXPECT_EQ(readFile(home(QStringLiteral("Quelm/Covers/covers/a.png"))), "a");
    EXPECT_EQ(readFile(home(QStringLiteral("Quelm/Covers/covers/b.png"))), "other b");
    EXPECT_TRUE(Files::isDirectory(home(QStringLiteral("Quelm/Covers/logos"))));
    EXPECT_EQ(readFile(support + QStringLiteral("/covers/b.png")), "b");

    // A Quelm folder that is not there is not made for the copies.
    UserDefaults::standard().set(QStringLiteral("quelmFolder"), home(QStringLiteral("Unplugged/Quelm")));
    copyArtworkIntoQuelmFolder();
    EXPECT_FALSE(Files::exists(home(QStringLiteral("Unplugged"))));
}
