// The HEIF module: libheif's look at a picture file and its decode, for decodeThumbnailData()
// (media/Thumbnails.h), which loads this module on the first picture whose head may be HEIF.

#include "modules/ModuleEntryPoints.h"

#include <QImage>
#include <algorithm>
#include <memory>
#include <optional>
#include <type_traits>

#include <libheif/heif.h>

namespace quelm {

namespace {

// Only the first 64 bytes go to libheif's type check; a supported match and a "maybe" both count
// as HEIF, so the full decode makes the final call and a wrong maybe ends as undecodable.
bool isHeif(const QByteArray& data) {
    const QByteArray head = data.left(64);
    const heif_filetype_result kind =
        heif_check_filetype(reinterpret_cast<const uint8_t*>(head.constData()), int(head.size()));
    return kind == heif_filetype_yes_supported || kind == heif_filetype_maybe;
}

// Each libheif object is held by a unique_ptr with its release function, so every early return
// frees what was made so far; any libheif error gives nullopt.
std::optional<QImage> decodeHeif(const QByteArray& data, qint64 maxBytes) {
    std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(), heif_context_free);
    if (!context) return std::nullopt;
    // `data` outlives the context.
    if (heif_context_read_from_memory_without_copy(context.get(), data.constData(), size_t(data.size()), nullptr)
            .code != heif_error_Ok)
        return std::nullopt;
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok) return std::nullopt;
    std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(rawHandle,
                                                                                    heif_image_handle_release);
    const qint64 width = heif_image_handle_get_width(handle.get());
    const qint64 height = heif_image_handle_get_height(handle.get());
    // The limit is checked before decoding, in 64-bit: a 4000 × 3000 picture needs 48,000,000
    // bytes at four per pixel and is refused when maxBytes is smaller.
    if (width <= 0 || height <= 0 || width * height * 4 > maxBytes) return std::nullopt;
    // The default options apply the file's rotation and mirroring.
    heif_image* rawImage = nullptr;
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code !=
        heif_error_Ok)
        return std::nullopt;
    std::unique_ptr<heif_image, decltype(&heif_image_release)> image(rawImage, heif_image_release);
    int stride = 0;
    const uint8_t* pixels = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int w = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int h = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!pixels || w <= 0 || h <= 0) return std::nullopt;
    QImage out(w, h, QImage::Format_RGBA8888);
    if (out.isNull()) return std::nullopt;
    // Copies row by row because libheif's stride can exceed w * 4; only w * 4 bytes of each row
    // are pixels.
    for (int y = 0; y < h; ++y) std::copy_n(pixels + qsizetype(y) * stride, qsizetype(w) * 4, out.scanLine(y));
    return out;
}

} // namespace

// notHeif is answered before any decode is tried; `image` is written only when the result is
// decoded.
extern "C" Q_DECL_EXPORT modules::HeifResult quelm_heif_decode(const QByteArray& data, qint64 maxBytes, QImage* image) {
    if (!isHeif(data)) return modules::HeifResult::notHeif;
    std::optional<QImage> decoded = decodeHeif(data, maxBytes);
    if (!decoded) return modules::HeifResult::undecodable;
    *image = std::move(*decoded);
    return modules::HeifResult::decoded;
}

// Fails the build if this export's type drifts from DecodeHeif.
static_assert(std::is_same_v<decltype(quelm_heif_decode), modules::DecodeHeif>);

} // namespace quelm
