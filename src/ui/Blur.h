#pragma once

#include <QImage>
#include <vector>

namespace quelm {

// A Gaussian blur of `sigma` pixels approximated by three box passes each way over one plane of
// `width` x `height` values (row by row); values outside the plane count as 0. Pure; any thread.
void blurPlane(std::vector<float>& plane, int width, int height, double sigma);

// The image blurred by `sigma` pixels (each channel of its premultiplied pixels), in
// Format_ARGB32_Premultiplied. Pure; any thread.
QImage blurredImage(const QImage& image, double sigma);

} // namespace quelm
