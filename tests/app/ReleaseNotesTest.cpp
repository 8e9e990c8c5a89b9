/*
 * Checks how releaseNoteLines turns an HTML release description into plain lines. It picks the
 * `<ul>` whose lang attribute matches the current app language, then an English list, then the
 * first list. With no list it uses the text lines, and tags are stripped before entities are
 * decoded. The fixture sets the language before each call because releaseNoteLines reads the
 * process-wide current language rather than taking it as a parameter. languageBlock, the matcher
 * beneath it, is tested on its own at the end.
 */
#include "app/ReleaseNotes.h"
#include "l10n/Localization.h"

#include <gtest/gtest.h>

using namespace quelm;

namespace {

class ReleaseNotesTest : public ::testing::Test {
protected:
    // linesIn leaves the current language changed, so it is reset here; without this a later test
    // would run in whatever language the previous test set last.
    void TearDown() override { setCurrentLanguage(AppLanguage::english); }
    static QStringList linesIn(AppLanguage language, const QString& description) {
        setCurrentLanguage(language);
        return releaseNoteLines(description);
    }
};

// The heading sits outside both lists, so it never appears among the lines; the English list comes
// first, which lets the German case show that order does not decide the match.
const QString kTwoLists =
    QStringLiteral("<h2>What's new</h2>\n"
                   "<ul lang=\"en\"><li>Faster covers</li><li>Fixed &amp; improved <b>guide</b></li></ul>\n"
                   "<ul lang=\"de\"><li>Schnellere Cover</li><li>Besserer Guide</li></ul>");

} // namespace

TEST_F(ReleaseNotesTest, PicksTheCurrentLanguagesListElseEnglish) {
    EXPECT_EQ(linesIn(AppLanguage::german, kTwoLists),
              (QStringList{QStringLiteral("Schnellere Cover"), QStringLiteral("Besserer Guide")}));
    // Italian has no list here, so the English one is used; "Fixed &amp; improved <b>guide</b>"
    // loses its tags and then has its entity decoded, giving "Fixed & improved guide".
    EXPECT_EQ(linesIn(AppLanguage::italian, kTwoLists),
              (QStringList{QStringLiteral("Faster covers"), QStringLiteral("Fixed & improved guide")}));
    EXPECT_EQ(linesIn(AppLanguage::english, kTwoLists).size(), 2);
}

TEST_F(ReleaseNotesTest, BrazilianPortugueseFallsBackToAListMarkedPt) {
    const QString d = QStringLiteral("<ul lang=\"en\"><li>One</li></ul><ul lang=\"pt\"><li>Um</li></ul>");
    EXPECT_EQ(linesIn(AppLanguage::portuguese, d), QStringList{QStringLiteral("Um")});
    // An exact "pt-BR" list wins over the earlier "pt" list, which is only the fallback.
    const QString exact = d + QStringLiteral("<ul lang=\"pt-BR\"><li>Um (BR)</li></ul>");
    EXPECT_EQ(linesIn(AppLanguage::portuguese, exact), QStringList{QStringLiteral("Um (BR)")});
}

TEST_F(ReleaseNotesTest, ALanguageAfterAnotherAttributeIsNotRecognised) {
    const QString withEnglish =
        QStringLiteral("<ul class=\"x\" lang=\"fr\"><li>Un</li></ul><ul lang=\"en\"><li>One</li></ul>");
    EXPECT_EQ(linesIn(AppLanguage::french, withEnglish), QStringList{QStringLiteral("One")});
    const QString noEnglish =
        QStringLiteral("<ul class=\"x\" lang=\"fr\"><li>Un</li></ul><ul lang=\"de\"><li>Eins</li></ul>");
    // The French list is invisible because lang is not its first attribute, and with no English
    // list the first list in document order is used, whatever its language.
    EXPECT_EQ(linesIn(AppLanguage::french, noEnglish), QStringList{QStringLiteral("Un")}); // the first list
}

TEST_F(ReleaseNotesTest, TextWithoutListsGivesOneLinePerTextLine) {
    // Lines are split on "\r\n", "\n" and U+2028, then trimmed; blank lines and the line that is
    // empty once `<br/>` is removed are dropped, so three lines remain.
    const QString d = QStringLiteral("<p>First <i>thing</i></p>\n\n  Second\r\nThird\u2028<br/>\n");
    EXPECT_EQ(linesIn(AppLanguage::english, d),
              (QStringList{QStringLiteral("First thing"), QStringLiteral("Second"), QStringLiteral("Third")}));
}

TEST_F(ReleaseNotesTest, AListWithoutItemsGivesItsRawLinesWithTheTagRemainder) {
    // With no `<li>`, the list's text after "<ul" is split into raw lines, so the rest of the
    // opening tag stays on the first line; "Intro" lies outside the list and is not included.
    const QString d = QStringLiteral("Intro<ul lang=\"en\">Alpha\nBeta</ul>");
    EXPECT_EQ(linesIn(AppLanguage::english, d),
              (QStringList{QStringLiteral("lang=\"en\">Alpha"), QStringLiteral("Beta")}));
}

TEST_F(ReleaseNotesTest, EntitiesAreDecodedOnceAfterTagsAreRemoved) {
    // Decoding runs once after tag removal: "&lt;b&gt;" becomes visible "<b>", "&amp;lt;" stops at
    // "&lt;", the "&nbsp;" item is blank and dropped, and the unclosed last item still yields
    // "Open".
    const QString d = QStringLiteral("<ul><li>&lt;b&gt;shown&lt;/b&gt;</li><li>&amp;lt;</li><li>&nbsp;</li><li>Tom "
                                     "&amp; Jerry &quot;&#39;</li><li>Open</ul>");
    EXPECT_EQ(linesIn(AppLanguage::english, d),
              (QStringList{QStringLiteral("<b>shown</b>"), QStringLiteral("&lt;"), QStringLiteral("Tom & Jerry \"'"),
                           QStringLiteral("Open")}));
}

TEST_F(ReleaseNotesTest, NoDescriptionGivesNoLines) {
    EXPECT_TRUE(releaseNoteLines(std::nullopt).isEmpty());
    EXPECT_TRUE(releaseNoteLines(QString()).isEmpty());
}

// Block zero is skipped even though it carries lang="en", and the match is case-sensitive, so "EN"
// in block one is passed over and block two is returned; no match gives nullopt.
TEST(LanguageBlockTest, MatchesOnlyTheExactOpeningAfterBlockZero) {
    const QStringList blocks{QStringLiteral(" lang=\"en\">zero"), QStringLiteral(" lang=\"EN\">one"),
                             QStringLiteral(" lang=\"en\">two")};
    EXPECT_EQ(languageBlock(QStringLiteral("en"), blocks), QStringLiteral(" lang=\"en\">two"));
    EXPECT_EQ(languageBlock(QStringLiteral("fr"), blocks), std::nullopt);
}
