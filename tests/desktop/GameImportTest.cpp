/*
 * Covers importing one dropped item into the library. importItem classifies a file, folder or app
 * bundle and, working asynchronously, answers a callback with an ImportResult: added, choose,
 * unknown, folder or switchGame. The fixture builds a LibraryStore on a JSON file under the test
 * home and waits for its start-up tasks. Every import is then awaited through the callback tied to
 * a context QObject, and when that context is destroyed its callback is not run.
 */
#include "desktop/GameImport.h"

#include "library/LibraryStore.h"
#include "platform/Background.h"
#include "support/SfoBytes.h"
#include "support/TestSupport.h"
#include "support/fakes/ManualScheduler.h"

#include <QDir>
#include <QObject>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

class GameImportTest : public test::HomeTest {
protected:
    // The store starts with pending tasks, so the fixture waits for them to drain before any test
    // counts games or saves.
    GameImportTest()
        : library(LibraryStore::Environment{home(QStringLiteral("library.json")), {}}) {
        EXPECT_TRUE(test::waitUntil([&] { return library.pendingTasks() == 0; }));
    }
    QString file(const QString& relative) { return test::writeFile(home(relative), "x"); }
    QString folder(const QString& relative) {
        QDir().mkpath(home(relative));
        return home(relative);
    }
    // If the callback never comes, the wait fails the test, and a default ImportResult is returned
    // so the caller can go on checking.
    ImportResult import(const QString& path) {
        std::optional<ImportResult> answer;
        importItem(library, &context, path, [&](ImportResult r) { answer = std::move(r); });
        EXPECT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
        return answer.value_or(ImportResult{});
    }
    // Builds an app bundle whose Info.plist carries the given identifier and name, the two values
    // the import reads for its title and console.
    QString appBundle(const QString& relative, const QString& identifier, const QString& name) {
        test::writeFile(home(relative + QStringLiteral("/Contents/Info.plist")),
                        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                       "<key>CFBundleIdentifier</key><string>%1</string>"
                                       "<key>CFBundleName</key><string>%2</string></dict></plist>\n")
                            .arg(identifier, name)
                            .toUtf8());
        return home(relative);
    }

    // Declared before library, so the scheduler exists for the store's whole life and is destroyed
    // after it.
    ScopedManualScheduler clock;
    LibraryStore library;
    QObject context;
};

} // namespace

TEST_F(GameImportTest, SwitchGamesAreRecognisedAndNeverAdded) {
    struct Case {
        QStringList files; // under the item's folder, or the item itself when `item` is empty
        QString item;
        bool isSwitch;
    };
    // A folder of .nsp files with readme or cover files beside them still counts as Switch, but
    // one .iso next to them stops it. Hidden files are ignored, and a dump laid out with
    // exefs/main.npdm counts even without any Switch extension.
    const Case cases[] = {
        {{"a/game.nsp"}, "a/game.nsp", true},
        {{"b/game.XCI"}, "b/game.XCI", true},
        {{"c/game.nup"}, "c/game.nup", true},
        // The compressed forms the Switch console lists.
        {{"d/game.nsz"}, "d/game.nsz", true},
        {{"e/game.xcz"}, "e/game.xcz", true},
        {{"f/base.nsp", "f/update.nsp", "f/readme.txt", "f/cover.png"}, "f", true},
        {{"g/base.nsp", "g/other.iso"}, "g", false},
        {{"h/readme.txt"}, "h", false},
        {{"i/dump/base/exefs/main.npdm", "i/dump/base/romfs/data.bin"}, "i/dump", true},
        {{"j/game.iso"}, "j/game.iso", false},
        {{"k/.hidden.iso", "k/game.nsp"}, "k", true},
    };
    for (const Case& c : cases) {
        // Files from earlier cases stay on disk. Each case uses its own letter folder so that
        // earlier files do not disturb it.
        for (const QString& f : c.files) file(f);
        EXPECT_EQ(isSwitchGame(home(c.item)), c.isSwitch) << c.item.toStdString();
        if (c.isSwitch) {
            const ImportResult r = import(home(c.item));
            EXPECT_EQ(r.kind, ImportResult::Kind::switchGame);
            EXPECT_EQ(r.path, home(c.item));
        }
    }
    EXPECT_FALSE(isSwitchGame(home(QStringLiteral("missing.nsp"))));
    // Every Switch import reports switchGame and adds nothing, so the library stays empty through
    // all the cases.
    EXPECT_TRUE(library.games().isEmpty());
}

TEST_F(GameImportTest, FilesByExtensionCuePreferenceAndHints) {
    const QString bin = file(QStringLiteral("PlayStation/Crash (USA).bin"));
    file(QStringLiteral("PlayStation/Crash (USA).cue"));
    // A .bin with a .cue of the same name is recorded as the .cue. The "PlayStation" folder picks
    // ps1, and "(USA)" is dropped from the title.
    ImportResult r = import(bin);
    ASSERT_EQ(r.kind, ImportResult::Kind::added);
    EXPECT_EQ(r.game.path, home(QStringLiteral("PlayStation/Crash (USA).cue")));
    EXPECT_EQ(r.game.consoleID, QStringLiteral("ps1"));
    EXPECT_EQ(r.game.title, QStringLiteral("Crash"));

    // A neutral folder inside a neutral folder: the candidates in catalogue order.
    r = import(file(QStringLiteral("stuff/more/disc.cue")));
    // With no hint from either folder, the user must choose. Candidates are in strictly increasing
    // catalogue order, and at least two of them exist.
    ASSERT_EQ(r.kind, ImportResult::Kind::choose);
    EXPECT_EQ(r.path, home(QStringLiteral("stuff/more/disc.cue")));
    ASSERT_GE(r.consoles.size(), 2);
    for (qsizetype i = 1; i < r.consoles.size(); ++i)
        EXPECT_LT(Console::catalog().indexOf(r.consoles[i - 1]), Console::catalog().indexOf(r.consoles[i]));
    // The hint of the folder above the file's own counts too.
    r = import(file(QStringLiteral("Dreamcast/disc 1/game.cue")));
    ASSERT_EQ(r.kind, ImportResult::Kind::added);
    EXPECT_EQ(r.game.consoleID, QStringLiteral("dc"));

    r = import(file(QStringLiteral("roms/Golden Sun [!].gba")));
    ASSERT_EQ(r.kind, ImportResult::Kind::added);
    EXPECT_EQ(r.game.consoleID, QStringLiteral("gba"));
    // The "[!]" tag is removed from the title just as the region in parentheses is.
    EXPECT_EQ(r.game.title, QStringLiteral("Golden Sun"));

    struct Unknown {
        QString file;
        QString text;
    };
    for (const Unknown& u : {Unknown{"x/README", "README"}, Unknown{"x/notes.TXT", "txt"},
                             // only a console without an emulator takes ".app"-less native formats
                             Unknown{"x/song.mp3", "mp3"}}) {
        r = import(file(u.file));
        EXPECT_EQ(r.kind, ImportResult::Kind::unknown);
        // The reported text is the extension as written but lowercased, or the file name when it
        // has no extension.
        EXPECT_EQ(r.text, u.text);
    }
    // Only Crash, the Dreamcast disc and Golden Sun were added. The choose and unknown results
    // added nothing.
    EXPECT_EQ(library.games().size(), 3);
}

TEST_F(GameImportTest, TheSamePathTwiceUpdatesTheEntry) {
    const QString path = file(QStringLiteral("roms/Metroid (Europe).gba"));
    const ImportResult first = import(path);
    GameEntry changed = first.game;
    changed.title = QStringLiteral("renamed");
    changed.favorite = true;
    // Stores a renamed favourite under the same id, so that the second import meets an existing
    // entry for this path.
    library.setGame(*library.index(first.game.id), changed);
    const ImportResult again = import(path);
    ASSERT_EQ(again.kind, ImportResult::Kind::added);
    EXPECT_EQ(again.game.id, first.game.id);
    // Importing again keeps the id and the favourite flag, but puts back the title parsed from the
    // file name.
    EXPECT_EQ(again.game.title, QStringLiteral("Metroid"));
    EXPECT_EQ(again.game.favorite, true);
    EXPECT_EQ(library.games().size(), 1);
}

TEST_F(GameImportTest, ApplicationsAndPS4Games) {
    const QString app = appBundle(QStringLiteral("Apps/Game.app"), QStringLiteral("org.nxnative.0100ABC"),
                                  QStringLiteral("Built Game"));
    ImportResult r = import(app);
    ASSERT_EQ(r.kind, ImportResult::Kind::added);
    EXPECT_EQ(r.game.title, QStringLiteral("Built Game"));
    // The title comes from the bundle's name and the console from its identifier. This identifier
    // maps to switch.
    EXPECT_EQ(r.game.consoleID, QStringLiteral("switch"));
    // A plain file named ".app" takes the same road.
    r = import(file(QStringLiteral("Apps/Plain.app")));
    ASSERT_EQ(r.kind, ImportResult::Kind::added);
    EXPECT_EQ(r.game.title, QStringLiteral("Plain"));
    EXPECT_EQ(r.game.consoleID, QStringLiteral("native"));
    // A folder named ".APP" is a folder to scan.
    file(QStringLiteral("Caps.APP/Mario.gba"));
    // The ".app" check applies only to files; a folder with that ending, in any case, is scanned
    // as a folder.
    r = import(home(QStringLiteral("Caps.APP")));
    EXPECT_EQ(r.kind, ImportResult::Kind::folder);

    // eboot.bin with its PARAM.SFO two folders up; and one without, which is any ".bin".
    test::writeFile(home(QStringLiteral("PS4/CUSA1/sce_sys/param.sfo")), test::ps4Sfo());
    r = import(file(QStringLiteral("PS4/CUSA1/eboot.bin")));
    ASSERT_EQ(r.kind, ImportResult::Kind::added);
    EXPECT_EQ(r.game.consoleID, QStringLiteral("ps4"));
    EXPECT_EQ(r.game.title, QStringLiteral("Bloodlines"));
    r = import(file(QStringLiteral("loose/eboot.bin")));
    // Without a PARAM.SFO, eboot.bin is treated like any other .bin and leads to a choice.
    EXPECT_EQ(r.kind, ImportResult::Kind::choose);
}

TEST_F(GameImportTest, FoldersAddNewGamesOnceWithOneWrite) {
    file(QStringLiteral("Library/GBA/a.gba"));
    file(QStringLiteral("Library/GBA/b.gba"));
    file(QStringLiteral("Library/Sub/c.gba"));
    file(QStringLiteral("Library/Sub/notes.zzz"));
    // The save count is read after setup, so each import's writes are measured from here.
    const qint64 saves = library.saveCount();
    ImportResult r = import(home(QStringLiteral("Library")));
    ASSERT_EQ(r.kind, ImportResult::Kind::folder);
    // Three .gba files in nested folders are added and notes.zzz is skipped. All of it is saved in
    // one write, and the imported folder is not kept as a ROM folder.
    EXPECT_EQ(r.added, 3);
    EXPECT_EQ(library.saveCount(), saves + 1);
    EXPECT_EQ(library.romFolders(), QStringList());
    const QString firstReport = library.scanReport().value_or(QString());
    EXPECT_TRUE(firstReport.startsWith(QStringLiteral("3 new games found"))) << firstReport.toStdString();

    // Everything known already: nothing added, the summary says 0, no write.
    r = import(home(QStringLiteral("Library")));
    EXPECT_EQ(r.added, 0);
    EXPECT_EQ(library.saveCount(), saves + 1);
    EXPECT_TRUE(library.scanReport()->startsWith(QStringLiteral("0 new games found")));

    // A folder and its subfolder imported at the same time add each shared file once.
    file(QStringLiteral("Two/Inner/d.gba"));
    file(QStringLiteral("Two/e.gba"));
    int answers = 0;
    // Both imports are started before either answers, so they run at the same time. d.gba lies
    // under both folders yet is added once, making five games with a, b, c and e.
    importItem(library, &context, home(QStringLiteral("Two")), [&](const ImportResult&) { ++answers; });
    importItem(library, &context, home(QStringLiteral("Two/Inner")), [&](const ImportResult&) { ++answers; });
    ASSERT_TRUE(test::waitUntil([&] { return answers == 2; }));
    EXPECT_EQ(library.games().size(), 5);
}

TEST_F(GameImportTest, AFolderImportAddsItsGamesAfterTheScreenIsGone) {
    file(QStringLiteral("Later/a.gba"));
    bool answered = false;
    {
        // The context dies at the closing brace, before the scan can answer.
        QObject screen;
        importItem(library, &screen, home(QStringLiteral("Later")), [&](const ImportResult&) { answered = true; });
    }
    ASSERT_TRUE(Background::waitUntilIdle());
    ASSERT_TRUE(test::waitUntil([&] { return library.games().size() == 1; }));
    // The games still reach the library, but the callback tied to the destroyed context is never
    // run.
    EXPECT_FALSE(answered);
}
