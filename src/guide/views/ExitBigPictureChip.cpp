/*
 * Sizes and paints the chip from three flags: hover, compact_ and showsKey_. sizeFor adds up the
 * padding, the lead (the key badge or the Menu symbol), the words and the leaving symbol.
 * paintChip places the same items in the same order, so the drawn content fills the sized width.
 * setCompact and keysChanged change a flag and then the fixed size, and painting goes through
 * kept_, keyed by the flags.
 */
#include "guide/views/ExitBigPictureChip.h"

#include "l10n/Localization.h"
#include "ui/Palette.h"
#include "ui/views/ButtonBadge.h"
#include "ui/views/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace quelm {

namespace {
constexpr double kHeight = 40;
constexpr double kPadding = 14;
constexpr double kSpacing = 8;
constexpr double kMenuPoints = 18;
constexpr double kLeavePoints = 13;
QFont chipFont() { return Fonts::system(15, QFont::DemiBold); }
QString chipText() { return localized(QStringLiteral("Exit Big Picture")); }
// A symbol's box: as wide as it is high at its size.
double symbolBox(double points) { return std::ceil(points * 1.2); }
} // namespace

ExitBigPictureChip::ExitBigPictureChip(std::function<void()> action, QWidget* parent)
    : HoverButton(parent) {
    setObjectName(QStringLiteral("ExitBigPictureChip"));
    setAccessibleName(chipText());
    // The key that does the same is named beside the pad's button, as the hints name theirs.
    setToolTip(localized(QStringLiteral("Press the Menu button (≡) on the controller")) + QStringLiteral(" / ") +
               key());
    // A fixed size keeps layouts from stretching or squeezing the chip.
    setFixedSize(sizeHint());
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
}

QSize ExitBigPictureChip::sizeHint() const { return sizeFor(compact_); }

QString ExitBigPictureChip::key() { return QStringLiteral("Ctrl+Shift+B"); }

QSize ExitBigPictureChip::sizeFor(bool compact) const {
    // Without the key, the lead is ceil(18·1.2) = 22 and the leaving symbol ceil(13·1.2) = 16, so
    // a full chip is 28 + 22 + 8 + text + 8 + 16 = 82 plus the words' width, and a compact one is
    // 74.
    const double text = compact ? 0 : preparedText(chipFont(), chipText()).size.width() + kSpacing;
    const double lead = showsKey_ ? hintSize(key(), QString(), chipFont()).width() : symbolBox(kMenuPoints);
    const double width = 2 * kPadding + lead + kSpacing + text + symbolBox(kLeavePoints);
    return QSize(int(std::ceil(width)), int(kHeight));
}

void ExitBigPictureChip::keysChanged() {
    const bool shows = hintsShowKeys(this);
    if (shows == showsKey_) return;
    const QSize before = sizeFor(compact_);
    showsKey_ = shows;
    // The size it was given (a bar pads it) changes by what the key takes.
    setFixedSize(size() + sizeFor(compact_) - before);
    setAccessibleDescription(showsKey_ ? key() : QString());
    update();
}

void ExitBigPictureChip::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    // Unlike keysChanged, this returns to the natural size and drops any width given from outside.
    setFixedSize(sizeHint());
    update();
}

void ExitBigPictureChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The key packs hover, compact and showsKey into bits 0 to 2; hovered and compact without the
    // key gives "3".
    kept_.draw(painter, *this, QString::number(int(hover()) | int(compact_) << 1 | int(showsKey_) << 2),
               [this](QPainter& p) { paintChip(p); });
}

void ExitBigPictureChip::paintChip(QPainter& p) const {
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    fillCapsule(p, r, QColor::fromRgbF(1, 1, 1, hover() ? 0.14f : 0.08f));
    strokeCapsuleInside(p, r, QColor::fromRgbF(1, 1, 1, 0.15f), 1.0);
    const QColor& foreground = Palette::nearWhite(); // Big Picture's foreground
    double x = kPadding;
    if (showsKey_) {
        const QSizeF badge = hintSize(key(), QString(), chipFont());
        // The badge is centred vertically, and paintHint's result moves x past it.
        x += paintHint(p, QPointF(x, (r.height() - badge.height()) / 2), key(), QString(), chipFont(), foreground);
    } else {
        drawSymbol(p, QStringLiteral("line.3.horizontal.circle.fill"), QRectF(x, 0, symbolBox(kMenuPoints), r.height()),
                   kMenuPoints, foreground);
        x += symbolBox(kMenuPoints);
    }
    x += kSpacing;
    if (!compact_) {
        const PreparedText text = preparedText(chipFont(), chipText());
        drawPreparedText(p, QRectF(x, 0, text.size.width(), r.height()), Qt::AlignLeft, chipFont(), foreground, text);
        x += text.size.width() + kSpacing;
    }
    drawSymbol(p, QStringLiteral("rectangle.portrait.and.arrow.right"),
               QRectF(x, 0, symbolBox(kLeavePoints), r.height()), kLeavePoints, Palette::grey());
}

} // namespace quelm
