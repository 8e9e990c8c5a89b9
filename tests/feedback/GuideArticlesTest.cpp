/*
 * Checks the guide's article table and the functions built on it. It covers the fixed list of
 * articles with their ids, points and optional tabs, and shows that texts follow the language in
 * force at each call. It also covers the search filter, which keeps table order, and the choice of
 * the current article from a filtered list. The overlay tests write guideOpen and guideIndex
 * straight into the Big Picture screen's state before each pad event, then check what the screen's
 * handler left behind.
 */
#include "feedback/GuideArticles.h"
#include "bigpicture/BigPictureFixture.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "support/TestSupport.h"

#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

class GuideArticlesTest : public test::HomeTest {
protected:
    // Every test starts in English, because several expected strings below, such as the search
    // titles and "Open Games", are the English texts.
    GuideArticlesTest() { setCurrentLanguage(AppLanguage::english); }
    // Keeps titles in table order, so comparing with an expected list also checks the order the
    // filter returns.
    static QStringList titles(const QList<GuideArticle>& articles) {
        QStringList out;
        for (const GuideArticle& a : articles) out << a.title;
        return out;
    }
};

TEST_F(GuideArticlesTest, TheTableHasThirteenArticlesWithTheirTabsAndPoints) {
    const QList<GuideArticle> articles = guideArticles();
    // ASSERT stops the test on a wrong size, so the articles[10] and articles[0] lookups below
    // never index past the end.
    ASSERT_EQ(articles.size(), 13);
    QStringList ids;
    qsizetype points = 0;
    for (const GuideArticle& a : articles) {
        ids << a.id;
        points += a.points.size();
        EXPECT_FALSE(a.title.isEmpty());
        EXPECT_FALSE(a.summary.isEmpty());
        // Streams the article id into the failure message, so an empty point names its article.
        for (const QString& p : a.points) EXPECT_FALSE(p.isEmpty()) << a.id.toStdString();
    }
    EXPECT_EQ(ids, (QStringList{"start", "add", "emulators", "page", "quality", "controller", "bigpicture", "ingame",
                                "screenshots", "lists", "dlc", "folder", "permissions"}));
    EXPECT_EQ(points, 44); // the per-article counts: 4 x 7, 3, 3, 3, 2, 2, 3
    QList<std::optional<AppTab>> tabs;
    for (const GuideArticle& a : articles) tabs << a.tab;
    // One entry per article in table order; nullopt marks an article with no tab to open.
    const QList<std::optional<AppTab>> expected{
        std::nullopt, AppTab::games,   AppTab::essentials, AppTab::games, std::nullopt, std::nullopt, std::nullopt,
        std::nullopt, AppTab::profile, AppTab::home,       AppTab::games, std::nullopt, std::nullopt};
    EXPECT_EQ(tabs, expected);
    // Index 10 is "dlc" and index 0 is "start" in the id list checked above.
    EXPECT_EQ(articles[10].points.size(), 2);
    EXPECT_EQ(articles[0].points.size(), 4);
}

// The quality article names the choices the quality controls offer, by the names they show, in every
// language, and no other.
TEST_F(GuideArticlesTest, TheQualityArticleNamesTheQualityChoices) {
    // The table is rebuilt after each switch, because its texts are read in the language in force
    // at the call.
    for (AppLanguage language : allAppLanguages()) {
        setCurrentLanguage(language);
        const QList<GuideArticle> articles = guideArticles();
        // Found by id rather than by position, since ids stay the same in every language.
        const auto quality = std::find_if(articles.begin(), articles.end(),
                                          [](const GuideArticle& a) { return a.id == QStringLiteral("quality"); });
        ASSERT_NE(quality, articles.end());
        // Only the first point is checked; it must carry the localized name of each of the three
        // choices.
        const QString point = quality->points.first();
        // Compared without case, so a choice name written in lower case inside the sentence still
        // matches.
        for (const char* choice : {"Minimum", "Medium", "Maximum"})
            EXPECT_TRUE(point.contains(localized(choice), Qt::CaseInsensitive))
                << rawValue(language).toStdString() << ": " << point.toStdString() << " lacks " << choice;
        // The names of levels the controls don't offer must not appear, compared as localized
        // returns them.
        for (const char* other : {"Low", "High"})
            EXPECT_FALSE(point.contains(localized(other))) << rawValue(language).toStdString() << ": " << other;
    }
}

TEST_F(GuideArticlesTest, TextsFollowTheLanguageInForceAtEachCall) {
    // Taken in English before the switch, to show that the French call gives a different title.
    const QString english = guideArticles()[1].title;
    setCurrentLanguage(AppLanguage::french);
    const QList<GuideArticle> french = guideArticles();
    EXPECT_EQ(french[1].title, localized(QStringLiteral("Add your games")));
    EXPECT_NE(french[1].title, english);
    EXPECT_EQ(french[1].id, QStringLiteral("add")); // ids and symbols are never translated
    EXPECT_EQ(french[1].icon, QStringLiteral("plus.rectangle.on.folder.fill"));
    // The button text is the localized "Open %@" pattern with the localized tab name put in place
    // of %@.
    EXPECT_EQ(guideOpenTabText(AppTab::games),
              localized(QStringLiteral("Open %@")).replace(QStringLiteral("%@"), localized(QStringLiteral("Games"))));
    // Switching back and calling again gives English, so nothing from the French call is kept.
    setCurrentLanguage(AppLanguage::english);
    EXPECT_EQ(guideArticles()[1].title, english);
    EXPECT_EQ(guideOpenTabText(AppTab::games), QStringLiteral("Open Games"));
}

TEST_F(GuideArticlesTest, SearchKeepsTableOrderAndMatchesTheFoldedJoinedText) {
    const QStringList all = titles(guideArticles());
    const QStringList bigPicture{"Quelm in one minute", "Big Picture", "Screenshots", "Favorites and lists"};
    struct Case {
        const char* query;
        QStringList expected;
    };
    // Queries with no letters or digits, such as "?!" or blanks, keep every article, and matching
    // folds case, accents and the hyphen, so "BÍG-PÍCTURE" finds the same four articles as "Big
    // picture".
    const Case cases[] = {
        {"", all},
        {"?!", all},
        {"  ", all},
        {"PS4", {"Updates and DLC"}},
        {"bluetooth", {"Your controller"}},
        {"60 fps", {"Quality and 60 FPS"}},
        {"Big picture", bigPicture},
        {"BÍG-PÍCTURE", bigPicture},
        {"test stats", {"A game's page"}}, // across the end of one point and the start of the next
        {"zzz", {}},
        {"sparkles", {}}, // symbol names and ids are not searched
    };
    // Streams the query into the failure message so a failing case is named.
    for (const Case& c : cases)
        EXPECT_EQ(titles(filterGuideArticles(guideArticles(), QString::fromUtf8(c.query))), c.expected) << c.query;
}

TEST_F(GuideArticlesTest, TheCurrentArticleIsTheChoiceWhenShownElseTheFirstMatch) {
    const QList<GuideArticle> articles = guideArticles();
    // A chosen id that is in the list is returned as it is.
    EXPECT_EQ(currentGuideArticle(articles, QStringLiteral("start"))->id, QStringLiteral("start"));
    EXPECT_EQ(currentGuideArticle(articles, QStringLiteral("dlc"))->id, QStringLiteral("dlc"));
    const QList<GuideArticle> bluetooth = filterGuideArticles(articles, QStringLiteral("bluetooth"));
    // The search drops "start", so the first remaining match, "controller", is taken instead.
    EXPECT_EQ(currentGuideArticle(bluetooth, QStringLiteral("start"))->id, QStringLiteral("controller"));
    // An id of no article falls back to the first article in the list.
    EXPECT_EQ(currentGuideArticle(articles, QStringLiteral("unknown"))->id, QStringLiteral("start"));
    // An empty list gives an empty result whatever id is chosen.
    EXPECT_FALSE(currentGuideArticle(filterGuideArticles(articles, QStringLiteral("zzz")), QStringLiteral("start")));
}

// The overlay's pad rules live in Big Picture's handler: checked here through it.
class GuideOverlayPadTest : public test::BigPictureTest {};

TEST_F(GuideOverlayPadTest, UpAndDownStopAtTheEndsConfirmBackAndMenuCloseAndTheRestIsUsedUp) {
    BigPictureModel& screen = appear();
    // Index of the last article, the bound at which down presses stop.
    const int last = int(guideArticles().size()) - 1;
    struct Case {
        int from;
        PadEvent event;
        int index;
        bool open;
    };
    // Only up and down move the index, held between 0 and last; confirm, back and menu close the
    // guide without moving; every other event leaves both index and open state as they were.
    const Case cases[] = {
        {0, PadEvent::up, 0, true},         {5, PadEvent::up, 4, true},        {5, PadEvent::down, 6, true},
        {last, PadEvent::down, last, true}, {7, PadEvent::confirm, 7, false},  {7, PadEvent::back, 7, false},
        {7, PadEvent::menu, 7, false},      {7, PadEvent::left, 7, true},      {7, PadEvent::right, 7, true},
        {7, PadEvent::prevShelf, 7, true},  {7, PadEvent::nextShelf, 7, true}, {7, PadEvent::favorite, 7, true},
        {7, PadEvent::details, 7, true},    {7, PadEvent::prevGame, 7, true},  {7, PadEvent::nextGame, 7, true},
    };
    for (const Case& c : cases) {
        // Reopened and repositioned before each case, since the closing cases leave the guide
        // shut.
        screen.mutableState().guideOpen = true;
        screen.mutableState().guideIndex = c.from;
        // Taken before the event, to show the overlay used the event up and the section below kept
        // its value.
        const BPSection section = screen.state().section;
        screen.handle(c.event);
        EXPECT_EQ(screen.state().guideIndex, c.index) << int(c.event) << " from " << c.from;
        EXPECT_EQ(screen.state().guideOpen, c.open) << int(c.event) << " from " << c.from;
        EXPECT_EQ(screen.state().section, section); // nothing reaches the screen below
        EXPECT_FALSE(screen.state().topFocus);
        // No event, back and menu included, takes the app out of Big Picture while the guide is
        // open.
        EXPECT_TRUE(appState->bigPicture());
    }
}

} // namespace
