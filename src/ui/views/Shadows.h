#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace quelm {

// Soft shadows and glows beside `paintBlurredShape` (Theme.h), kept in the same cache.

// A blurred rounded rectangle of `radius` with continuous corners (`continuousRoundedRect` filled),
// as `paintBlurredShape` draws it, kept as its corners and one pixel of each edge and of its middle,
// which are stretched over the rest: the blur of a straight edge is the same all along it, so a wide
// shadow keeps what a small one does. The key is made from the geometry and the colour, after
// `keyPrefix` (for `forgetKeptShapes`).
void paintBlurredRoundedRect(QPainter& painter, const QRectF& bounds, double radius, const QColor& color,
                             double blurRadius, const QString& keyPrefix = QString());

// Drops the kept shapes whose key starts with `keyPrefix`: a view shown once per run (the start-up
// splash and banner, the welcome tour) calls it when it goes, so its large glows do not outlive it.
void forgetKeptShapes(const QString& keyPrefix);

} // namespace quelm
