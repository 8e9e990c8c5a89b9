// The journal and the library file agree: a record is settled only once the library file holds what it
// says, a move or an undo of many items rewrites the journal a few times rather than twice per item, and a
// start points a game whose file is gone at the place a record names, and makes two games of one file one.
#include "OrganizerFixture.h"

#include "library/LibraryFile.h"
#include "library/LibraryWriter.h"
#include "settings/FolderMoves.h"

#include <sys/stat.h>

using namespace quelm;
using namespace quelm::test;

namespace {

class RecordFollowsTest : public OrganizerTest {
protected:
    // A store wired as the app object wires it: its start-up work is the organiser's.
    std::unique_ptr<LibraryStore> startStore() {
        auto store = homeLibrary(home);
        organizer.placeAdditionsOf(*store);
        LibraryStore* s = store.get();
        store->setStartupWork([this, s](std::function<void()> done) { organizer.startUp(*s, std::move(done)); });
        settle(*store);
        settle(organizer);
        return store;
    }

    // `n` games of one file each under Roms, with play time; their ids in order.
    QList<QUuid> addGames(LibraryStore& store, int n) {
        QList<QUuid> ids;
        for (int i = 0; i < n; ++i) {
            const QString iso = file(QStringLiteral("Roms/Game %1.iso").arg(i), QByteArray::number(i));
            GameEntry game = store.add(QStringLiteral("Game %1").arg(i), QStringLiteral("ps2"), iso);
            game.playSeconds = 60.0 * (i + 1);
            store.setGame(*store.index(game.id), game);
            ids << game.id;
        }
        store.save();
        EXPECT_TRUE(store.flush());
        return ids;
    }

    static QHash<QUuid, QString> pathsOnDisk(const LibraryStore& store) {
        QHash<QUuid, QString> paths;
        for (const GameEntry& g : LibraryFile(store.writer().path()).load().games)
            paths.insert(g.id, g.path.toString());
        return paths;
    }

    // What the worker sees before each file it moves: the journal's versions (each write replaces the
    // file) and the records that disagree with the library file on disk.
    struct Watch {
        QSet<quint64> journalVersions;
        QStringList disagreements;
        int moves = 0;
    };
    void watchMoves(Watch& watch, const LibraryStore& store,
                    const std::function<QString(const QHash<QUuid, QString>&, const QList<FolderMove>&)>& check) {
        organizer.setFaults(MoveFaults{{}, [&watch, &store, check, this](const QString&, const QString&) {
                                           ++watch.moves;
                                           struct stat st {};
                                           const QByteArray journal =
                                               QFile::encodeName(root() + QLatin1Char('/') + journalFileName);
                                           if (::stat(journal.constData(), &st) == 0)
                                               watch.journalVersions.insert(quint64(st.st_ino));
                                           const QString wrong = check(pathsOnDisk(store), readJournal(root()).records);
                                           if (!wrong.isEmpty()) watch.disagreements << wrong;
                                           return std::optional<QString>();
                                       }});
    }
};

} // namespace

TEST_F(RecordFollowsTest, AMoveSettlesEachRecordOnlyOnceTheLibraryFileHasItAndWritesTheJournalInRuns) {
    auto store = startStore();
    const QList<QUuid> ids = addGames(*store, 100);
    Watch watch;
    // A record marked done names, for its game, the place the library file names.
    watchMoves(watch, *store, [](const QHash<QUuid, QString>& onDisk, const QList<FolderMove>& records) {
        for (const FolderMove& r : records)
            if (r.gameID && !r.state && onDisk.value(*r.gameID) != r.moves.value(0).value(1))
                return QStringLiteral("%1 is done while the library file names %2")
                    .arg(r.moves.value(0).value(1), onDisk.value(*r.gameID));
        return QString();
    });
    moveNow(*store);

    EXPECT_EQ(watch.moves, 100);
    EXPECT_TRUE(watch.disagreements.isEmpty()) << watch.disagreements.first().toStdString();
    // Runs of 16, 32 and 64 items: a write before each run, none per item.
    EXPECT_LE(watch.journalVersions.size(), 4);
    const QList<FolderMove> records = readJournal(root()).records;
    ASSERT_EQ(records.size(), 100);
    const QHash<QUuid, QString> onDisk = pathsOnDisk(*store);
    for (const FolderMove& r : records) {
        EXPECT_FALSE(r.state.has_value());
        EXPECT_EQ(onDisk.value(*r.gameID), r.moves[0][1]);
        EXPECT_TRUE(Files::exists(r.moves[0][1]));
    }
    EXPECT_EQ(organizer.report(), QStringLiteral("Done: 100 items are now in the Quelm folder."));
    EXPECT_FALSE(organizer.reportIsFailure());
    EXPECT_EQ(store->games().size(), ids.size());
}

TEST_F(RecordFollowsTest, AnUndoLetsARecordGoOnlyOnceTheLibraryFileHasTheOldPlaceAndWritesTheJournalInRuns) {
    auto store = startStore();
    const QList<QUuid> ids = addGames(*store, 100);
    moveNow(*store);
    const QList<FolderMove> moved = readJournal(root()).records;
    ASSERT_EQ(moved.size(), 100);

    Watch watch;
    // A game whose record left the journal is at its old place in the library file.
    watchMoves(watch, *store, [moved](const QHash<QUuid, QString>& onDisk, const QList<FolderMove>& records) {
        QSet<QUuid> left;
        for (const FolderMove& r : moved) left.insert(*r.gameID);
        for (const FolderMove& r : records) left.remove(*r.gameID);
        for (const FolderMove& r : moved)
            if (left.contains(*r.gameID) && onDisk.value(*r.gameID) != r.oldPath)
                return QStringLiteral("%1 left the journal while the library file names %2")
                    .arg(r.oldPath, onDisk.value(*r.gameID));
        return QString();
    });
    organizer.undoMoves(*store);
    settle(organizer);

    EXPECT_EQ(watch.moves, 100);
    EXPECT_TRUE(watch.disagreements.isEmpty()) << watch.disagreements.first().toStdString();
    EXPECT_LE(watch.journalVersions.size(), 4);
    EXPECT_EQ(organizer.report(), QStringLiteral("Everything is back where it was."));
    EXPECT_FALSE(Files::exists(root() + QLatin1Char('/') + journalFileName));
    EXPECT_FALSE(Files::exists(root() + QLatin1Char('/') + placingFileName));
    const QHash<QUuid, QString> onDisk = pathsOnDisk(*store);
    for (const FolderMove& r : moved) {
        EXPECT_EQ(onDisk.value(*r.gameID), r.oldPath);
        EXPECT_TRUE(Files::exists(r.oldPath));
    }
}

// What a kill between a move and the library's write left, with the rescan that followed: the game with its
// history names the old place, where nothing is, and a second game without history names the file.
TEST_F(RecordFollowsTest, AStartPointsAGameAtTheFileItsRecordNamesAndMakesTwoGamesOfOneFileOne) {
    const QString old = h(QStringLiteral("Roms/Okami.iso"));
    const QString moved = root() + QStringLiteral("/Games/PlayStation 2/Okami.iso");
    const QString other = file(QStringLiteral("Roms/Ico.iso"), "ico");
    GameEntry okami = GameEntry::make(QStringLiteral("Okami"), QStringLiteral("ps2"), old);
    okami.playSeconds = 3600;
    okami.sessionCount = 3;
    okami.favorite = true;
    okami.daily = DailyPlay{{QStringLiteral("2026-12-01"), 3600}};
    okami.lastPlayed = Date::fromSecondsSinceReference(780000000);
    GameEntry again = GameEntry::make(QStringLiteral("Okami"), QStringLiteral("ps2"), moved);
    again.playSeconds = 120;
    again.sessionCount = 1;
    again.daily = DailyPlay{{QStringLiteral("2026-12-01"), 60}, {QStringLiteral("2026-12-02"), 60}};
    again.lastPlayed = Date::fromSecondsSinceReference(790000000);
    again.lastSessionSeconds = 120;
    const GameEntry ico = GameEntry::make(QStringLiteral("Ico"), QStringLiteral("ps2"), other);
    {
        auto store = homeLibrary(home);
        settle(*store);
        store->setGames({okami, ico, again});
        store->save();
        ASSERT_TRUE(store->flush());
    }
    file(QStringLiteral("Quelm/Games/PlayStation 2/Okami.iso"), "okami");
    ASSERT_TRUE(writeJournal(
        root(),
        {FolderMove{okami.id, std::nullopt, old, {{old, moved}}, installationTag(), std::nullopt, std::nullopt}}));

    auto store = startStore();
    ASSERT_EQ(store->games().size(), 2);
    const GameEntry one = store->games()[0];
    EXPECT_EQ(one.id, okami.id);
    EXPECT_EQ(one.path, moved);
    EXPECT_EQ(one.playSeconds, 3720.0);
    EXPECT_EQ(one.sessionCount, 4);
    EXPECT_TRUE(one.isFavorite());
    EXPECT_EQ(one.lastPlayed, again.lastPlayed);
    EXPECT_EQ(one.lastSessionSeconds, 120.0);
    ASSERT_TRUE(one.daily.has_value());
    EXPECT_EQ(one.daily->value(u"2026-12-01"), 3660.0);
    EXPECT_EQ(one.daily->value(u"2026-12-02"), 60.0);
    EXPECT_EQ(store->games()[1].id, ico.id);
    ASSERT_TRUE(store->flush());
    const QHash<QUuid, QString> onDisk = pathsOnDisk(*store);
    EXPECT_EQ(onDisk.size(), 2);
    EXPECT_EQ(onDisk.value(okami.id), moved);
}
