#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <optional>

namespace quelm {

// Longest side of a cover decoded for memory.
inline constexpr int kThumbnailMaxPixels = 640;
// Pictures with more pixels than this are not decoded at all (a few bytes of PNG or JPEG can claim a
// picture of gigabytes).
inline constexpr qint64 kMaxSourcePixels = 50'000'000;

// Decodes a picture (orientation applied), scaled down to at most `maxSide` pixels on its longest side
// when it is larger (0: kept at its own size). Nothing for bytes that are not a picture, and for pictures
// above kMaxSourcePixels. Pure; any thread.
std::optional<QImage> decodeImage(const QByteArray& bytes, int maxSide);
std::optional<QImage> decodeImageFile(const QString& path, int maxSide);

// `image` scaled down, keeping its proportions, so that its longest side is at most `maxSide` (never to an
// empty picture); as it is when it is no larger, or for 0. Any thread.
QImage boundedImage(QImage image, int maxSide);

// A cover-sized decode: at most 640 pixels on the longest side, smaller pictures kept as they are.
inline std::optional<QImage> makeThumbnail(const QByteArray& bytes) { return decodeImage(bytes, kThumbnailMaxPixels); }
inline std::optional<QImage> makeThumbnailFromFile(const QString& path) {
    return decodeImageFile(path, kThumbnailMaxPixels);
}

// A clear (transparent) ARGB32 premultiplied image of `size`; null for an empty size. Any thread.
QImage clearImage(const QSize& size);

// PNG bytes of a picture; empty when it cannot be encoded.
QByteArray pngBytes(const QImage& image);

// The accent colour of a cover: the dominant saturated hue of a 32 x 32 reduction, made at least 0.55
// saturated and 0.85 bright. Nothing for a picture without a saturated, bright enough pixel.
std::optional<QColor> coverTint(const QImage& image);

// The icon file of a native build in a game's source folder: "<X>_build/extract/<sub>/icon.jpg", the
// build folders in listing order and their sub-folders in ascending name order; nothing when none.
std::optional<QString> nativeBuildIcon(const QString& folder);

// True when the application bundle's Contents/Info.plist is a dictionary with one of the keys
// "CFBundleIconFile", "CFBundleIconName" and "CFBundleIcons".
bool bundleDeclaresIcon(const QString& bundlePath);

// The application's icon with its margins cut away: the icon named by CFBundleIconFile, read from a PNG
// form of it in Contents/Resources, drawn at 768 pixels and cropped by 13.5 % on each side. Nothing
// when no PNG form is there: "icns" pictures cannot be decoded on this system.
std::optional<QImage> appIconImage(const QString& bundlePath);

// The icon of an installed application: a bundle's own (appIconImage); for a Flatpak, an AppImage or a
// program, the icon its desktop entry names in the icon themes (platform/DesktopIcons.h), an SVG drawn at
// `side` pixels. Blocking (files): off the main thread.
std::optional<QImage> installIconImage(const QString& installPath, int side = 256);
// What installIconImage reads for that application, each file named with its size and modification time:
// while the stamp stays the same, so does the icon. Blocking (files): off the main thread.
QString installIconStamp(const QString& installPath, int side = 256);

} // namespace quelm
