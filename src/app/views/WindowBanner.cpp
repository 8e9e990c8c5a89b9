/*
 * Builds a card with a fixed-size symbol, a column of a bold title and a body that both wrap, and
 * a row of pill buttons at the trailing side, then paints it as a dark rounded card with a border
 * in the tint. setTexts changes the texts and tells assistive tools, but only when something
 * actually changed. heightForWidth asks the layout so the labels wrap to the width given, and
 * placement centres the banner in the window using that height.
 */
#include "app/views/WindowBanner.h"

#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/Pill.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace quelm {

namespace {
// One radius serves both the fill and the border stroke, so the border follows the card's edge
// exactly.
constexpr double kRadius = 18;
constexpr int kSymbolSide = 26;

// The banner's symbol, drawn at its side in the tint.
class BannerSymbol : public QWidget {
public:
    BannerSymbol(QString symbol, QColor tint, QWidget* parent)
        : QWidget(parent),
          symbol_(std::move(symbol)),
          tint_(tint) {
        // A fixed square keeps the layout from stretching or squeezing the symbol when the texts
        // wrap.
        setFixedSize(kSymbolSide, kSymbolSide);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        drawSymbol(p, symbol_, QRectF(rect()), 20, tint_);
    }

private:
    QString symbol_;
    QColor tint_;
};
} // namespace

WindowBanner::WindowBanner(const QString& symbol, const QColor& tint, const QList<Button>& buttons, QWidget* parent)
    : QWidget(parent),
      tint_(tint) {
    // What it says reaches a reader as a notification, each time it says something new.
    setAccessibleNotice(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 14, 18, 14);
    row->setSpacing(14);
    // Top alignment keeps the symbol beside the title's first line when the texts wrap onto
    // several lines.
    row->addWidget(new BannerSymbol(symbol, tint, this), 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    title_ = makeTextLabel(QString(), Fonts::system(15, QFont::Bold), Palette::nearWhite(), true, this);
    title_->setObjectName(QStringLiteral("bannerTitle"));
    column->addWidget(title_);
    body_ = makeTextLabel(QString(), Fonts::style(TextStyle::callout), Palette::grey(), true, this);
    body_->setObjectName(QStringLiteral("bannerBody"));
    column->addWidget(body_);
    // Stretch 1 gives the text column all the width the buttons leave, since the buttons are
    // fixed-size.
    row->addLayout(column, 1);

    for (const Button& b : buttons) {
        auto* button = new QPushButton(b.label, this);
        button->setObjectName(b.name);
        PillButtonStyle::apply(button, false);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // The lambda holds its own copy of the action, so the banner keeps no Button list. A
        // button with an empty action is still shown and simply does nothing when clicked.
        connect(button, &QPushButton::clicked, this, [action = b.action] {
            if (action) action();
        });
        row->addWidget(button, 0, Qt::AlignVCenter);
        buttons_.append(button);
    }
}

void WindowBanner::setTexts(const QString& title, const QString& body) {
    // Identical texts return early, so repeated calls with the same title and body do not announce
    // the banner again.
    if (title_->text() == title && body_->text() == body) return;
    title_->setText(title);
    body_->setText(body);
    // An empty body is hidden, so its line and the column's 3-point spacing add nothing to the
    // height.
    body_->setVisible(!body.isEmpty());
    setAccessibleName(title);
    setAccessibleDescription(body);
    announceAccessibleChange(this, QAccessible::NameChanged);
    announceNotice(this);
    // New texts can wrap onto a different number of lines, so the layout must ask for the height
    // again.
    updateGeometry();
}

QString WindowBanner::title() const { return title_->text(); }
QString WindowBanner::body() const { return body_->text(); }

// Finds the button by object name with a linear search; the first match wins and nullptr means no
// such button.
QPushButton* WindowBanner::button(const QString& name) const {
    for (QPushButton* b : buttons_)
        if (b->objectName() == name) return b;
    return nullptr;
}

int WindowBanner::heightForWidth(int width) const {
    // The texts wrap in what the row leaves them; the symbol and the buttons keep their sizes.
    const int height = layout()->heightForWidth(width);
    // QLayout::heightForWidth gives -1 when the layout has no width-dependent height; the size
    // hint's height is used then.
    return height > 0 ? height : layout()->sizeHint().height();
}

QSize WindowBanner::sizeHint() const { return {kMaxWidth, heightForWidth(kMaxWidth)}; }

QRect WindowBanner::placement(const QSize& window, int top) const {
    // A 1000-wide window gives min(900, 920) = 900, placed at x = 50. A 500-wide window gives 420
    // at x = 40. A window under 80 wide gives width 0.
    const int w = std::max(0, std::min(kMaxWidth, window.width() - 2 * kSideMargin));
    return {(window.width() - w) / 2, top, w, heightForWidth(w)};
}

void WindowBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    p.fillPath(continuousRoundedRect(r, kRadius), sRGBColor(0.09, 0.09, 0.12));
    // The stroke is kept inside the rect so the 1.2-point line is not clipped at the widget's
    // edges.
    strokeContinuousRoundedRectInside(p, r, kRadius, QPen(withAlpha(tint_, 0.6), 1.2));
}

} // namespace quelm
