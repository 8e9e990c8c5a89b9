/*
 * Unit tests for the helpers behind folder moves, with no organiser or store involved. They cover
 * numbered free names, the no-replace rule of SafeMover both within one volume and across two, the
 * strict single-line JSON journal codec, and path rewriting and containment that treat canonically
 * equivalent Unicode as equal.
 */
#include "settings/FolderMoves.h"

#include "library/GameEntry.h"
#include "platform/Files.h"
#include "support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace quelm;
using namespace quelm::test;

// freeDestination returns the path unchanged when it is free. With Game.iso and Game 2.iso taken
// it returns Game 3.iso; the number goes before the last extension, and a folder simply gets " 2".
TEST(FolderMovesTest, FreeDestinationCountsUpFromTwo) {
    TempHome home;
    const QString game = home(QStringLiteral("Game.iso"));
    EXPECT_EQ(freeDestination(game), game);
    writeFile(game, "1");
    writeFile(home(QStringLiteral("Game 2.iso")), "2");
    EXPECT_EQ(freeDestination(game), home(QStringLiteral("Game 3.iso")));
    QDir().mkpath(home(QStringLiteral("Folder")));
    EXPECT_EQ(freeDestination(home(QStringLiteral("Folder"))), home(QStringLiteral("Folder 2")));
    // A leading dot does not start an extension, so the number is added at the end.
    EXPECT_EQ(numberedName(QStringLiteral(".hidden"), 2), QStringLiteral(".hidden 2"));
    // Only the last suffix counts as the extension: "a.tar.gz" with 4 becomes "a.tar 4.gz".
    EXPECT_EQ(numberedName(QStringLiteral("a.tar.gz"), 4), QStringLiteral("a.tar 4.gz"));
}

TEST(FolderMovesTest, MovesNeverReplace) {
    TempHome home;
    // The mover is given a function from a path to a volume key; returning the same key for every
    // path makes all moves same-volume.
    const SafeMover sameVolume([](const QString&) { return std::optional<QString>(QStringLiteral("v")); });
    const QString b = home(QStringLiteral("B"));
    // Paths at or inside B get key "b" and everything else gets "a", so each move from A to B
    // crosses volumes.
    const SafeMover acrossVolumes([b](const QString& p) {
        return std::optional<QString>(p == b || Files::isInside(p, b) ? QStringLiteral("b") : QStringLiteral("a"));
    });
    // The same assertions run once with each mover.
    for (const SafeMover* mover : {&sameVolume, &acrossVolumes}) {
        QDir(home(QStringLiteral("A"))).removeRecursively();
        QDir(home(QStringLiteral("B"))).removeRecursively();
        QDir().mkpath(home(QStringLiteral("B")));
        const QString from = writeFile(home(QStringLiteral("A/x.iso")), "new");
        const QString taken = writeFile(home(QStringLiteral("B/x.iso")), "old");
        // A taken destination makes the move fail with EEXIST, and both the source and the
        // existing file keep their content.
        FileResult r = mover->move(from, taken);
        EXPECT_FALSE(r);
        EXPECT_EQ(r.code, EEXIST);
        EXPECT_EQ(readFile(taken), "old");
        EXPECT_EQ(readFile(from), "new");
        // An empty folder in the way is not replaced either.
        QDir().mkpath(home(QStringLiteral("A/dir/sub")));
        QDir().mkpath(home(QStringLiteral("B/dir")));
        // An existing folder blocks the move even when it is empty.
        EXPECT_EQ(mover->move(home(QStringLiteral("A/dir")), home(QStringLiteral("B/dir"))).code, EEXIST);
        EXPECT_TRUE(Files::isDirectory(home(QStringLiteral("A/dir/sub"))));
        // A free place works, links inside folders stay links.
        QFile::link(QStringLiteral("sub"), home(QStringLiteral("A/dir/link")));
        // With a free destination the folder moves, its source disappears, and the symbolic link
        // inside stays a link rather than being copied as its target.
        EXPECT_TRUE(mover->move(home(QStringLiteral("A/dir")), home(QStringLiteral("B/dir2"))));
        EXPECT_TRUE(QFileInfo(home(QStringLiteral("B/dir2/link"))).isSymLink());
        EXPECT_FALSE(Files::exists(home(QStringLiteral("A/dir"))));
    }
}

TEST(FolderMovesTest, JournalCodecIsStrictAndRoundTrips) {
    const QList<FolderMove> records{
        FolderMove{QUuid::createUuid(),
                   std::nullopt,
                   QStringLiteral("/a/b.iso"),
                   {{QStringLiteral("/a/b.iso"), QStringLiteral("/q/b.iso")}},
                   QStringLiteral("TAG")},
        FolderMove{std::nullopt, QStringLiteral("pcsx2"), QStringLiteral("/Applications/PCSX2.app"), {}, std::nullopt},
    };
    // Encoding then decoding gives back equal records, including an absent gameID, an empty moves
    // list and an absent installation tag.
    EXPECT_EQ(decodeJournal(encodeJournal(records)), records);
    // The encoded journal is a single line with no newline.
    EXPECT_FALSE(encodeJournal(records).contains('\n'));
    // The gameID is written in the uuidText form.
    EXPECT_TRUE(encodeJournal({records[0]}).contains(uuidText(*records[0].gameID).toUtf8()));
    // Each text must be rejected: not an array, a non-object element, a missing oldPath, missing
    // moves, a non-string pair entry, an unparsable gameID, a non-string oldPath, and truncated
    // JSON.
    const char* bad[] = {
        "{}",
        "[1]",
        "[{\"moves\": []}]",
        "[{\"oldPath\": \"x\"}]",
        "[{\"oldPath\": \"x\", \"moves\": [[1]]}]",
        "[{\"oldPath\": \"x\", \"moves\": [], \"gameID\": \"nope\"}]",
        "[{\"oldPath\": 3, \"moves\": []}]",
        "[",
    };
    for (const char* text : bad) EXPECT_FALSE(decodeJournal(text).has_value()) << text;
    // An empty array is valid and gives zero records.
    EXPECT_EQ(decodeJournal("[]")->size(), 0);
}

TEST(FolderMovesTest, FolderPathRule) {
    const QString o = QStringLiteral("/Users/me/VuzedEza"), n = QStringLiteral("/Users/me/Quelm");
    struct Row {
        QString path, expected;
    } rows[] = {
        {o, n},
        {o + QStringLiteral("/PS2/game.iso"), n + QStringLiteral("/PS2/game.iso")},
        {QStringLiteral("/Users/me/VuzedEza Games/x.iso"), QStringLiteral("/Users/me/VuzedEza Games/x.iso")},
        {QStringLiteral("/Users/me/vuzedeza/x.iso"), QStringLiteral("/Users/me/vuzedeza/x.iso")},
        {QStringLiteral("/elsewhere"), QStringLiteral("/elsewhere")},
    };
    // A path is rewritten only when it equals the old folder or lies under it as a whole
    // component; a sibling that merely shares the prefix, a path differing in letter case, and
    // unrelated paths stay as they are.
    for (const Row& row : rows) EXPECT_EQ(rewriteFolderPath(row.path, o, n), row.expected) << row.path.toStdString();
    // Canonically equivalent texts are equal: a decomposed "é" in the path matches a precomposed one.
    const QString composed = QStringLiteral("/Users/me/Jeux\u00E9");
    const QString decomposed = QStringLiteral("/Users/me/Jeuxe\u0301/a.iso");
    // The old folder is written with precomposed é and the path with e plus a combining accent;
    // they still match, and the remainder is kept.
    EXPECT_EQ(rewriteFolderPath(decomposed, composed, n), n + QStringLiteral("/a.iso"));
    EXPECT_TRUE(pathInside(decomposed, composed));
    // pathInside is strict: a folder is not inside itself.
    EXPECT_FALSE(pathInside(composed, composed));
    // Dot segments are resolved before the containment test.
    EXPECT_TRUE(pathInside(QStringLiteral("/q/./Games/../Games/x"), QStringLiteral("/q")));
}
