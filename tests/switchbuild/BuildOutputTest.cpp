/*
 * Checks how BuildOutput turns a build tool's output into stage rows, current progress, a result
 * path, a capped log and warning lines. Most tests feed one JSON event per line through
 * handleOutputLine, built by the `event` helper. Others push raw chunks through addStandardOutput
 * and addStandardError, or lines through appendLog and appendEcho, to show how reads are split
 * into lines. The stage and progress events set the state that overallProgress reads. Stage rows
 * and the log survive later events until reset clears them.
 */
#include "switchbuild/BuildOutput.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

// Compact output keeps each event on one line, so the same text also works as a single line of
// standard output once a '\n' is added.
QString event(const QVariantMap& fields) {
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(fields)).toJson(QJsonDocument::Compact));
}

TEST(BuildOutputTest, StageEventsSetTheCurrentStageAndOpenARow) {
    BuildOutput out;
    out.handleOutputLine(event({{"ev", "stage"}, {"k", 3}, {"n", 12}, {"name", "rewrite"}}));
    out.handleOutputLine(event({{"ev", "progress"}, {"frac", 0.5}, {"eta", 40}}));
    EXPECT_EQ(out.currentFrac(), 0.5);
    EXPECT_EQ(out.eta(), 40);
    // A stage without "k" keeps the number; "n" 0 or below counts as 1; every stage clears the progress.
    out.handleOutputLine(event({{"ev", "stage"}, {"n", 0}}));
    EXPECT_EQ(out.currentK(), 3);
    EXPECT_EQ(out.currentN(), 1);
    EXPECT_EQ(out.currentName(), QString());
    EXPECT_FALSE(out.currentFrac());
    EXPECT_FALSE(out.eta());
    // Like a missing name, a name that is not a string gives an empty one. A negative "n" is
    // raised to 1 just as 0 is.
    out.handleOutputLine(event({{"ev", "stage"}, {"k", 4}, {"n", -2}, {"name", 7}})); // a name of the wrong type
    EXPECT_EQ(out.currentN(), 1);
    // Each stage event opens its own row, even one that repeats the number. A row stays not ok
    // until a stage_end closes it, and each row gets its own id.
    ASSERT_EQ(out.stages().size(), 3);
    EXPECT_EQ(out.stages()[0].k, 3);
    EXPECT_EQ(out.stages()[0].name, QStringLiteral("rewrite"));
    EXPECT_FALSE(out.stages()[0].ok);
    EXPECT_NE(out.stages()[0].id, out.stages()[1].id);
    // A progress event without "eta" clears a shown estimate.
    out.handleOutputLine(event({{"ev", "progress"}, {"frac", 0.2}, {"eta", 9}}));
    out.handleOutputLine(event({{"ev", "progress"}, {"frac", 0.3}}));
    EXPECT_FALSE(out.eta());
    EXPECT_TRUE(out.log().isEmpty());
}

TEST(BuildOutputTest, StageEndsCloseTheLastOpenRowAndAreLogged) {
    BuildOutput out;
    // With nothing set, the log line uses k 0, n 1 and an empty name, hence "[0/1] " with a
    // trailing space.
    out.handleOutputLine(event({{"ev", "stage_end"}})); // no open row: only the progress and the log change
    EXPECT_EQ(out.currentFrac(), 1.0);
    EXPECT_EQ(out.log().last(), QStringLiteral("✓ [0/1] "));
    out.handleOutputLine(event({{"ev", "stage"}, {"k", 2}, {"n", 12}, {"name", "extract"}}));
    out.handleOutputLine(event({{"ev", "stage"}, {"k", 3}, {"n", 12}, {"name", "pack"}}));
    // This closes the last open row, "pack" at index 1. The summary follows the name after ": ".
    out.handleOutputLine(event({{"ev", "stage_end"}, {"ok", false}, {"summary", "3 missing"}, {"elapsed", 4.5}}));
    EXPECT_EQ(out.log().last(), QStringLiteral("✗ [3/12] pack: 3 missing"));
    EXPECT_EQ(out.stages()[1].ok, false);
    EXPECT_EQ(out.stages()[1].summary, QStringLiteral("3 missing"));
    EXPECT_EQ(out.stages()[1].elapsed, 4.5);
    // This closes the next open row, "extract" at index 0. The log line still names the current
    // stage, "[3/12] pack", and not the row it closed.
    out.handleOutputLine(event({{"ev", "stage_end"}, {"ok", "yes"}})); // wrong type: missing, so true
    EXPECT_EQ(out.stages()[0].ok, true);
    EXPECT_EQ(out.log().last(), QStringLiteral("✓ [3/12] pack"));
}

TEST(BuildOutputTest, DoneLinesAnnounceTheResult) {
    struct Case {
        const char* message;
        std::optional<QString> path;
    };
    // Accepted lines have "done: " at the start or right after a leading bracketed part, with or
    // without a space. The path runs to the first ".app (" or ".ipa (". Text before "done", a
    // capital D, a leading space or a missing size in brackets gives no path.
    const Case cases[] = {
        {"[4/4] done: /Users/me/Out/Game.app (812 MB)", QStringLiteral("/Users/me/Out/Game.app")},
        {"done: /Users/me/My Game.ipa (1 GB)", QStringLiteral("/Users/me/My Game.ipa")},
        {"[x]done: /a/B.app (2 MB)", QStringLiteral("/a/B.app")},
        {"done: /a/B.app.ipa (2 MB)", QStringLiteral("/a/B.app.ipa")}, // up to the first ".app (" or ".ipa ("
        {"all done: /a/B.app (2 MB)", std::nullopt},
        {"done: /a/B.app", std::nullopt},
        {"Done: /a/B.app (1 MB)", std::nullopt},
        {" [1/2] done: /a/B.app (1 MB)", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(BuildProtocol::donePath(QString::fromUtf8(c.message)), c.path);
    }
    // The last done line wins: "Second.ipa" replaces "First.app" as the result path.
    BuildOutput out;
    out.handleOutputLine(event({{"ev", "say"}, {"msg", "[1/2] done: /a/First.app (1 MB)"}}));
    out.handleOutputLine(event({{"ev", "say"}, {"msg", "done: /a/Second.ipa (1 MB)"}}));
    EXPECT_EQ(out.resultPath(), QStringLiteral("/a/Second.ipa"));
    out.handleOutputLine(event({{"ev", "say"}})); // an empty message is logged too
    EXPECT_EQ(out.log().size(), 3);
    EXPECT_EQ(out.log().last(), QString());
}

TEST(BuildOutputTest, WarningsKeepTheTextWithoutTheirMark) {
    BuildOutput out;
    // Removing "[RED] " together with its space leaves "Shader 12 failed". On standard error only
    // the spaced "[RED] " goes, so the unspaced "[RED]Oops" stays.
    out.handleOutputLine(event({{"ev", "say"}, {"msg", "[RED] Shader 12 failed"}}));
    out.addStandardError(QStringLiteral("[RED]Oops [RED] twice\n"));
    EXPECT_EQ(out.redLines(), (QStringList{QStringLiteral("Shader 12 failed"), QStringLiteral("[RED]Oops twice")}));
    EXPECT_EQ(out.log().at(0), QStringLiteral("[RED] Shader 12 failed"));
    // A mark that taking another one out brings together goes too, until none is left.
    out.reset();
    // Traced: "[[RED] RED] Shader 3 failed" loses its inner "[RED] " to become "[RED] Shader 3
    // failed", then that mark goes too. "[RED] [RED] " ends as an empty warning line that is still
    // kept.
    for (const char* line : {"[[RED] RED] Shader 3 failed", "[[[RED] RED] RED] [RED[RED] ] Deep", "[RED] [RED] "})
        out.appendLog(QString::fromUtf8(line));
    EXPECT_EQ(out.redLines(), (QStringList{QStringLiteral("Shader 3 failed"), QStringLiteral("Deep"), QString()}));
}

TEST(BuildOutputTest, PlainTextIsLoggedAndBlankLinesAndUnknownEventsAreDropped) {
    BuildOutput out;
    // Blank lines and objects with an unknown string "ev" are dropped. A JSON array, broken JSON,
    // an object without "ev" and an object whose "ev" is not a string are logged as their raw
    // text. Surrounding spaces are kept.
    for (const char* line : {"", "   \t ", "[1, 2]", "{ not json at all", "{\"ev\": \"mystery\", \"k\": 1}",
                             "{\"k\": 1}", "{\"ev\": 3}", "  indented text  "})
        out.handleOutputLine(QString::fromUtf8(line));
    EXPECT_EQ(out.log().lines(),
              (QStringList{QStringLiteral("[1, 2]"), QStringLiteral("{ not json at all"), QStringLiteral("{\"k\": 1}"),
                           QStringLiteral("{\"ev\": 3}"), QStringLiteral("  indented text  ")}));
}

TEST(BuildOutputTest, ChunkedOutputIsHandledOnceEachInOrder) {
    BuildOutput out;
    const QByteArray a = event({{"ev", "say"}, {"msg", "one"}}).toUtf8() + '\n';
    const QByteArray b = event({{"ev", "say"}, {"msg", "two ✓"}}).toUtf8() + '\n';
    out.addStandardOutput(a + b); // two events in one read
    const QByteArray c = event({{"ev", "say"}, {"msg", "three"}}).toUtf8() + '\n';
    // The cuts at 5 and 10 split event c across three reads. Nothing is logged until its '\n'
    // arrives, so the log still holds two lines.
    out.addStandardOutput(c.left(5));
    out.addStandardOutput(c.mid(5, 5));
    EXPECT_EQ(out.log().size(), 2);
    out.addStandardOutput(c.mid(10));
    out.addStandardOutput("tail without line feed");
    EXPECT_EQ(out.log().lines(),
              (QStringList{QStringLiteral("one"), QStringLiteral("two ✓"), QStringLiteral("three")}));
    EXPECT_EQ(out.pendingBytes(), QByteArray("tail without line feed"));
    // The pending tail and this byte form one line, and the bytes are decoded only then. The
    // invalid byte becomes U+FFFD.
    out.addStandardOutput("\xff\n"); // invalid UTF-8 is replaced, never rejected
    EXPECT_EQ(out.log().last(), QStringLiteral("tail without line feed\uFFFD"));
}

TEST(BuildOutputTest, StandardErrorIsCutPerReadAtLineFeedsAndCarriageReturns) {
    BuildOutput out;
    // Each read is split on its own, with no carry-over. "\r\n" counts as one break, the empty
    // line between "\n\n" is dropped, and "half a li" and "ne" come out as two lines.
    out.addStandardError(QStringLiteral("50%\r60%\r\nnext\n\nhalf a li"));
    out.addStandardError(QStringLiteral("ne\n"));
    EXPECT_EQ(out.log().lines(), (QStringList{QStringLiteral("50%"), QStringLiteral("60%"), QStringLiteral("next"),
                                              QStringLiteral("half a li"), QStringLiteral("ne")}));
}

TEST(BuildOutputTest, TheLogKeepsItsLastFourThousandLines) {
    BuildOutput out;
    out.appendEcho(QStringLiteral("$ python3 scripts/build_ipa_from_nsp.py"));
    // The echo plus 3999 numbers makes exactly 4000 lines. The next line pushes out the oldest,
    // which is the echo.
    for (int i = 1; i < 4000; ++i) out.appendLog(QString::number(i));
    EXPECT_EQ(out.log().size(), 4000);
    EXPECT_EQ(out.log().at(0), QStringLiteral("$ python3 scripts/build_ipa_from_nsp.py"));
    out.appendLog(QStringLiteral("4000"));
    EXPECT_EQ(out.log().size(), 4000);
    EXPECT_EQ(out.log().at(0), QStringLiteral("1")); // the echo went first
    // Another 4999 lines push out numbers 1 to 4999, so the first kept line is 5000 and the last
    // is 8999.
    for (int i = 4001; i < 9000; ++i) out.appendLog(QString::number(i));
    EXPECT_EQ(out.log().at(0), QStringLiteral("5000"));
    EXPECT_EQ(out.log().last(), QStringLiteral("8999"));
    EXPECT_EQ(out.log().lines().size(), 4000);
    out.reset();
    EXPECT_TRUE(out.log().isEmpty());
}

TEST(BuildOutputTest, OverallProgressReachesItsEndOnlyOnSuccess) {
    BuildOutput out;
    EXPECT_EQ(out.overallProgress(false), 0);
    out.handleOutputLine(event({{"ev", "stage"}, {"k", 3}, {"n", 10}}));
    out.handleOutputLine(event({{"ev", "progress"}, {"frac", 0.5}}));
    // Traced: stage 3 of 10 at half done gives (3 − 1 + 0.5) / 10 = 0.25. With nothing received
    // the result is 0.
    EXPECT_DOUBLE_EQ(out.overallProgress(false), 0.25);
    // A fraction outside 0 to 1 is held at the nearer end.
    out.handleOutputLine(event({{"ev", "progress"}, {"frac", -3}}));
    EXPECT_EQ(out.currentFrac(), 0.0);
    EXPECT_DOUBLE_EQ(out.overallProgress(false), 0.2);
    out.handleOutputLine(event({{"ev", "progress"}, {"frac", 7}}));
    EXPECT_EQ(out.currentFrac(), 1.0);
    EXPECT_DOUBLE_EQ(out.overallProgress(false), 0.3);
    out.handleOutputLine(event({{"ev", "stage"}, {"k", 10}, {"n", 10}}));
    out.handleOutputLine(event({{"ev", "stage_end"}}));
    // The last stage fully done would reach (10 − 1 + 1) / 10 = 1, but without success the value
    // is held at 0.999. Only overallProgress(true) gives 1.
    EXPECT_DOUBLE_EQ(out.overallProgress(false), 0.999);
    EXPECT_EQ(out.overallProgress(true), 1);
}

} // namespace
