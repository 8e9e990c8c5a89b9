/*
 * Tests how LibraryFile loads and saves the library file under a temporary home folder, and how
 * the portable copy is written into the Quelm folder. Each test sets up files at the library path,
 * then calls load(), then save(), and checks the load status, the bytes on disk and the captured
 * log lines. The result of load() decides whether later saves go through, so every test loads
 * before it saves. Setting the "folderOrganized" user default makes save() also write a portable
 * copy whose paths inside the Quelm folder are relative.
 */
#include "library/LibraryFile.h"

#include "library/QuelmFolder.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"
#include "support/fakes/CapturedLog.h"
#include "support/fakes/ManualScheduler.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace quelm;
using quelm::test::readFile;
using quelm::test::writeFile;

namespace {

// Captures the system log for the lifetime of the fixture.
class LibraryFileTest : public quelm::test::HomeTest {
protected:
    // Every entry uses console "ps2", so tests differ only in title and path.
    GameEntry game(const QString& title, const QString& path) {
        return GameEntry::make(title, QStringLiteral("ps2"), path);
    }

    // Lists plain and hidden files but not folders, sorted by name, so counts include moved-aside
    // copies and index positions are stable from run to run.
    QStringList entriesOf(const QString& folder) {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Held as a member so the fake scheduler stays in place for the whole of each test.
    ScopedManualScheduler clock;
    CapturedLog capturedLog;
    // An alias for the captured lines; tests check exact counts to show each problem is logged
    // once and not on every call.
    QStringList& logged = capturedLog.lines;
};

} // namespace

// Asking for the path creates the support folder but not the file itself.
TEST_F(LibraryFileTest, LibraryFileURLCreatesTheSupportFolder) {
    const QString url = libraryFilePath();
    EXPECT_EQ(url, home(QStringLiteral("Library/Application Support/VuzedEza/library.json")));
    EXPECT_TRUE(QFileInfo(home(QStringLiteral("Library/Application Support/VuzedEza"))).isDir());
    EXPECT_FALSE(QFileInfo::exists(url));
}

// With no file, load() reports firstStart and logs nothing; a save writes exactly what encodeGames
// produces, and an empty list is saved as "[]".
TEST_F(LibraryFileTest, FirstStartIsEmptyAndFirstSaveCreatesTheFile) {
    LibraryFile file;
    const auto loaded = file.load();
    EXPECT_EQ(loaded.status, LibraryFile::LoadStatus::firstStart);
    EXPECT_TRUE(loaded.games.isEmpty());

    const QList<GameEntry> games{game(QStringLiteral("Ico"), QStringLiteral("/g/Ico.iso"))};
    EXPECT_TRUE(file.save(games));
    EXPECT_EQ(readFile(file.path()), *encodeGames(games));

    LibraryFile again;
    const auto reloaded = again.load();
    EXPECT_EQ(reloaded.status, LibraryFile::LoadStatus::loaded);
    EXPECT_EQ(reloaded.games, games);
    EXPECT_TRUE(logged.isEmpty());

    EXPECT_TRUE(again.save({}));
    EXPECT_EQ(readFile(file.path()), QByteArray("[]"));
}

// This entry has no "addedAt" field, so decoding fails and the problem text names that field; the
// file is moved aside with its bytes unchanged and library.json is removed.
TEST_F(LibraryFileTest, UnreadableLibraryIsKeptAsideAndNeverOverwritten) {
    const QByteArray broken =
        R"([{"id":"7C2B7C7E-0D0A-4B8E-9E55-2A1A2B3C4D5E","title":"Ico","consoleID":"ps2","path":"\/g"}])";
    LibraryFile file;
    writeFile(file.path(), broken);

    const auto loaded = file.load();
    EXPECT_EQ(loaded.status, LibraryFile::LoadStatus::movedAside);
    EXPECT_TRUE(loaded.games.isEmpty());
    EXPECT_TRUE(loaded.problem.contains(QStringLiteral("addedAt"))) << loaded.problem.toStdString();
    ASSERT_TRUE(loaded.movedAsideTo);
    EXPECT_EQ(readFile(*loaded.movedAsideTo), broken);
    EXPECT_FALSE(QFileInfo::exists(file.path()));
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.first().contains(*loaded.movedAsideTo)) << logged.first().toStdString();

    // Saves (even several within the same second) write only library.json.
    const QList<GameEntry> games{game(QStringLiteral("New"), QStringLiteral("/g/New.iso"))};
    // Two saves in a row must leave the moved-aside copy untouched and write only library.json.
    EXPECT_TRUE(file.save(games));
    EXPECT_TRUE(file.save(games));
    EXPECT_EQ(readFile(*loaded.movedAsideTo), broken);
    EXPECT_EQ(readFile(file.path()), *encodeGames(games));

    // A second unreadable start keeps the first copy too.
    writeFile(file.path(), "not json");
    // A new LibraryFile loading different bad bytes gets its own moved-aside name, so the folder
    // holds both copies and no library.json.
    LibraryFile second;
    const auto again = second.load();
    ASSERT_TRUE(again.movedAsideTo);
    EXPECT_NE(*again.movedAsideTo, *loaded.movedAsideTo);
    EXPECT_EQ(readFile(*again.movedAsideTo), QByteArray("not json"));
    EXPECT_EQ(readFile(*loaded.movedAsideTo), broken);
    EXPECT_EQ(entriesOf(QFileInfo(file.path()).absolutePath()).size(), 2);
}

// setMoveAside replaces the move step; returning nullopt makes the move fail, so the bad file
// stays in place, the status is unreadable and saves are blocked.
TEST_F(LibraryFileTest, UnreadableLibraryThatCannotBeMovedBlocksSaves) {
    LibraryFile file;
    writeFile(file.path(), "{garbage");
    bool moveWorks = false;
    file.setMoveAside([&](const QString& path, const QString& tag) -> std::optional<QString> {
        if (!moveWorks) return std::nullopt;
        return Files::moveAsideDated(path, tag);
    });

    const auto loaded = file.load();
    EXPECT_EQ(loaded.status, LibraryFile::LoadStatus::unreadable);
    EXPECT_TRUE(file.savesBlocked());
    EXPECT_EQ(logged.size(), 1);

    // The Quelm folder is in use: its portable copy must not be replaced by the empty library either.
    UserDefaults::standard().set(QStringLiteral("folderOrganized"), true);
    // A portable copy already exists; a blocked save must not overwrite it with the new list.
    const QString portable = writeFile(home(QStringLiteral("Quelm/Quelm Library.json")), "[\"portable\"]");

    const QList<GameEntry> games{game(QStringLiteral("New"), QStringLiteral("/g/New.iso"))};
    // Both refused saves add only one log line between them, as the assertion below checks.
    EXPECT_FALSE(file.save(games));
    EXPECT_FALSE(file.save(games));
    EXPECT_EQ(readFile(file.path()), QByteArray("{garbage"));
    EXPECT_EQ(readFile(portable), QByteArray("[\"portable\"]"));
    // Writing the portable copy directly is refused too while saves are blocked.
    EXPECT_FALSE(file.writePortableLibrary(games));
    EXPECT_EQ(readFile(portable), QByteArray("[\"portable\"]"));
    ASSERT_EQ(logged.size(), 2) << "the refusal is logged once";
    EXPECT_TRUE(logged.last().contains(QStringLiteral("not saved")));

    // Once the file can be moved aside, saving resumes; the old portable copy is kept aside as well.
    moveWorks = true;
    // With the move working, save() first moves "{garbage" aside and then writes: the support
    // folder ends with library.json plus that copy, and the Quelm folder ends with the new
    // portable copy plus the old one set aside.
    EXPECT_TRUE(file.save(games));
    EXPECT_FALSE(file.savesBlocked());
    EXPECT_EQ(readFile(file.path()), *encodeGames(games));
    const QStringList support = entriesOf(QFileInfo(file.path()).absolutePath());
    ASSERT_EQ(support.size(), 2) << support.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(readFile(QFileInfo(file.path()).absolutePath() + QLatin1Char('/') + support.last()),
              QByteArray("{garbage"));
    const QStringList quelm = entriesOf(home(QStringLiteral("Quelm")));
    ASSERT_EQ(quelm.size(), 2) << quelm.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(readFile(portable), *encodeGames(games));
    EXPECT_EQ(readFile(home(QStringLiteral("Quelm/")) + quelm.last()), QByteArray("[\"portable\"]"));
}

// The parent folder does not exist: load() treats this as a first start, but save() fails and logs
// a line that includes the path.
TEST_F(LibraryFileTest, FailedWriteIsLoggedAndLeavesNothingBehind) {
    LibraryFile file(home(QStringLiteral("no such folder/library.json")));
    EXPECT_EQ(file.load().status, LibraryFile::LoadStatus::firstStart);
    EXPECT_FALSE(file.save({game(QStringLiteral("Ico"), QStringLiteral("/g/Ico.iso"))}));
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.first().contains(QStringLiteral("could not be saved"))) << logged.first().toStdString();
    EXPECT_TRUE(logged.first().contains(file.path()));
}

// A NaN play time cannot be encoded, so save() fails, logs once and leaves the last good file byte
// for byte.
TEST_F(LibraryFileTest, FailedEncodeIsLoggedAndKeepsTheFile) {
    LibraryFile file;
    file.load();
    const QList<GameEntry> good{game(QStringLiteral("Ico"), QStringLiteral("/g/Ico.iso"))};
    ASSERT_TRUE(file.save(good));
    QList<GameEntry> bad = good;
    bad[0].playSeconds = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(file.save(bad));
    EXPECT_EQ(readFile(file.path()), *encodeGames(good));
    EXPECT_EQ(logged.size(), 1);
}

// The first save, before folderOrganized is set, must not create the portable file. After it is
// set, the portable copy stores the path relative to the Quelm folder while library.json keeps the
// absolute path.
TEST_F(LibraryFileTest, SaveWritesThePortableCopyOnlyWhileOrganized) {
    QDir().mkpath(home(QStringLiteral("Quelm/Games/PS2")));
    const QString portable = home(QStringLiteral("Quelm/Quelm Library.json"));
    LibraryFile file;
    file.load();
    const QList<GameEntry> games{game(QStringLiteral("Ico"), home(QStringLiteral("Quelm/Games/PS2/Ico.iso")))};

    EXPECT_TRUE(file.save(games));
    EXPECT_FALSE(QFileInfo::exists(portable));

    UserDefaults::standard().set(QStringLiteral("folderOrganized"), true);
    EXPECT_TRUE(file.save(games));
    const auto back = decodeGames(readFile(portable));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->first().path, QStringLiteral("Games/PS2/Ico.iso"));
    EXPECT_EQ(decodeGames(readFile(file.path()))->first().path, games.first().path);
}

// ---- Portable copy ----------------------------------------------------------------------------------

TEST(PortablePaths, Table) {
    // A relative path is returned only for paths strictly inside the root after "." and ".."
    // segments and repeated slashes are resolved. For example,
    // "/Users/me/Quelm/Games/../Emulators//x.app" becomes "/Users/me/Quelm/Emulators/x.app", which
    // gives "Emulators/x.app". The root itself, a sibling that shares the prefix such as "Quelm2",
    // a different letter case and an input that is already relative all give nullopt.
    const QString root = QStringLiteral("/Users/me/Quelm");
    const struct {
        const char* path;
        std::optional<QString> relative;
    } cases[] = {
        {"/Users/me/Quelm/Games/PS2/Ico.iso", QStringLiteral("Games/PS2/Ico.iso")},
        {"/Users/me/Quelm/a/b/c/d/e.bin", QStringLiteral("a/b/c/d/e.bin")},
        {"/Users/me/Quelm", std::nullopt}, // the root itself
        {"/Users/me/Quelm/", std::nullopt}, // the root itself, with a slash
        {"/Users/me/Quelm2/Games/x.iso", std::nullopt}, // sibling with a longer name
        {"/Users/me/Quelm Old/x.iso", std::nullopt},
        {"/Users/me/quelm/Games/x.iso", std::nullopt}, // case-sensitive
        {"/Users/me/Other/x.iso", std::nullopt}, // outside
        {"/Users/me/Other/../Quelm/Games/./x.iso", QStringLiteral("Games/x.iso")},
        {"/Users/me/Quelm/Games/../Emulators//x.app", QStringLiteral("Emulators/x.app")},
        {"/Users/me/Quelm/Games/../../Other/x.iso", std::nullopt},
        {"/Users/me/Quelm/..", std::nullopt},
        {"Games/x.iso", std::nullopt}, // already relative
    };
    for (const auto& c : cases) {
        EXPECT_EQ(portableRelativePath(QString::fromUtf8(c.path), root), c.relative) << c.path;
    }
    // A root written with "." / ".." segments or a trailing slash is standardised too.
    EXPECT_EQ(
        portableRelativePath(QStringLiteral("/Users/me/Quelm/x.iso"), QStringLiteral("/Users/me/./Games/../Quelm/")),
        QStringLiteral("x.iso"));
}

// Composed and decomposed accented names count as the same prefix, but the part after the root is
// returned in the spelling it was given.
TEST(PortablePaths, CanonicallyEquivalentNamesMatch) {
    const QString composed = QStringLiteral("/Users/me/Jeux \u00C9t\u00E9"); // É, é composed
    const QString decomposed = QStringLiteral("/Users/me/Jeux E\u0301te\u0301"); // decomposed
    EXPECT_EQ(portableRelativePath(decomposed + QStringLiteral("/Games/x.iso"), composed),
              QStringLiteral("Games/x.iso"));
    // The rest keeps its own spelling.
    EXPECT_EQ(portableRelativePath(composed + QStringLiteral("/Cafe\u0301.iso"), decomposed),
              QStringLiteral("Cafe\u0301.iso"));
}

// Only the path field is rewritten. sourceFolder and statePath stay absolute even inside the root,
// and a path outside keeps its double slash because it is not standardised.
TEST(PortablePaths, CopyChangesOnlyPathsInside) {
    GameEntry inside = GameEntry::make(QStringLiteral("A"), QStringLiteral("gc"), QStringLiteral("/Q/Games/GC/a.rvz"));
    inside.sourceFolder = QStringLiteral("/Q/Games");
    inside.statePath = QStringLiteral("/Q/states/a.sav");
    GameEntry outside = GameEntry::make(QStringLiteral("B"), QStringLiteral("gc"), QStringLiteral("/Elsewhere//b.rvz"));
    const QList<GameEntry> copy = portableCopy({inside, outside}, QStringLiteral("/Q"));
    EXPECT_EQ(copy[0].path, QStringLiteral("Games/GC/a.rvz"));
    EXPECT_EQ(copy[0].sourceFolder, inside.sourceFolder);
    EXPECT_EQ(copy[0].statePath, inside.statePath);
    EXPECT_EQ(copy[1].path, QStringLiteral("/Elsewhere//b.rvz")) << "outside paths stay exactly as stored";
}

// Reuses the fixture's home folder, scheduler and captured log.
class PortableLibraryTest : public LibraryFileTest {};

// When the quelmFolder setting points to a folder that does not exist, nothing is created, nothing
// is logged and the call returns false.
TEST_F(PortableLibraryTest, FolderMissingWritesNothing) {
    UserDefaults::standard().set(QStringLiteral("quelmFolder"), home(QStringLiteral("Elsewhere/Quelm")));
    EXPECT_FALSE(writePortableLibraryFile({game(QStringLiteral("A"), QStringLiteral("/a"))}));
    EXPECT_FALSE(QFileInfo::exists(home(QStringLiteral("Elsewhere"))));
    EXPECT_TRUE(logged.isEmpty());
}

// B is the root itself and C lies in the sibling "Quelm2", so both keep their absolute paths; only
// A becomes relative.
TEST_F(PortableLibraryTest, WritesRelativePathsIntoTheQuelmFolder) {
    const QString root = home(QStringLiteral("Quelm"));
    QDir().mkpath(root);
    const QList<GameEntry> games{game(QStringLiteral("A"), root + QStringLiteral("/Games/PS2/a.iso")),
                                 game(QStringLiteral("B"), root),
                                 game(QStringLiteral("C"), root + QStringLiteral("2/b.iso"))};
    EXPECT_TRUE(writePortableLibraryFile(games));
    const QByteArray bytes = readFile(root + QStringLiteral("/Quelm Library.json"));
    EXPECT_EQ(bytes, *encodeGames(portableCopy(games, root)));
    const auto back = decodeGames(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->at(0).path, QStringLiteral("Games/PS2/a.iso"));
    EXPECT_EQ(back->at(1).path, root);
    EXPECT_EQ(back->at(2).path, root + QStringLiteral("2/b.iso"));
}

// A file under the legacy name is renamed to the new name and then overwritten with the new
// content.
TEST_F(PortableLibraryTest, LegacyFileIsRenamedThenReplaced) {
    const QString root = home(QStringLiteral("Quelm"));
    writeFile(root + QStringLiteral("/VuzedEza Library.json"), "legacy");
    const QList<GameEntry> games{game(QStringLiteral("A"), QStringLiteral("/a"))};
    EXPECT_TRUE(writePortableLibraryFile(games));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/VuzedEza Library.json")));
    EXPECT_EQ(readFile(root + QStringLiteral("/Quelm Library.json")), *encodeGames(games));

    // With both names present the legacy file is left untouched.
    writeFile(root + QStringLiteral("/VuzedEza Library.json"), "legacy");
    EXPECT_TRUE(writePortableLibraryFile({}));
    EXPECT_EQ(readFile(root + QStringLiteral("/VuzedEza Library.json")), QByteArray("legacy"));
    EXPECT_EQ(readFile(root + QStringLiteral("/Quelm Library.json")), QByteArray("[]"));
}

// Three ways the path can exist but not be read: a link to a missing target, a folder, and an
// oversized sparse file. In each case load() reports unreachable and moves nothing aside. Saves
// are refused, and exactly two lines are logged: one for the load and one for the refused saves.
TEST_F(LibraryFileTest, ALibraryThatCannotBeReachedIsLeftInPlaceAndNeverSavedOver) {
    const QList<GameEntry> games{game(QStringLiteral("Ico"), QStringLiteral("/g/Ico.iso"))};
    const QByteArray good = *encodeGames(games);
    struct Case {
        const char* what;
        std::function<void(const QString& path)> make;
    };
    const Case cases[] = {
        {"a link to a disk that is not mounted",
         [&](const QString& path) {
             ASSERT_TRUE(QFile::link(home(QStringLiteral("Volumes/Games/library.json")), path));
         }},
        {"a folder in its place", [&](const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); }},
        // Longer than any library could be (a sparse file: it takes no room on the disk).
        {"a file larger than any library",
         [&](const QString& path) {
             QFile big(path);
             ASSERT_TRUE(big.open(QIODevice::WriteOnly));
             ASSERT_TRUE(big.resize(kMaxLibraryFileBytes + 1));
         }},
    };
    for (const Case& c : cases) {
        LibraryFile file;
        // Removes whatever the previous case left at the path, whether a file or a folder, before
        // setting up the next one.
        QFile::remove(file.path());
        QDir(file.path()).removeRecursively();
        c.make(file.path());
        // Cleared so the count of two applies to this case alone.
        logged.clear();
        const auto loaded = file.load();
        EXPECT_EQ(loaded.status, LibraryFile::LoadStatus::unreachable) << c.what;
        EXPECT_FALSE(loaded.movedAsideTo.has_value()) << c.what;
        EXPECT_FALSE(loaded.problem.isEmpty()) << c.what;
        EXPECT_TRUE(file.savesBlocked()) << c.what;
        EXPECT_FALSE(file.save({})) << c.what;
        EXPECT_FALSE(file.save({})) << c.what;
        QStringList left = entriesOf(QFileInfo(file.path()).absolutePath());
        left.removeAll(QFileInfo(file.path()).fileName());
        EXPECT_TRUE(left.isEmpty()) << c.what << ": nothing set aside";
        EXPECT_EQ(logged.size(), 2) << c.what << ": the load and the refused saves, once";
    }
    // The loop ends with the sparse file case, so that file is still there and its size shows it
    // was neither truncated nor replaced.
    EXPECT_EQ(QFileInfo(libraryFilePath()).size(), kMaxLibraryFileBytes + 1) << "the large file is left as it was";
    QFile::remove(libraryFilePath());
    // The disk is mounted later: the library it holds was never touched.
    const QString linked = home(QStringLiteral("Volumes/Games/library.json"));
    QDir(libraryFilePath()).removeRecursively();
    ASSERT_TRUE(QFile::link(linked, libraryFilePath()));
    // This instance loaded while the link target was missing, so it stays blocked even after the
    // target appears, and the good content written there is not replaced by the empty list.
    LibraryFile early;
    EXPECT_EQ(early.load().status, LibraryFile::LoadStatus::unreachable);
    EXPECT_FALSE(early.save({}));
    writeFile(linked, good);
    EXPECT_FALSE(early.save({}));
    EXPECT_EQ(readFile(linked), good);
    EXPECT_TRUE(QFileInfo(libraryFilePath()).isSymLink());
    // A fresh load through the link, now that its target exists, reads the library normally.
    LibraryFile later;
    const auto loaded = later.load();
    EXPECT_EQ(loaded.status, LibraryFile::LoadStatus::loaded);
    EXPECT_EQ(loaded.games, games);
}
