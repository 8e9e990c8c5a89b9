/*
 * Checks the pure functions that match a game title to a box-art file name and read the name
 * lists. A title and a list name are each reduced to a key of lower-case letters and digits, and
 * names are ranked by region; bestBoxartMatch, a BoxartIndex and bestBoxartMatchByScan must pick
 * the same name, which the table test and a seeded random test compare. Other tests cover the
 * console-to-repository and logo-name tables, decoding the repository's tree answers and the
 * cached list file, and encoding a name as one URL path segment.
 */
#include "media/Boxart.h"
#include "support/TestSupport.h"

#include "library/Console.h"
#include "library/TitleText.h"

#include <QFile>

#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <ostream>

#include "support/QStringPrinter.h"

using namespace quelm;

namespace {
// Reads UTF-8, so the accented test strings keep their letters.
QString u(const char* text) { return QString::fromUtf8(text); }
QStringList list(std::initializer_list<const char*> names) {
    QStringList out;
    for (const char* n : names) out << u(n);
    return out;
}
} // namespace

TEST(BoxartMatchKeyTest, Table) {
    // Keys drop bracketed groups, turn & into and, remove accents and every sign that isn't a
    // letter or digit, and lower the case. A group opened by [ ends only at ], so the ) inside [y)
    // z] doesn't end it. Only one trailing lower-case .png is dropped: in Title.PNG and
    // Title.png.png the rest survives as png.
    const std::pair<const char*, const char*> cases[] = {
        {"Star & Moon", "starandmoon"},
        {"Star and Moon (USA, Europe).png", "starandmoon"},
        {"Game [b] (Rev 1).png", "game"},
        {"Game (Beta", "gamebeta"}, // no closing bracket: nothing removed
        {"A (x) B [y) z] C", "abc"},
        {"(Japan) Pokémon: Édition Rouge", "pokemoneditionrouge"},
        {"Title.PNG", "titlepng"}, // the extension is dropped only as ".png"
        {"Title.png.png", "titlepng"},
        {"F1", "f1"},
        {"", ""},
    };
    for (const auto& [text, key] : cases) EXPECT_EQ(boxartMatchKey(u(text)), u(key)) << text;
}

TEST(BoxartMatchTest, RegionRanks) {
    // France ranks 0, Europe 1, World 2, USA 3 and anything else 4; a name with several regions
    // takes its best one. Matching is case-sensitive, so (usa) is 4, and the word is found
    // anywhere, so France inside Frances gives 0.
    const std::pair<const char*, int> cases[] = {
        {"Game (France).png", 0}, {"Game (Europe).png", 1},      {"Game (World).png", 2},
        {"Game (USA).png", 3},    {"Game (Japan).png", 4},       {"Game (USA, Europe).png", 1},
        {"Game (usa).png", 4},    {"Frances Game (USA).png", 0}, // the whole name counts, tags or not
    };
    for (const auto& [name, rank] : cases) EXPECT_EQ(regionRank(u(name)), rank) << name;
}

TEST(BoxartMatchTest, MatchingTable) {
    struct Case {
        const char* title;
        QStringList names;
        std::optional<const char*> expected;
    };
    // With no exact key, near keys are compared by length: for Racer (5), superracerdeluxe (16)
    // and racertwo (8) differ by 11 and 3, so Racer Two wins; for Racing Game X (11), racing
    // differs by 5 and racinggame by 1, so the Japan name beats USA, length coming before region.
    // A key under 3 characters, of the title or the name, gives no match here: f1 and go find
    // nothing, abc does.
    const Case cases[] = {
        // Exact names, lowest region rank first, then the earliest.
        {"Game", list({"Game (USA).png", "Game (Europe).png", "Game (France).png"}), "Game (France).png"},
        {"Game", list({"Game (Japan).png", "Game (USA).png"}), "Game (USA).png"},
        {"Game", list({"Game (Japan).png", "Game (Korea).png"}), "Game (Japan).png"},
        {"Game", list({"Game (USA, Europe).png", "Game (USA).png"}), "Game (USA, Europe).png"},
        // An exact name wins over a nearer region or a near name.
        {"Game", list({"Game Plus (France).png", "Game (Japan).png"}), "Game (Japan).png"},
        // "&" and brackets.
        {"Star & Moon", list({"Star Moon (USA).png", "Star and Moon (USA, Europe).png"}),
         "Star and Moon (USA, Europe).png"},
        {"Quest [Hack] (v1.1)", list({"Quest (USA).png"}), "Quest (USA).png"},
        // Near both ways: the name contains the title, or the title contains the name.
        {"Racer", list({"Super Racer Deluxe (USA).png", "Racer Two (USA).png"}), "Racer Two (USA).png"},
        {"Mega Racer Turbo Edition", list({"Racer Turbo (USA).png", "Racer (USA).png"}), "Racer Turbo (USA).png"},
        // The length rule: smallest difference, then region, then list order.
        {"Racer", list({"Racer XX (USA).png", "Racer YY (Europe).png"}), "Racer YY (Europe).png"},
        {"Racer", list({"Racer XX (Japan).png", "Racer YY (Japan).png"}), "Racer XX (Japan).png"},
        {"Racing Game X", list({"Racing (USA).png", "Racing Game (Japan).png"}), "Racing Game (Japan).png"},
        // Titles and names under 3 characters.
        {"F1", list({"F1 (USA).png", "F1 Racing (USA).png"}), std::nullopt},
        {"F1 GP", list({"F1 (France).png"}), std::nullopt},
        {"Go!", list({"Go (USA).png"}), std::nullopt},
        {"Abc", list({"Abc (USA).png"}), "Abc (USA).png"},
        // Nothing matches.
        {"Zelda", list({"Mario (USA).png"}), std::nullopt},
        {"Zelda", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto indexed = bestBoxartMatch(u(c.title), c.names);
        const auto scanned = bestBoxartMatchByScan(u(c.title), c.names);
        // Both ways of matching must agree on every case before the answer itself is checked.
        EXPECT_EQ(scanned, indexed) << c.title;
        if (c.expected)
            EXPECT_EQ(indexed, std::optional<QString>(u(*c.expected))) << c.title;
        else
            EXPECT_EQ(indexed, std::nullopt) << c.title;
    }
}

// The lists write "&*/:\`<>?|" as "_": a title with "&" finds its own cover there, where reading "&" as
// "and" alone found none or another game's ("SingStar R&B" got "SingStar (France)").
TEST(BoxartMatchTest, ListNamesWriteAmpersandAsUnderscore) {
    // A fixture of PlayStation 2 list names, read through the same decoder as the list file.
    QFile file(test::sourcePath(QStringLiteral("media/fixtures/Sony_-_PlayStation_2.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto names = decodeBoxartListFile(file.readAll());
    ASSERT_TRUE(names);
    const BoxartIndex index(*names);
    const std::pair<const char*, const char*> cases[] = {
        {"SingStar R&B (Europe) (En,Fr,De,Es,It,Nl,Pt,Sv,No,Da,Fi,Pl)",
         "SingStar R_B (Europe) (En,Fr,De,Es,It,Nl,Pt,Sv,No,Da,Fi,Pl).png"},
        {"Ratchet & Clank (USA)", "Ratchet _ Clank (Europe, Australia) (En,Fr,De,Es,It).png"},
        {"Wallace & Gromit in Project Zoo (USA)", "Wallace _ Gromit in Project Zoo (Europe) (En,Fr,De,Es,It).png"},
        {"Paard & Pony - Topruiter (Netherlands)", "Paard _ Pony - Topruiter (Netherlands).png"},
        {"Ratchet & Clank - Going Commando", "Ratchet _ Clank - Going Commando (USA).png"},
        // ":" and "/" were never letters of a key; "&" still matches "and".
        {"Dragon Ball Z: Budokai", "Dragon Ball Z_ Budokai (USA).png"},
        {"Ys I/II", "Ys I _ II (Japan).png"},
        {"Star & Moon", "Star and Moon (USA, Europe).png"},
        {"SingStar", "SingStar (France).png"},
    };
    for (const auto& [file, expected] : cases) {
        const QString title = cleanTitle(u(file)); // the title the library gives a game file of that name
        EXPECT_EQ(index.bestMatch(title), std::optional<QString>(u(expected))) << file;
        EXPECT_EQ(bestBoxartMatchByScan(title, *names), std::optional<QString>(u(expected))) << file;
    }
    // A title with & gets two keys, & read as and and & dropped, the second being how a name
    // writing it as _ reduces; a title without & gets one.
    EXPECT_EQ(boxartTitleKeys(u("SingStar R&B")), list({"singstarrandb", "singstarrb"}));
    EXPECT_EQ(boxartTitleKeys(u("Star and Moon")), list({"starandmoon"}));
}

// The index gives the direct scan's answer on lists full of shared pieces, duplicates and short keys.
TEST(BoxartMatchTest, IndexAgreesWithScan) {
    // A fixed seed makes every run draw the same lists and titles.
    QRandomGenerator rng(16);
    // Short words, &, _, an accent and region tags make keys that overlap, repeat and fall under 3
    // characters.
    const char* words[] = {"ab", "abc", "star", "moon", "& ", "(USA)", "(Europe)", "[b]", "x", "racer", "é", "2", "_ "};
    auto make = [&](int parts) {
        QString s;
        for (int i = 0; i < parts; ++i)
            s += u(words[rng.bounded(int(std::size(words)))]) + (rng.bounded(2) ? u(" ") : QString());
        return s;
    };
    for (int round = 0; round < 40; ++round) {
        QStringList names;
        // Sixty names of one to four words, on average a quarter of them without .png.
        for (int i = 0; i < 60; ++i) names << make(1 + rng.bounded(4)) + u(rng.bounded(4) ? ".png" : "");
        const BoxartIndex index(names);
        for (int t = 0; t < 40; ++t) {
            const QString title = make(1 + rng.bounded(3));
            EXPECT_EQ(index.bestMatch(title), bestBoxartMatchByScan(title, names)) << title.toStdString();
        }
    }
}

TEST(BoxartMatchTest, RepositoriesAndLogoNames) {
    // 33 console ids map to repository names; lookups are case-sensitive, so PS2 gives none, and
    // these consoles without box art give none.
    EXPECT_EQ(boxartRepositories().size(), 33u);
    EXPECT_EQ(boxartRepository(u"ps2"), std::optional<QString>(u("Sony_-_PlayStation_2")));
    for (const char* none : {"jaguarcd", "ps4", "switch", "switch2", "native", "PS2"})
        EXPECT_EQ(boxartRepository(QString::fromLatin1(none)), std::nullopt) << none;
    // Every console of the catalogue with box art has a row, and every row is a console.
    for (const auto& [id, repository] : boxartRepositories())
        EXPECT_TRUE(Console::find(id).has_value()) << id.toStdString();

    // Logo names are a list because some consoles have more than one: switch2 gets the same names
    // as switch, and jaguarcd also lists the plain Jaguar name.
    EXPECT_EQ(logoNames(u"genesis"), list({"Sega - Mega Drive - Genesis"}));
    EXPECT_EQ(logoNames(u"switch"), list({"Nintendo - Nintendo Switch", "Nintendo - Switch"}));
    EXPECT_EQ(logoNames(u"switch2"), logoNames(u"switch"));
    EXPECT_EQ(logoNames(u"jaguarcd"), list({"Atari - Jaguar CD", "Atari - Jaguar"}));
    EXPECT_EQ(logoNames(u"wii"), list({"Nintendo - Wii"}));
    EXPECT_TRUE(logoNames(u"ps4").isEmpty());
    EXPECT_TRUE(logoNames(u"native").isEmpty());
}

TEST(BoxartListDecodeTest, TreeAnswers) {
    // With two Named_Boxarts entries the first one's sha is taken.
    EXPECT_EQ(
        namedBoxartsSha(
            R"({"tree":[{"path":"Named_Snaps","sha":"1"},{"path":"Named_Boxarts","sha":"abc"},{"path":"Named_Boxarts","sha":"def"}]})"),
        std::optional<QString>(u("abc")));
    // Each of these gives nullopt: empty or non-JSON text, a top level that isn't an object, a
    // tree that isn't an array or holds a non-object, no Named_Boxarts entry, or a sha that is
    // missing or not a string.
    const char* malformed[] = {
        "",
        "not json",
        "[]",
        R"({"tree":{}})",
        R"({"tree":[1]})",
        R"({"tree":[{"path":"Named_Snaps","sha":"1"}]})",
        R"({"tree":[{"path":"Named_Boxarts","sha":7}]})",
        R"({"tree":[{"path":"Named_Boxarts"}]})",
        R"({"nope":[]})",
    };
    for (const char* body : malformed) EXPECT_EQ(namedBoxartsSha(body), std::nullopt) << body;

    // Entries whose path is missing or not a string are skipped, as are names not ending in
    // lower-case .png; the rest keep their order.
    EXPECT_EQ(
        boxartNamesFromTree(R"({"tree":[{"path":"B.png"},{"path":3},{"sha":"x"},{"path":"C.PNG"},{"path":"A.png"}]})"),
        std::optional<QStringList>(list({"B.png", "A.png"})));
    // An empty tree is a valid, empty list.
    EXPECT_EQ(boxartNamesFromTree(R"({"tree":[]})"), std::optional<QStringList>(QStringList()));
    // A body that isn't JSON, a tree that isn't an array, a non-object entry or a top-level array
    // rejects the whole answer.
    for (const char* body : {"", "{", R"({"tree":"x"})", R"({"tree":[[]]})", "[1]"})
        EXPECT_EQ(boxartNamesFromTree(body), std::nullopt) << body;
}

TEST(BoxartListDecodeTest, ListFileRoundTrip) {
    const QStringList names = list({"Star and Moon (USA, Europe).png", "Pokémon \"Red\".png"});
    const QByteArray encoded = encodeBoxartListFile(names);
    // The file is a single line, and quotes and accents survive the round trip.
    EXPECT_FALSE(encoded.contains('\n'));
    EXPECT_EQ(decodeBoxartListFile(encoded), std::optional<QStringList>(names));
    // Empty text, an object, a non-string or null element, or a truncated array each give nullopt.
    for (const char* bad : {"", "{}", "[1]", "[\"a\", null]", "[\"a\""})
        EXPECT_EQ(decodeBoxartListFile(bad), std::nullopt) << bad;
}

TEST(BoxartMatchTest, PathSegmentEncoding) {
    // Spaces become %20; parentheses, commas, dots and & stay as they are.
    EXPECT_EQ(encodePathSegment(u("Star and Moon (USA, Europe).png")),
              QByteArray("Star%20and%20Moon%20(USA,%20Europe).png"));
    // Slash, ?, # and % are escaped, so the name stays one segment and can't split the path or
    // start a query or fragment.
    EXPECT_EQ(encodePathSegment(u("../a/b?c#d%")), QByteArray("..%2Fa%2Fb%3Fc%23d%25"));
    // Non-ASCII letters are escaped as their UTF-8 bytes.
    EXPECT_EQ(encodePathSegment(u("Pokémon & Co")), QByteArray("Pok%C3%A9mon%20&%20Co"));
}
