/*
 * Provides shared building blocks for the build page's views: the secondary text colour,
 * monospaced and styled fonts, plain and wrapped labels, a hidden red problem line with its show
 * helper, a painted symbol widget, a symbol-plus-text label, and style sheets for prominent,
 * bordered, borderless and destructive buttons.
 */
#include "switchbuild/views/PageParts.h"

#include "ui/views/TextLabel.h"

#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QVariantAnimation>

namespace quelm {

QColor secondaryTextColor() { return Palette::grey(); }

// Resolves the text style to its point size and uses the overload below.
QFont monospacedFont(TextStyle style) { return monospacedFont(textStyleMetrics(style).points); }

QFont monospacedFont(double points) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    // For example, 12.6 points gives a 13-pixel font. Any size that would round below 1 is clamped
    // to 1.
    font.setPixelSize(qMax(1, qRound(points))); // 1 point = 1 device-independent pixel, as everywhere
    return font;
}

QFont styleFont(TextStyle style, std::optional<QFont::Weight> weight) { return Fonts::style(style, weight); }

// ---- RoundedCard

// ---- labels

void setTextColor(QWidget* widget, const QColor& color) {
    // Sets both roles, so the colour reaches labels, which draw with WindowText, and text widgets,
    // which draw with Text.
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::Text, color);
    widget->setPalette(pal);
}

QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, bool wrap, QWidget* parent) {
    auto* label = new PlainTextLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(wrap);
    // A wrapped text starts at the top of the room it is given; a line sits in the middle of its row.
    label->setAlignment(Qt::AlignLeft | (wrap ? Qt::AlignTop : Qt::AlignVCenter));
    setTextColor(label, color);
    return label;
}

// Makes the text selectable with both mouse and keyboard, and shows the I-beam cursor to hint at
// it.
void makeSelectable(QLabel* label) {
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setCursor(Qt::IBeamCursor);
}

// A wrapped, selectable red line that starts hidden; showProblem fills it and shows it.
QLabel* problemLine(QWidget* parent) {
    QLabel* line = plainLabel(QString(), styleFont(TextStyle::callout), Palette::red(), true, parent);
    line->setObjectName(QStringLiteral("problemLine"));
    makeSelectable(line);
    line->hide();
    return line;
}

// Nullopt clears the text and hides the line. An empty string that is present still shows the
// line, with nothing in it.
void showProblem(QLabel* line, const std::optional<QString>& problem) {
    line->setText(problem.value_or(QString()));
    line->setAccessibleName(line->text());
    line->setVisible(problem.has_value());
}

// ---- SymbolView

SymbolView::SymbolView(const QString& name, double points, const QColor& color, double width, QWidget* parent)
    : QWidget(parent),
      name_(name),
      points_(points),
      color_(color),
      width_(width) {
    // A picture beside its text: unnamed unless the caller says what it means (a symbol's own name is
    // no word for anyone).
    setAccessibleRole(this, QAccessible::Graphic);
    // Fixed, so the widget keeps exactly the size from sizeHint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolView::setSymbol(const QString& name, const QColor& color) {
    // Skips the repaint when neither the symbol nor the colour changed.
    if (name_ == name && color_ == color) return;
    name_ = name;
    color_ = color;
    update();
}

QSize SymbolView::sizeHint() const {
    // The side is 1.2 times the point size, rounded up: 12 points gives 15. The width is the
    // larger of that side and the requested width, so a width of 28 reserves a 28-wide column
    // while the height stays 15.
    const int side = int(std::ceil(points_ * 1.2));
    return {qMax(side, int(std::ceil(width_))), side};
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    drawSymbol(p, name_, QRectF(rect()), points_, color_);
}

// ---- SymbolLabel

SymbolLabel::SymbolLabel(const QString& symbol, const QString& text, const QFont& font, const QColor& color, bool wrap,
                         QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // The symbol takes the point size of the text's font, so both appear the same size.
    symbol_ = new SymbolView(symbol, QFontInfo(font).pointSizeF(), color, 0, this);
    text_ = plainLabel(text, font, color, wrap, this);
    // A wrapped text keeps the symbol beside its first line; a single line keeps it centred.
    row->addWidget(symbol_, 0, wrap ? Qt::AlignTop : Qt::AlignVCenter);
    row->addWidget(text_, 1);
    setAccessibleName(text);
}

// ---- buttons

namespace {
// A negative alpha keeps the colour's own alpha. The alpha is written with three decimals, so
// white at 0.1 gives "rgba(255,255,255,0.100)".
QString rgba(const QColor& c, double alpha = -1) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(alpha < 0 ? c.alphaF() : alpha, 0, 'f', 3);
}
} // namespace

void styleProminentButton(QPushButton* button, const QColor& tint) {
    // Light tints, with lightness above 0.7, get near-black text; all other tints get white.
    const QColor text = tint.lightnessF() > 0.7 ? Palette::nearBlack() : QColor(Qt::white);
    // The tint serves as both background and border. Hover is 12 percent lighter, pressed is 15
    // percent darker, and a disabled button shows the tint at 35 percent opacity with
    // half-transparent text.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %1;"
                                         " border-radius: 6px; padding: 4px 12px; font-weight: 600; }"
                                         "QPushButton:hover { background: %3; }"
                                         "QPushButton:pressed { background: %4; }"
                                         "QPushButton:focus { border: 2px solid %5; }"
                                         "QPushButton:disabled { background: %6; color: %7; border-color: %6; }")
                              .arg(rgba(tint), rgba(text), rgba(tint.lighter(112)), rgba(tint.darker(115)),
                                   rgba(Palette::nearWhite(), 0.85), rgba(tint, 0.35), rgba(text, 0.5)));
    button->setCursor(Qt::PointingHandCursor);
}

void styleBorderedButton(QPushButton* button) {
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                                         " border-radius: 6px; padding: 4px 12px; }"
                                         "QPushButton:hover { background: %4; }"
                                         "QPushButton:focus { border: 2px solid %5; }"
                                         "QPushButton:disabled { color: %6; }")
                              .arg(rgba(Qt::white, 0.1), rgba(Palette::nearWhite()), rgba(Qt::white, 0.18),
                                   rgba(Qt::white, 0.16), rgba(Palette::blue()), rgba(Palette::nearWhite(), 0.4)));
    button->setCursor(Qt::PointingHandCursor);
}

void styleBorderlessButton(QPushButton* button) {
    // Flat, so no native button frame appears behind the transparent style.
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid "
                                         "transparent; border-radius: 5px; padding: 3px 6px; }"
                                         "QPushButton:hover { background: %2; }"
                                         "QPushButton:focus { border: 1px solid %1; }"
                                         "QPushButton:disabled { color: %3; }")
                              .arg(rgba(Palette::blue()), rgba(Qt::white, 0.08), rgba(Palette::blue(), 0.4)));
    button->setCursor(Qt::PointingHandCursor);
}

void styleDestructiveButton(QPushButton* button) { styleProminentButton(button, Palette::red()); }

void setButtonLabel(QPushButton* button, const LocalizedLabel& label, const QColor& symbolColor) {
    setLabel(button, label);
    // If the button has an icon after setLabel, it is redrawn as a 13-point symbol in the given
    // colour, at the button's device pixel ratio so it stays sharp.
    if (!button->icon().isNull())
        button->setIcon(QIcon(symbolPixmap(label.systemImage, 13, symbolColor, button->devicePixelRatioF())));
}

} // namespace quelm
