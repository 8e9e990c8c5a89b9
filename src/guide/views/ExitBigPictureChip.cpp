#include "guide/views/ExitBigPictureChip.h"

#include "l10n/Localization.h"
#include "ui/Palette.h"
#include "ui/views/Theme.h"

#include <QPainter>

namespace quelm {

namespace {
constexpr double kHeight = 42;
constexpr double kPadding = 16;
constexpr double kSpacing = 8;
constexpr double kSymbolBox = 20;
QFont chipFont() { return Fonts::system(15, QFont::DemiBold); }
QString chipText() { return localized(QStringLiteral("Exit Big Picture")); }
} // namespace

ExitBigPictureChip::ExitBigPictureChip(std::function<void()> action, QWidget* parent)
    : HoverButton(parent) {
    setObjectName(QStringLiteral("ExitBigPictureChip"));
    setAccessibleName(chipText());
    setToolTip(localized(QStringLiteral("Press the Menu button (≡) on the controller")));
    setFixedSize(sizeHint());
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
}

QSize ExitBigPictureChip::sizeHint() const {
    const double text = preparedText(chipFont(), chipText()).size.width();
    return QSize(int(std::ceil(2 * kPadding + 2 * kSymbolBox + 2 * kSpacing + text)), int(kHeight));
}

void ExitBigPictureChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    fillCapsule(p, r, QColor::fromRgbF(1, 1, 1, hover() ? 0.14f : 0.08f));
    double x = kPadding;
    drawSymbol(p, QStringLiteral("line.3.horizontal.circle.fill"), QRectF(x, 0, kSymbolBox, r.height()), 18,
               Palette::nearWhite());
    x += kSymbolBox + kSpacing;
    const PreparedText text = preparedText(chipFont(), chipText());
    drawPreparedText(p, QRectF(x, 0, text.size.width(), r.height()), Qt::AlignLeft, chipFont(), Palette::nearWhite(),
                     text);
    x += text.size.width() + kSpacing;
    drawSymbol(p, QStringLiteral("rectangle.portrait.and.arrow.right"), QRectF(x, 0, kSymbolBox, r.height()), 16,
               Palette::grey());
}

} // namespace quelm
