/*
 * Tests companionFiles: given a cue sheet, GDI file or m3u playlist, it returns the existing files
 * the list names, as paths inside the Games folder under the test home. Playlists are followed
 * into nested lists depth-first, keeping list order. Each file appears once. The cases cover
 * quoted and Latin-1 names, entries that leave the folder or name directories, links or the list
 * itself, lists that name each other, and the size cap on lists.
 */
#include "library/CompanionFiles.h"

#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace quelm;
using quelm::test::writeFile;

namespace {

// dir() is the Games folder the lists live in. write creates a file there, with "x" unless given
// text, and returns its full path. paths builds the expected result from names relative to that
// folder.
class CompanionFilesTest : public quelm::test::HomeTest {
protected:
    QString dir() const { return home(QStringLiteral("Games")); }
    QString at(const QString& name) const { return dir() + QLatin1Char('/') + name; }
    QString write(const QString& name, const QByteArray& text = "x") { return writeFile(at(name), text); }
    QStringList paths(std::initializer_list<const char*> names) const {
        QStringList out;
        for (const char* n : names) out.append(at(QString::fromUtf8(n)));
        return out;
    }
};

} // namespace

// The keyword is matched in any case after leading spaces. Track3.bin is written before the call,
// so it is left out only because its name is unquoted. A repeated track appears once. A non-list
// file and a missing list both give empty.
TEST_F(CompanionFilesTest, CueSheetTracks) {
    write(QStringLiteral("Track 1.bin"));
    write(QStringLiteral("Track 2.bin"));
    const QString cue = write(QStringLiteral("Game.cue"),
                              "REM comment\r\n"
                              "  file \"Track 1.bin\" BINARY\r\n"
                              "  TRACK 01 MODE2/2352\r\n"
                              "FILE \"Track 2.bin\" BINARY\r\n"
                              "FILE Track3.bin BINARY\r\n" // unquoted: names nothing
                              "FILE \"Missing.bin\" BINARY\r\n" // does not exist
                              "FILE \"Track 1.bin\" BINARY\r\n"); // listed once
    write(QStringLiteral("Track3.bin"));
    EXPECT_EQ(companionFiles(cue), paths({"Track 1.bin", "Track 2.bin"}));
    EXPECT_TRUE(companionFiles(at(QStringLiteral("Track 1.bin"))).isEmpty()) << "not a list";
    EXPECT_TRUE(companionFiles(at(QStringLiteral("Nothing.cue"))).isEmpty()) << "unreadable";
}

// The extension is recognised in upper case, and the file name comes after four numeric fields.
// Quotes allow a space in the name. The byte E4 is read as Latin-1 ä, matching the file written
// under its UTF-8 name.
TEST_F(CompanionFilesTest, GdiTracksWithQuotedNamesAndLatin1Text) {
    write(QStringLiteral("track01.bin"));
    write(QStringLiteral("track 02.raw"));
    write(QStringLiteral("tr\u00e4ck03.bin"));
    const QString gdi = write(QStringLiteral("Disc.GDI"),
                              QByteArray("3\n"
                                         "1 0 4 2352 track01.bin 0\n"
                                         "2 600 0 2352 \"track 02.raw\" 0\n"
                                         "3 45000 4 2352 tr\xe4"
                                         "ck03.bin 0\n" // Latin-1, not UTF-8
                                         "4 0 4 2352 short\n"));
    EXPECT_EQ(companionFiles(gdi), paths({"track01.bin", "track 02.raw", "tr\u00e4ck03.bin"}));
}

TEST_F(CompanionFilesTest, PlaylistsAreFollowedIntoNestedLists) {
    write(QStringLiteral("Disc 1.bin"));
    write(QStringLiteral("Disc 2.bin"));
    write(QStringLiteral("Shared.bin"));
    write(QStringLiteral("Disc 1.cue"), "FILE \"Disc 1.bin\" BINARY\nFILE \"Shared.bin\" BINARY\n");
    write(QStringLiteral("Disc 2.cue"), "FILE \"Disc 2.bin\" BINARY\nFILE \"Shared.bin\" BINARY\n");
    write(QStringLiteral("sub/Extra.cue"), "FILE \"Extra.bin\" BINARY\n");
    write(QStringLiteral("sub/Extra.bin"));
    write(QStringLiteral("inner.m3u"), "sub/Extra.cue\n");
    const QString m3u = write(QStringLiteral("Game.m3u"), "#EXTM3U\nDisc 1.cue\n\n  Disc 2.cue\t\ninner.m3u\n");
    // Each list entry is followed at once by its own contents. Shared.bin appears only under Disc
    // 1. The tab, leading spaces, blank line and #EXTM3U header add nothing. Extra.bin is resolved
    // against sub/, the folder of the cue that names it.
    EXPECT_EQ(companionFiles(m3u), paths({"Disc 1.cue", "Disc 1.bin", "Shared.bin", "Disc 2.cue", "Disc 2.bin",
                                          "inner.m3u", "sub/Extra.cue", "sub/Extra.bin"}));
}

TEST_F(CompanionFilesTest, HostileEntriesDoNotCount) {
    writeFile(home(QStringLiteral("secret.txt")), "s");
    writeFile(home(QStringLiteral("Other/data.bin")), "s");
    write(QStringLiteral("ok.bin"));
    write(QStringLiteral("folder.bin/inside"));
    QFile::link(home(QStringLiteral("secret.txt")), at(QStringLiteral("link.bin")));
    // Every entry but ok.bin is refused: paths that climb out through .. (plain, absolute or via
    // sub/), the . and .. folders themselves, the folder.bin directory, link.bin (which points
    // outside), and the playlist naming itself by either spelling.
    const QString m3u =
        write(QStringLiteral("Evil.m3u"), QByteArray("../secret.txt\n") + home(QStringLiteral("secret.txt")).toUtf8() +
                                              "\n"
                                              "sub/../../secret.txt\n"
                                              "..\n"
                                              ".\n"
                                              "folder.bin\n"
                                              "link.bin\n"
                                              "../Other/data.bin\n"
                                              "Evil.m3u\n"
                                              "./Evil.m3u\n"
                                              "ok.bin\n");
    EXPECT_EQ(companionFiles(m3u), paths({"ok.bin"}));
}

TEST_F(CompanionFilesTest, ListsThatNameEachOtherAreFollowedOnce) {
    write(QStringLiteral("a.bin"));
    write(QStringLiteral("b.bin"));
    const QString a = write(QStringLiteral("A.m3u"), "B.m3u\na.bin\nA.m3u\n");
    write(QStringLiteral("B.m3u"), "A.m3u\nb.bin\nB.m3u\n");
    // A names B, so B's contents come first. Each list is read once, so the A.m3u and B.m3u self
    // and cross entries add nothing more, and only a.bin follows.
    EXPECT_EQ(companionFiles(a), paths({"B.m3u", "b.bin", "a.bin"}));
    // A cue sheet that names itself as a track.
    const QString cue = write(QStringLiteral("Self.cue"), "FILE \"Self.cue\" BINARY\nFILE \"a.bin\" BINARY\n");
    // The cue's own name is never a track, so only a.bin is returned.
    EXPECT_EQ(companionFiles(cue), paths({"a.bin"}));
}

TEST_F(CompanionFilesTest, OversizedListsAreNotRead) {
    write(QStringLiteral("a.bin"));
    QByteArray text("a.bin\n");
    // The list is 6 + maxCompanionListSize bytes, just over the cap. None of it is read, not even
    // the valid a.bin on its first line.
    text.append(QByteArray(maxCompanionListSize, '#'));
    const QString m3u = write(QStringLiteral("Huge.m3u"), text);
    EXPECT_TRUE(companionFiles(m3u).isEmpty());
}
