/*
 * Tests CoverArt and CoverBlurs. It checks which of three forms a game shows: its own cover, an
 * application icon over a blurred backdrop, or a drawn placeholder. It also checks that hiding a
 * view cancels its lookup, that the blurred copy is small and soft, and that a placeholder drawn
 * from a kept picture matches one drawn directly. The fixture puts fake Http and HttpClient
 * services in place so cover searches go nowhere, writes user covers or a small app bundle into
 * the test home, and drains background work in settle and when it is destroyed.
 */
#include "media/views/CoverArt.h"

#include "media/ArtworkStore.h"
#include "media/CoverBlurs.h"
#include "platform/Background.h"
#include "platform/Http.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/ViewSupport.h"
#include "support/fakes/FakeHttp.h"
#include "ui/views/Theme.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QPainter>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

class CoverArtTest : public test::HomeTest {
protected:
    // Waits for background jobs before the members are destroyed, so no job finishes against a
    // store that is already gone.
    ~CoverArtTest() override { Background::waitUntilIdle(); }
    // Alternates waiting for background jobs with running queued events four times, so results
    // posted back to the main thread, and work those results start, are handled.
    static void settle() {
        for (int i = 0; i < 4; ++i) {
            Background::waitUntilIdle();
            QApplication::processEvents();
        }
    }
    // Writes a picture of the given size and colour with a white top-left quarter to the game's
    // user-cover path, creating the folder first; the white quarter shows in renders which part of
    // the picture was kept.
    void ownCover(const GameEntry& game, QSize size, QColor color) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(color);
        QPainter p(&image);
        p.fillRect(QRect(0, 0, size.width() / 2, size.height() / 2), Qt::white);
        p.end();
        QDir().mkpath(QFileInfo(ArtworkStore::userCoverPath(game.id)).absolutePath());
        image.save(ArtworkStore::userCoverPath(game.id));
    }
    // Builds Tool.app in the home folder with an Info.plist naming icon.png and a 128×128 green
    // icon in Resources, and returns the bundle path for use as a game path.
    QString iconApp() {
        const QString bundle = home(QStringLiteral("Tool.app"));
        test::writeFile(bundle + QStringLiteral("/Contents/Info.plist"),
                        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIconFile</key>"
                        "<string>icon.png</string></dict></plist>");
        QDir().mkpath(bundle + QStringLiteral("/Contents/Resources"));
        QImage icon(128, 128, QImage::Format_ARGB32_Premultiplied);
        icon.fill(QColor(40, 180, 120));
        icon.save(bundle + QStringLiteral("/Contents/Resources/icon.png"));
        return bundle;
    }
    FakeHttp http;
    test::ScopedService<Http> httpInPlace{http};
    FakeHttpClient client;
    test::ScopedService<HttpClient> clientInPlace{client};
    ArtworkStore artwork;
};

} // namespace

// Four views share one store: the boxed game with its own cover, the app with an icon, a game on
// an unknown console, and the boxed game again built with 0 instead of 16.
TEST_F(CoverArtTest, ThreeFormsFollowTheStore) {
    const GameEntry boxed =
        GameEntry::make(QStringLiteral("Boxed"), QStringLiteral("ps2"), home(QStringLiteral("a.iso")));
    const GameEntry app = GameEntry::make(QStringLiteral("Tool"), QStringLiteral("native"), iconApp());
    const GameEntry unknown = GameEntry::make(
        QStringLiteral("A very long title of a game whose console nobody knows, long enough for more than four lines "
                       "of the placeholder to be needed"),
        QStringLiteral("zx81"), home(QStringLiteral("b.rom")));
    ownCover(boxed, {400, 300}, QColor(200, 40, 40)); // wider than the frame: cut at the sides
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    layout->setSpacing(16);
    QList<CoverArt*> views;
    for (const GameEntry& g : {boxed, app, unknown, boxed}) {
        auto* view = new CoverArt(artwork, g, views.size() == 3 ? 0 : 16);
        view->setFixedSize(180, 240);
        layout->addWidget(view);
        views << view;
    }
    // Before the row is shown nothing is loaded, so even the game with a cover on disk counts as a
    // placeholder.
    EXPECT_EQ(CoverArt::form(boxed, artwork), CoverArt::Form::placeholder);
    row.show();
    // Forms change as the store loads; the wait ends once the cover and the icon have arrived and
    // the unknown console's lookup is over.
    ASSERT_TRUE(test::waitUntil([&] {
        settle();
        return CoverArt::form(boxed, artwork) == CoverArt::Form::cover &&
               CoverArt::form(app, artwork) == CoverArt::Form::icon && !artwork.isLookingUp(unknown.id);
    }));
    settle();
    // A game the store cannot find a cover for keeps the placeholder.
    EXPECT_EQ(CoverArt::form(unknown, artwork), CoverArt::Form::placeholder);
    // The icon's blurred backdrop is made once, off the main thread.
    EXPECT_FALSE(CoverBlurs::of(artwork).picture(app.id, artwork.covers().value(app.id)).value_or(QImage()).isNull());
    EXPECT_EQ(views[0]->accessibleName(), QStringLiteral("Boxed"));
    EXPECT_TRUE(test::renderOnDark(row).save(test::outputDir() + QStringLiteral("/cover-art-forms.png")));
    // Another game in the same view starts its search.
    views[3]->setGame(unknown);
    EXPECT_TRUE(artwork.hasTriedCover(unknown.id));
}

// Hiding the view ends its store lookup; the view has no parent, so the test deletes it itself.
TEST_F(CoverArtTest, LeavingTheScreenCancelsTheSearch) {
    const GameEntry game =
        GameEntry::make(QStringLiteral("Slow"), QStringLiteral("ps2"), home(QStringLiteral("s.iso")));
    auto* view = new CoverArt(artwork, game, 12);
    view->resize(90, 120);
    view->show();
    EXPECT_TRUE(artwork.hasTriedCover(game.id));
    view->hide();
    EXPECT_FALSE(artwork.isLookingUp(game.id));
    delete view;
}

TEST(CoverBlursTest, MakesASmallBlurredCopy) {
    // Left half white and right half black, with the edge at x = 200.
    QImage cover(400, 400, QImage::Format_ARGB32_Premultiplied);
    cover.fill(Qt::black);
    QPainter(&cover).fillRect(QRect(0, 0, 200, 400), Qt::white);
    const QImage blurred = CoverBlurs::makeBlurred(cover);
    // The copy is half size, 200×200, so the edge moves to x = 100.
    EXPECT_EQ(blurred.size(), QSize(200, 200));
    // The edge between white and black is soft.
    const int middle = qGray(blurred.pixel(100, 100));
    // A hard edge would read near 0 or 255 at x = 100; a value between 40 and 215 shows the two
    // sides were blended.
    EXPECT_GT(middle, 40);
    EXPECT_LT(middle, 215);
    // Far from the edge, at x = 20, the white side stays close to white.
    EXPECT_GT(qGray(blurred.pixel(20, 100)), 200);
}

// A placeholder's backdrop (colours and console logo) is drawn from a picture kept per console and size
// where that lands on whole pixels, and straight elsewhere: both give the same placeholder, at the
// painter's opacity (the resting tiles of Big Picture draw at 0.82) and pixel density.
TEST(CoverArtPlaceholderTest, KeptBackdropLooksLikeDrawingIt) {
    const GameEntry game = GameEntry::make(QStringLiteral("Kept Backdrop Quest"), QStringLiteral("snes"),
                                           QStringLiteral("/games/kept.sfc"));
    const QSizeF size(150, 225);
    // Covers full and reduced opacity at one and two device pixels per point.
    for (const double opacity : {1.0, 0.82}) {
        for (const qreal ratio : {1.0, 2.0}) {
            SCOPED_TRACE(QStringLiteral("opacity %1, ratio %2").arg(opacity).arg(ratio).toStdString());
            const auto paint = [&](QPointF offset) {
                // The placeholder size plus a 20-pixel margin on each side, in device pixels:
                // 190×265 at ratio 1 and 380×530 at ratio 2.
                QImage image((QSizeF(size.width() + 40, size.height() + 40) * ratio).toSize(),
                             QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(ratio);
                image.fill(QColor(30, 30, 40));
                QPainter p(&image);
                p.setOpacity(opacity);
                for (int twice = 0; twice < 2; ++twice) // the second time from the kept picture
                    CoverArt::paintPlaceholder(p, QRectF(QPointF(20, 20) + offset, size), 12, game);
                return image;
            };
            const QImage kept = paint({0, 0});
            // A thousandth of a pixel off the grid: drawn straight.
            const QImage straight = paint({0.001, 0.001});
            // Worst difference in any colour channel over the whole image, margins included; up to
            // 6 out of 255 is allowed for rounding between the two ways of drawing.
            int worst = 0;
            for (int y = 0; y < kept.height(); ++y) {
                for (int x = 0; x < kept.width(); ++x) {
                    const QRgb a = kept.pixel(x, y), b = straight.pixel(x, y);
                    worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                      std::abs(qBlue(a) - qBlue(b))});
                }
            }
            EXPECT_LE(worst, 6);
        }
    }
}
