/*
 * Draws a fixed-size button for one screenshot group: a picture on the left and two lines of text.
 * The picture is a child widget placed on each resize; the title and count are painted directly.
 * The size hint and the painting share the font helpers and the layout constants, so the measured
 * size matches what is drawn. The fill reflects selection and hover, and a ring reflects focus.
 */
#include "media/views/ShotGroupChip.h"

#include "media/views/CoverArt.h"
#include "media/views/ShotThumb.h"
#include "ui/Palette.h"
#include "ui/views/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace quelm {

namespace {
QFont chipTitleFont() { return Fonts::system(14, QFont::Bold); }
QFont chipCountFont() { return Fonts::system(10); }
// The gap in pixels between the title line and the count line, used in both the measuring and the
// painting.
constexpr int kLineSpacing = 2;
} // namespace

ShotGroupChip::ShotGroupChip(const ScreenshotGroup& group, bool selected, std::function<void()> action,
                             ScreenshotStore& shots, ArtworkStore& artwork, QWidget* parent)
    : HoverButton(parent),
      group_(group),
      selected_(selected) {
    setFocusPolicy(Qt::StrongFocus);
    setCheckable(false);
    setAccessibleName(group.title);
    setAccessibleDescription(countText());
    // An empty std::function connects nothing, so clicks then do nothing beyond the button's own
    // signal.
    if (action) connect(this, &QAbstractButton::clicked, this, [action] { action(); });
    // A group with a game shows its cover. Otherwise the first shot of the group is shown. An
    // empty group without a game gets no picture.
    if (group.game) {
        picture_ = new CoverArt(artwork, *group.game, kPictureCorner, this);
    } else if (!group.shots.isEmpty()) {
        auto* thumb = new ShotThumb(group.shots.first().url, kShotPixels, false, shots.thumbnails(), this);
        thumb->setCornerRadius(kPictureCorner);
        picture_ = thumb;
    }
    // Clicks and hover pass through the picture to the chip.
    if (picture_) picture_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ShotGroupChip::setSelected(bool selected) {
    // Setting the same state skips the repaint.
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

QString ShotGroupChip::countText() const { return screenshotCountText(group_.shots.size()); }

QSize ShotGroupChip::sizeHint() const {
    const QFontMetrics title(chipTitleFont()), count(chipCountFont());
    const int textWidth = std::max(title.horizontalAdvance(group_.title), count.horizontalAdvance(countText()));
    const int textHeight = title.height() + kLineSpacing + count.height();
    // The width is 8 + 36 + 10 + text + 16 + 1 = 71 + text. The height is the taller of 48 and the
    // two text lines, plus 8 above and below, so it is never under 64.
    return {kLeading + kPictureWidth + kSpacing + textWidth + kTrailing + 1,
            std::max(kPictureHeight, textHeight) + 2 * kVertical};
}

void ShotGroupChip::resizeEvent(QResizeEvent* event) {
    HoverButton::resizeEvent(event);
    // The picture sits 8 from the left, centred vertically, at 36×48.
    if (picture_) picture_->setGeometry(kLeading, (height() - kPictureHeight) / 2, kPictureWidth, kPictureHeight);
}

void ShotGroupChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF bounds(rect());
    QPainterPath shape;
    shape.addRoundedRect(bounds, kCorner, kCorner);
    // A selected chip is solid white, so its text below turns dark.
    const QColor fill = selected_ ? QColor(Qt::white) : QColor::fromRgbF(1, 1, 1, hover() ? 0.1f : 0.05f);
    painter.fillPath(shape, fill);
    if (hasFocus()) {
        painter.setPen(QPen(selected_ ? Palette::blue() : QColor::fromRgbF(1, 1, 1, 0.6f), 2));
        // The 2-pixel pen, inset by 1 with the radius reduced by 1, keeps the ring inside the
        // chip's shape.
        painter.drawRoundedRect(bounds.adjusted(1, 1, -1, -1), kCorner - 1, kCorner - 1);
    }

    const QFontMetricsF title(chipTitleFont()), count(chipCountFont());
    const double textHeight = title.height() + kLineSpacing + count.height();
    const double left = kLeading + kPictureWidth + kSpacing;
    const double top = (height() - textHeight) / 2;
    // Clamped at 0 so a chip narrower than its picture still passes a valid width to elidedText.
    const double width = std::max(0.0, bounds.width() - left - kTrailing);
    painter.setFont(chipTitleFont());
    painter.setPen(selected_ ? Palette::nearBlack() : Palette::nearWhite());
    painter.drawText(QRectF(left, top, width, title.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     title.elidedText(group_.title, Qt::ElideRight, width));
    QColor countColour = selected_ ? Palette::nearBlack() : Palette::grey();
    // When selected, the count is dark at 70 % alpha to stand below the title.
    if (selected_) countColour.setAlphaF(0.7f);
    painter.setFont(chipCountFont());
    painter.setPen(countColour);
    painter.drawText(QRectF(left, top + title.height() + kLineSpacing, width, count.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, countText());
}

} // namespace quelm
