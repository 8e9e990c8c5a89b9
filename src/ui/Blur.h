#pragma once

#include <QImage>
#include <vector>

namespace quelm {

// A Gaussian blur of `sigma` pixels approximated by three box passes each way over one plane of
// `width` x `height` values (row by row); values outside the plane count as 0. Pure; any thread.
void blurPlane(std::vector<float>& plane, int width, int height, double sigma);
// How many pixels away a value still reaches in `blurPlane` of `sigma` (the box radii together).
int blurSupport(double sigma);

// The image blurred by `sigma` pixels (each channel of its premultiplied pixels), in
// Format_ARGB32_Premultiplied. Pure; any thread.
QImage blurredImage(const QImage& image, double sigma);
// Changes the saturation of premultiplied pixels in place: each channel moves away from (factor above
// 1) or towards the pixel's luminance (Rec. 709 weights) by `factor`, kept within the pixel's alpha.
// Pure; any thread.
void saturate(QImage& premultiplied, double factor);

} // namespace quelm
