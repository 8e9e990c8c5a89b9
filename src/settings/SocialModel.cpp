/*
 * Builds what the Social tab shows without any widgets: a fixed list of planned features with
 * fresh ids and freshly translated texts, plus pure computations for the hero strip. heroGames
 * picks the covers, newest first. geometry sizes the tiles from the hero's height and the number
 * of games. stripOffset turns a moment into a leftward shift inside a given period, so a strip
 * placed from the same clock lands at the same place on every view.
 */
#include "settings/SocialModel.h"

#include "l10n/Localization.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace quelm {

QList<SocialFeature> socialFeatures() {
    return {
        {QUuid::createUuid(), QStringLiteral("camera.fill"), localized(QStringLiteral("Share your screenshots")),
         localized(QStringLiteral("Press the Share button on your Xbox controller in game: the screenshot goes to your "
                                  "profile in one click."))},
        {QUuid::createUuid(), QStringLiteral("film.fill"), localized(QStringLiteral("Clips")),
         localized(QStringLiteral("Hold the Share button to keep the last moments of your game as a clip."))},
        {QUuid::createUuid(), QStringLiteral("bubble.left.and.bubble.right.fill"),
         localized(QStringLiteral("Likes and comments")),
         localized(QStringLiteral("A feed like Steam's community hub: react to other players' best moments."))},
        {QUuid::createUuid(), QStringLiteral("person.crop.circle.badge.checkmark"),
         localized(QStringLiteral("Profiles")),
         localized(QStringLiteral("Your games, your play time, your badges, and frames around your profile picture."))},
    };
}

namespace SocialHeroModel {

QList<GameEntry> heroGames(const QList<GameEntry>& games) {
    // Each game's key: its date (never played: below every date) and its place, so equal dates keep
    // library order. Only the first 14 keys are put in order.
    struct Key {
        double when;
        qsizetype index;
    };
    std::vector<Key> keys;
    keys.reserve(std::size_t(games.size()));
    for (qsizetype i = 0; i < games.size(); ++i) {
        const std::optional<Date>& played = games[i].lastPlayed;
        // A NaN or infinite date counts as never played, so the comparison below never meets NaN,
        // which would break the strict ordering partial_sort needs.
        const bool dated = played && std::isfinite(played->secondsSinceReference);
        // Negative infinity sorts undated games after every real date, and their indices then keep
        // them in library order.
        keys.push_back({dated ? played->secondsSinceReference : -std::numeric_limits<double>::infinity(), i});
    }
    const auto newer = [](const Key& a, const Key& b) {
        if (a.when != b.when) return a.when > b.when;
        return a.index < b.index;
    };
    // With fewer than 14 games every key is kept. For example, 5 games give kept = 5, and
    // partial_sort then fully sorts all five.
    const std::size_t kept = std::min<std::size_t>(keys.size(), kMaxGames);
    std::partial_sort(keys.begin(), keys.begin() + std::ptrdiff_t(kept), keys.end(), newer);
    QList<GameEntry> out;
    out.reserve(qsizetype(kept));
    // The index points back into the unchanged input list, so each entry is copied from the
    // caller's order.
    for (std::size_t i = 0; i < kept; ++i) out.append(games[keys[i].index]);
    return out;
}

Geometry geometry(double heroHeight, int gameCount) {
    Geometry g;
    g.tileHeight = kTileHeightShare * heroHeight;
    g.tileWidth = kTileAspect * g.tileHeight;
    g.step = g.tileWidth + kGap;
    // A short library still spans 7 steps. For example, 3 games with a step of 100 give steps = 7
    // and a period of 700.
    g.steps = std::max(gameCount, kMinTiles);
    g.period = g.step * g.steps;
    return g;
}

double stripOffset(const Date& when, double period) {
    // Written as !(period > 0) so that a zero, negative or NaN period returns 0 instead of
    // reaching fmod.
    if (!(period > 0)) return 0;
    const double offset = std::fmod(when.secondsSinceReference * kSpeed, period);
    // fmod keeps the sign of its first operand, so a moment before the reference gives a negative
    // remainder. Adding one period brings it into range; for example, -30 with a period of 700
    // becomes 670.
    return offset < 0 ? offset + period : offset;
}

} // namespace SocialHeroModel

} // namespace quelm
