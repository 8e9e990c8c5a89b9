/*
 * Paints the small pieces of the set-up cards with QPainter, and lays out tiles and numbered rows.
 * Each widget keeps its look in fields set once in its constructor and redraws from them in
 * paintEvent. The controller picture rebuilds its masked image on every paint and passes it to
 * paintBlurredShape as the shape of its shadow. TileGrid measures and places tiles through the
 * single routine place: with apply false it only answers a height, and with apply true it also
 * sets tile frames, so the height a layout is promised matches what a resize produces. The row and
 * label helpers return new widgets owned by the given parent.
 */
#include "emulators/views/CardParts.h"

#include "emulators/ControllerGuideLook.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVBoxLayout>

namespace quelm {

// ---- Disc -------------------------------------------------------------------------------------------

Disc::Disc(Content content, const QString& value, double points, QFont::Weight weight, int diameter, const QColor& fill,
           const QColor& fg, QWidget* parent)
    : QWidget(parent),
      content_(content),
      value_(value),
      points_(points),
      weight_(weight),
      fill_(fill),
      fg_(fg) {
    // Only text discs get an accessible name. A symbol disc's value is a symbol name, not a word.
    setAccessibleRole(this, QAccessible::Graphic);
    if (content == Content::text) setAccessibleName(value);
    // The fixed square size makes the ellipse drawn in paintEvent a circle of exactly `diameter`.
    setFixedSize(diameter, diameter);
}

void Disc::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill_);
    // The ellipse fills the whole widget rectangle, so the disc touches all four edges.
    p.drawEllipse(QRectF(rect()));
    // weight_ only matters in the text branch, where it picks the rounded font. Symbols ignore it.
    if (content_ == Content::symbol) {
        drawSymbol(p, value_, QRectF(rect()), points_, fg_);
    } else {
        drawPreparedText(p, QRectF(rect()), Qt::AlignCenter, Fonts::rounded(points_, weight_), fg_, value_);
    }
}

// ---- FilledBox --------------------------------------------------------------------------------------

FilledBox::FilledBox(const QColor& fill, double radius, std::optional<QColor> stroke, QWidget* parent)
    : QWidget(parent),
      fill_(fill),
      radius_(radius),
      stroke_(stroke) {}

void FilledBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    p.fillPath(continuousRoundedRect(r, radius_), fill_);
    // The outline is drawn only when a stroke colour was given. It is a 1-pixel pen kept inside
    // the rounded edge.
    if (stroke_) strokeContinuousRoundedRectInside(p, r, radius_, QPen(*stroke_, 1));
}

// ---- StatusChip -------------------------------------------------------------------------------------

namespace {
// Chip metrics in points. The symbol sits in a column kChipPoints wide, so symbol size and column
// width are the same number.
constexpr double kChipPoints = 13;
constexpr int kChipPadding = 12;
constexpr int kChipHeight = 28;
constexpr int kChipSymbolGap = 6;
} // namespace

StatusChip::StatusChip(const QString& symbol, const QString& text, const QColor& color, QWidget* parent)
    : QWidget(parent),
      symbol_(symbol),
      text_(text),
      color_(color) {
    setAccessibleRole(this, QAccessible::StaticText);
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize StatusChip::sizeHint() const {
    const PreparedText t = preparedText(Fonts::system(kChipPoints, QFont::Bold), text_);
    // The width adds both paddings, the symbol column, the gap and the measured text. For a text
    // 60.4 wide: 24 + 13 + 6 + 60.4 = 103.4, rounded up to 104. The height is always 28.
    return QSize(int(std::ceil(2 * kChipPadding + kChipPoints + kChipSymbolGap + t.size.width())), kChipHeight);
}

void StatusChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = color_;
    // The capsule uses the chip colour at 0.18 opacity, while the symbol and text keep it opaque.
    fill.setAlphaF(0.18);
    fillCapsule(p, QRectF(rect()), fill);
    // The symbol column starts after the left padding and spans the full height.
    const QRectF symbol(kChipPadding, 0, kChipPoints, height());
    drawSymbol(p, symbol_, symbol, kChipPoints, color_);
    // The text starts at 12 + 13 + 6 = 31 and stops one padding before the right edge. At the
    // size-hint width this leaves exactly the measured text width.
    const QRectF text(symbol.right() + kChipSymbolGap, 0, width() - symbol.right() - kChipSymbolGap - kChipPadding,
                      height());
    drawPreparedText(p, text, Qt::AlignLeft, Fonts::system(kChipPoints, QFont::Bold), color_, text_);
}

// ---- ControllerPicture ------------------------------------------------------------------------------

ControllerPicture::ControllerPicture(const QColor& accent, const ControllerPictureLook& look, QWidget* parent)
    : QWidget(parent),
      accent_(accent),
      look_(look) {
    setAccessibleRole(this, QAccessible::Graphic);
    // A picture beside the text that says it all: unnamed (its file name is no word for anyone).
}

namespace {

// The picture fitted into `area`, faded out from its centre by the radial mask.
QImage maskedController(const QSizeF& area, const ControllerPictureLook& look, qreal ratio) {
    // A null image is returned when the named image has no size or the area is empty. paintEvent
    // checks for it and draws nothing.
    const QSizeF natural = namedImageSize(QStringLiteral("XboxController"));
    if (natural.isEmpty() || area.isEmpty()) return {};
    // The aspect ratio is kept. For example, a 300×200 image fitted into 150×90 becomes 135×90.
    const QSizeF fitted = natural.scaled(area, Qt::KeepAspectRatio);
    // The buffer is allocated in device pixels: at ratio 2, 135×90 points become 270×180 pixels.
    // setDevicePixelRatio then lets the painter work in points.
    QImage image((fitted * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r(QPointF(0, 0), fitted);
    drawNamedImage(p, QStringLiteral("XboxController"), r);
    // Opaque up to the start radius, still opaque halfway to the end radius, clear at the end radius.
    QRadialGradient mask(r.center(), look.maskEnd);
    // This is the start radius as a fraction of the gradient radius. With the defaults 60/210 ≈
    // 0.286, the stops fall at 0, 0.286, 0.643 and 1. With the panel's 30/80 they fall at 0,
    // 0.375, 0.6875 and 1.
    const double start = look.maskStart / look.maskEnd;
    mask.setColorAt(0, Qt::black);
    mask.setColorAt(start, Qt::black);
    mask.setColorAt(start + (1 - start) / 2, Qt::black);
    mask.setColorAt(1, Qt::transparent);
    // DestinationIn keeps the drawn picture scaled by the mask's alpha. Pixels beyond maskEnd from
    // the centre become fully clear.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.fillRect(r, mask);
    return image;
}

} // namespace

void ControllerPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area(rect());
    // The masked image is rebuilt on each paint at the widget's current device pixel ratio.
    const QImage image = maskedController(area.size(), look_, devicePixelRatioF());
    if (image.isNull()) return;
    // deviceIndependentSize gives the fitted size in points, so the picture is centred in the
    // widget whatever the pixel ratio.
    QRectF target(QPointF(0, 0), image.deviceIndependentSize());
    target.moveCenter(area.center());
    QColor shadow = accent_;
    shadow.setAlphaF(look_.shadowOpacity);
    // The shadow is painted before the picture. Its shape callback draws the same masked image, so
    // the shadow follows the faded outline. The key string carries the target size and both mask
    // radii.
    paintBlurredShape(p, target, shadow, look_.shadowRadius,
                      QStringLiteral("controllerShadow|%1x%2|%3|%4")
                          .arg(target.width())
                          .arg(target.height())
                          .arg(look_.maskStart)
                          .arg(look_.maskEnd),
                      [&image](QPainter& q, const QRectF& r) { q.drawImage(r, image); });
    // The picture is drawn last, on top of its shadow.
    p.drawImage(target, image);
}

void paintEllipseGlow(QPainter& painter, const QPointF& centre, const QSizeF& size, const QColor& color,
                      double radius) {
    QRectF ellipse(QPointF(0, 0), size);
    ellipse.moveCenter(centre);
    // The key string carries only the ellipse size. Colour and blur radius are passed separately.
    paintBlurredShape(painter, ellipse, color, radius,
                      QStringLiteral("ellipseGlow|%1x%2").arg(size.width()).arg(size.height()),
                      [](QPainter& q, const QRectF& r) {
                          q.setPen(Qt::NoPen);
                          // The shape is drawn in plain black. The requested colour is passed to
                          // paintBlurredShape rather than used here.
                          q.setBrush(Qt::black);
                          q.drawEllipse(r);
                      });
}

// ---- GradientNumber ---------------------------------------------------------------------------------

GradientNumber::GradientNumber(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
    : QWidget(parent),
      text_(text),
      font_(font),
      color_(color) {
    setAccessibleRole(this, QAccessible::StaticText);
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize GradientNumber::sizeHint() const {
    const QFontMetricsF m(font_);
    // The size is the text's advance by the font's line height, each rounded up, so paintEvent's
    // baseline at the ascent fits inside.
    return QSize(int(std::ceil(m.horizontalAdvance(text_))), int(std::ceil(m.height())));
}

void GradientNumber::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Placing the baseline at the ascent puts the tops of the glyphs at y = 0.
    path.addText(QPointF(0, QFontMetricsF(font_).ascent()), font_, text_);
    // The gradient runs down the widget's full height: opaque colour at the top, 0.55 opacity at
    // the bottom.
    QLinearGradient fill(0, 0, 0, height());
    QColor faded = color_;
    faded.setAlphaF(0.55);
    fill.setColorAt(0, color_);
    fill.setColorAt(1, faded);
    p.fillPath(path, fill);
}

// ---- TileGrid ---------------------------------------------------------------------------------------

TileGrid::TileGrid(int minimumColumn, int spacing, int minimumHeight, QWidget* parent)
    : QWidget(parent),
      minimumColumn_(minimumColumn),
      spacing_(spacing),
      minimumHeight_(minimumHeight) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // With height-for-width set, layouts ask heightForWidth, so wrapped tiles get the height their
    // width needs.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TileGrid::addTile(QWidget* tile) {
    // The grid takes ownership of the tile. Its frame is only set by place in resizeEvent.
    tile->setParent(this);
    tiles_.append(tile);
    // updateGeometry makes the enclosing layout ask for the new height.
    updateGeometry();
}

// For example, width 500, spacing 12 and minimum 230 give 512 / 242 = 2 columns. A width of 200
// gives 0, which is raised to 1.
int TileGrid::columns(int width) const { return qMax(1, (width + spacing_) / (minimumColumn_ + spacing_)); }

int TileGrid::place(int width, bool apply) const {
    const int count = columns(width);
    // The columns share the width left after the gaps: (500 − 12) / 2 = 244. qMax keeps the width
    // at least 1 when the grid is narrower than its gaps.
    const int columnWidth = qMax(1, (width - (count - 1) * spacing_) / count);
    int y = 0;
    for (qsizetype start = 0; start < tiles_.size(); start += count) {
        int rowHeight = minimumHeight_;
        for (qsizetype i = start; i < qMin(start + count, tiles_.size()); ++i) {
            QWidget* tile = tiles_[i];
            // Tiles that support height-for-width are measured at the column width, so wrapped
            // text raises the whole row.
            const int h = tile->hasHeightForWidth() ? tile->heightForWidth(columnWidth) : tile->sizeHint().height();
            rowHeight = qMax(rowHeight, h);
        }
        if (apply)
            for (qsizetype i = start; i < qMin(start + count, tiles_.size()); ++i)
                tiles_[i]->setGeometry(int(i - start) * (columnWidth + spacing_), y, columnWidth, rowHeight);
        // Spacing is added after every row, and the return below subtracts the last one. An empty
        // grid answers 0.
        y += rowHeight + spacing_;
    }
    return tiles_.isEmpty() ? 0 : y - spacing_;
}

int TileGrid::heightForWidth(int width) const { return place(width, false); }

// The hint is one column wide, with the height that single column would need.
QSize TileGrid::sizeHint() const { return QSize(minimumColumn_, heightForWidth(minimumColumn_)); }

QSize TileGrid::minimumSizeHint() const { return QSize(minimumColumn_, 0); }

// Tiles are placed only here, at the actual width, using the same arithmetic heightForWidth
// reported.
void TileGrid::resizeEvent(QResizeEvent*) { place(width(), true); }

// ---- rows -------------------------------------------------------------------------------------------

QWidget* makeNumberedRow(int position, const QString& text, const QColor& accent, int discDiameter, double numberPoints,
                         const QFont& textFont, int spacing, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setAccessibleName(text);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    QColor number = Qt::black;
    number.setAlphaF(0.85);
    // position is handed to stepNumber as given.
    auto* disc = new Disc(Disc::Content::text, ControllerSetup::stepNumber(position, false), numberPoints, QFont::Black,
                          discDiameter, accent, number, row);
    // The disc's centre sits on the first line's middle.
    const int lineHeight = int(std::ceil(QFontMetricsF(textFont).height()));
    const int nudge = qMax(0, (lineHeight - discDiameter) / 2);
    auto* discColumn = new QVBoxLayout;
    discColumn->setContentsMargins(0, nudge, 0, 0);
    discColumn->addWidget(disc);
    // The stretch keeps the disc at the top when the text wraps onto more lines.
    discColumn->addStretch(1);
    layout->addLayout(discColumn);
    auto* label = makeWrappingLabel(text, textFont, Palette::nearWhite(), row);
    label->setContentsMargins(0, qMax(0, (discDiameter - lineHeight) / 2), 0, 0);
    // Stretch 1 gives the label all the width the disc does not use.
    layout->addWidget(label, 1);
    return row;
}

QLabel* makeWrappingLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    QLabel* label = makeTextLabel(text, font, color, true, parent);
    QSizePolicy policy = label->sizePolicy();
    // The policy taken from makeTextLabel is kept, with height-for-width added so layouts size the
    // label by its wrapped height.
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    return label;
}

QLabel* makeSymbol(const QString& symbol, double points, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    // The pixmap is rendered at the parent's device pixel ratio, or at 1 when there is no parent.
    label->setPixmap(symbolPixmap(symbol, points, color, parent ? parent->devicePixelRatioF() : 1.0));
    label->setAlignment(Qt::AlignCenter);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

} // namespace quelm
