#include "support/ScreenshotFixture.h"

#include <libheif/heif.h>
#include <memory>
#include <sys/stat.h>

namespace quelm::test {
namespace {

// A JPEG whose pixels are stored landscape (left half red, right half blue) with an EXIF orientation
// tag: 6 means "turn 90 degrees clockwise to show".
QByteArray orientedJpeg(int width, int height, quint16 orientation) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width / 2; ++x) image.setPixelColor(x, y, Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    // APP1 "Exif": a big-endian TIFF header and one IFD with the orientation tag (0x0112, SHORT).
    QByteArray tiff = QByteArray("MM\0\x2a\0\0\0\x08", 8);
    tiff += QByteArray("\0\x01", 2);
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8);
    tiff += char(orientation >> 8);
    tiff += char(orientation & 0xff);
    tiff += QByteArray("\0\0", 2);
    tiff += QByteArray("\0\0\0\0", 4);
    QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
    const int length = int(app1.size()) + 2;
    QByteArray segment("\xff\xe1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xff);
    segment += app1;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// A HEIC file made by libheif's own encoder; empty when no HEVC encoder is installed.
QByteArray heic(int width, int height, const QColor& colour) {
    std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(), heif_context_free);
    heif_encoder* encoder = nullptr;
    if (heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &encoder).code != heif_error_Ok)
        return {};
    heif_image* image = nullptr;
    heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, width, height, 8);
    int stride = 0;
    uint8_t* pixels = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* px = pixels + y * stride + x * 3;
            px[0] = uint8_t(colour.red());
            px[1] = uint8_t(colour.green());
            px[2] = uint8_t(colour.blue());
        }
    heif_encoder_set_lossy_quality(encoder, 90);
    const bool encoded =
        heif_context_encode_image(context.get(), image, encoder, nullptr, nullptr).code == heif_error_Ok;
    heif_encoder_release(encoder);
    heif_image_release(image);
    if (!encoded) return {};
    QByteArray bytes;
    heif_writer writer{};
    writer.writer_api_version = 1;
    writer.write = [](heif_context*, const void* data, size_t size, void* out) {
        static_cast<QByteArray*>(out)->append(static_cast<const char*>(data), qsizetype(size));
        return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
    };
    heif_context_write(context.get(), &writer, &bytes);
    return bytes;
}

bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

class ThumbnailTest : public ScreenshotTest {
protected:
    // Loads through the store's cache and waits for the answer.
    std::optional<QImage> load(const QString& path, int maxPixel) {
        std::optional<QImage> answer;
        bool answered = false;
        QObject context;
        cache.load(path, maxPixel, &context, [&](std::optional<QImage> image) {
            answer = std::move(image);
            answered = true;
        });
        Background::waitUntilIdle();
        EXPECT_TRUE(answered);
        return answer;
    }

    ThumbnailCache& cache = store.thumbnails();
};

TEST_F(ThumbnailTest, TwoSizesAreTwoEntriesAndAHitDecodesNothing) {
    const QString path = shot(QStringLiteral("Game 2025-03-07 21.04.09.png"), png(800, 600));
    const auto small = load(path, 200);
    const auto large = load(path, 2400);
    ASSERT_TRUE(small && large);
    EXPECT_EQ(small->size(), QSize(200, 150));
    EXPECT_EQ(large->size(), QSize(800, 600)); // never enlarged
    EXPECT_EQ(cache.count(), 2);
    EXPECT_TRUE(cache.contains(200, path));
    EXPECT_EQ(ThumbnailCache::key(200, path), QStringLiteral("200|") + path);

    // Answered at once, before the call returns, with nothing started in the background.
    std::optional<QImage> again;
    QObject context;
    cache.load(path, 200, &context, [&](std::optional<QImage> image) { again = std::move(image); });
    EXPECT_TRUE(again);
    EXPECT_EQ(Background::pendingCount(), 0);
}

// Nothing that is not a picture file decodes, and none of it blocks: a FIFO with nobody writing to it
// is not waited for. A failure is remembered, so a damaged picture is not decoded again and again
// (answered at once, nothing started), until the folder changes or the cache is emptied.
TEST_F(ThumbnailTest, WhatCannotBeDecodedIsRememberedAndNeverWaitedFor) {
    const QString text = shot(QStringLiteral("notes 2025-03-07 21.04.09.png"), "not a picture");
    const QString folder = ScreenshotStore::folder() + QStringLiteral("/x.png");
    QDir().mkpath(folder);
    const QString fifo = ScreenshotStore::folder() + QStringLiteral("/fifo.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString damaged = shot(QStringLiteral("damaged.png"), png(64, 64).left(40));
    const QStringList paths{text, folder, fifo, damaged, ScreenshotStore::folder() + QStringLiteral("/gone.png")};
    for (const QString& path : paths) {
        EXPECT_FALSE(decodeThumbnail(path, 200)) << path.toStdString();
        EXPECT_FALSE(load(path, 200)) << path.toStdString();
        EXPECT_TRUE(cache.failed(200, path)) << path.toStdString();
        bool answered = false;
        QObject context;
        cache.load(path, 200, &context, [&](std::optional<QImage> image) {
            EXPECT_FALSE(image);
            answered = true;
        });
        EXPECT_TRUE(answered) << path.toStdString();
        EXPECT_EQ(Background::pendingCount(), 0);
    }
    EXPECT_EQ(cache.count(), 0);

    // Mended, it is tried again once the failures are forgotten.
    writeFile(damaged, png(64, 64));
    EXPECT_FALSE(load(damaged, 200));
    cache.forgetFailures();
    EXPECT_TRUE(load(damaged, 200));
    cache.clear();
    EXPECT_FALSE(cache.failed(200, text));
}

TEST_F(ThumbnailTest, APortraitShotWithAnOrientationTagComesUpright) {
    const QString path = shot(QStringLiteral("Portrait 2025-03-07 21.04.09.jpg"), orientedJpeg(400, 300, 6));
    const auto image = load(path, 200);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(150, 200));
    EXPECT_TRUE(near(image->pixelColor(75, 20), Qt::red));
    EXPECT_TRUE(near(image->pixelColor(75, 180), Qt::blue));
}

// A few hundred bytes of JPEG can claim a picture of gigabytes; libjpeg sizes its buffers by the claim
// even for a small thumbnail. Such a file is turned down from its header, at every size asked for.
TEST(ThumbnailClaimTest, APictureClaimingMoreThanFiftyMillionPixelsIsNotDecoded) {
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(Qt::green);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(small.save(&buffer, "JPEG", 90));
    ASSERT_TRUE(decodeThumbnailData(jpeg, 64));
    // The frame header (FFC0): length, precision, then height and width, big-endian.
    const qsizetype frame = jpeg.indexOf(QByteArray("\xff\xc0", 2));
    ASSERT_GT(frame, 0);
    const auto claim = [&](int width, int height) {
        QByteArray bytes = jpeg;
        bytes[frame + 5] = char(height >> 8);
        bytes[frame + 6] = char(height & 0xff);
        bytes[frame + 7] = char(width >> 8);
        bytes[frame + 8] = char(width & 0xff);
        return bytes;
    };
    for (const int maxPixel : {64, 2400}) {
        SCOPED_TRACE(maxPixel);
        EXPECT_FALSE(decodeThumbnailData(claim(20000, 20000), maxPixel));
        EXPECT_FALSE(decodeThumbnailData(claim(65000, 800), maxPixel));
        // Under the cap, the same file still gives a picture of the size asked for.
        const auto allowed = decodeThumbnailData(claim(4000, 3000), maxPixel);
        ASSERT_TRUE(allowed);
        EXPECT_EQ(std::max(allowed->width(), allowed->height()), std::min(maxPixel, 4000));
    }
}

TEST_F(ThumbnailTest, HeicShotsDecodeThroughLibheif) {
    const QByteArray bytes = heic(640, 480, QColor(20, 200, 40));
    if (bytes.isEmpty()) GTEST_SKIP() << "no HEVC encoder to make the sample";
    const QString path = shot(QStringLiteral("Game 2025-03-07 21.04.09.heic"), bytes);
    const auto image = decodeThumbnail(path, 320);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(320, 240));
    EXPECT_TRUE(near(image->pixelColor(160, 120), QColor(20, 200, 40)));
    EXPECT_FALSE(decodeThumbnail(shot(QStringLiteral("cut.heic"), bytes.left(bytes.size() / 3)), 320));
}

// libheif is opened only for heads that may be HEIF: the quick look never turns away a head libheif
// would take.
TEST(ThumbnailHeifTest, TheQuickLookKeepsEveryHeadLibheifTakes) {
    const QByteArray sample = heic(64, 48, Qt::red);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage(8, 8, QImage::Format_RGB32).save(&buffer, "PNG");
    }
    const auto box = [](const char* brand) {
        return QByteArray("\0\0\0\x18"
                          "ftyp",
                          8) +
               brand + QByteArray(12, '\0');
    };
    const struct {
        const char* name;
        QByteArray head;
    } cases[] = {
        {"encoded sample", sample.left(64)},
        {"heic", box("heic")},
        {"heix", box("heix")},
        {"mif1", box("mif1")},
        {"avif", box("avif")},
        {"mp4", box("isom")},
        {"unknown brand", box("zzzz")},
        {"png", png.left(64)},
        {"jpeg", QByteArray("\xff\xd8\xff\xe0\0\x10JFIF\0\x01\x01\0", 14)},
        {"zeros", QByteArray(64, '\0')},
        {"text", QByteArray("ftypftypftypftyp")},
        {"short box", QByteArray("\0\0\0\x18"
                                 "ftyp",
                                 8)},
    };
    for (const auto& c : cases) {
        if (c.head.isEmpty()) continue; // no HEVC encoder for the sample
        const heif_filetype_result kind =
            heif_check_filetype(reinterpret_cast<const uint8_t*>(c.head.constData()), int(c.head.size()));
        const bool libheifTakes =
            c.head.size() >= 12 && (kind == heif_filetype_yes_supported || kind == heif_filetype_maybe);
        if (libheifTakes) EXPECT_TRUE(mayBeHeif(c.head)) << c.name;
    }
    EXPECT_TRUE(mayBeHeif(box("heic")));
    EXPECT_FALSE(mayBeHeif(png.left(64)));
    EXPECT_FALSE(mayBeHeif(QByteArray("\0\0\0\x18"
                                      "ftyp",
                                      8)));
}

TEST(ThumbnailCacheTest, BoundedByBytesLeastRecentlyUsedOutFirst) {
    const QImage image(16, 16, QImage::Format_RGB32); // 1 KiB
    ThumbnailCache cache(3 * image.sizeInBytes());
    cache.insert(200, QStringLiteral("/a"), image);
    cache.insert(200, QStringLiteral("/b"), image);
    cache.insert(200, QStringLiteral("/c"), image);
    EXPECT_TRUE(cache.cached(200, QStringLiteral("/a"))); // now the most recently used
    cache.insert(200, QStringLiteral("/d"), image);
    EXPECT_FALSE(cache.contains(200, QStringLiteral("/b")));
    EXPECT_TRUE(cache.contains(200, QStringLiteral("/a")));
    EXPECT_EQ(cache.totalCost(), 3 * image.sizeInBytes());
    // One image larger than the whole bound is not kept, and pushes nothing out.
    cache.insert(2400, QStringLiteral("/huge"), QImage(64, 64, QImage::Format_RGB32));
    EXPECT_FALSE(cache.contains(2400, QStringLiteral("/huge")));
    EXPECT_EQ(cache.count(), 3);
}

TEST_F(ThumbnailTest, ADecodeStartedBeforeAClearAnswersButIsNotCached) {
    const QString path = shot(QStringLiteral("Game 2025-03-07 21.04.09.png"));
    std::optional<QImage> answer;
    QObject context;
    cache.load(path, 200, &context, [&](std::optional<QImage> image) { answer = std::move(image); });
    cache.clear();
    ASSERT_TRUE(Background::waitUntilIdle());
    EXPECT_TRUE(answer);
    EXPECT_EQ(cache.count(), 0);
}

TEST_F(ThumbnailTest, ADecodeForAViewThatIsGoneIsStillCached) {
    const QString path = shot(QStringLiteral("Game 2025-03-07 21.04.09.png"));
    bool called = false;
    {
        QObject context;
        cache.load(path, 200, &context, [&](std::optional<QImage>) { called = true; });
    }
    ASSERT_TRUE(Background::waitUntilIdle());
    EXPECT_FALSE(called);
    EXPECT_TRUE(cache.contains(200, path));
}

} // namespace
} // namespace quelm::test
