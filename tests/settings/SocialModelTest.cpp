/*
 * Tests for the social settings models: which games the hero strip shows and in what order, the
 * strip's size and how far it has scrolled at a given time, the four feature cards, and the
 * donation choice with its labels. game() builds library entries with an optional last-played
 * time, and titles() turns results into a list that is easy to compare.
 */
#include "settings/SocialModel.h"

#include "l10n/Localization.h"
#include "settings/DonationChoice.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

// played is in seconds since the reference date. With nullopt, lastPlayed is left unset and the
// game counts as never played.
GameEntry game(const char* title, std::optional<double> played) {
    GameEntry g;
    g.id = QUuid::createUuid();
    g.title = QString::fromUtf8(title);
    if (played) g.lastPlayed = Date::fromSecondsSinceReference(*played);
    return g;
}

QStringList titles(const QList<GameEntry>& games) {
    QStringList out;
    for (const GameEntry& g : games) out << g.title.toString();
    return out;
}

TEST(SocialHeroGamesTest, TheFourteenMostRecentlyPlayedNeverPlayedLastTiesInLibraryOrder) {
    // 20 games in library order: 11 played (B and D at the same moment, F and H too), 9 never played.
    const QList<GameEntry> library = {
        game("A", 500), game("N0", {}), game("B", 900), game("C", 100), game("N1", {}), game("D", 900), game("E", 300),
        game("N2", {}), game("F", 700), game("G", 200), game("N3", {}), game("H", 700), game("I", 800), game("N4", {}),
        game("J", 50),  game("N5", {}), game("N6", {}), game("N7", {}), game("N8", {}), game("K", 600),
    };
    const QList<GameEntry> hero = SocialHeroModel::heroGames(library);
    // Newest first: B and D at 900 keep library order, then I 800, F and H 700, K 600, A 500, E
    // 300, G 200, C 100 and J 50. That makes 11, and the first three never-played games fill the
    // list up to 14.
    EXPECT_EQ(titles(hero), (QStringList{"B", "D", "I", "F", "H", "K", "A", "E", "G", "C", "J", "N0", "N1", "N2"}));
    EXPECT_EQ(SocialHeroModel::heroGames({}).size(), 0);
    EXPECT_EQ(titles(SocialHeroModel::heroGames({game("A", std::nullopt), game("B", 5)})), (QStringList{"B", "A"}));
}

TEST(SocialHeroGeometryTest, TilesFollowTheHeightAndTheStripWrapsAfterAtLeastSevenSteps) {
    // With height 280, 218.4 is 0.78 of 280 and 163.8 is 0.75 of 218.4. The step, 179.8, is the
    // width plus 16, and the period is steps times step.
    const SocialHeroModel::Geometry g = SocialHeroModel::geometry(280, 3);
    EXPECT_DOUBLE_EQ(g.tileHeight, 218.4);
    EXPECT_DOUBLE_EQ(g.tileWidth, 163.8);
    EXPECT_DOUBLE_EQ(g.step, 179.8);
    EXPECT_EQ(g.steps, 7); // three games: the strip wraps every 7 steps, a gap passes before they return
    EXPECT_DOUBLE_EQ(g.period, 7 * 179.8);
    // The step count is never below 7, whether there are 0 or 3 games. With 14 games it equals the
    // game count.
    EXPECT_EQ(SocialHeroModel::geometry(280, 0).steps, 7);
    EXPECT_EQ(SocialHeroModel::geometry(280, 14).steps, 14);

    // 28 points a second, leftwards, from the reference date; back to 0 after one period.
    const struct {
        double seconds;
        double offset;
    } cases[] = {
        {0, 0}, {1, 28}, {10, 280}, {g.period / 28, 0}, {g.period / 28 + 2, 56}, {-1, g.period - 28},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(SocialHeroModel::stripOffset(Date::fromSecondsSinceReference(c.seconds), g.period), c.offset, 1e-6)
            << c.seconds;
    // Far from the reference date, the offset must still fall in [0, period), so it wraps rather
    // than growing without limit.
    const double late = SocialHeroModel::stripOffset(Date::fromSecondsSinceReference(8.1e8), g.period);
    EXPECT_GE(late, 0);
    EXPECT_LT(late, g.period);
}

TEST(SocialFeaturesTest, FourFeaturesBuiltAnewInTheCurrentLanguage) {
    const QList<SocialFeature> first = socialFeatures();
    const QList<SocialFeature> second = socialFeatures();
    ASSERT_EQ(first.size(), 4);
    QSet<QUuid> ids;
    // Two calls give 8 different ids but the same titles: each call builds new cards rather than
    // reusing stored ones.
    for (int i = 0; i < 4; ++i) {
        ids << first[i].id << second[i].id;
        EXPECT_EQ(first[i].title, second[i].title);
    }
    EXPECT_EQ(ids.size(), 8);
    EXPECT_EQ(first[0].icon, QStringLiteral("camera.fill"));
    EXPECT_EQ(first[3].title, QStringLiteral("Profiles"));

    // The language is switched back at once, so later tests see English titles again.
    setCurrentLanguage(AppLanguage::french);
    const QList<SocialFeature> french = socialFeatures();
    setCurrentLanguage(AppLanguage::english);
    EXPECT_EQ(french[0].title, frenchTranslations().value(QStringLiteral("Share your screenshots")));
    EXPECT_NE(french[0].title, first[0].title);
}

TEST(DonationChoiceTest, TheFocusDecidesWhenPresentElseTheClick) {
    const struct {
        const char* what;
        std::optional<int> focus;
        int clicked; // -1: no click
        int selected; // -1: none
        bool ringed;
    } cases[] = {
        {"a new card", std::nullopt, -1, 1, false},
        {"Other clicked", std::nullopt, 3, 3, false},
        {"focus 2, a click on 0 changes nothing", 2, 0, 2, true},
        {"focus 7: nothing selected", 7, -1, -1, false},
    };
    for (const auto& c : cases) {
        DonationChoice choice;
        choice.focus = c.focus;
        if (c.clicked >= 0) choice.click(c.clicked);
        for (int i = 0; i < DonationChoice::kCount; ++i) {
            EXPECT_EQ(choice.isSelected(i), i == c.selected) << c.what << " " << i;
            EXPECT_EQ(choice.isRinged(i), i == c.selected && c.ringed) << c.what << " " << i;
        }
    }
    // Cards 0 to 2 are euro amounts, the same in both languages. Card 3 is the word for "Other"
    // and follows the current language.
    EXPECT_EQ(donationAmountLabel(0), QStringLiteral("3 €"));
    EXPECT_EQ(donationAmountLabel(2), QStringLiteral("10 €"));
    setCurrentLanguage(AppLanguage::french);
    EXPECT_EQ(donationAmountLabel(1), QStringLiteral("5 €"));
    EXPECT_EQ(donationAmountLabel(3), frenchTranslations().value(QStringLiteral("Other")));
    setCurrentLanguage(AppLanguage::english);
    EXPECT_EQ(donationAmountLabel(3), QStringLiteral("Other"));
}

} // namespace
