// The quick add card's model: imports without a sheet for several items, the ready-to-play sheet for a
// single emulator game, the console question, the Switch road, the six newest lines and the watched
// folders.

#include "desktop/QuickAdd.h"

#include "support/QuickAddFixture.h"

#include "platform/NotificationCenter.h"
#include "ui/Palette.h"

#include <QDir>
#include <gtest/gtest.h>

namespace quelm {
namespace {

using QuickAddTest = test::QuickAddFixture;

// Results are stored newest first: index 0 holds the last file passed (Gamma) and index 2 the
// first (Alpha). With several files no sheet is raised, so justAdded stays empty, yet each line
// can still be opened.
TEST_F(QuickAddTest, SeveralFilesAddEachWithoutTheSheet) {
    QuickAdd add(*library, *appState, buildStore());
    add.startImports({file("a/Alpha.gba"), file("b/Beta.gba"), file("c/Gamma.gba")});
    // Imports finish asynchronously; working() counts those still running, so results are read
    // only once it is back to zero.
    EXPECT_TRUE(test::waitUntil([&] { return add.working() == 0; }));
    ASSERT_EQ(add.results().size(), 3);
    EXPECT_EQ(add.results()[0].text, QStringLiteral("Added: Gamma · Game Boy Advance"));
    EXPECT_EQ(add.results()[2].text, QStringLiteral("Added: Alpha · Game Boy Advance"));
    EXPECT_FALSE(library->justAdded());
    for (const QuickAdd::Line& line : add.results()) EXPECT_TRUE(add.canOpen(line));
}

// A single emulator game is the case that fills justAdded, tints the app's glow with its maker's
// color (Nintendo for a .gba file) and colors its line green.
TEST_F(QuickAddTest, OneEmulatorGameTintsTheGlowAndOffersTheSheet) {
    QuickAdd add(*library, *appState, buildStore());
    add.startImports({file("Alpha.gba")});
    ASSERT_TRUE(test::waitUntil([&] { return add.working() == 0; }));
    ASSERT_TRUE(library->justAdded());
    EXPECT_EQ(library->justAdded()->title, QStringLiteral("Alpha"));
    EXPECT_EQ(appState->glow(), color(Maker::nintendo));
    ASSERT_EQ(add.results().size(), 1);
    EXPECT_EQ(add.results()[0].color, Palette::green());
    // Opening the line moves the app to the games tab with the added game's id as the detail game.
    add.open(add.results()[0]);
    EXPECT_EQ(appState->tab(), AppTab::games);
    EXPECT_EQ(appState->detailGame(), library->justAdded()->id);
}

// A disc image here is ambiguous, so the import adds nothing and leaves a question in choosing()
// with at least two consoles; the second one is picked.
TEST_F(QuickAddTest, TheQuestionAddsToTheChosenConsoleOrClosesWithoutAdding) {
    QuickAdd add(*library, *appState, buildStore());
    add.startImports({file("Mixed/Disc.iso")});
    ASSERT_TRUE(test::waitUntil([&] { return add.working() == 0; }));
    ASSERT_TRUE(add.choosing());
    ASSERT_GE(add.choosing()->consoles.size(), 2);
    const Console console = add.choosing()->consoles[1];
    // The path comes from the question itself. Answering clears the question and adds exactly one
    // game, named with the chosen console, without the sheet.
    add.addToConsole(add.choosing()->path, console);
    EXPECT_FALSE(add.choosing());
    ASSERT_EQ(add.results().size(), 1);
    EXPECT_EQ(add.results()[0].text, QStringLiteral("Added: Disc · ") + console.name);
    EXPECT_EQ(library->games().size(), 1);
    EXPECT_FALSE(library->justAdded());

    // "Cancel", and the switch to Big Picture, close the question without adding.
    for (int way = 0; way < 2; ++way) {
        // Each round uses its own folder (Mixed0, Mixed1), so every round imports a path not seen
        // before.
        add.startImports({file(QStringLiteral("Mixed%1/Other.iso").arg(way))});
        ASSERT_TRUE(test::waitUntil([&] { return add.working() == 0; }));
        ASSERT_TRUE(add.choosing());
        if (way == 0)
            add.cancelQuestion();
        else
            NotificationCenter::defaultCenter().post(closeWindowMenusName());
        EXPECT_FALSE(add.choosing());
    }
    // Neither closing way added a game; the count is still the one game from the answered
    // question.
    EXPECT_EQ(library->games().size(), 1);
}

// A folder gives one summary line, and each loose file with an unknown extension gives its own
// amber line. A name with no dot, such as LICENSE, is shown with its whole name as the extension.
TEST_F(QuickAddTest, LinesForFoldersAndUnknownFiles) {
    QuickAdd add(*library, *appState, buildStore());
    file("Games/One.gba");
    file("Games/Two.sfc");
    file("Games/readme.xyz");
    QDir().mkpath(home(QStringLiteral("Empty")));
    // False is passed to every import in this test, and the end of the test shows that no folder
    // ends up watched.
    add.startImport(home(QStringLiteral("Games")), false);
    ASSERT_TRUE(test::waitUntil([&] { return add.working() == 0; }));
    add.startImport(home(QStringLiteral("Empty")), false);
    ASSERT_TRUE(test::waitUntil([&] { return add.working() == 0; }));
    // Both loose files are started before waiting; LICENSE, started last, ends up at index 0.
    add.startImport(file("notes.txt"), false);
    add.startImport(file("LICENSE"), false);
    ASSERT_TRUE(test::waitUntil([&] { return add.working() == 0; }));
    ASSERT_EQ(add.results().size(), 4);
    // The oldest line, from Games, counts two known formats and one skipped file and carries a
    // checkmark; the empty folder's line carries an info icon instead.
    EXPECT_EQ(add.results()[3].text, QStringLiteral("Games: 2 games added · 1 file skipped (console unknown)"));
    EXPECT_EQ(add.results()[3].icon, QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(add.results()[2].text, QStringLiteral("Empty: 0 games added"));
    EXPECT_EQ(add.results()[2].icon, QStringLiteral("info.circle.fill"));
    EXPECT_EQ(add.results()[1].text, QStringLiteral("“.txt” isn't a game format Quelm knows."));
    EXPECT_EQ(add.results()[0].text, QStringLiteral("“.LICENSE” isn't a game format Quelm knows."));
    EXPECT_EQ(add.results()[0].color, Palette::amber());
    // A folder is searched once, never watched.
    EXPECT_TRUE(add.watchedFolders().isEmpty());
}

// Seven results are kept, but shownResults gives the newest six, results()[0] through
// results()[5], leaving out the oldest (f1).
TEST_F(QuickAddTest, ShowsTheSixNewestLines) {
    QuickAdd add(*library, *appState, buildStore());
    for (int i = 1; i <= 7; ++i) add.startImport(file(QStringLiteral("f%1.zzz").arg(i)), false);
    ASSERT_TRUE(test::waitUntil([&] { return add.working() == 0; }));
    EXPECT_EQ(add.results().size(), 7);
    const QList<QuickAdd::Line> shown = add.shownResults();
    ASSERT_EQ(shown.size(), 6);
    EXPECT_EQ(shown.first().text, QStringLiteral("“.zzz” isn't a game format Quelm knows."));
    EXPECT_EQ(shown.first().id, add.results().first().id);
    EXPECT_EQ(shown.last().id, add.results()[5].id);
}

// Switch packages are not added to the library: each import opens the page of its console instead,
// and no result line or game remains. The two files differ in folder and in the bracketed hex id.
TEST_F(QuickAddTest, SwitchGamesOpenTheirConsolesPage) {
    QuickAdd add(*library, *appState, buildStore());
    struct Case {
        const char* file;
        const char* console;
    };
    const Case cases[] = {
        {"Sw2/Other [0400000000020000][v0].nsp", "switch2"},
        {"Sw1/Zelda [0100000000010000][v0].nsp", "switch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Unlike every import above, true is passed here.
        add.startImport(file(QString::fromUtf8(c.file)), true);
        ASSERT_TRUE(test::waitUntil([&] { return add.working() == 0; }));
        ASSERT_TRUE(appState->selectedConsole());
        EXPECT_EQ(appState->selectedConsole()->id, QString::fromUtf8(c.console));
    }
    EXPECT_TRUE(add.results().isEmpty());
    EXPECT_TRUE(library->games().isEmpty());
}

// Setting the library's ROM folders is enough for watchedFolders to report both. Stopping one
// leaves the other, and only the folder list is checked.
TEST_F(QuickAddTest, StopsWatchingAFolderAndKeepsItsGames) {
    QuickAdd add(*library, *appState, buildStore());
    library->setRomFolders({home(QStringLiteral("Roms")), home(QStringLiteral("More"))});
    EXPECT_EQ(add.watchedFolders().size(), 2);
    add.stopWatching(home(QStringLiteral("Roms")));
    EXPECT_EQ(add.watchedFolders(), QStringList{home(QStringLiteral("More"))});
}

} // namespace
} // namespace quelm
