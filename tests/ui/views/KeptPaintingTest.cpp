// A widget's drawing kept as one picture: drawn again only when what it shows, its size or its pixel
// density change, and the same on screen as drawing it straight.

#include "ui/views/KeptPainting.h"

#include "support/ViewSupport.h"
#include "ui/views/ButtonBadge.h"

#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

// A round chip that counts each real drawing in drawn, so a test can tell a reused kept picture
// from one drawn again. keep chooses between drawing through kept and drawing straight.
class Chip final : public QWidget {
public:
    // Passed to kept.draw as the identity of what is shown; the tests change it together with
    // colour whenever the picture should change.
    QString key = QStringLiteral("a");
    QColor colour = Qt::red;
    bool keep = true;
    int drawn = 0;
    KeptPainting kept;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // This lambda is what kept runs when it needs a new picture, or what runs every time when
        // keep is false, so drawn counts real drawings only.
        const auto paint = [this](QPainter& p) {
            ++drawn;
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(colour);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
        };
        if (keep)
            kept.draw(painter, *this, key, paint);
        else
            paint(painter);
    }
};

// The image is sized in pixels, size times ratio: a 40x30 widget at ratio 2 gives 80x60, which
// asks the picture for double density.
QImage render(QWidget& widget, qreal ratio = 1) {
    QImage image((QSizeF(widget.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(20, 30, 40));
    widget.render(&image);
    return image;
}

TEST(KeptPaintingTest, DrawsAgainOnlyWhenTheKeySizeOrDensityChange) {
    Chip chip;
    chip.resize(40, 30);
    const QImage first = render(chip);
    render(chip);
    render(chip);
    // Three renders with one key, size and ratio: one drawing, and kept reports one paint.
    EXPECT_EQ(chip.drawn, 1);
    EXPECT_EQ(chip.kept.paintCount(), 1);
    chip.key = QStringLiteral("b");
    chip.colour = Qt::blue;
    const QImage blue = render(chip);
    EXPECT_EQ(chip.drawn, 2);
    EXPECT_NE(blue, first);
    chip.resize(50, 30);
    render(chip);
    EXPECT_EQ(chip.drawn, 3);
    // Ratio 2 is a new density and draws a fourth time; rendering again at 2 reuses the picture.
    render(chip, 2);
    EXPECT_EQ(chip.drawn, 4);
    render(chip, 2);
    EXPECT_EQ(chip.drawn, 4);
}

TEST(KeptPaintingTest, LooksLikeTheDrawingItKeeps) {
    Chip kept;
    Chip straight;
    straight.keep = false;
    for (Chip* chip : {&kept, &straight}) chip->resize(40, 30);
    // Up to two steps per channel are allowed between the kept and the straight output.
    EXPECT_LE(test::channelsApart(render(kept), render(straight)), 2);
}

// A palette change alone, with the same label texts, has to reach the screen.
TEST(KeptPaintingTest, AHintIsDrawnAgainWhenItsColourChanges) {
    Hint hint(QStringLiteral("A"), QStringLiteral("Play"));
    hint.resize(hint.sizeHint());
    const QImage first = render(hint);
    EXPECT_EQ(render(hint), first);
    QPalette palette = hint.palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    hint.setPalette(palette);
    EXPECT_NE(render(hint), first);
}

} // namespace
