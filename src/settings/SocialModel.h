#pragma once

// What the Social tab shows, Widgets-free: the planned community features and the hero's strip of the
// most recently played covers (which games, how big, where the strip is at a moment).

#include "library/GameEntry.h"
#include "platform/Date.h"

#include <QList>
#include <QString>
#include <QUuid>

namespace quelm {

// One planned community feature.
struct SocialFeature {
    QUuid id; // new each time the list is built
    QString icon; // a symbol name
    QString title; // translated
    QString text; // translated
};

// The four planned features, in their fixed order, built anew (fresh ids, translated now) at each call.
QList<SocialFeature> socialFeatures();

namespace SocialHeroModel {

inline constexpr int kMaxGames = 14;
inline constexpr int kMinTiles = 7; // the strip's period counts at least this many steps
inline constexpr double kGap = 16; // between tiles
inline constexpr double kSpeed = 28; // points per second, leftwards
inline constexpr double kTileHeightShare = 0.78; // of the hero's height
inline constexpr double kTileAspect = 0.75; // width : height

// The games of the strip: the 14 most recently played, newest first; a game never played counts as the
// most distant past; games with the same date keep their library order (never played ones last, in
// library order). A partial selection: the whole library is not sorted.
QList<GameEntry> heroGames(const QList<GameEntry>& games);

struct Geometry {
    double tileHeight = 0;
    double tileWidth = 0;
    double step = 0; // tile width and the gap
    int steps = 0; // the number of games, at least 7
    double period = 0; // step x steps: the strip jumps back after this many points
};
Geometry geometry(double heroHeight, int gameCount);

// How far the strip is moved left at `when`: (seconds since 2001-01-01 x 28) modulo the period, in
// [0, period).
double stripOffset(const Date& when, double period);

} // namespace SocialHeroModel

} // namespace quelm
