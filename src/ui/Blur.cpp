/*
 * Approximates a Gaussian blur separably. gaussianBoxes picks three odd box widths for a sigma,
 * and blurPlane runs each width as a horizontal then a vertical boxPass over a float plane,
 * swapping buffers so the result always ends in the caller's vector. blurredImage splits a
 * premultiplied image into four planes, blurs each and writes them back; saturate works on the
 * pixels directly.
 */
#include "ui/Blur.h"

#include <algorithm>
#include <cmath>

namespace quelm {

namespace {

// Box widths whose three passes approximate a Gaussian of `sigma` pixels.
std::vector<int> gaussianBoxes(double sigma) {
    constexpr int passes = 3;
    // Example for sigma 2: ideal is sqrt(17), about 4.12, lower becomes 3 (made odd), upper 5, m =
    // -24 / -16 = 1.5 rounds to 2, giving boxes 3, 3, 5.
    const double ideal = std::sqrt(12 * sigma * sigma / passes + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0) --lower;
    const int upper = lower + 2;
    const double m =
        (12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes) / (-4.0 * lower - 4);
    const int lowerCount = int(std::lround(m));
    std::vector<int> boxes;
    for (int i = 0; i < passes; ++i) boxes.push_back(i < lowerCount ? lower : upper);
    return boxes;
}

// One box pass over rows (`stride` 1) or columns of a plane; values outside count as 0.
void boxPass(std::vector<float>& plane, std::vector<float>& scratch, int width, int height, int radius,
             bool horizontal) {
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    const auto index = [&](int line, int i) { return horizontal ? line * width + i : i * width + line; };
    // Divides by the full window even at the ends, so the zeros beyond the edge darken them:
    // radius 1 over 9, 9, 9 gives 6, 9, 6.
    const float scale = 1.0f / float(2 * radius + 1);
    for (int line = 0; line < lines; ++line) {
        float sum = 0;
        // Seeds the window for position 0, whose left half lies outside and adds nothing.
        for (int i = 0; i <= std::min(radius, length - 1); ++i) sum += plane[index(line, i)];
        for (int i = 0; i < length; ++i) {
            scratch[index(line, i)] = sum * scale;
            // After writing position i, the window slides to i + 1 by adding the value entering on
            // the right and removing the one leaving on the left.
            const int add = i + radius + 1;
            const int drop = i - radius;
            if (add < length) sum += plane[index(line, add)];
            if (drop >= 0) sum -= plane[index(line, drop)];
        }
    }
    // The result ends in plane; scratch keeps the old values and is overwritten by the next pass,
    // so plane and scratch must both hold width times height values.
    plane.swap(scratch);
}

} // namespace

void blurPlane(std::vector<float>& plane, int width, int height, double sigma) {
    if (width <= 0 || height <= 0 || !(sigma > 0)) return;
    std::vector<float> scratch(plane.size());
    for (int box : gaussianBoxes(sigma)) {
        const int radius = (box - 1) / 2;
        // A width-1 box has radius 0 and is skipped; for sigma 0.5 all three boxes have width 1,
        // so the plane is left unchanged.
        if (radius <= 0) continue;
        boxPass(plane, scratch, width, height, radius, true);
        boxPass(plane, scratch, width, height, radius, false);
    }
}

int blurSupport(double sigma) {
    if (!(sigma > 0)) return 0;
    int support = 0;
    // Sigma 2 gives radii 1, 1 and 2, so the support is 4.
    for (int box : gaussianBoxes(sigma)) support += std::max(0, (box - 1) / 2);
    return support;
}

QImage blurredImage(const QImage& source, double sigma) {
    QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width(), h = image.height();
    if (w == 0 || h == 0) return image;
    std::vector<std::vector<float>> planes(4, std::vector<float>(std::size_t(w) * h));
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * w + x;
            planes[0][i] = float(qRed(line[x]));
            planes[1][i] = float(qGreen(line[x]));
            planes[2][i] = float(qBlue(line[x]));
            planes[3][i] = float(qAlpha(line[x]));
        }
    }
    for (auto& plane : planes) blurPlane(plane, w, h, sigma);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * w + x;
            const auto c = [&](int p) { return std::clamp(int(std::lround(planes[p][i])), 0, 255); };
            const int a = c(3);
            // Rounding can leave a colour channel slightly above alpha; capping it keeps the pixel
            // a valid premultiplied value.
            line[x] = qRgba(std::min(c(0), a), std::min(c(1), a), std::min(c(2), a), a);
        }
    }
    return image;
}

void saturate(QImage& image, double factor) {
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            const int a = qAlpha(p);
            const double lum = 0.2126 * qRed(p) + 0.7152 * qGreen(p) + 0.0722 * qBlue(p);
            // Factor 1 returns each channel as it was and factor 0 gives grey at the luminance;
            // the clamp to alpha keeps premultiplied colour in range. For (200, 100, 50, 255) and
            // factor 2, the luminance of about 117.65 gives 255, 82 and 0.
            const auto sat = [&](int c) { return std::clamp(int(std::lround(lum + factor * (c - lum))), 0, a); };
            line[x] = qRgba(sat(qRed(p)), sat(qGreen(p)), sat(qBlue(p)), a);
        }
    }
}

} // namespace quelm
