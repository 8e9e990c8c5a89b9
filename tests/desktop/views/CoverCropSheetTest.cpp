/*
 * Tests the cover crop sheet: each test adds one game to the fixture library, opens a
 * CoverCropSheet over a picture with visible marks, drives it with keys, mouse drags, the zoom
 * slider and wheel events, and checks the framing and the cover file written for the game. The
 * file appears some time after confirming, so tests wait until the user cover path exists before
 * reading it. A small target widget reports whether a scroll reached it, which tells whether the
 * sheet consumed it. The last test places the sheet in a SheetPanel inside a window to check its
 * compact layout and closing.
 */
#include "desktop/views/CoverCropSheet.h"

#include "LibraryViewFixture.h"
#include "support/NamedChild.h"
#include "ui/Palette.h"
#include "ui/views/Sheet.h"

#include <QEnterEvent>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

class CoverCropSheetTest : public test::LibraryViewTest {
protected:
    // Each call adds the game "Ico" with a ps2 image file, keeps it in `game` so its cover path
    // can be checked, and gives the request a fresh uuid.
    CropRequest request(const QImage& image) {
        game = library->add(QStringLiteral("Ico"), QStringLiteral("ps2"),
                            test::writeFile(home(QStringLiteral("ico.iso")), "x"));
        return CropRequest{QUuid::createUuid(), game, image, image};
    }
    CoverCropSheet& show(const QImage& image) {
        // Assigning destroys any earlier sheet; adjustSize gives the new one its preferred size
        // before it is shown.
        sheet = std::make_unique<CoverCropSheet>(request(image), artwork.get());
        sheet->adjustSize();
        sheet->show();
        settle();
        return *sheet;
    }
    // Enter and leave events are sent straight to the crop frame, which is how the tests place and
    // remove the pointer over it.
    void hover(bool on) {
        if (on) {
            QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
            QApplication::sendEvent(&test::namedChild<CoverCropFrame>(*sheet, QStringLiteral("CoverCropSheet.frame")),
                                    &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(&test::namedChild<CoverCropFrame>(*sheet, QStringLiteral("CoverCropSheet.frame")),
                                    &leave);
        }
    }
    // A wheel event sent to `target`; whether it got there.
    bool wheel(QWidget* target, QPoint pixel, QPoint angle) {
        // `received` is cleared just before sending, so the return reflects only this event.
        QWheelEvent event(QPointF(5, 5), QPointF(5, 5), pixel, angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        received = false;
        QApplication::sendEvent(target, &event);
        return received;
    }
    // A widget that notes the scrolls it receives.
    class Target final : public QWidget {
    public:
        // Keeps a reference to the fixture's flag, so the flag must outlive the widget.
        explicit Target(bool& flag)
            : flag_(flag) {}

    protected:
        void wheelEvent(QWheelEvent* e) override {
            flag_ = true;
            e->accept();
        }

    private:
        bool& flag_;
    };
    // A picture with a bright centre mark, so that the framing shows.
    static QImage marked(QSize size, int hue) {
        QImage image = picture(hue, size);
        QPainter p(&image);
        p.setPen(QPen(Qt::white, 8));
        p.drawEllipse(QPointF(size.width() / 2.0, size.height() / 2.0), size.height() / 6.0, size.height() / 6.0);
        p.drawRect(QRect(QPoint(0, 0), size).adjusted(4, 4, -4, -4));
        return image;
    }

    GameEntry game;
    std::unique_ptr<CoverCropSheet> sheet;
    bool received = false;
};

// 600 x 800 is already 3:4, so the frame is 330 x 440, the crop is the whole picture and the saved
// cover keeps 600 x 800.
TEST_F(CoverCropSheetTest, PortraitPictureRendersAndCropsWhole) {
    CoverCropSheet& s = show(marked({600, 800}, 20));
    EXPECT_EQ(test::namedChild<CoverCropFrame>(s, QStringLiteral("CoverCropSheet.frame")).size(), QSize(330, 440));
    EXPECT_EQ(s.width(), 480);
    EXPECT_TRUE(test::saveChecked(s, QStringLiteral("cover-crop-3x4.png")));
    EXPECT_EQ(s.framing().cropRect(), QRect(0, 0, 600, 800));
    bool finished = false;
    QObject::connect(&s, &CoverCropSheet::finished, [&] { finished = true; });
    QTest::keyClick(&s, Qt::Key_Return); // "Use this cover"
    EXPECT_TRUE(finished);
    test::waitUntil([&] { return QFileInfo::exists(ArtworkStore::userCoverPath(game.id)); });
    settle();
    EXPECT_EQ(QImage(ArtworkStore::userCoverPath(game.id)).size(), QSize(600, 800));
    EXPECT_EQ(artwork->covers().value(game.id).isNull(), false);
}

TEST_F(CoverCropSheetTest, LandscapeZoomedAndMovedRendersAndCropsTheFramedPart) {
    CoverCropSheet& s = show(marked({1600, 900}, 200));
    EXPECT_TRUE(test::saveChecked(s, QStringLiteral("cover-crop-landscape.png")));
    // A drag of 10 points or more moves; less does not.
    QTest::mousePress(&test::namedChild<CoverCropFrame>(s, QStringLiteral("CoverCropSheet.frame")), Qt::LeftButton,
                      Qt::NoModifier, QPoint(100, 100));
    QTest::mouseMove(&test::namedChild<CoverCropFrame>(s, QStringLiteral("CoverCropSheet.frame")), QPoint(106, 104));
    EXPECT_EQ(s.framing().offset(), QSizeF(0, 0));
    QTest::mouseMove(&test::namedChild<CoverCropFrame>(s, QStringLiteral("CoverCropSheet.frame")), QPoint(160, 100));
    QTest::mouseRelease(&test::namedChild<CoverCropFrame>(s, QStringLiteral("CoverCropSheet.frame")), Qt::LeftButton,
                        Qt::NoModifier, QPoint(160, 100));
    EXPECT_EQ(s.framing().offset(), QSizeF(60, 0));
    EXPECT_EQ(test::namedChild<QSlider>(s, QStringLiteral("CoverCropSheet.zoom")).accessibleName(),
              QStringLiteral("Zoom"));
    // The slider counts 1000 per zoom unit, so 2000 is zoom 2.
    test::namedChild<QSlider>(s, QStringLiteral("CoverCropSheet.zoom")).setValue(2000); // zoom 2
    EXPECT_DOUBLE_EQ(s.framing().zoom(), 2);
    EXPECT_EQ(s.framing().zoomStart(), 2);
    settle();
    EXPECT_TRUE(test::saveChecked(s, QStringLiteral("cover-crop-landscape-zoomed-moved.png")));
    const QRect expected = s.framing().cropRect();
    // Moving the picture right shows more of its left side, so the crop starts left of the centred
    // x of (1600 - width) / 2.
    EXPECT_LT(expected.x(), (1600 - expected.width()) / 2); // moved right: more of the left side
    test::namedChild<QPushButton>(s, QStringLiteral("CoverCropSheet.use")).click();
    test::waitUntil([&] { return QFileInfo::exists(ArtworkStore::userCoverPath(game.id)); });
    EXPECT_EQ(QImage(ArtworkStore::userCoverPath(game.id)).size(), expected.size());
    // Zoom out: the offset is pulled back in.
    s.framing().setZoom(1);
    // Clamping a huge offset gives the largest one allowed at zoom 1, and the offset kept after
    // zooming out must lie within it.
    EXPECT_LE(std::abs(s.framing().offset().width()), s.framing().clampedOffset({1e6, 0}).width());
}

TEST_F(CoverCropSheetTest, CancelAndEscapeWriteNothing) {
    // Both ways out, clicking cancel and then pressing Escape, finish the sheet, write no file and
    // stop watching the wheel.
    for (const bool escape : {false, true}) {
        CoverCropSheet& s = show(marked({600, 800}, 90));
        bool finished = false;
        QObject::connect(&s, &CoverCropSheet::finished, [&] { finished = true; });
        if (escape)
            QTest::keyClick(&s, Qt::Key_Escape);
        else
            s.cancelButton()->click();
        settle();
        EXPECT_TRUE(finished);
        EXPECT_FALSE(QFileInfo::exists(ArtworkStore::userCoverPath(game.id)));
        EXPECT_FALSE(s.watchingWheel());
    }
}

TEST_F(CoverCropSheetTest, WheelZoomsOnlyOverTheFrameAndIsConsumedThere) {
    CoverCropSheet& s = show(marked({600, 800}, 300));
    Target target(received);
    target.show();
    ASSERT_TRUE(s.watchingWheel());
    // The pointer elsewhere: the scroll goes on to where it was going.
    EXPECT_TRUE(wheel(&target, {}, {0, 120}));
    EXPECT_EQ(s.framing().zoom(), 1);
    hover(true);
    EXPECT_TRUE(s.hovering());
    // One 120-unit wheel step multiplies the zoom by 1.06; a 10-pixel precise scroll multiplies it
    // by 1.1, giving 1.06 × 1.1 = 1.166, which the slider shows as about 1166.
    EXPECT_FALSE(wheel(&target, {}, {0, 120})); // a wheel step, consumed
    EXPECT_NEAR(s.framing().zoom(), 1.06, 1e-9);
    EXPECT_FALSE(wheel(&target, {0, 10}, {0, 120})); // precise: its pixels
    EXPECT_NEAR(s.framing().zoom(), 1.06 * 1.1, 1e-9);
    EXPECT_NEAR(test::namedChild<QSlider>(s, QStringLiteral("CoverCropSheet.zoom")).value() / 1000.0, 1.166, 0.001);
    hover(false);
    EXPECT_TRUE(wheel(&target, {}, {0, -120}));
    EXPECT_NEAR(s.framing().zoom(), 1.166, 0.001);
    // Once the sheet is gone, nothing is watched.
    s.hide();
    EXPECT_FALSE(s.watchingWheel());
}

// Reset brings the zoom back to 1, the offset to zero and the slider to 1000, whatever zoom and
// drag came before.
TEST_F(CoverCropSheetTest, ResetBringsTheFramingBack) {
    CoverCropSheet& s = show(marked({1600, 900}, 120));
    s.framing().setZoom(3);
    s.framing().dragChanged({100, 40});
    s.framingChanged();
    s.resetButton()->click();
    EXPECT_EQ(s.framing().zoom(), 1);
    EXPECT_EQ(s.framing().offset(), QSizeF(0, 0));
    EXPECT_EQ(test::namedChild<QSlider>(s, QStringLiteral("CoverCropSheet.zoom")).value(), 1000);
}

} // namespace

TEST_F(CoverCropSheetTest, AsTheWindowShowsItAndClosesIt) {
    QWidget window;
    window.resize(1000, 700);
    useWindowScheme(window);
    bool closed = false;
    auto* content = new CoverCropSheet(request(marked({1200, 1200}, 260)), artwork.get());
    // The panel is parented to `window`; the QPointer turns null if the panel is deleted, so the
    // final check holds whether cancel deletes the panel or only hides it.
    auto* panel = new SheetPanel(
        content, [&] { closed = true; }, &window);
    QPointer<SheetPanel> panelRef(panel);
    window.show();
    panel->setGeometry(window.rect());
    settle();
    // At a window height of 700 the sheet turns compact and stays within 620 while keeping its 330
    // x 440 frame; at 900 it is no longer compact.
    EXPECT_TRUE(content->compact()); // 700 points: the sheet tightens to fit
    EXPECT_LE(content->height(), 620);
    EXPECT_EQ(test::namedChild<CoverCropFrame>(*content, QStringLiteral("CoverCropSheet.frame")).size(),
              QSize(330, 440));
    EXPECT_TRUE(test::saveChecked(window, QStringLiteral("cover-crop-in-window.png")));
    window.resize(1000, 900);
    settle();
    EXPECT_FALSE(content->compact());
    // Cancel runs the panel's close callback and writes no cover file.
    content->cancelButton()->click();
    settle();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(panelRef && panelRef->isVisible());
    EXPECT_FALSE(QFileInfo::exists(ArtworkStore::userCoverPath(game.id)));
}
