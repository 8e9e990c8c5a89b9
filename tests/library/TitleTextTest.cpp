/*
 * Tests two title helpers. searchKey makes a matching key: it lowercases, drops the diacritics
 * that decomposition separates from their letter, and drops everything that is not a letter, mark
 * or number. cleanTitle removes bracketed and parenthesised tags, turns any whitespace into single
 * spaces, and trims the ends. Worked cases cover many scripts and edge inputs. A randomized run
 * compares cleanTitle with a regular-expression version.
 */
#include "library/TitleText.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <ostream>

#include "support/QStringPrinter.h"

using namespace quelm;

namespace {

// One row per check: a UTF-8 input and the text it should become.
struct Case {
    const char* input;
    const char* expected;
};

QString u(const char* text) { return QString::fromUtf8(text); }

} // namespace

TEST(SearchKeyTest, WorkedExamples) {
    const Case cases[] = {
        {"Super Kart Racer: Turbo Cup", "superkartracerturbocup"},
        {"Pokémon-Style Quest Édition", "pokemonstylequestedition"},
        {"Star Fighter 3 (USA)", "starfighter3usa"},
        {"Rock & Roll Rally", "rockrollrally"},
        {"STAR FIGHTER X", "starfighterx"},
        {"... ! ...", ""},
        {"", ""},
        {" \t\n .,;:!?-_'\"()[]{} ", ""},
    };
    // The input is printed beside a failure so the row can be found.
    for (const Case& c : cases) EXPECT_EQ(searchKey(u(c.input)), u(c.expected)) << c.input;
}

TEST(SearchKeyTest, FoldsCaseAndSeparableDiacriticsOnly) {
    const Case cases[] = {
        {"É", "e"},
        {"é", "e"},
        {"Ö", "o"},
        {"Ærø", "ærø"}, // no separable diacritic: only the case goes
        {"ÅNGSTRÖM", "angstrom"},
        {"\u212B \u212A", "ak"}, // the Angstrom and Kelvin signs are the letters A and K
        {"İstanbul", "istanbul"}, // capital I with dot above loses the dot
        {"Straße", "straße"},
        {"ΆΛΦΑ", "αλφα"},
        {"Ǖ", "u"}, // two stacked marks both go
        {"𐐀𐐁", "𐐨𐐩"}, // letters outside the basic plane fold too
    };
    for (const Case& c : cases) EXPECT_EQ(searchKey(u(c.input)), u(c.expected)) << c.input;
    // An accented capital and the plain lowercase letter give the same key.
    EXPECT_EQ(searchKey(u("É")), searchKey(u("e")));
}

TEST(SearchKeyTest, DecomposedAndPrecomposedTextsGiveOneKey) {
    EXPECT_EQ(searchKey(u("Poke\u0301mon")), u("pokemon"));
    // Decomposed and precomposed spellings give one key, so it does not matter how a title was
    // stored.
    EXPECT_EQ(searchKey(u("CAFE\u0301")), searchKey(u("café")));
}

TEST(SearchKeyTest, KeepsLettersMarksAndNumbersOfEveryScript) {
    const Case cases[] = {
        {"東京クエスト 2", "東京クエスト2"},
        {"한국어 게임", "한국어게임"},
        {"क्षत्रिय", "क्षत्रिय"}, // the virama is a mark and stays
        {"Final Fantasy Ⅻ", "finalfantasyⅻ"}, // Roman numeral letters are numbers
        {"Half ½ Life", "half½life"},
        {"１２３", "１２３"},
        {"A&B+C:D'E·F’G", "abcdefg"},
        {"Game 🎮 Night", "gamenight"},
        {"Tab\tand\u0007bell", "tabandbell"},
    };
    for (const Case& c : cases) EXPECT_EQ(searchKey(u(c.input)), u(c.expected)) << c.input;
}

TEST(SearchKeyTest, KeyOfAKeyIsItself) {
    for (const char* text : {"Pokémon-Style Quest Édition", "Ærø", "東京クエスト 2", "Final Fantasy Ⅻ"}) {
        const QString key = searchKey(u(text));
        // Running the key through again changes nothing, so keys can be compared with keys.
        EXPECT_EQ(searchKey(key), key) << text;
    }
}

TEST(CleanTitleTest, WorkedExamples) {
    const Case cases[] = {
        {"Super Kart Racer (USA) (Rev 1)", "Super Kart Racer"},
        {"Star Fighter [ABCDEF][Rev A]", "Star Fighter"},
        {"Sky Quest (Europe) Adventure", "Sky Quest Adventure"},
        {"Puzzle  -   Block   Party", "Puzzle - Block Party"},
        {"[only a tag]", ""},
        {"Space Race (Beta", "Space Race (Beta"},
        {"Game [a[b]c]", "Game c]"},
    };
    for (const Case& c : cases) EXPECT_EQ(cleanTitle(u(c.input)), u(c.expected)) << c.input;
}

TEST(CleanTitleTest, EdgeCases) {
    const Case cases[] = {
        {"", ""},
        {"(USA)(Rev 1) [!]", ""},
        {"STAR FIGHTER X (USA)", "STAR FIGHTER X"},
        {"Name\twith\ttabs", "Name with tabs"},
        {"Line\nbreak\r\nand\fform", "Line break and form"},
        {"Wide\u00A0\u3000\u2003space", "Wide space"},
        {"  padded  ", "padded"},
        {"A () B [] C", "A B C"},
        {"(USA) Game", "Game"},
        {"Sky Quest (Europe)(Rev 1)Adventure", "Sky Quest Adventure"},
        {"A [x (y) z", "A [x z"},
        {"A ) B ] C", "A ) B ] C"},
        {"Tag(inside)word", "Tag word"},
        {"Mega_Man.X-2's  v1.0", "Mega_Man.X-2's v1.0"},
        {"Game (a(b)c)", "Game c)"},
        {"[a] (b", "(b"},
    };
    for (const Case& c : cases) EXPECT_EQ(cleanTitle(u(c.input)), u(c.expected)) << c.input;
}

// The cleaner written as the three regular-expression steps it stands for.
static QString referenceCleanTitle(QString name) {
    // A tag runs from an opening bracket to the first closing one of the same kind; a tag with no
    // closing bracket is left as it is.
    static const QRegularExpression tags(QStringLiteral("\\[[^\\]]*\\]|\\([^\\)]*\\)"));
    // The Unicode option makes the pattern also match the no-break space and the line separator.
    static const QRegularExpression spaces(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    name.replace(tags, QStringLiteral(" "));
    name.replace(spaces, QStringLiteral(" "));
    // After the collapse every whitespace run is a single space, so trimming spaces and tabs
    // clears both ends.
    qsizetype begin = 0, end = name.size();
    while (begin < end && (name[begin] == QLatin1Char(' ') || name[begin] == QLatin1Char('\t'))) ++begin;
    while (end > begin && (name[end - 1] == QLatin1Char(' ') || name[end - 1] == QLatin1Char('\t'))) --end;
    return name.mid(begin, end - begin);
}

TEST(CleanTitleTest, MatchesTheRegularExpressionsOnRandomNames) {
    // Brackets appear twice in the alphabet, which makes tags, nested tags and unclosed tags
    // frequent.
    const QString alphabet = u("[]()[]() \t\n\u00A0\u2028aBé.-");
    // A fixed seed makes a failing name come back on every run.
    QRandomGenerator random(20240611);
    for (int round = 0; round < 20000; ++round) {
        QString name;
        const int length = random.bounded(0, 24);
        for (int i = 0; i < length; ++i) name.append(alphabet[random.bounded(alphabet.size())]);
        // The first mismatch stops the loop and prints the name that caused it.
        ASSERT_EQ(cleanTitle(name), referenceCleanTitle(name)) << name.toStdString();
    }
}
