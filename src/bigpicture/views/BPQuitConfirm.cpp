/*
 * Lays out and paints the question asked before a running game is quit: a dark card centred on a
 * dimmed screen, holding the game's cover, when artwork is given, beside a text column.
 * columnWidth and columnHeight size that column, and cardRect builds the card from them. relayout
 * places the two child widgets, the cover and the title label, using the same geometry that
 * paintEvent uses for the painted label, body text and A/B hints, so the painted lines fall around
 * the title widget. setGame refreshes the text, the accessible name and the layout whenever the
 * game or accent changes.
 */
#include "bigpicture/views/BPQuitConfirm.h"

#include "l10n/Localization.h"
#include "media/views/CoverArt.h"
#include "platform/TextFormat.h"
#include "ui/ControllerButtons.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/ButtonBadge.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace quelm {

namespace {
constexpr double kPadding = 40;
constexpr double kRowSpacing = 36;
constexpr double kCoverWidth = 210;
constexpr double kCoverHeight = 280;
constexpr double kColumnWidth = 620;
constexpr double kBPQuitConfirmSpacing = 16;
constexpr double kHintsExtra = 8;
constexpr double kRadius = 30;
constexpr double kHintSpacing = 30;

QFont labelFont() { return Fonts::style(TextStyle::title3, QFont::Bold); }
QFont bodyFont() { return Fonts::style(TextStyle::title3); }
QFont bpQuitConfirmHintFont() { return Fonts::style(TextStyle::title3, QFont::DemiBold); }
QString labelText() { return localized(QStringLiteral("Game running")); }
QString bodyText() {
    return localized(QStringLiteral("The game will close. Save in the game first if you want to keep your progress."));
}
QString quitText() { return localized(QStringLiteral("Quit game")); }
QString cancelText() { return localized(QStringLiteral("Cancel")); }
} // namespace

// The cover exists only when an ArtworkStore is given; cover_ stays null otherwise, so every later
// use of it checks first.
BPQuitConfirm::BPQuitConfirm(const GameEntry& game, const QColor& accent, ArtworkStore* artwork, QWidget* parent)
    : QWidget(parent),
      game_(game),
      accent_(accent) {
    setObjectName(QStringLiteral("BPQuitConfirm"));
    setAccessibleRole(this, QAccessible::Dialog);
    if (artwork) {
        // The 20 passed here matches the corner radius of the glow shape that paintEvent draws
        // behind the cover.
        cover_ = new CoverArt(*artwork, game, 20, this);
        cover_->setFixedSize(int(kCoverWidth), int(kCoverHeight));
    }
    title_ = new FittingLabel(QString(), Fonts::rounded(44, QFont::Black), 2, 0.5, this);
    title_->setColor(Palette::nearWhite());
    body_ = nullptr;
    // setGame fills the title and the accessible texts and lays the children out, so the
    // constructor needs no separate layout pass.
    setGame(game, accent);
}

QString BPQuitConfirm::titleText() const {
    // "%@" is filled with the game's title, for example "Quit Tetris?".
    return format(localized(QStringLiteral("Quit %@?")), game_.title.toString());
}

void BPQuitConfirm::setGame(const GameEntry& game, const QColor& accent) {
    game_ = game;
    accent_ = accent;
    if (cover_) cover_->setGame(game);
    title_->setText(titleText());
    setAccessibleName(titleText());
    // Screen readers get the body text plus the button mapping, because the A/B hints are painted
    // and have no accessible widgets of their own.
    setAccessibleDescription(bodyText() + QStringLiteral(" A: ") + quitText() + QStringLiteral(", B: ") + cancelText());
    // A new title can wrap onto a different number of lines, which changes columnHeight and so
    // where the card and title sit; relayout has to run before the repaint.
    relayout();
    update();
}

double BPQuitConfirm::columnWidth() const {
    // The column takes whatever the cover, padding and a further 80 leave, capped at 620 and
    // floored at 200. At a width of 1280 the spare room is 1280 − 80 − 210 − 36 − 80 = 874, so the
    // column is 620; at 800 the room is 394, and the column is 394.
    return std::min(kColumnWidth, std::max(200.0, width() - 2 * kPadding - kCoverWidth - kRowSpacing - 80));
}

double BPQuitConfirm::columnHeight() const {
    const double column = columnWidth();
    const double label = QFontMetricsF(labelFont()).height();
    const double title = title_->heightForWidth(int(column));
    const double body =
        QFontMetricsF(bodyFont()).boundingRect(QRectF(0, 0, column, 1e6), Qt::TextWordWrap, bodyText()).height();
    const double hints = hintSize(QStringLiteral("A"), quitText(), bpQuitConfirmHintFont()).height();
    // The column is stacked as label, title, body text and hint row with 16 between each, plus 8
    // more above the hints; paintEvent steps its y through the same amounts.
    return label + kBPQuitConfirmSpacing + title + kBPQuitConfirmSpacing + body + kBPQuitConfirmSpacing + kHintsExtra +
           hints;
}

QRectF BPQuitConfirm::cardRect() const {
    const double column = columnWidth();
    const double columnHeight = this->columnHeight();
    const QSizeF size(2 * kPadding + kCoverWidth + kRowSpacing + column,
                      2 * kPadding + std::max(kCoverHeight, columnHeight));
    return {(width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height()};
}

void BPQuitConfirm::resizeEvent(QResizeEvent*) { relayout(); }

void BPQuitConfirm::relayout() {
    const QRectF card = cardRect();
    const QRectF inner = card.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    // The cover is centred vertically in the card's inner area, so it stays level with a text
    // column that is taller or shorter than it.
    if (cover_) cover_->move(int(inner.left()), int(inner.center().y() - kCoverHeight / 2));
    const double columnLeft = inner.left() + kCoverWidth + kRowSpacing;
    const double column = inner.right() - columnLeft;
    const double label = QFontMetricsF(labelFont()).height();
    // The column's top is centred on the inner area; paintEvent recomputes the same value, so the
    // painted label lines up with this title widget.
    const double top = inner.center().y() - columnHeight() / 2;
    title_->setGeometry(int(columnLeft), int(top + label + kBPQuitConfirmSpacing), int(column),
                        title_->heightForWidth(int(column)));
}

void BPQuitConfirm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.7f));
    const QRectF card = cardRect();
    // The shadow's cache key includes the card's size, so a resized card never reuses a blur made
    // for another size.
    paintBlurredShape(p, card, QColor::fromRgbF(0, 0, 0, 0.6f), 40,
                      QStringLiteral("BPQuitConfirm.shadow.%1x%2").arg(card.width()).arg(card.height()),
                      [](QPainter& painter, const QRectF& r) {
                          painter.setPen(Qt::NoPen);
                          painter.setBrush(Qt::black);
                          painter.drawPath(continuousRoundedRect(r, kRadius));
                      });
    QColor fill = Palette::nearBlack();
    fill.setAlphaF(0.96f);
    p.fillPath(continuousRoundedRect(card, kRadius), fill);
    strokeContinuousRoundedRectInside(p, card, kRadius, QPen(QColor::fromRgbF(0.88f, 0.15f, 0.11f, 0.6f), 1.5));

    const QRectF inner = card.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    if (cover_) {
        QColor glow = accent_;
        glow.setAlphaF(0.6f);
        // The accent-coloured glow behind the cover is taken from the cover widget's geometry as
        // relayout last placed it.
        paintBlurredShape(p, QRectF(cover_->geometry()), glow, 30, QStringLiteral("BPQuitConfirm.cover"),
                          [](QPainter& painter, const QRectF& r) {
                              painter.setPen(Qt::NoPen);
                              painter.setBrush(Qt::black);
                              painter.drawPath(continuousRoundedRect(r, 20));
                          });
    }
    const double columnLeft = inner.left() + kCoverWidth + kRowSpacing;
    const double column = inner.right() - columnLeft;
    double y = inner.center().y() - columnHeight() / 2;
    const double label = QFontMetricsF(labelFont()).height();
    drawSymbol(p, QStringLiteral("waveform"), QRectF(columnLeft, y, 20, label), 16, Palette::green());
    drawPreparedText(p, QRectF(columnLeft + 26, y, column - 26, label), Qt::AlignLeft, labelFont(), Palette::green(),
                     labelText());
    // The step uses the title widget's actual height, set in relayout, so the body starts right
    // under the title however many lines it wraps to.
    y += label + kBPQuitConfirmSpacing + title_->height() + kBPQuitConfirmSpacing;
    const QRectF body =
        QFontMetricsF(bodyFont()).boundingRect(QRectF(columnLeft, y, column, 1e6), Qt::TextWordWrap, bodyText());
    p.setFont(bodyFont());
    p.setPen(Palette::grey());
    p.drawText(QRectF(columnLeft, y, column, body.height()), Qt::TextWordWrap, bodyText());
    y += body.height() + kBPQuitConfirmSpacing + kHintsExtra;
    double x = columnLeft;
    const bool keys = hintsShowKeys(this);
    // paintHint returns the width it used; the B hint starts 30 past the end of the A hint.
    x += paintHint(p, QPointF(x, y), hintButtonShown(QStringLiteral("A"), keys), quitText(), bpQuitConfirmHintFont(),
                   Palette::nearWhite());
    x += kHintSpacing;
    paintHint(p, QPointF(x, y), hintButtonShown(QStringLiteral("B"), keys), cancelText(), bpQuitConfirmHintFont(),
              Palette::nearWhite());
}

// Accepting every press keeps clicks from reaching the parent widgets underneath the dialog.
void BPQuitConfirm::mousePressEvent(QMouseEvent* event) {
    // The question is answered with the controller or the keyboard.
    event->accept();
}

} // namespace quelm
