/*
 * Tests mergeINI, which writes key/value pairs into one named section of an INI text and returns
 * the new text. A table of edge cases checks exact outputs, and a separate test checks which
 * arguments are dropped rather than written. Property tests then run the merge over thousands of
 * seeded random texts: merging twice must equal merging once, text outside the section must
 * survive, and each key must end with its last value. sectionSpan locates the section the way
 * these checks expect the merge to, so they know which region is allowed to change.
 */
#include "emulators/ConfigEditors.h"

#include <QRandomGenerator>
#include <QStringList>
#include <gtest/gtest.h>

using quelm::INIPairs;
using quelm::ControllerSetup::mergeINI;

namespace {

// Decodes as UTF-8, so literals such as "café" and "✓" reach mergeINI as the characters written.
QString s(const char* text) { return QString::fromUtf8(text); }

// One table row. `name` becomes the gtest parameter name, so it must be unique and use only
// letters, digits and underscores.
struct MergeCase {
    const char* name;
    const char* text;
    const char* section;
    INIPairs pairs;
    const char* separator;
    const char* expected;
};

class MergeINICases : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeINICases, GivesTheExpectedText) {
    const MergeCase& c = GetParam();
    // Compared as std::string so a failure prints both texts readably.
    EXPECT_EQ(mergeINI(s(c.text), s(c.section), c.pairs, s(c.separator)).toStdString(), std::string(c.expected));
}

const INIPairs kv{{s("k"), s("v")}};
const INIPairs upPair{{s("Up"), s("SDL-0/DPadUp")}};

// Trace of the first missing-section row: "a=1\n" keeps its text, then gets a blank line, "[S]",
// another blank line and "k = v" with no final line break. "a=1" without a final break gives the
// same result, so the text's own final break is not doubled.
INSTANTIATE_TEST_SUITE_P(
    Edges, MergeINICases,
    ::testing::Values(
        MergeCase{"EmptyText", "", "Pad1", upPair, " = ", "\n[Pad1]\n\nUp = SDL-0/DPadUp"},
        MergeCase{"MissingSectionDropsTheFinalEmptyLineOnce", "a=1\n", "S", kv, " = ", "a=1\n\n[S]\n\nk = v"},
        MergeCase{"MissingSectionWithoutFinalLineBreak", "a=1", "S", kv, " = ", "a=1\n\n[S]\n\nk = v"},
        MergeCase{"ExistingKeysChangeOnlyTheirValues", "[S]\nk = old\nx = 1\n", "S", kv, " = ", "[S]\nk = v\nx = 1\n"},
        MergeCase{"AlreadyRightIsUnchanged", "; top\n[S]\nk = v\n\n[T]\nk = w\n", "S", kv, " = ",
                  "; top\n[S]\nk = v\n\n[T]\nk = w\n"},
        MergeCase{"TrailingCommentIsReplacedWithTheLine", "[S]\nk = 3 ; keep me?\n", "S", kv, " = ", "[S]\nk = v\n"},
        MergeCase{"CommentBeforeTheKeyIsAnotherKey", "[S]\n; k = 3\n", "S", kv, " = ", "[S]\n; k = 3\n\nk = v"},
        MergeCase{"KeyOnlyInAnotherSection", "[T]\nk = w\n[S]\nx = 1\n", "S", kv, " = ",
                  "[T]\nk = w\n[S]\nx = 1\n\nk = v"},
        MergeCase{"HeaderInAnotherCaseIsNotTheSection", "[s]\nk = 1\n", "S", kv, " = ", "[s]\nk = 1\n\n[S]\n\nk = v"},
        MergeCase{"HeaderFollowedBySpacesAndTabs", "[S] \t\nk = 1\n", "S", kv, " = ", "[S] \t\nk = v\n"},
        MergeCase{"HeaderIndented", "  [S]\nk = 1\n", "S", kv, " = ", "  [S]\nk = v\n"},
        MergeCase{"MissingKeyGoesBeforeTheNextHeaderAfterBlankLines", "[A]\nx = 1\n\n[B]\ny = 2\n", "A", kv, " = ",
                  "[A]\nx = 1\n\nk = v\n[B]\ny = 2\n"},
        MergeCase{"MissingKeyInTheLastSectionGoesAtTheVeryEnd", "[A]\nx = 1\n", "A", kv, " = ", "[A]\nx = 1\n\nk = v"},
        MergeCase{"FirstOfDuplicateKeysIsReplaced", "[A]\nk = 1\nk = 2\n", "A", kv, " = ", "[A]\nk = v\nk = 2\n"},
        MergeCase{"KeyPartIgnoresSpacing", "[A]\n\t k\t=1\n", "A", kv, "=", "[A]\nk=v\n"},
        MergeCase{"KeyWithoutValueIsMatched", "[A]\nk\n", "A", kv, " = ", "[A]\nk = v\n"},
        MergeCase{"PairsAreAppliedInOrderAndSeeEachOther", "[A]\n", "A",
                  INIPairs{{s("k"), s("1")}, {s("j"), s("2")}, {s("k"), s("3")}}, " = ", "[A]\n\nk = 3\nj = 2"},
        MergeCase{"AzaharSeparatorAndBackslashKey",
                  "[Renderer]\nresolution_factor\\default=true\nresolution_factor=1\n", "Renderer",
                  INIPairs{{s("resolution_factor\\default"), s("false")}, {s("resolution_factor"), s("6")}}, "=",
                  "[Renderer]\nresolution_factor\\default=false\nresolution_factor=6\n"},
        // Line endings: a CRLF text stays CRLF, its header is recognised, replaced lines keep their ending.
        MergeCase{"CrlfHeaderIsRecognised", "[A]\r\nk = 1\r\n[B]\r\n", "A", kv, " = ", "[A]\r\nk = v\r\n[B]\r\n"},
        MergeCase{"CrlfInsertedLineGetsCrlf", "[A]\r\nx = 1\r\n[B]\r\n", "A", kv, " = ",
                  "[A]\r\nx = 1\r\nk = v\r\n[B]\r\n"},
        MergeCase{"CrlfMissingSection", "a=1\r\n", "S", kv, " = ", "a=1\r\n\r\n[S]\r\n\r\nk = v"},
        MergeCase{"MixedEndingsKeepEachLinesOwn", "[A]\nk = 1\r\nx = 2\n", "A", kv, " = ", "[A]\nk = v\r\nx = 2\n"},
        MergeCase{"UnicodeKeptAsIs", "# café ✓\n[A]\nname = Pokémon\n", "A", kv, " = ",
                  "# café ✓\n[A]\nname = Pokémon\n\nk = v"}),
    [](const ::testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

// Arguments that would not come back as one line of that key are left out, so the edit never splits
// or duplicates lines.
TEST(MergeINI, IgnoresArgumentsThatCannotBeWrittenAsOneLine) {
    const QString text = s("[A]\nx = 1\n");
    // A section name holding a line break, a separator without '=', and a separator holding a line
    // break each leave the text exactly as it was.
    EXPECT_EQ(mergeINI(text, s("A\n[B"), kv, s(" = ")), text);
    EXPECT_EQ(mergeINI(text, s("A"), kv, s(" : ")), text);
    EXPECT_EQ(mergeINI(text, s("A"), kv, s("\n=")), text);
    // Each pair is unusable on its own: an empty key, a key containing '=', a key with a leading
    // space, a key that would read as a header, a line break in the key or value, and a value
    // ending in a carriage return.
    const INIPairs bad{{s(""), s("v")},     {s("a=b"), s("v")},    {s(" k"), s("v")}, {s("[k"), s("v")},
                       {s("k\nj"), s("v")}, {s("k"), s("v\n[B]")}, {s("k"), s("v\r")}};
    EXPECT_EQ(mergeINI(text, s("A"), bad, s(" = ")), text);
    const INIPairs mixed{{s("k\nj"), s("v")}, {s("good"), s("1")}};
    // Filtering is per pair: the unusable pair is dropped while "good" is still appended to the
    // section.
    EXPECT_EQ(mergeINI(text, s("A"), mixed, s(" = ")), s("[A]\nx = 1\n\ngood = 1"));
}

// ---- Property checks over generated texts ----

QString randomText(QRandomGenerator& rng) {
    // Besides plain lines, the pool holds near-misses of "[Pad1]": an indented copy, a lowercase
    // one and an unclosed one. It also has a commented key, a line with no key, a key with no
    // value and a line with two '='.
    static const QStringList pool{
        s("[A]"),          s("[Pad1]"),    s(" [Pad1] "),   s("[pad1]"), s("[B]"),  s("Up = x"), s("Up=y"),
        s("Down = z ; c"), s("; Up = c"),  s("# note"),     s(""),       s("  "),   s("k"),      s("=Up"),
        s("Up"),           s("a = b = c"), s("\tUp\t=\t1"), s("[Pad1"),  s("é = ü")};
    // One text in three uses CRLF for every break, so mixed endings only come from the merge
    // itself.
    const bool crlf = rng.bounded(3) == 0;
    // From 0 to 13 lines; with 0 the text is empty.
    const int n = int(rng.bounded(14));
    QString text;
    for (int i = 0; i < n; ++i) {
        text += pool[int(rng.bounded(pool.size()))];
        // Breaks always separate lines, but follow the last one only half the time, so texts with
        // and without a final break both occur.
        if (i < n - 1 || rng.bounded(2)) text += crlf ? s("\r\n") : s("\n");
    }
    return text;
}

INIPairs randomPairs(QRandomGenerator& rng) {
    // "New" never occurs in the pool, so it is always inserted rather than replaced.
    static const QStringList keys{s("Up"), s("Down"), s("k"), s("New")};
    INIPairs pairs;
    // 1 to 4 pairs drawn from four keys with values "0" to "2", so the same key often repeats
    // within one call.
    const int n = 1 + int(rng.bounded(4));
    for (int i = 0; i < n; ++i) pairs.append({keys[int(rng.bounded(keys.size()))], QString::number(rng.bounded(3))});
    return pairs;
}

// Where the section's header line starts and where its body ends (offsets in the text), as the merge
// finds them; nothing when the text has no such header.
struct Span {
    qsizetype headerStart;
    qsizetype bodyEnd;
};
// Example: in "[A]\nx\n[Pad1]\nUp=y\n[B]", "[Pad1]" starts at offset 6 (4 + 2). The body runs past
// "[Pad1]\n" (7) and "Up=y\n" (5) to offset 18, where "[B]" begins, giving Span{6, 18}.
std::optional<Span> sectionSpan(const QString& text, const QString& section) {
    const QString header = QLatin1Char('[') + section + QLatin1Char(']');
    qsizetype offset = 0;
    std::optional<qsizetype> start;
    // Splitting on '\n' alone keeps a CR on each CRLF line; it is chopped below before comparing.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        QString line = raw;
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        while (!line.isEmpty() && (line.front() == QLatin1Char(' ') || line.front() == QLatin1Char('\t')))
            line.remove(0, 1);
        while (!line.isEmpty() && (line.back() == QLatin1Char(' ') || line.back() == QLatin1Char('\t'))) line.chop(1);
        // Only the first exact, case-sensitive match opens the span. After that, any line starting
        // with '[' closes it, including "[Pad1" and a second "[Pad1]".
        if (!start && line == header)
            start = offset;
        else if (start && line.startsWith(QLatin1Char('[')))
            return Span{*start, offset};
        // The +1 counts the '\n' the split removed. On the last piece it overshoots, but that
        // value is never used, because a span still open returns text.size().
        offset += raw.size() + 1;
    }
    if (start) return Span{*start, text.size()};
    return std::nullopt;
}

TEST(MergeINIProperties, MergingTwiceGivesWhatMergingOnceGives) {
    // A fixed seed makes every run generate the same texts, so a failure printed with its text can
    // be reproduced.
    QRandomGenerator rng(20240607);
    for (int i = 0; i < 4000; ++i) {
        const QString text = randomText(rng);
        const INIPairs pairs = randomPairs(rng);
        // Both separators are tried, so texts written with " = " get merged with "=" and the other
        // way round.
        const QString sep = rng.bounded(2) ? s(" = ") : s("=");
        const QString once = mergeINI(text, s("Pad1"), pairs, sep);
        ASSERT_EQ(mergeINI(once, s("Pad1"), pairs, sep), once) << "text: " << text.toStdString();
    }
}

TEST(MergeINIProperties, LinesOutsideTheSectionAreUnchanged) {
    QRandomGenerator rng(77);
    for (int i = 0; i < 4000; ++i) {
        const QString text = randomText(rng);
        const INIPairs pairs = randomPairs(rng);
        const QString merged = mergeINI(text, s("Pad1"), pairs, s(" = "));
        const auto span = sectionSpan(text, s("Pad1"));
        if (!span) {
            // The section is appended: the old text stays whole in front (at most its final empty line is
            // shared with the new blank line).
            ASSERT_TRUE(merged.startsWith(text)) << text.toStdString();
            continue;
        }
        // Everything before the section's header must come back byte for byte.
        ASSERT_EQ(merged.left(span->headerStart), text.left(span->headerStart)) << text.toStdString();
        const QString after = text.mid(span->bodyEnd);
        // The tail check applies only when a later header ends the body; a section running to the
        // end of the text has no tail.
        if (span->bodyEnd < text.size()) {
            ASSERT_TRUE(merged.endsWith(after)) << text.toStdString();
        }
        // The body only changes by the pairs: never loses a line.
        ASSERT_GE(merged.count(QLatin1Char('\n')), text.count(QLatin1Char('\n')));
    }
}

// The span is taken from the merged text, so this also asserts that the section exists after
// merging even when the input lacked it.
TEST(MergeINIProperties, EveryKeyEndsWithItsLastValueInTheSection) {
    QRandomGenerator rng(5);
    for (int i = 0; i < 2000; ++i) {
        const QString text = randomText(rng);
        const INIPairs pairs = randomPairs(rng);
        const QString merged = mergeINI(text, s("Pad1"), pairs, s(" = "));
        const auto span = sectionSpan(merged, s("Pad1"));
        ASSERT_TRUE(span.has_value());
        const QString body = merged.mid(span->headerStart, span->bodyEnd - span->headerStart);
        for (const auto& [key, value] : pairs) {
            QString last;
            // Scans every pair to find the last value given for the key; for example, {k,1},{k,2}
            // gives "2".
            for (const auto& [k, v] : pairs)
                if (k == key) last = v;
            // A substring check: it proves the line is present, not that no other line in the body
            // still holds the key.
            ASSERT_TRUE(body.contains(key + s(" = ") + last)) << body.toStdString();
        }
    }
}

} // namespace
