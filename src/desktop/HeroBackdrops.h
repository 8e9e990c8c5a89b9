#pragma once

#include "media/CoverPictures.h"

#include <QImage>

namespace quelm {

class ArtworkStore;

// Blurred backdrops made from covers: the Home carousel's slides (each game's cover blurred with
// radius 45 at the slide's size and saturated x 1.3) and the game page's (radius 80, colours kept).
// The cover is blurred whole; the views stretch it over their width, so the radius is measured
// against a reference width. They are kept in the cache of cover pictures while the artwork store
// holds that cover.
namespace HeroBackdrops {

// The width, in points, of the slide the blur radius is measured against.
constexpr double kReferenceWidth = 1000;
constexpr double kBlurRadius = 45;
constexpr double kSaturation = 1.3;
constexpr int kLongerSide = 320;

struct Look {
    double referenceWidth = kReferenceWidth;
    double blurRadius = kBlurRadius;
    double saturation = kSaturation;
    int longerSide = kLongerSide;
};

// The game page's: radius 80 over a page about 1000 points wide, colours as they are.
Look gamePageLook();

// A set of backdrops in `look` following `artwork`'s covers, owned by `parent`.
CoverPictures* create(ArtworkStore& artwork, Look look, QObject* parent);
// The game pages' set, kept beside the artwork store (pages come and go; their blurs stay).
CoverPictures& gamePages(ArtworkStore& artwork);

// The work itself, for any thread.
QImage make(const QImage& cover, const Look& look = {});

} // namespace HeroBackdrops

} // namespace quelm
