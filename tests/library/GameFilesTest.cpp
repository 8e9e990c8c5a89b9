// Which file of a dropped folder stands for the game, and the cue sheet preferred to a raw track.

#include "library/GameFiles.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace quelm {
namespace {

// Each test works inside a folder named "drop" under the test home that HomeTest provides, and the
// table test rebuilds it for each row.
class GameFilesTest : public test::HomeTest {
protected:
    QString folder() { return home(QStringLiteral("drop")); }
    // Builds the dropped folder from relative names: a name ending in '/' becomes an empty folder
    // and any other name becomes a file holding "x". Entries therefore differ only by name and
    // kind, never by content.
    void make(const QStringList& relative) {
        for (const QString& r : relative) {
            const QString path = folder() + QLatin1Char('/') + r;
            if (r.endsWith(QLatin1Char('/')))
                QDir().mkpath(path);
            else
                test::writeFile(path, "x");
        }
        // Made last so that an empty list still leaves the dropped folder in place; a missing
        // folder is a separate case with its own rule below.
        QDir().mkpath(folder());
    }
    // The found entry relative to the dropped folder; "" when none.
    QString found(const QStringList& extensions) {
        // findGameFiles returns an absolute path, and relativeFilePath turns "<drop>/a/game.iso"
        // into "a/game.iso", so rows can name the expected entry as it was written.
        const std::optional<QString> hit = findGameFiles(folder(), extensions);
        return hit ? QDir(folder()).relativeFilePath(*hit) : QString();
    }
};

// Extensions are given in lower case without the dot; the "extension in any case" row shows that
// GAME.ISO still matches "iso".
const QStringList kPS1{"iso", "chd", "cue", "bin", "img", "m3u", "pbp"};
const QStringList kPS4{"bin", "elf"};
const QStringList kN64{"z64", "n64", "v64", "zip"};

struct Case {
    const char* name;
    QStringList files;
    QStringList extensions;
    QString expected;
};

// The rows cover these rules: a cue sheet hides the track with its base name, a playlist ranks
// first, and eboot.bin wins at the shallowest depth. Ties go to name order, which ignores case and
// reads digits as numbers (Disc 2 before Disc 10). Only the folder and its direct subfolders are
// searched, and hidden files and folders are skipped.
TEST_F(GameFilesTest, PicksTheFileThatStandsForTheGame) {
    const Case cases[] = {
        {"sheet beside its track", {"Game.cue", "Game.bin"}, kPS1, "Game.cue"},
        {"sheet over named tracks", {"Game (Track 1).bin", "Game (Track 2).bin", "Game.cue"}, kPS1, "Game.cue"},
        {"playlist first", {"Disc 1.cue", "Disc 2.cue", "Game.m3u"}, kPS1, "Game.m3u"},
        {"discs by name", {"Disc 2.cue", "Disc 1.cue"}, kPS1, "Disc 1.cue"},
        {"numbers as numbers", {"Disc 10.iso", "Disc 2.iso"}, kPS1, "Disc 2.iso"},
        {"case-insensitive names", {"b.iso", "A.iso"}, kPS1, "A.iso"},
        {"unranked tie by name", {"Zelda.z64", "Mario.n64"}, kN64, "Mario.n64"},
        {"eboot wins", {"aaa.elf", "EBOOT.BIN", "sce_module/libc.prx"}, kPS4, "EBOOT.BIN"},
        {"shallowest eboot", {"a/eboot.bin", "eboot.bin"}, kPS4, "eboot.bin"},
        {"eboot one level down", {"Game/eboot.bin", "x.elf"}, kPS4, "Game/eboot.bin"},
        {"eboot three levels down never", {"PS3_GAME/USRDIR/EBOOT.BIN"}, kPS4, ""},
        {"two levels only", {"a/b/game.iso"}, kPS1, ""},
        {"direct subfolder", {"a/game.iso"}, kPS1, "a/game.iso"},
        {"hidden skipped", {".game.iso"}, kPS1, ""},
        {"hidden folder skipped", {".cache/game.iso"}, kPS1, ""},
        {"extension in any case", {"GAME.ISO"}, kPS1, "GAME.ISO"},
        {"empty accepted list", {"game.iso"}, {}, ""},
        {"upper-case sheet hides its track", {"GAME.BIN", "GAME.CUE", "Other.img"}, kPS1, "GAME.CUE"},
        {"track without its sheet", {"Game.bin"}, kPS1, "Game.bin"},
        {"bundle counts as an entry", {"Game.app/Contents/Info.plist"}, {"app"}, "Game.app"},
        {"nothing accepted", {"readme.txt"}, kPS1, ""},
    };
    // Wiped before each row so that files left from earlier rows never compete with this row's
    // files.
    for (const Case& c : cases) {
        QDir(folder()).removeRecursively();
        make(c.files);
        EXPECT_EQ(found(c.extensions), c.expected) << c.name;
    }
}

// findGameFiles needs an existing folder: a missing path and a path to a plain file both give no
// result.
TEST_F(GameFilesTest, AMissingFolderOrAFileGivesNothing) {
    EXPECT_FALSE(findGameFiles(home(QStringLiteral("nowhere")), kPS1));
    const QString file = test::writeFile(home(QStringLiteral("game.iso")), "x");
    EXPECT_FALSE(findGameFiles(file, kPS1));
}

// A .bin track, in any case, gives way to a .cue with the same base name, whatever the case of its
// extension: Track.BIN finds Track.cue and UP.BIN finds UP.CUE. A lone track, or any other kind of
// image, comes back unchanged.
TEST_F(GameFilesTest, PrefersTheCueSheetBesideATrack) {
    make({"Track.BIN", "Track.cue", "Lone.bin", "UP.BIN", "UP.CUE", "image.iso"});
    const QString f = folder() + QLatin1Char('/');
    EXPECT_EQ(preferCueFile(f + "Track.BIN"), f + "Track.cue");
    EXPECT_EQ(preferCueFile(f + "Lone.bin"), f + "Lone.bin");
    EXPECT_EQ(preferCueFile(f + "UP.BIN"), f + "UP.CUE");
    EXPECT_EQ(preferCueFile(f + "image.iso"), f + "image.iso");
    // Other extensions come back without a look at the disk.
    EXPECT_EQ(preferCueFile(QStringLiteral("/nowhere/x.chd")), QStringLiteral("/nowhere/x.chd"));
}

// Trailing slashes are dropped before the last name is taken, so "/a/Games//" gives "Games"; "/"
// and the empty path both give "".
TEST(PathComponentTest, LastComponentIgnoresTrailingSlashes) {
    const struct {
        const char* path;
        const char* last;
    } cases[] = {
        {"/a/b.iso", "b.iso"}, {"/a/Games/", "Games"}, {"/a/Games//", "Games"}, {"b.iso", "b.iso"}, {"/", ""}, {"", ""},
        {"/top", "top"}};
    for (const auto& c : cases)
        EXPECT_EQ(lastPathComponent(QString::fromUtf8(c.path)), QString::fromUtf8(c.last)) << c.path;
}

} // namespace
} // namespace quelm
