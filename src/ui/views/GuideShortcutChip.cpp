/*
 * Draws the chip that teaches the View + Menu chord and the popover that explains it. ShareGlyph
 * measures itself with extent and draws with a static paint, which the chip reuses for its own
 * size hint and drawing, adding the title when not compact. A click toggles open_ through setOpen,
 * which builds a ChipPopover held in a QPointer. The popover deletes itself on close, and its
 * destroyed signal sets open_ false, so open_ follows the popover whichever way it closes.
 */
#include "ui/views/GuideShortcutChip.h"

#include "ui/views/AccessibleRole.h"

#include "platform/NotificationCenter.h"
#include "ui/GuideShortcut.h"
#include "ui/Palette.h"
#include "ui/views/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace quelm {

namespace {

const QString kPlus = QStringLiteral("+");

// The plus sign's width at 0.9 of the base size in the extra-bold system font; extent and paint
// both reserve this width, so the measured and the drawn glyph agree.
double plusWidth(double size) {
    return QFontMetricsF(Fonts::system(0.9 * size, QFont::ExtraBold)).horizontalAdvance(kPlus);
}

// The explanation popover: a popup window below the chip. A press on the chip itself while it is up
// only closes it (the chip's own press is not replayed, so it does not open it again).
class ChipPopover : public QWidget {
public:
    // Parented to the chip but opened as a Qt::Popup, so it is a window of its own that closes
    // when a press lands outside it.
    ChipPopover(GuideShortcutChip* chip)
        : QWidget(chip, Qt::Popup),
          chip_(chip) {
        setObjectName(QStringLiteral("GuideShortcutPopover"));
        setAccessibleRole(this, QAccessible::Dialog);
        setAccessibleName(GuideShortcutTexts::title());
        // Closing deletes the popover; the chip relies on this, since its destroyed signal is what
        // resets the chip's open state.
        setAttribute(Qt::WA_DeleteOnClose);
        // The window stays clear outside the rounded rectangle drawn in paintEvent, so its corners
        // show what lies behind.
        setAttribute(Qt::WA_TranslucentBackground);
        setFixedWidth(GuideShortcutChipMetrics::kPopoverWidth);
        auto* column = new QVBoxLayout(this);
        const int pad = GuideShortcutChipMetrics::kPopoverPadding;
        column->setContentsMargins(pad, pad, pad, pad);
        column->setSpacing(GuideShortcutChipMetrics::kPopoverSpacing);
        auto* header = new QHBoxLayout();
        header->setSpacing(10);
        header->addWidget(new ShareGlyph(GuideShortcutChipMetrics::kPopoverGlyphSize, this));
        auto* title = new QLabel(GuideShortcutTexts::title(), this);
        title->setFont(Fonts::rounded(20, QFont::ExtraBold));
        header->addWidget(title);
        header->addStretch(1);
        column->addLayout(header);
        // Explanation, then note: each is a wrapped label whose own palette makes its text grey.
        for (const QString& text : {GuideShortcutTexts::explanation(), GuideShortcutTexts::note()}) {
            auto* label = new QLabel(text, this);
            label->setWordWrap(true);
            label->setFont(Fonts::system(12));
            QPalette pal = label->palette();
            pal.setColor(QPalette::WindowText, Palette::grey());
            label->setPalette(pal);
            column->addWidget(label);
        }
        // Set on the popover, nearWhite reaches the title and the glyph, which reads WindowText;
        // the two labels keep the grey set explicitly on them.
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, Palette::nearWhite());
        setPalette(pal);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.12), 1));
        p.setBrush(sRGBColor(0.10, 0.11, 0.15));
        // Inset by half a pixel so the 1-pixel edge falls on pixel centres and is not clipped at
        // the window's border.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
    // The press arrives in the popover's coordinates, so it is mapped through global coordinates
    // into the chip's; only a press on the chip blocks the replay.
    void mousePressEvent(QMouseEvent* event) override {
        if (chip_ && chip_->rect().contains(chip_->mapFromGlobal(event->globalPosition().toPoint())))
            setAttribute(Qt::WA_NoMouseReplay);
        QWidget::mousePressEvent(event);
    }

private:
    // A QPointer, so a chip deleted first leaves null here rather than a dangling pointer.
    QPointer<GuideShortcutChip> chip_;
};

} // namespace

ShareGlyph::ShareGlyph(double size, QWidget* parent)
    : QWidget(parent),
      size_(size) {
    // Fixed at its size hint; mouse events pass through to the widget beneath it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Two circles, two gaps and the plus side by side, one circle high: a circle of 20, gaps of 4 and
// a plus 10 wide give 58 by 20.
QSizeF ShareGlyph::extent(double size) {
    const ShareGlyphMetrics m = ShareGlyphMetrics::forSize(size);
    return {2 * m.circle + 2 * m.gap + plusWidth(size), m.circle};
}

// toSize rounds to the nearest pixel, so one extra pixel keeps a fractional width that rounds down
// from clipping the last circle.
QSize ShareGlyph::sizeHint() const { return extent(size_).toSize() + QSize(1, 0); }

void ShareGlyph::paint(QPainter& painter, const QPointF& origin, double size, const QColor& color) {
    const ShareGlyphMetrics m = ShareGlyphMetrics::forSize(size);
    // Saved and restored, so the caller's pen, brush, font and hints come back unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // One key: a translucent white circle at x, with its symbol centred inside it.
    auto key = [&](const QString& symbol, double x) {
        const QRectF frame(x, origin.y(), m.circle, m.circle);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.16));
        painter.drawEllipse(frame);
        drawSymbol(painter, symbol, frame, m.keySymbol, color);
    };
    key(QStringLiteral("rectangle.on.rectangle"), origin.x());
    // The plus follows the first circle and a gap, and the second key follows the plus and a
    // second gap, the same steps that extent adds up.
    const double plusX = origin.x() + m.circle + m.gap;
    const double pw = plusWidth(size);
    painter.setFont(Fonts::system(m.plus, QFont::ExtraBold)); // heavy
    painter.setPen(color);
    painter.drawText(QRectF(plusX, origin.y(), pw, m.circle), Qt::AlignCenter, kPlus);
    key(QStringLiteral("line.3.horizontal"), plusX + pw + m.gap);
    painter.restore();
}

void ShareGlyph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QSizeF e = extent(size_);
    // Centred, because the widget can be larger than the glyph (sizeHint adds a pixel, and layouts
    // may stretch it).
    paint(painter, QPointF((width() - e.width()) / 2, (height() - e.height()) / 2), size_,
          palette().color(QPalette::WindowText));
}

GuideShortcutChip::GuideShortcutChip(bool compact, QWidget* parent)
    : QAbstractButton(parent),
      compact_(compact) {
    setObjectName(QStringLiteral("GuideShortcutChip"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedHeight(GuideShortcutChipMetrics::kHeight);
    setToolTip(GuideShortcutTexts::help());
    setAccessibleName(GuideShortcutTexts::title()); // also when compact, without its text
    connect(this, &QAbstractButton::clicked, this, &GuideShortcutChip::toggle);
    // The close-menus notification closes the popover like any other way of closing it.
    NotificationCenter::defaultCenter().observe(closeWindowMenusName(), this, [this] { setOpen(false); });
}

GuideShortcutChip::~GuideShortcutChip() {
    // A shown popover is deleted here, in the chip's own destructor body.
    if (popover_) delete popover_.data();
}

// The width of sizeHint depends on compact, so layouts are told to ask again and the chip
// repaints.
void GuideShortcutChip::setCompact(bool compact) {
    if (compact_ == compact) return;
    compact_ = compact;
    updateGeometry();
    update();
}

void GuideShortcutChip::toggle() { setOpen(!open_); }

void GuideShortcutChip::setOpen(bool open) {
    // The guard turns a repeated call into a no-op; closing deletes the popover, and its destroyed
    // signal calls setOpen(false) again, which returns here.
    if (open_ == open) return;
    open_ = open;
    if (open) {
        auto* popover = new ChipPopover(this);
        popover_ = popover;
        connect(popover, &QObject::destroyed, this, [this] { setOpen(false); });
        popover->adjustSize();
        // Below the chip, centred on it, kept on the chip's screen.
        QPoint at = mapToGlobal(QPoint(width() / 2 - popover->width() / 2, height() + 6));
        popover->move(at);
        popover->show();
    } else if (popover_) {
        popover_->close();
    }
}

QSize GuideShortcutChip::sizeHint() const {
    // The glyph's width, plus, when not compact, the spacing and the demi-bold title; the total is
    // rounded up and padding is added on both sides.
    double w = ShareGlyph::extent(GuideShortcutChipMetrics::kGlyphSize).width();
    if (!compact_) {
        w += GuideShortcutChipMetrics::kSpacing +
             QFontMetricsF(Fonts::system(GuideShortcutChipMetrics::kTitlePoints, QFont::DemiBold))
                 .horizontalAdvance(GuideShortcutTexts::title());
    }
    // Example: a width of 57.3 is rounded up to 58, so a padding of 10 gives 78; the height is
    // always kHeight.
    return {int(std::ceil(w)) + 2 * GuideShortcutChipMetrics::kPadding, GuideShortcutChipMetrics::kHeight};
}

void GuideShortcutChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r = rect();
    // The capsule is filled with the palette's blue at 0.18 alpha and edged inside its bounds with
    // the same blue at 0.60.
    QColor fill = Palette::blue();
    fill.setAlphaF(0.18f);
    fillCapsule(p, r, fill);
    QColor edge = Palette::blue();
    edge.setAlphaF(0.60f);
    strokeCapsuleInside(p, r, edge);
    // The foreground comes from the palette's WindowText and is shared by the glyph and the title.
    const QColor fg = palette().color(QPalette::WindowText);
    const QSizeF glyph = ShareGlyph::extent(GuideShortcutChipMetrics::kGlyphSize);
    const double x = GuideShortcutChipMetrics::kPadding;
    // The glyph starts at the left padding and is centred vertically.
    ShareGlyph::paint(p, QPointF(x, (height() - glyph.height()) / 2), GuideShortcutChipMetrics::kGlyphSize, fg);
    if (!compact_) {
        p.setFont(Fonts::system(GuideShortcutChipMetrics::kTitlePoints, QFont::DemiBold));
        p.setPen(fg);
        // The title starts after the glyph and the spacing, and gets the rest of the width as one
        // vertically centred line.
        const double tx = x + glyph.width() + GuideShortcutChipMetrics::kSpacing;
        p.drawText(QRectF(tx, 0, width() - tx, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   GuideShortcutTexts::title());
    }
}

} // namespace quelm
