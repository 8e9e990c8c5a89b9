/*
 * Draws a banner that takes no mouse input: a dark rounded capsule over a soft shadow, a gold disc
 * holding a heart, and a title line made from the stored thanks above a fixed localized note.
 * capsuleRect works out the capsule's size from the measured widths and heights of both texts and
 * places it. paintEvent then lays out every element inside that same rectangle, using the same
 * paddings.
 */
#include "bigpicture/views/BPThanksBanner.h"

#include "bigpicture/views/BPColors.h"
#include "l10n/Localization.h"
#include "settings/views/DonationThanksBanner.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/Theme.h"

#include <QPainter>

namespace quelm {

namespace {
using bp::alpha;
QFont thanksTitleFont() { return Fonts::style(TextStyle::title3, QFont::Bold); }
QFont thanksBodyFont() { return Fonts::style(TextStyle::body); }
QString thanksBody() {
    return localized(QStringLiteral("Quelm lives on donations: the ♥ Social tab tells you how to help."));
}
} // namespace

BPThanksBanner::BPThanksBanner(const DonationNudge::Thanks& thanks, QWidget* parent)
    : QWidget(parent),
      thanks_(thanks) {
    setObjectName(QStringLiteral("thanksBanner"));
    setAccessibleRole(this, QAccessible::StaticText);
    setAccessibleName(firstLine());
    setAccessibleDescription(thanksBody());
    // Mouse events go to the widgets under the banner, so it can sit over them without blocking
    // clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString BPThanksBanner::firstLine() const { return thanksBannerTitle(thanks_); }

QRectF BPThanksBanner::capsuleRect() const {
    const double body = preparedText(thanksBodyFont(), thanksBody()).size.width();
    const double title = preparedText(thanksTitleFont(), firstLine()).size.width();
    // The capsule is never wider than the widget less 120, which keeps at least 60 clear at each
    // side.
    const double maxWidth = width() - 120.0;
    // 24 padding, the 46 heart disc, a 14 gap, the longer of the two texts and 24 padding; with a
    // 300-wide body this gives 408, when the cap allows it.
    const double width = std::min(maxWidth, 24 + 46 + 14 + std::max(body, title) + 24);
    // 16 above and below the content, and the content is at least the 46 heart, or the title, a 3
    // gap and the body when those are taller.
    const double height =
        16 + std::max(46.0, QFontMetricsF(thanksTitleFont()).height() + 3 + QFontMetricsF(thanksBodyFont()).height()) +
        16;
    // Centred horizontally, with its bottom edge kBottomMargin above the widget's bottom.
    return {(this->width() - width) / 2, this->height() - kBottomMargin - height, width, height};
}

void BPThanksBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = capsuleRect();
    const double radius = capsule.height() / 2;
    // The shadow's key string holds the capsule's width and height, so each size of capsule gets
    // its own key.
    paintBlurredShape(p, capsule, alpha(Qt::black, 0.6), 30,
                      QStringLiteral("bpThanks|%1|%2").arg(capsule.width()).arg(capsule.height()),
                      [radius](QPainter& painter, const QRectF& r) {
                          painter.setRenderHint(QPainter::Antialiasing);
                          painter.setBrush(Qt::black);
                          painter.setPen(Qt::NoPen);
                          painter.drawRoundedRect(r, radius, radius);
                      });
    fillCapsule(p, capsule, QColor::fromRgbF(0.09f, 0.09f, 0.12f));
    strokeCapsuleInside(p, capsule, alpha(Palette::gold(), 0.6), 1.5);
    // A 46-square disc, 24 in from the capsule's left end and vertically centred (its centre less
    // half of 46).
    const QRectF heart(capsule.left() + 24, capsule.center().y() - 23, 46, 46);
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::gold());
    p.drawEllipse(heart);
    drawSymbol(p, QStringLiteral("heart.fill"), heart, 20, alpha(Qt::black, 0.85));
    const double left = heart.right() + 14;
    // The text column uses the same 14 gap and 24 right padding as capsuleRect, so the longer text
    // fits whole unless the 120 cap shrank the capsule.
    const double width = capsule.right() - 24 - left;
    const QFont titleFont = thanksTitleFont();
    const QFont bodyFont = thanksBodyFont();
    const double titleHeight = QFontMetricsF(titleFont).height();
    const double bodyHeight = QFontMetricsF(bodyFont).height();
    // The title, the 3 gap and the body are centred as one block on the capsule's middle.
    const double top = capsule.center().y() - (titleHeight + 3 + bodyHeight) / 2;
    drawPreparedText(p, QRectF(left, top, width, titleHeight), Qt::AlignLeft, titleFont, Palette::nearWhite(),
                     QFontMetrics(titleFont).elidedText(firstLine(), Qt::ElideMiddle, int(width)));
    drawPreparedText(p, QRectF(left, top + titleHeight + 3, width, bodyHeight), Qt::AlignLeft, bodyFont,
                     Palette::grey(), QFontMetrics(bodyFont).elidedText(thanksBody(), Qt::ElideRight, int(width)));
}

} // namespace quelm
