/*
 * Draws the update offer as a dark full-screen wash with a centred card. The card holds an icon
 * tile, the title and the installed version, up to six notes with a count of the rest, and a phase
 * area whose content follows the offer's phase. cardHeight repeats the vertical steps that
 * paintEvent takes, so the card can be centred before anything is drawn; a gap or font changed in
 * one must change in the other. setOffer stores the offer and the game flag, rebuilds the
 * accessible texts from phaseTexts and asks for a repaint. The spinner child is placed and shown
 * from paintEvent only.
 */
#include "bigpicture/views/BPUpdateOverlay.h"

#include "bigpicture/views/BPColors.h"
#include "l10n/Localization.h"
#include "platform/TextFormat.h"
#include "ui/ControllerButtons.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/ButtonBadge.h"
#include "ui/views/ProgressSpinner.h"
#include "ui/views/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <cmath>

namespace quelm {

namespace {
using bp::alpha;
using bp::whiteAt;

// Text wrapped into `width`: its lines' height.
double wrappedHeight(const QFont& font, const QString& text, double width) {
    // The 10000-point height leaves the box tall enough that only the width limits the wrapping.
    // The result is the height that the wrapped lines take, not the height of the box.
    return QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 10000), Qt::TextWordWrap, text).height();
}

// The gap between the card's edge and its content on all four sides. Both cardHeight and
// paintEvent subtract it twice from the card's width to get the text width.
constexpr double kCardPadding = 46;
QFont updateTitleFont() { return Fonts::rounded(44, QFont::Black); }
QFont noteFont() { return Fonts::style(TextStyle::title3); }
QFont hintFont() { return Fonts::style(TextStyle::title3, QFont::DemiBold); }
using Phase = BPUpdateOffer::Phase;
} // namespace

BPUpdateOverlay::BPUpdateOverlay(const BPUpdateOffer& offer, bool gameRunning, QWidget* parent)
    : QWidget(parent),
      offer_(offer),
      gameRunning_(gameRunning),
      spinner_(new ProgressSpinner(32, this)) {
    setObjectName(QStringLiteral("BPUpdateOverlay"));
    setAccessibleRole(this, QAccessible::Dialog);
    spinner_->setColor(Palette::nearWhite());
    // Goes through setOffer again so that the accessible name and description are filled from the
    // start, not only after the first change.
    setOffer(offer, gameRunning);
}

void BPUpdateOverlay::setOffer(const BPUpdateOffer& offer, bool gameRunning) {
    offer_ = offer;
    gameRunning_ = gameRunning;
    // The accessible name repeats the card's title. The description joins the phase texts one per
    // line, so a screen reader hears the same notices and choices that the card draws.
    setAccessibleName(format(localized(QStringLiteral("Quelm %@ is here")), offer.version));
    setAccessibleDescription(phaseTexts().join(QLatin1Char('\n')));
    update();
}

// mid returns every note when there are fewer than six, so no size check is needed here.
QStringList BPUpdateOverlay::shownNotes() const { return offer_.notes.mid(0, 6); }

QString BPUpdateOverlay::moreNotesText() const {
    // With six notes or fewer, all are shown and the line is empty. With nine notes, 9 − 6 = 3
    // gives the count "3" in the sentence.
    if (offer_.notes.size() < 7) return {};
    const qint64 more = offer_.notes.size() - 6;
    return format(localizedCount(QStringLiteral("And %ld more: see Home in Quelm's window."), more), more);
}

QStringList BPUpdateOverlay::phaseTexts() const {
    QStringList texts;
    switch (offer_.phase) {
    case Phase::downloading:
        // The fraction is clamped to 0…1 and truncated, not rounded: 0.996 reads 99%, and any
        // value above 1 reads 100%.
        if (offer_.fraction)
            texts << format(localized(QStringLiteral("Downloading… %ld%%")),
                            qint64(std::trunc(std::clamp(*offer_.fraction, 0.0, 1.0) * 100)));
        else
            texts << localized(QStringLiteral("Downloading…"));
        // The text of the B hint that paintEvent draws under the progress.
        texts << localized(QStringLiteral("Hide"));
        break;
    case Phase::installing: texts << localized(QStringLiteral("Installing… Quelm is about to restart.")); break;
    // Every other phase lands here. A failed offer with a message lists it first. Then comes
    // either the block notice, or the game notice (if any) followed by Install. Skip and Later
    // close the list.
    default:
        if (offer_.phase == Phase::failed && !offer_.message.isEmpty()) texts << offer_.message;
        if (offer_.installBlocked) {
            texts << *offer_.installBlocked;
        } else {
            if (gameRunning_)
                texts << localized(QStringLiteral("Quit your game to install: Quelm restarts during the update."));
            texts << localized(QStringLiteral("Install and relaunch"));
        }
        texts << localized(QStringLiteral("Skip this version")) << localized(QStringLiteral("Later"));
        break;
    }
    return texts;
}

double BPUpdateOverlay::cardHeight() const {
    // The text width inside the padding. Notes wrap in this width less 44 for the box's two
    // 22-point insets and 26 for the sparkle column, the same widths paintEvent uses.
    const double inner = kCardWidth - 2 * kCardPadding;
    // Top padding, the 84-point icon, a 22 gap, the title line, 8, and the installed-version line.
    double h = kCardPadding + 84 + 22 + QFontMetricsF(updateTitleFont()).height() + 8 +
               QFontMetricsF(Fonts::style(TextStyle::title3)).height();
    if (!offer_.notes.isEmpty()) {
        double box = 22 + QFontMetricsF(Fonts::system(15, QFont::Black)).height();
        for (const QString& note : shownNotes()) box += 12 + wrappedHeight(noteFont(), note, inner - 44 - 26);
        if (!moreNotesText().isEmpty()) box += 12 + QFontMetricsF(Fonts::style(TextStyle::callout)).height();
        // The first 22 is the gap above the box. The second is the box's bottom padding, which box
        // leaves out here but paintEvent adds into boxHeight.
        h += 22 + box + 22;
    }
    const double line = QFontMetricsF(Fonts::style(TextStyle::title3)).height();
    // The gap before the phase area, matching paintEvent's 22 + 4.
    h += 22 + 4;
    switch (offer_.phase) {
    // A known fraction draws an 8-point bar, otherwise a 36-point spinner. Then come 12, the
    // download line, 12, and 28 for the Hide hint.
    case Phase::downloading: h += (offer_.fraction ? 8 : 36) + 12 + line + 12 + 28; break;
    case Phase::installing: h += 36 + 12 + line; break;
    default:
        if (offer_.phase == Phase::failed && !offer_.message.isEmpty())
            h += wrappedHeight(Fonts::style(TextStyle::title3), offer_.message, inner) + 14;
        if (offer_.installBlocked)
            h += wrappedHeight(Fonts::style(TextStyle::title3), *offer_.installBlocked, inner) + 14;
        else if (gameRunning_)
            h += line + 14;
        // 28 for the row of hints.
        h += 28;
        break;
    }
    return h + kCardPadding;
}

QRectF BPUpdateOverlay::cardRect() const {
    // The card narrows to keep 20 points each side once the overlay is under 800 wide (760 + 40),
    // and is centred both ways.
    const double width = std::min(kCardWidth, double(this->width()) - 40);
    const double height = cardHeight();
    return {(this->width() - width) / 2, (this->height() - height) / 2, width, height};
}

void BPUpdateOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A 78% black wash over everything beneath. The shadow's key carries the card's size, so each
    // size of card gets its own key.
    p.fillRect(rect(), alpha(Qt::black, 0.78));
    const QRectF card = cardRect();
    paintBlurredShape(p, card, alpha(Qt::black, 0.6), 40,
                      QStringLiteral("bpUpdateCard|%1|%2").arg(card.width()).arg(card.height()),
                      [](QPainter& painter, const QRectF& r) {
                          painter.setRenderHint(QPainter::Antialiasing);
                          painter.fillPath(continuousRoundedRect(r, 32), Qt::black);
                      });
    p.fillPath(continuousRoundedRect(card, 32), alpha(Palette::nearBlack(), 0.97));
    strokeContinuousRoundedRectInside(p, card, 32, QPen(alpha(Palette::blue(), 0.5), 1.5));
    const QRectF inner = card.adjusted(kCardPadding, kCardPadding, -kCardPadding, -kCardPadding);

    // The icon tile.
    double y = inner.top();
    // An 84-point square centred on the content. Its blurred blue glow and its gradient share the
    // 24-point corner radius.
    const QRectF icon(inner.center().x() - 42, y, 84, 84);
    paintBlurredShape(p, icon, alpha(Palette::blue(), 0.6), 26, QStringLiteral("bpUpdateIcon"),
                      [](QPainter& painter, const QRectF& r) {
                          painter.setRenderHint(QPainter::Antialiasing);
                          painter.fillPath(continuousRoundedRect(r, 24), Qt::black);
                      });
    QLinearGradient gradient(icon.topLeft(), icon.bottomRight());
    gradient.setColorAt(0, Palette::blue());
    gradient.setColorAt(1, Palette::purple());
    p.fillPath(continuousRoundedRect(icon, 24), gradient);
    drawSymbol(p, QStringLiteral("arrow.down.app.fill"), icon, 38, Qt::white);
    y = icon.bottom() + 22;

    // Title block: shrinks to 0.7 before it is cut.
    QFont titleFont = updateTitleFont();
    const QString title = format(localized(QStringLiteral("Quelm %@ is here")), offer_.version);
    const double natural = preparedText(titleFont, title).size.width();
    // A too-wide title shrinks by content width over natural width, never below 70%. For a
    // 44-pixel title at a ratio of 0.6, that gives floor(44 × 0.7) = 30. Whatever is still too
    // wide is cut with an ellipsis.
    if (natural > inner.width())
        titleFont.setPixelSize(
            std::max(1, int(std::floor(titleFont.pixelSize() * std::max(0.7, inner.width() / natural)))));
    // The line height comes from the unshrunk font, so everything below stays where cardHeight
    // expects it, whatever the title's length.
    const double titleHeight = QFontMetricsF(updateTitleFont()).height();
    drawPreparedText(p, QRectF(inner.left(), y, inner.width(), titleHeight), Qt::AlignHCenter, titleFont,
                     Palette::nearWhite(),
                     QFontMetrics(titleFont).elidedText(title, Qt::ElideRight, int(inner.width())));
    y += titleHeight + 8;
    const QFont line = Fonts::style(TextStyle::title3);
    const double lineHeight = QFontMetricsF(line).height();
    drawPreparedText(p, QRectF(inner.left(), y, inner.width(), lineHeight), Qt::AlignHCenter, line, Palette::grey(),
                     format(localized(QStringLiteral("You have version %@")), offer_.installedVersion));
    y += lineHeight;

    // What's new.
    if (!offer_.notes.isEmpty()) {
        y += 22;
        const QFont head = Fonts::system(15, QFont::Black);
        double boxHeight = 22 + QFontMetricsF(head).height();
        for (const QString& note : shownNotes())
            boxHeight += 12 + wrappedHeight(noteFont(), note, inner.width() - 44 - 26);
        if (!moreNotesText().isEmpty()) boxHeight += 12 + QFontMetricsF(Fonts::style(TextStyle::callout)).height();
        boxHeight += 22;
        const QRectF box(inner.left(), y, inner.width(), boxHeight);
        p.fillPath(continuousRoundedRect(box, 20), whiteAt(0.06));
        double ny = box.top() + 22;
        const double headHeight = QFontMetricsF(head).height();
        drawPreparedText(p, QRectF(box.left() + 22, ny, box.width() - 44, headHeight), Qt::AlignLeft, head,
                         Palette::grey(), localized(QStringLiteral("What's new")).toUpper());
        ny += headHeight;
        for (const QString& note : shownNotes()) {
            ny += 12;
            const double h = wrappedHeight(noteFont(), note, box.width() - 44 - 26);
            // The sparkle sits in a 14-point column one note line tall, so it lines up with the
            // note's first line.
            drawSymbol(p, QStringLiteral("sparkle"),
                       QRectF(box.left() + 22, ny, 14, QFontMetricsF(noteFont()).height()), 14, Palette::blue());
            p.setFont(noteFont());
            p.setPen(Palette::nearWhite());
            p.drawText(QRectF(box.left() + 22 + 26, ny, box.width() - 44 - 26, h), Qt::TextWordWrap, note);
            ny += h;
        }
        if (const QString more = moreNotesText(); !more.isEmpty()) {
            ny += 12;
            const QFont callout = Fonts::style(TextStyle::callout);
            drawPreparedText(p, QRectF(box.left() + 22, ny, box.width() - 44, QFontMetricsF(callout).height()),
                             Qt::AlignLeft, callout, Palette::grey(), more);
        }
        // The box's bottom already includes its own 22 points of padding.
        y = box.bottom();
    }
    y += 22 + 4;

    // The phase area.
    spinner_->setVisible(offer_.phase == Phase::installing || (offer_.phase == Phase::downloading && !offer_.fraction));
    const QFont hints = hintFont();
    // Whether hints show keys beside the pad's buttons. hintButtonShown turns a pad button's name
    // into what the hint shows.
    const bool keys = hintsShowKeys(this);
    // Measures one hint first so that it can be centred on the content.
    auto centredHint = [&](double top, const QString& pad, const QString& text) {
        const QString button = hintButtonShown(pad, keys);
        const QSizeF size = hintSize(button, text, hints);
        paintHint(p, QPointF(inner.center().x() - size.width() / 2, top), button, text, hints, Palette::nearWhite());
    };
    switch (offer_.phase) {
    case Phase::downloading: {
        if (offer_.fraction) {
            // A 420-point track. The blue fill is its width times the clamped fraction, so 0.25
            // fills 105 points.
            const QRectF bar(inner.center().x() - 210, y, 420, 8);
            fillCapsule(p, bar, whiteAt(0.15));
            fillCapsule(p, QRectF(bar.left(), bar.top(), bar.width() * std::clamp(*offer_.fraction, 0.0, 1.0), 8),
                        Palette::blue());
            y += 8 + 12;
        } else {
            // The 36-point spinner, centred on the content at the top of the phase area.
            spinner_->setGeometry(int(inner.center().x() - 18), int(y), 36, 36);
            y += 36 + 12;
        }
        QFont digits = line;
        digits.setStyleHint(QFont::Monospace);
        drawPreparedText(p, QRectF(inner.left(), y, inner.width(), lineHeight), Qt::AlignHCenter, digits,
                         Palette::grey(), phaseTexts().first());
        y += lineHeight + 12;
        centredHint(y, QStringLiteral("B"), localized(QStringLiteral("Hide")));
        break;
    }
    case Phase::installing:
        spinner_->setGeometry(int(inner.center().x() - 18), int(y), 36, 36);
        y += 36 + 12;
        drawPreparedText(p, QRectF(inner.left(), y, inner.width(), lineHeight), Qt::AlignHCenter, line, Palette::grey(),
                         localized(QStringLiteral("Installing… Quelm is about to restart.")));
        break;
    default: {
        if (offer_.phase == Phase::failed && !offer_.message.isEmpty()) {
            const double h = wrappedHeight(line, offer_.message, inner.width());
            p.setFont(line);
            p.setPen(Palette::red());
            p.drawText(QRectF(inner.left(), y, inner.width(), h), Qt::AlignHCenter | Qt::TextWordWrap, offer_.message);
            y += h + 14;
        }
        // A copy that cannot replace itself says how it is updated, and offers no install.
        if (offer_.installBlocked) {
            const double h = wrappedHeight(line, *offer_.installBlocked, inner.width());
            p.setFont(line);
            p.setPen(Palette::amber());
            p.drawText(QRectF(inner.left(), y, inner.width(), h), Qt::AlignHCenter | Qt::TextWordWrap,
                       *offer_.installBlocked);
            y += h + 14;
        } else if (gameRunning_) {
            const QString notice =
                localized(QStringLiteral("Quit your game to install: Quelm restarts during the update."));
            // The notice is measured as the symbol, a 6-point gap and the text, then centred as a
            // whole. When wider than the content it starts at the left edge, and the text is cut
            // with an ellipsis.
            const double w = lineHeight + 6 + preparedText(line, notice).size.width();
            const double left = inner.center().x() - std::min(w, inner.width()) / 2;
            drawSymbol(p, QStringLiteral("info.circle.fill"), QRectF(left, y, lineHeight, lineHeight), line.pixelSize(),
                       Palette::amber());
            drawPreparedText(
                p, QRectF(left + lineHeight + 6, y, inner.width() - lineHeight - 6, lineHeight), Qt::AlignLeft, line,
                Palette::amber(),
                QFontMetrics(line).elidedText(notice, Qt::ElideRight, int(inner.width() - lineHeight - 6)));
            y += lineHeight + 14;
        }
        QList<std::pair<QString, QString>> row{{QStringLiteral("A"), localized(QStringLiteral("Install and relaunch"))},
                                               {QStringLiteral("Y"), localized(QStringLiteral("Skip this version"))},
                                               {QStringLiteral("B"), localized(QStringLiteral("Later"))}};
        const int skip = offer_.installBlocked ? 0 : 1; // the row's Skip: the first entry once Install is gone
        // Without Install the row is Skip and Later, so Skip is at index 0.
        if (offer_.installBlocked) row.removeFirst();
        for (auto& hint : row) hint.first = hintButtonShown(hint.first, keys);
        double total = 0;
        for (const auto& [button, text] : row) total += hintSize(button, text, hints).width();
        // Two 30-point gaps are counted for the spaces between the hints.
        total += 2 * 30;
        double x = inner.center().x() - total / 2;
        // Any phase but available dims the choices that answer the offer.
        const bool failedOrBusy = offer_.phase != Phase::available;
        for (int i = 0; i < row.size(); ++i) {
            p.save();
            // Install is dimmed while a game runs or while the offer cannot be answered.
            if ((skip == 1 && i == 0 && (gameRunning_ || failedOrBusy)) || (i == skip && failedOrBusy))
                p.setOpacity(0.4);
            // paintHint's return value advances x, and each next hint starts 30 points further on.
            x += paintHint(p, QPointF(x, y), row[i].first, row[i].second, hints, Palette::nearWhite()) + 30;
            p.restore();
        }
        break;
    }
    }
}

} // namespace quelm
