#pragma once

#include "media/CoverPictures.h"

#include <QImage>

namespace quelm {

class ArtworkStore;

// The blurred, more saturated copies of application-icon covers that the cover view lays the icon on
// (blur radius 30 at a 200-point frame, saturation x 1.2), kept while the store holds that cover.
namespace CoverBlurs {

// The set of an artwork store (its child, made with the first request).
CoverPictures& of(ArtworkStore& artwork);
// The work itself: `cover` blurred and saturated, at most 200 pixels on its longer side. Any thread.
QImage makeBlurred(const QImage& cover);

} // namespace CoverBlurs

} // namespace quelm
