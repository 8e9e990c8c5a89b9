/*
 * Checks the library grid and sidebar helpers: sort raw values, labels and the stored sort, the
 * order each sort gives, console ordering, search combined with console and list filters, chip
 * counts, offered consoles, sidebar sections and the stored sidebar filter. Most cases run twice,
 * once through free functions over a plain list of games and once through LibraryQueries over a
 * LibraryStore holding the same games, and the two must agree. LibraryQueries must also follow
 * later changes to the store and to its running games at once. The last tests compare
 * LibraryQueries with the direct computation over 400 mixed games, and load a hand-edited
 * library.json holding one 50 MB title.
 */
#include "desktop/LibraryFilters.h"

#include "library/LibraryStore.h"
#include "library/PlaySessions.h"
#include "platform/UserDefaults.h"
#include "support/HomeLibrary.h"
#include "support/TestSupport.h"
#include "support/fakes/ManualScheduler.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

QStringList filterTitles(const QList<GameEntry>& games) {
    QStringList out;
    for (const GameEntry& g : games) out.append(g.title.toString());
    return out;
}

// Each section writes its console id followed by ':' as a marker, then its titles, so both the
// section order and the order within a section are compared.
QStringList titlesOf(const QList<ConsoleGames>& sections) {
    QStringList out;
    for (const ConsoleGames& s : sections) {
        out.append(s.console.id + QLatin1Char(':'));
        for (const GameEntry& g : s.games) out.append(g.title.toString());
    }
    return out;
}
// Sidebar sections hold places, so they are copied into plain lists first in order to reuse the
// helper above.
QStringList titlesOf(const QList<SidebarSection>& sections) {
    QList<ConsoleGames> copies;
    for (const SidebarSection& s : sections) copies.append({s.console, s.games.toList()});
    return titlesOf(copies);
}

// The path is built from the title and console, so games in these tests differ by path whenever
// they differ by title or console.
GameEntry filterGame(const QString& title, const QString& console = QStringLiteral("gba")) {
    return GameEntry::make(title, console, QStringLiteral("/g/") + title + QLatin1Char('.') + console);
}

// Days are counted back from the fixed instant the fixture sets as now, so daysAgo(0) is now
// itself.
Date daysAgo(double days) { return Date::fromSecondsSinceReference(800000000 - days * 86400); }

class LibraryFiltersTest : public test::HomeTest {
protected:
    LibraryFiltersTest() { clock.scheduler.setNow(daysAgo(0)); }
    ScopedManualScheduler clock;
};

} // namespace

// Every sort round-trips through its raw value. The label matches the raw value for every sort
// except console, whose label is longer.
TEST_F(LibraryFiltersTest, GameSortRawValuesLabelsAndStoredSetting) {
    EXPECT_EQ(rawValue(GameSort::title), QStringLiteral("Name (A\u2013Z)"));
    EXPECT_EQ(label(GameSort::console), QStringLiteral("By console (oldest first)"));
    EXPECT_EQ(rawValue(GameSort::console), QStringLiteral("Console"));
    for (GameSort sort : allGameSorts()) {
        if (sort != GameSort::console) {
            EXPECT_EQ(label(sort), rawValue(sort));
        }
        EXPECT_EQ(gameSortFromRawValue(rawValue(sort)), sort);
    }
    struct Case {
        QVariant stored;
        GameSort read;
    };
    // Only an exact raw value is read back. A missing value, the console label text, a case
    // variant and a non-string value all fall back to title.
    const Case cases[] = {
        {QVariant(), GameSort::title},
        {QStringLiteral("Console"), GameSort::console},
        {QStringLiteral("By console (oldest first)"), GameSort::title},
        {QStringLiteral("Most played"), GameSort::played},
        {QStringLiteral("most played"), GameSort::title},
        {3, GameSort::title},
    };
    for (const Case& c : cases) {
        UserDefaults::standard().set(QString::fromLatin1(kGameSortKey), c.stored);
        EXPECT_EQ(storedGameSort(), c.read) << c.stored.toString().toStdString();
    }
    // storeGameSort writes the raw value, not the label, under "gameSort".
    storeGameSort(GameSort::recent);
    EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("gameSort")), QStringLiteral("Recently played"));
    EXPECT_EQ(storedGameSort(), GameSort::recent);
}

TEST_F(LibraryFiltersTest, SortOrdersAndTheirTies) {
    QList<GameEntry> games{filterGame(QStringLiteral("cherry")), filterGame(QStringLiteral("apple")),
                           filterGame(QStringLiteral("Banana")), filterGame(QStringLiteral("Zelda"))};
    // recent: yesterday before last week, never played last; never-played ties by plain text order.
    games[0].lastPlayed = daysAgo(7);
    games[2].lastPlayed = daysAgo(1);
    // played: unset counts 0; equal play time by title.
    games[0].playSeconds = 100;
    games[3].playSeconds = 100;
    // added: same instant for apple and Banana keeps library order.
    games[1].addedAt = daysAgo(3);
    games[2].addedAt = daysAgo(3);
    games[0].addedAt = daysAgo(5);
    games[3].addedAt = daysAgo(1);
    struct Case {
        GameSort sort;
        QStringList order;
    };
    // Title order ignores case. For recent, Zelda comes before apple because 'Z' precedes 'a' in
    // plain code-unit order. For added, newest comes first. For played, cherry and Zelda both have
    // 100 s and are ordered by title, and apple and Banana both count 0.
    const Case cases[] = {
        {GameSort::title, {"apple", "Banana", "cherry", "Zelda"}},
        {GameSort::recent, {"Banana", "cherry", "Zelda", "apple"}},
        {GameSort::added, {"Zelda", "apple", "Banana", "cherry"}},
        {GameSort::played, {"cherry", "Zelda", "apple", "Banana"}},
    };
    LibraryStore library(LibraryStore::Environment{});
    library.setGames(games);
    LibraryQueries queries(library);
    for (const Case& c : cases) {
        GridQuery query;
        query.sort = c.sort;
        EXPECT_EQ(filterTitles(visibleGames(games, query)), c.order) << rawValue(c.sort).toStdString();
        EXPECT_EQ(filterTitles(queries.visibleGames(query)), c.order) << rawValue(c.sort).toStdString();
    }
}

// Catalog consoles come first (nes before ps2), with titles ordered regardless of case (A before
// b). Unknown ids come last and are ordered by title alone (w before x), whatever the unknown id.
TEST_F(LibraryFiltersTest, ConsoleOrderPutsUnknownConsolesLastAndTiesByTitle) {
    const QList<GameEntry> games{
        filterGame(QStringLiteral("b"), QStringLiteral("ps2")), filterGame(QStringLiteral("x"), QStringLiteral("nope")),
        filterGame(QStringLiteral("A"), QStringLiteral("ps2")), filterGame(QStringLiteral("z"), QStringLiteral("nes")),
        filterGame(QStringLiteral("w"), QStringLiteral("also-unknown"))};
    GridQuery query;
    query.sort = GameSort::console;
    const QStringList expected{"z", "A", "b", "w", "x"};
    EXPECT_EQ(filterTitles(visibleGames(games, query)), expected);
    LibraryStore library(LibraryStore::Environment{});
    library.setGames(games);
    LibraryQueries queries(library);
    EXPECT_EQ(filterTitles(queries.visibleGames(query)), expected);
}

TEST_F(LibraryFiltersTest, SearchAndFiltersWorkTogether) {
    QList<GameEntry> games{filterGame(QStringLiteral("The Legend of Zelda"), QStringLiteral("nes")),
                           filterGame(QStringLiteral("Pokémon Red"), QStringLiteral("gb")),
                           filterGame(QStringLiteral("Mario Kart 8"), QStringLiteral("wiiu")),
                           filterGame(QStringLiteral("Zelda Minish Cap")),
                           filterGame(QStringLiteral("Zelda Four Swords")),
                           filterGame(QStringLiteral("Golden Sun"))};
    games[3].favorite = true;
    games[4].favorite = false;
    games[5].favorite = true;
    games[5].status = GameStatus::backlog;
    struct Case {
        std::optional<QString> console;
        ListFilter list;
        QString search;
        QStringList shown;
    };
    // Search ignores case and accents ("pokemon" finds "Pokémon Red") and takes several words.
    // "!!" finds nothing here, unlike the sidebar search. The console filter needs the exact id,
    // so "GBA" matches nothing.
    const Case cases[] = {
        {{}, ListFilter::all(), "zelda", {"The Legend of Zelda", "Zelda Four Swords", "Zelda Minish Cap"}},
        {{}, ListFilter::all(), "pokemon", {"Pokémon Red"}},
        {{}, ListFilter::all(), "mario kart", {"Mario Kart 8"}},
        {{}, ListFilter::all(), "!!", {}},
        {QStringLiteral("gba"), ListFilter::favorites(), "zel", {"Zelda Minish Cap"}},
        {{}, ListFilter::withStatus(GameStatus::backlog), "", {"Golden Sun"}},
        {{}, ListFilter::withStatus(GameStatus::playing), "", {}},
        {QStringLiteral("GBA"), ListFilter::all(), "", {}},
    };
    LibraryStore library(LibraryStore::Environment{});
    library.setGames(games);
    LibraryQueries queries(library);
    for (const Case& c : cases) {
        // The fields are given in order: console, list filter, search text, sort.
        const GridQuery query{c.console, c.list, c.search, GameSort::title};
        EXPECT_EQ(filterTitles(visibleGames(games, query)), c.shown) << c.search.toStdString();
        EXPECT_EQ(filterTitles(queries.visibleGames(query)), c.shown) << c.search.toStdString();
    }
}

TEST_F(LibraryFiltersTest, CountsAndOfferedConsolesCoverTheWholeLibrary) {
    QList<GameEntry> games{filterGame(QStringLiteral("a"), QStringLiteral("ps2")),
                           filterGame(QStringLiteral("b"), QStringLiteral("nes")),
                           filterGame(QStringLiteral("c"), QStringLiteral("unknown")), filterGame(QStringLiteral("d"))};
    games[0].favorite = true;
    games[1].favorite = true;
    games[2].status = GameStatus::completed;
    games[3].status = GameStatus::completed;
    // Both counts are taken over the whole library, including the game whose console is unknown.
    // The favorites field is one of them.
    EXPECT_EQ(chipCounts(games), (ChipCounts{2, 0, 0, 2}));
    QStringList ids;
    for (const Console& c : offeredConsoles(games)) ids << c.id;
    // offeredConsoles leaves out the unknown id and lists nes, ps2 and gba in that order.
    EXPECT_EQ(ids, (QStringList{"nes", "ps2", "gba"}));

    LibraryStore library(LibraryStore::Environment{});
    library.setGames(games);
    LibraryQueries queries(library);
    EXPECT_EQ(queries.chipCounts(), chipCounts(games));
    EXPECT_EQ(queries.offeredConsoles().size(), 3);
    // A change of the library is seen at once.
    library.toggleFavorite(games[2].id);
    EXPECT_EQ(queries.chipCounts().favorites, 3);
    // games[0] was the only ps2 game, so removing it leaves two consoles to offer.
    library.remove(games[0].id);
    EXPECT_EQ(queries.offeredConsoles().size(), 2);
}

TEST_F(LibraryFiltersTest, SidebarMatchingAndSections) {
    QList<GameEntry> games{filterGame(QStringLiteral("Élan"), QStringLiteral("ps2")),
                           filterGame(QStringLiteral("beta"), QStringLiteral("ps2")),
                           filterGame(QStringLiteral("Alpha"), QStringLiteral("nes")),
                           filterGame(QStringLiteral("Orphan"), QStringLiteral("unknown")),
                           filterGame(QStringLiteral("Running"), QStringLiteral("ps2"))};
    games[1].lastPlayed = daysAgo(2);
    games[0].lastPlayed = daysAgo(1);
    games[2].favorite = true;
    const QSet<QUuid> running{games[4].id};
    struct Case {
        SidebarFilter filter;
        QString search;
        QStringList sections;
    };
    // Within a section, titles ignore accents (beta, Élan, Running). Recent orders by date (Élan 1
    // day, beta 2 days) and includes Running, a game with no lastPlayed that is in the running
    // set. The unknown-console game matches but gets no section.
    const Case cases[] = {
        {SidebarFilter::all, "", {"nes:", "Alpha", "ps2:", "beta", "Élan", "Running"}},
        {SidebarFilter::all, "ELAN", {"ps2:", "Élan"}},
        // A search without letters or digits matches every game here.
        {SidebarFilter::all, "?!", {"nes:", "Alpha", "ps2:", "beta", "Élan", "Running"}},
        {SidebarFilter::favorites, "", {"nes:", "Alpha"}},
        {SidebarFilter::recent, "", {"ps2:", "Élan", "beta", "Running"}},
        {SidebarFilter::all, "orphan", {}},
    };
    LibraryStore library(LibraryStore::Environment{});
    library.setGames(games);
    // The store's running set is given the same id as the free functions, so both paths see
    // Running as running.
    library.sessions().setRunning(running);
    LibraryQueries queries(library);
    for (const Case& c : cases) {
        const QList<GameEntry> matching = matchingGames(games, running, c.filter, c.search);
        EXPECT_EQ(titlesOf(sidebarSections(matching, c.filter)), c.sections) << c.search.toStdString();
        EXPECT_EQ(titlesOf(queries.sections(c.filter, c.search)), c.sections) << c.search.toStdString();
    }
    // The orphan does match the search; only sidebarSections leaves it out.
    EXPECT_EQ(matchingGames(games, running, SidebarFilter::all, QStringLiteral("orphan")).size(), 1);
    // The running games are part of what the kept sections depend on.
    library.sessions().setRunning({});
    EXPECT_EQ(titlesOf(queries.sections(SidebarFilter::recent, {})), (QStringList{"ps2:", "Élan", "beta"}));
}

TEST_F(LibraryFiltersTest, SidebarFilterSetting) {
    struct Case {
        QVariant stored;
        SidebarFilter read;
    };
    // Only the exact lowercase raw values are read back. "Recent" and a bool fall back to all.
    const Case cases[] = {{QVariant(), SidebarFilter::all},
                          {QStringLiteral("favorites"), SidebarFilter::favorites},
                          {QStringLiteral("recent"), SidebarFilter::recent},
                          {QStringLiteral("Recent"), SidebarFilter::all},
                          {true, SidebarFilter::all}};
    for (const Case& c : cases) {
        UserDefaults::standard().set(QString::fromLatin1(kSidebarFilterKey), c.stored);
        EXPECT_EQ(storedSidebarFilter(), c.read);
    }
    // The filter is stored under "librarySidebarFilter", not under the constant's name.
    storeSidebarFilter(SidebarFilter::favorites);
    EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("librarySidebarFilter")), QStringLiteral("favorites"));
}

TEST_F(LibraryFiltersTest, KeptResultsMatchTheDirectComputationOverAMixedLibrary) {
    QList<GameEntry> games;
    const QStringList consoles{"nes", "ps2", "gba", "unknown", "switch"};
    // Titles start with a letter picked by (i*7) % 26 and end with i % 37, so many titles repeat.
    // The consoles cycle through five ids, one of them unknown, with staggered play dates, play
    // times, added days and favourites.
    for (int i = 0; i < 400; ++i) {
        GameEntry g =
            filterGame(QStringLiteral("%1 Game %2").arg(QChar(u'a' + (i * 7) % 26)).arg(i % 37), consoles[i % 5]);
        if (i % 3 == 0) g.lastPlayed = daysAgo(i % 11);
        if (i % 4 == 0) g.playSeconds = double((i * 13) % 7) * 60;
        g.addedAt = daysAgo(i % 9);
        g.favorite = i % 6 == 0;
        games.append(g);
    }
    LibraryStore library(LibraryStore::Environment{});
    library.setGames(games);
    LibraryQueries queries(library);
    for (GameSort sort : allGameSorts())
        for (const QString& search : {QString(), QStringLiteral("game 1")}) {
            // Every sort is checked with no search and with "game 1", comparing the whole entries,
            // not just their titles.
            const GridQuery query{{}, ListFilter::all(), search, sort};
            EXPECT_EQ(queries.visibleGames(query), visibleGames(games, query)) << rawValue(sort).toStdString();
        }
}

TEST_F(LibraryFiltersTest, AFiftyMegabyteTitleIsReadCutSortsAndSearchesAndIsWrittenBackWhole) {
    // A library file edited by hand: one title of 50 MB beside an ordinary game.
    const QByteArray huge = "Zelda " + QByteArray(50 * 1024 * 1024, 'z');
    const QByteArray file =
        R"([{"id":"7C2B7C7E-0D0A-4B8E-9E55-2A1A2B3C4D5E","title":")" + huge +
        R"(","consoleID":"gba","path":"\/g\/zelda.gba","addedAt":700000000,"favorite":true,"playSeconds":60},)"
        R"({"id":"0B1C2D3E-4F50-6172-8394-A5B6C7D8E9F0","title":"Apple","consoleID":"nes","path":"\/g\/apple.nes",)"
        R"("addedAt":700000001}])";
    test::writeFile(home(QStringLiteral("library.json")), file);
    // The store is built over the file just written in home and settled before the checks.
    auto library = test::settledHomeLibrary(home, test::LibraryFileIn::home);
    ASSERT_EQ(library->games().size(), 2);
    const GameEntry big = library->games()[0];
    // Read to a bound, the rest of the game as it is in the file.
    EXPECT_LT(big.title.size(), 10000);
    // The kept title is a prefix of the file's bytes, so it still starts with "Zelda" and search
    // can find it.
    EXPECT_TRUE(huge.startsWith(big.title.toUtf8()));
    EXPECT_EQ(big.path, QStringLiteral("/g/zelda.gba"));
    EXPECT_TRUE(big.isFavorite());
    EXPECT_EQ(big.playSeconds, 60.0);

    LibraryQueries queries(*library);
    for (GameSort sort : allGameSorts()) {
        // Every sort and the search see both games, the long title included.
        EXPECT_EQ(queries.visibleGames({{}, ListFilter::all(), {}, sort}).size(), 2) << rawValue(sort).toStdString();
        EXPECT_EQ(queries.visibleGames({{}, ListFilter::all(), QStringLiteral("zelda"), sort}).size(), 1);
    }
    // The cut title still sorts by its text, so "Apple" comes before "Zelda zzz…".
    EXPECT_EQ(filterTitles(queries.visibleGames({{}, ListFilter::all(), {}, GameSort::title})).first(),
              QStringLiteral("Apple"));

    // A change of the other game writes the library again: the long title goes back as it came.
    library->toggleFavorite(library->games()[1].id);
    // flush must succeed so the file is read back only after the write has finished.
    ASSERT_TRUE(library->flush());
    const QJsonArray written = QJsonDocument::fromJson(test::readFile(home(QStringLiteral("library.json")))).array();
    ASSERT_EQ(written.size(), 2);
    // The first entry is written back with its full 50 MB title, byte for byte, even though the
    // store kept only a cut copy.
    EXPECT_EQ(written[0].toObject().value(QStringLiteral("title")).toString().toUtf8(), huge);
    EXPECT_TRUE(written[1].toObject().value(QStringLiteral("favorite")).toBool());
}
