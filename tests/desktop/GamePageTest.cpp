/*
 * Checks the helpers behind a game's detail page: the stored tab and its titles, the accent
 * colour, the emulator and last-played lines, the stat tiles, the list and cover menus, the report
 * request and file presence. Each test starts with the manual scheduler's clock pinned to one
 * instant, so relative dates such as "yesterday" come out the same on every run. Settings are
 * written and read through UserDefaults under their raw keys. The cover menu is checked twice:
 * once from two flags, and once from files written at ArtworkStore's paths. Tests that switch the
 * language set it back to English before they end.
 */
#include "desktop/GamePage.h"

#include "l10n/Localization.h"
#include "library/LibraryStore.h"
#include "media/ArtworkStore.h"
#include "platform/UserDefaults.h"
#include "support/ScopedFoundEmulators.h"
#include "support/TestSupport.h"
#include "support/fakes/ManualScheduler.h"
#include "ui/Palette.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

// Every test gets the same fixed "now", so text derived from lastPlayed is deterministic.
class GamePageTest : public test::HomeTest {
protected:
    // The clock is set in the constructor so it is in place before any test body calls
    // quelm::now().
    GamePageTest() { clock.scheduler.setNow(Date::fromSecondsSinceReference(800000000)); }
    ScopedManualScheduler clock;
};

// Only the four exact raw values select a tab. Case variants, a leading space, the empty string
// and unknown names all fall back to play, just as an absent value does.
TEST_F(GamePageTest, TabIsOneStoredChoiceReadByExactRawValue) {
    EXPECT_EQ(storedDetailTab(), DetailTab::play); // nothing stored
    struct Case {
        const char* stored;
        DetailTab tab;
    };
    const Case cases[] = {{"play", DetailTab::play},    {"controller", DetailTab::controller},
                          {"stats", DetailTab::stats},  {"info", DetailTab::info},
                          {"Stats", DetailTab::play},   {"INFO", DetailTab::play},
                          {" stats", DetailTab::play},  {"", DetailTab::play},
                          {"settings", DetailTab::play}};
    for (const Case& c : cases) {
        // The raw string is written straight under kGamePageTabKey, bypassing storeDetailTab, so
        // the reader sees exactly these bytes.
        UserDefaults::standard().set(QString::fromLatin1(kGamePageTabKey), QString::fromLatin1(c.stored));
        EXPECT_EQ(storedDetailTab(), c.tab) << c.stored;
    }
    // storeDetailTab writes the lowercase raw value under "gamePageTab", which is the key the
    // reads above use.
    storeDetailTab(DetailTab::stats);
    EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("gamePageTab")), QStringLiteral("stats"));
    EXPECT_EQ(storedDetailTab(), DetailTab::stats);

    QStringList titles;
    // allDetailTabs fixes the shown order: play, controller, stats, info.
    for (DetailTab tab : allDetailTabs()) titles << detailTabTitle(tab);
    EXPECT_EQ(titles, (QStringList{"Play", "Controller", "Stats", "Info & files"}));
}

// The precedence is a cover tint if there is one, then the maker colour of a catalog console, then
// Palette::blue for anything else.
TEST_F(GamePageTest, AccentIsTheCoverTintElseTheMakerElseBlue) {
    const QColor tint(12, 200, 90);
    EXPECT_EQ(gamePageAccent(tint, QStringLiteral("ps2")), tint);
    // With no tint, the colour is taken from the catalog entry's maker, so ps2 follows whatever
    // maker the catalog gives it.
    EXPECT_EQ(gamePageAccent(std::nullopt, QStringLiteral("ps2")), color(Console::find(u"ps2")->maker));
    EXPECT_EQ(gamePageAccent(std::nullopt, QStringLiteral("n64")), color(Maker::nintendo));
    EXPECT_EQ(gamePageAccent(std::nullopt, QStringLiteral("zx81")), Palette::blue());
    EXPECT_EQ(gamePageAccent(std::nullopt, QStringLiteral("PS2")), Palette::blue()); // ids are exact
}

// pcsx2 is the only emulator reported as found while `found` is alive, so consoles needing another
// emulator read as not installed.
TEST_F(GamePageTest, EmulatorLine) {
    test::ScopedFoundEmulators found({QStringLiteral("pcsx2")});
    struct Case {
        const char* console;
        const char* path;
        const char* line;
    };
    // A ".app" suffix marks a native app only in lower case. gc has no found emulator, so it reads
    // as not installed. zx81 is not in the catalog and gives an empty line.
    const Case cases[] = {
        {"ps2", "/g/a.iso", "Runs with pcsx2"},
        {"ps2", "/Applications/Game.app", "Native app, no emulator"},
        {"ps2", "/Applications/Game.APP", "Runs with pcsx2"}, // the suffix test is case-sensitive
        {"gc", "/g/b.iso", "No emulator installed yet"},
        {"zx81", "/g/c.tzx", ""},
    };
    for (const Case& c : cases) {
        GameEntry game =
            GameEntry::make(QStringLiteral("G"), QString::fromLatin1(c.console), QString::fromLatin1(c.path));
        EXPECT_EQ(emulatorLine(game), QString::fromUtf8(c.line)) << c.console << " " << c.path;
    }
    // Every catalog console whose engine is nxnative reads as native whatever the file's suffix,
    // here ".nsp".
    for (const Console& console : Console::catalog())
        if (console.engine == Engine::nxnative)
            EXPECT_EQ(emulatorLine(GameEntry::make(QStringLiteral("G"), console.id, QStringLiteral("/g/x.nsp"))),
                      QStringLiteral("Native app, no emulator"));
}

// An unset lastPlayed gives "Never played yet". A date 86400 s before the fixed now reads as
// yesterday, and the text follows the current language.
TEST_F(GamePageTest, LastPlayedLine) {
    GameEntry game = GameEntry::make(QStringLiteral("G"), QStringLiteral("ps2"), QStringLiteral("/g/a.iso"));
    EXPECT_EQ(lastPlayedLine(game), QStringLiteral("Never played yet"));
    game.lastPlayed = quelm::now().addingSeconds(-86400);
    EXPECT_EQ(lastPlayedLine(game), QStringLiteral("Last played yesterday"));
    setCurrentLanguage(AppLanguage::french);
    EXPECT_EQ(lastPlayedLine(game), QStringLiteral("Dernière partie hier"));
    // The language is global, so it is set back to English for the tests that follow.
    setCurrentLanguage(AppLanguage::english);
}

// A zero play time shows as "0 min". Sessions are plain digits: 1234 under German stays "1234"
// with no group separator.
TEST_F(GamePageTest, TileValuesArePlainDigitsAndDurations) {
    GameEntry game = GameEntry::make(QStringLiteral("G"), QStringLiteral("ps2"), QStringLiteral("/g/a.iso"));
    EXPECT_EQ(playTimeValue(game), QStringLiteral("0 min"));
    EXPECT_EQ(sessionsValue(game), QStringLiteral("0"));
    game.sessionCount = 1234;
    setCurrentLanguage(AppLanguage::german);
    EXPECT_EQ(sessionsValue(game), QStringLiteral("1234"));
    setCurrentLanguage(AppLanguage::english);
}

// With no status, the label invites adding the game to a list; with a status, the label shows that
// list's title and symbol.
TEST_F(GamePageTest, ListMenuFollowsTheGamesList) {
    EXPECT_EQ(listMenuLabel(std::nullopt), (TitledSymbol{"Add to a list", "plus"}));
    EXPECT_EQ(listMenuLabel(GameStatus::backlog), (TitledSymbol{"To finish", "bookmark.fill"}));
    EXPECT_EQ(listMenuLabel(GameStatus::completed), (TitledSymbol{"Completed", "checkmark.seal.fill"}));
    // With no status, three items are offered in the order Playing, To finish, Completed, each
    // with its own symbol.
    const QList<ListMenuItem> off = listMenuItems(std::nullopt);
    ASSERT_EQ(off.size(), 3);
    EXPECT_EQ(off[0].label, (TitledSymbol{"Playing", "play.circle.fill"}));
    EXPECT_EQ(off[1].label, (TitledSymbol{"To finish", "bookmark.fill"}));
    EXPECT_EQ(off[2].label, (TitledSymbol{"Completed", "checkmark.seal.fill"}));
    // For backlog, the item of the current status swaps its symbol for "checkmark" while Playing
    // keeps its own.
    const QList<ListMenuItem> on = listMenuItems(GameStatus::backlog);
    EXPECT_EQ(on[1].label.symbol, QStringLiteral("checkmark"));
    EXPECT_EQ(on[0].label.symbol, QStringLiteral("play.circle.fill"));
}

// When the first flag is false, only "Choose my own cover" is offered, whatever the second flag.
// The second flag adds only the "Frame the cover" entry.
TEST_F(GamePageTest, CoverEntriesAndTheirConditions) {
    auto titles = [](const QList<CoverMenuItem>& items) {
        QStringList out;
        for (const CoverMenuItem& item : items) out << item.label.title;
        return out;
    };
    EXPECT_EQ(titles(coverMenuItems(false, false)), QStringList{"Choose my own cover"});
    EXPECT_EQ(titles(coverMenuItems(false, true)), QStringList{"Choose my own cover"});
    EXPECT_EQ(titles(coverMenuItems(true, true)),
              (QStringList{"Change cover", "Frame the cover", "Go back to the automatic cover"}));
    EXPECT_EQ(titles(coverMenuItems(true, false)), (QStringList{"Change cover", "Go back to the automatic cover"}));
    // The framing entry sits between change and revert and uses the "crop" symbol.
    EXPECT_EQ(coverMenuItems(true, true)[1].label.symbol, QStringLiteral("crop"));

    // From the files: an own cover with its kept source, then the source deleted.
    const QUuid id = QUuid::createUuid();
    // The file-based overload reads both flags from disk. With no user cover file, the game gets
    // the same single entry as the false-false case.
    EXPECT_EQ(titles(coverMenuItems(id)), QStringList{"Choose my own cover"});
    test::writeFile(ArtworkStore::userCoverPath(id), "png");
    test::writeFile(ArtworkStore::coverSourcePath(id), "png");
    // With both the user cover and its source present, all three entries appear.
    EXPECT_EQ(coverMenuItems(id).size(), 3);
    QFile::remove(ArtworkStore::coverSourcePath(id));
    // Once only the source is removed, framing drops out and the other two entries stay.
    EXPECT_EQ(titles(coverMenuItems(id)), (QStringList{"Change cover", "Go back to the automatic cover"}));
}

// Two calls for the same game give distinct request ids. Each request carries the game's id, the
// game category and an empty note.
TEST_F(GamePageTest, ReportRequestIsAboutTheGame) {
    const QUuid id = QUuid::createUuid();
    const ReportRequest first = gameReportRequest(id);
    const ReportRequest second = gameReportRequest(id);
    EXPECT_EQ(first.gameID, id);
    EXPECT_EQ(first.category, BugReport::Category::game);
    EXPECT_TRUE(first.note.isEmpty());
    EXPECT_NE(first.id, second.id);
}

// gameFilePresent is false until the path exists. It is true for a regular file and also for a
// directory, such as a ".app" bundle made with mkpath.
TEST_F(GamePageTest, FilePresenceCountsFolders) {
    GameEntry game = GameEntry::make(QStringLiteral("G"), QStringLiteral("ps2"), home(QStringLiteral("a.iso")));
    EXPECT_FALSE(gameFilePresent(game));
    test::writeFile(game.path.toString(), "x");
    EXPECT_TRUE(gameFilePresent(game));
    game.path = home(QStringLiteral("Bundle.app"));
    QDir().mkpath(game.path.toString());
    EXPECT_TRUE(gameFilePresent(game));
}

} // namespace
