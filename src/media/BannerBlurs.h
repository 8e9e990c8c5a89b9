#pragma once

#include "media/CoverPictures.h"

namespace quelm {

class ArtworkStore;

namespace BannerBlurs {

// The blurred covers behind the game banners: the cover filling the banner, blurred with a radius of
// 45 points and saturated 1.3 times, made off the main thread once per game, cover and size and kept.
constexpr double kBlurRadius = 45;
constexpr double kSaturation = 1.3;

// The set of an artwork store (its child, made with the first request): pages come and go, the blurs
// stay with the covers they are made from.
CoverPictures& of(ArtworkStore& artwork);

} // namespace BannerBlurs

} // namespace quelm
