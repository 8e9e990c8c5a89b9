/*
 * Measures and paints controller button badges and hint entries (badges joined by slashes, then
 * text), and wraps each in a fixed-size widget. layOutHint is the one layout routine: hintSize,
 * paintHint and Hint all go through it, so measured and painted geometry agree. A screen stores
 * its show-keys choice as a dynamic property. hintsShowKeys finds it by walking up the parent
 * chain. setHintsShowKeys changes it and makes every Hint beneath refresh its name and size. Hint
 * paints through a KeptPainting keyed by everything that affects its pixels.
 */
#include "ui/views/ButtonBadge.h"

#include "ui/ControllerButtons.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QVariant>
#include <QtMath>

namespace quelm {

QFont BadgeMetrics::font() { return Fonts::rounded(kFontPoints, QFont::ExtraBold); }
QFont HintMetrics::separatorFont() { return Fonts::system(kSeparatorPoints, QFont::Bold); }

namespace {

const QString& separator() {
    static const QString slash = QStringLiteral("/");
    return slash;
}

// Label plus horizontal padding, with each side clamped to the minimum. A label 10 wide and 15
// high gives max(26, 26) x max(26, 15) = 26 x 26; a label 30 wide gives 46 x 26.
QSizeF badgeSize(const QSizeF& label) {
    return {std::max(BadgeMetrics::kMinimumSide, label.width() + 2 * BadgeMetrics::kPadding),
            std::max(BadgeMetrics::kMinimumSide, label.height())};
}

// The laid-out pieces of one hint, left to right.
struct HintLayout {
    struct Badge {
        QString label;
        PreparedText prepared;
        QRectF rect;
    };
    // One entry per button piece; each rect stays empty until the placing pass in layOutHint fills
    // it.
    QList<Badge> badges;
    // One prepared slash shared by all separators; it stays default-constructed when there is at
    // most one badge.
    PreparedText separator;
    // One rect before each badge but the first, so it holds one fewer rect than there are badges.
    QList<QRectF> separators;
    PreparedText text;
    QRectF textRect;
    QSizeF size;
};

// Works in two passes. The first prepares every text and finds the common height, the tallest of
// text, badges and separator. The second places pieces left to right from x = 0 and centres each
// badge vertically in that height. With no pieces, the hint is just the text starting at 0.
HintLayout layOutHint(const QString& button, const QString& text, const QFont& badgeFont, const QFont& separatorFont,
                      const QFont& textFont) {
    HintLayout layout;
    const QStringList pieces = hintButtonPieces(button);
    layout.text = preparedText(textFont, text);
    const QSizeF textSize = layout.text.size;
    double height = textSize.height();
    for (const QString& piece : pieces) {
        layout.badges.append({piece, preparedText(badgeFont, piece), QRectF()});
        height = std::max(height, badgeSize(layout.badges.last().prepared.size).height());
    }
    // A separator is prepared only for two or more badges; otherwise separatorSize stays empty and
    // no separator rect is ever added.
    if (pieces.size() > 1) {
        layout.separator = preparedText(separatorFont, separator());
        height = std::max(height, layout.separator.size.height());
    }
    const QSizeF separatorSize = layout.separator.size;
    double x = 0;
    for (qsizetype i = 0; i < layout.badges.size(); ++i) {
        if (i > 0) {
            // Each separator spans the full hint height and is followed by the badge spacing
            // before the next badge.
            layout.separators.append(QRectF(x, 0, separatorSize.width(), height));
            x += separatorSize.width() + HintMetrics::kBadgeSpacing;
        }
        const QSizeF size = badgeSize(layout.badges[i].prepared.size);
        layout.badges[i].rect = QRectF(x, (height - size.height()) / 2, size.width(), size.height());
        // Spacing follows every badge except the last. With two 26-wide badges and a 6-wide slash,
        // the first badge sits at 0 and x becomes 30. The slash sits at 30 and x becomes 40. The
        // second badge sits at 40 and x becomes 66, and the text then starts at 74.
        x += size.width() + (i + 1 < pieces.size() ? HintMetrics::kBadgeSpacing : 0.0);
    }
    // The gap before the text appears only when there are both badges and text, so a badge-only or
    // text-only hint has no trailing or leading space.
    if (!pieces.isEmpty() && !text.isEmpty()) x += HintMetrics::kTextSpacing;
    layout.textRect = QRectF(x, 0, textSize.width(), height);
    layout.size = QSizeF(x + textSize.width(), height);
    return layout;
}

HintLayout layOutHint(const QString& button, const QString& text, const QFont& textFont) {
    return layOutHint(button, text, BadgeMetrics::font(), HintMetrics::separatorFont(), textFont);
}

QSize ceiled(const QSizeF& size) { return QSize(qCeil(size.width()), qCeil(size.height())); }

void paintCapsule(QPainter& painter, const QRectF& rect, const QColor& fill) {
    // The key carries the fill's ARGB value in hex, so capsules that differ only in alpha get
    // different keys.
    paintCachedShape(painter, rect, QStringLiteral("capsule|%1").arg(fill.rgba(), 8, 16),
                     [&fill](QPainter& p, const QRectF& r) { fillCapsule(p, r, fill); });
}

} // namespace

QSizeF buttonBadgeSize(const QString& text) { return badgeSize(preparedText(BadgeMetrics::font(), text).size); }

void paintButtonBadge(QPainter& painter, const QRectF& rect, const QString& text, const QColor& fill,
                      const QColor& fg) {
    // Save and restore keep the render hint set below from leaking into the caller's painter.
    painter.save();
    paintCapsule(painter, rect, fill);
    painter.setRenderHint(QPainter::TextAntialiasing);
    drawPreparedText(painter, rect, Qt::AlignHCenter, BadgeMetrics::font(), fg, text);
    painter.restore();
}

QSizeF hintSize(const QString& button, const QString& text, const QFont& textFont) {
    return layOutHint(button, text, textFont).size;
}

// The fonts are fetched once and used for both layout and drawing, so glyphs land in the rects
// measured for them. Each badge's fill and label colour are chosen from its own label. The
// returned width lets a caller advance to the next hint.
double paintHint(QPainter& painter, const QPointF& topLeft, const QString& button, const QString& text,
                 const QFont& textFont, const QColor& textColor) {
    const QFont badgeFont = BadgeMetrics::font();
    const QFont separatorFont = HintMetrics::separatorFont();
    const HintLayout layout = layOutHint(button, text, badgeFont, separatorFont, textFont);
    painter.save();
    // Translating lets the layout's zero-based rects be drawn at topLeft unchanged.
    painter.translate(topLeft);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const auto& badge : layout.badges) {
        paintCapsule(painter, badge.rect, hintBadgeFill(badge.label));
        drawPreparedText(painter, badge.rect, Qt::AlignHCenter, badgeFont, hintBadgeLabelColor(badge.label),
                         badge.prepared);
    }
    for (const QRectF& rect : layout.separators)
        drawPreparedText(painter, rect, Qt::AlignHCenter, separatorFont, Palette::grey(), layout.separator);
    drawPreparedText(painter, layout.textRect, Qt::AlignLeft, textFont, textColor, layout.text);
    painter.restore();
    return layout.size.width();
}

QString hintAccessibleName(const QString& button, const QString& text) {
    // Pieces "LB" and "RB" with text "Switch section" read "LB / RB: Switch section". Without
    // pieces the text alone is returned, and without text the joined buttons alone.
    const QString buttons = hintButtonPieces(button).join(QStringLiteral(" / "));
    if (buttons.isEmpty()) return text;
    return text.isEmpty() ? buttons : buttons + QStringLiteral(": ") + text;
}

// ---- ButtonBadge ----

ButtonBadge::ButtonBadge(const QString& text, const QColor& fill, const QColor& fg, QWidget* parent)
    : QWidget(parent),
      text_(text),
      fill_(fill),
      fg_(fg) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleRole(this, QAccessible::StaticText);
    setAccessibleName(text);
}

QSize ButtonBadge::sizeHint() const { return ceiled(buttonBadgeSize(text_)); }

void ButtonBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QSizeF size = buttonBadgeSize(text_);
    // The badge keeps its measured size and is centred when the widget is given more room than its
    // hint.
    const QRectF rect(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    paintButtonBadge(painter, rect, text_, fill_, fg_);
}

// ---- Hint ----

namespace {
// Dynamic property name under which a screen widget stores its show-keys choice.
const char* const kShowsKeys = "quelmHintsShowKeys";
} // namespace

bool hintsShowKeys(const QWidget* widget) {
    // The widget itself is checked first, then each parent in turn, so the nearest widget with the
    // property set decides and an inner screen overrides an outer one.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant choice = w->property(kShowsKeys);
        if (choice.isValid()) return choice.toBool();
    }
    return false;
}

void setHintsShowKeys(QWidget* screen, bool on) {
    const QVariant before = screen->property(kShowsKeys);
    // Setting the same value again returns early, so an unchanged choice does not refresh every
    // hint.
    if (before.isValid() && before.toBool() == on) return;
    screen->setProperty(kShowsKeys, on);
    // findChildren searches recursively, so every Hint nested anywhere under the screen is told.
    // The following update repaints hints that the screen draws itself with paintHint.
    for (Hint* hint : screen->findChildren<Hint*>()) hint->keysChanged();
    screen->update();
}

Hint::Hint(const QString& button, const QString& text, QWidget* parent)
    : QWidget(parent),
      button_(button),
      text_(text) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleRole(this, QAccessible::StaticText);
    // The name uses the show-keys choice of the parents at construction time; later changes reach
    // it only through keysChanged.
    setAccessibleName(hintAccessibleName(shownButton(), text));
}

QString Hint::shownButton() const { return hintButtonShown(button_, hintsShowKeys(this)); }

void Hint::keysChanged() {
    setAccessibleName(hintAccessibleName(shownButton(), text_));
    // Outside a layout nothing would give it its new size.
    if (!parentWidget() || !parentWidget()->layout()) resize(sizeHint());
    // updateGeometry makes an enclosing layout ask for the new sizeHint. update repaints, and the
    // new shown button also changes the kept picture's key.
    updateGeometry();
    update();
}

// The size follows shownButton, so it changes whenever the show-keys choice flips.
QSize Hint::sizeHint() const { return ceiled(hintSize(shownButton(), text_, font())); }

void Hint::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFont f = font();
    const QColor colour = palette().color(QPalette::WindowText);
    const QString button = shownButton();
    // Kept as a picture while the badge, text, font and colour stay the same.
    const QString key = button + QLatin1Char('|') + text_ + QLatin1Char('|') + f.key() + QLatin1Char('|') +
                        QString::number(colour.rgba(), 16);
    kept_.draw(painter, *this, key, [&](QPainter& p) {
        const QSizeF size = hintSize(button, text_, f);
        // The hint is drawn at its ideal height, centred vertically when the widget is taller.
        paintHint(p, QPointF(0, (height() - size.height()) / 2), button, text_, f, colour);
    });
}

void Hint::changeEvent(QEvent* event) {
    // A new font changes the text's measure, so the layout must re-query sizeHint. The repaint
    // picks up the font through f.key() in the picture key.
    if (event->type() == QEvent::FontChange) updateGeometry();
    QWidget::changeEvent(event);
}

} // namespace quelm
