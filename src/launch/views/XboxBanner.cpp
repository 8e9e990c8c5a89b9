/*
 * The card that recommends a controller: the picture on the left, then captions, a status line
 * naming any connected controller, the Big Picture tip and two buttons. Showing it calls start()
 * once: it slides in on a spring, a bar along the bottom empties over kShown, controller input is
 * captured, and a timer schedules dismiss. dismiss runs from "Got it", Escape, the pad's confirm
 * or back, or that timer. It releases the controller, slides the card out over kLeave, and then
 * calls the close callback. place() sets the resting rect, and applySlide() offsets the card from
 * it and fades it as slideShown_ changes. TipLayout wraps the tip's words, and the same layout
 * serves heightForWidth, painting and tipLines.
 */
#include "launch/views/XboxBanner.h"

#include "input/ControllerInput.h"
#include "l10n/Localization.h"
#include "launch/views/OverlayCard.h"
#include "platform/Browser.h"
#include "platform/Scheduler.h"
#include "platform/TextFormat.h"
#include "ui/Palette.h"
#include "ui/WhyXbox.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/ButtonBadge.h"
#include "ui/views/KeyboardFocus.h"
#include "ui/views/LabelledButton.h"
#include "ui/views/Panels.h"
#include "ui/views/Shadows.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"
#include "ui/views/Underlay.h"
#include "ui/views/WhyXboxSheet.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadialGradient>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace quelm {

namespace {

// One corner radius shared by the card, the picture's clip, the frame and the shadows, so their
// outlines line up.
constexpr double kRadius = 28;

// The controller's picture filling 440 x 270 points, fading out towards the text, with a blue glow;
// its leading corners follow the card's.
class BannerPicture : public QWidget {
public:
    explicit BannerPicture(QWidget* parent)
        : QWidget(parent) {
        setFixedWidth(440);
        // The picture is never shorter than the card's base height, so it fills the card's left
        // side.
        setMinimumHeight(XboxBanner::kHeight);
        setAccessibleRole(this, QAccessible::Graphic);
        setAccessibleName(localized(QStringLiteral("Xbox Controller")));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The picture is opaque across its first 55 % and fades to transparent at its right edge,
        // where the text column begins.
        QLinearGradient mask(QPointF(0, 0), QPointF(width(), 0));
        mask.setColorAt(0, Qt::black);
        mask.setColorAt(0.55, Qt::black);
        mask.setColorAt(1, Qt::transparent);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The leading corners follow the card's.
        p.setClipPath(continuousRoundedRect(QRectF(0, 0, width() + 2 * kRadius, height()), kRadius));
        paintMasked(
            p, rect(),
            [](QPainter& q, const QRectF& local) {
                QColor glow = Palette::splashBlue();
                glow.setAlphaF(0.7f);
                // A blurred copy of the same image, in translucent blue, goes under the sharp
                // image to make the glow.
                paintBlurredShape(q, local, glow, 30, QStringLiteral("bannerPictureGlow"),
                                  [](QPainter& r, const QRectF& at) {
                                      drawNamedImageFilling(r, QStringLiteral("XboxController"), at);
                                  });
                drawNamedImageFilling(q, QStringLiteral("XboxController"), local);
            },
            mask);
    }
};

// The Big Picture tip: "+ [tv] Big Picture mode: press (≡) (Menu) and Quelm is played like a console, from
// the couch." laid out for a width. On one line where it fits (its last text shrunk by at most a tenth
// first) on a faint blue capsule 40 points high; else it wraps at words, the lines after the first
// starting under the television symbol, the Menu button's glyph always on the line of the word after
// it, and the capsule becomes a rounded box as tall as its lines. Nothing is cut short.
struct TipLayout {
    struct Piece {
        QString text; // empty for the glyph
        bool lead = false; // in the lead's bold font, else in the last text's
        bool glued = false; // goes on the line of the piece before it
        // x, width and line are filled in by laid(). x is measured from the pill's left edge.
        double x = 0;
        double width = 0;
        int line = 0;
    };
    QList<Piece> pieces;
    QFont leadFont;
    QFont tailFont;
    // The number of lines the pieces fill, at least 1.
    int lines = 1;

    static constexpr int kRowHeight = 40;
    static constexpr double kPadding = 14;
    static constexpr double kGlyph = 22;
    static constexpr double kGap = 10; // beside the symbols and the glyph
    // The first line's words begin after "+" and the television symbol: 14 + 14 + 10 + 16 + 10 =
    // 64. Later lines begin at 14 + 14 + 10 = 38, under the television symbol.
    static constexpr double kFirstLeft = kPadding + 14 + kGap + 16 + kGap; // after "+" and the television
    static constexpr double kUnderLeft = kPadding + 14 + kGap; // the lines under the first
    // Later lines start 34 points down, a little inside the first row's 40.
    static constexpr double kUnderTop = 34;
    static constexpr double kUnderBottom = 12;
    static constexpr double kLeastScale = 0.9;

    static QString lead() { return localized(QStringLiteral("Big Picture mode: press")); }
    static QString tail() {
        return localized(QStringLiteral("(Menu) and Quelm is played like a console, from the couch."));
    }

    // On one line where it fits, its last text shrunk by at most a tenth; else wrapped at full size.
    static TipLayout forWidth(double width) {
        // This tries scales 1.0, 0.95 and 0.9. The epsilon keeps 0.9 in the loop despite rounding
        // drift from repeated subtraction.
        for (double scale = 1.0; scale >= kLeastScale - 1e-9; scale -= 0.05) {
            TipLayout one = laid(width, scale);
            if (one.lines == 1) return one;
        }
        // When no scale fits on one line, the tip wraps at full size rather than shrinking
        // further.
        return laid(width, 1.0);
    }

    // First the pieces are built: the lead's words in bold, the Menu glyph as an empty-text piece
    // 22 wide, then the last text's words. Only the first of those words is glued, so the glyph
    // never ends a line alone. Then the pieces are placed greedily line by line.
    static TipLayout laid(double width, double tailScale) {
        TipLayout t;
        t.leadFont = Fonts::system(15, QFont::Bold);
        t.tailFont = Fonts::system(15, QFont::DemiBold);
        // The pixel size is rounded and never below 1. A scale of 0.95 gives 14.25, which rounds
        // to 14, and 0.9 gives 13.5, which also rounds to 14.
        t.tailFont.setPixelSize(std::max(1, int(std::lround(15 * tailScale))));
        const QFontMetricsF leadMetrics(t.leadFont);
        const QFontMetricsF tailMetrics(t.tailFont);
        for (const QString& word : lead().split(QLatin1Char(' '), Qt::SkipEmptyParts))
            t.pieces.append({word, true, false, 0, leadMetrics.horizontalAdvance(word)});
        t.pieces.append({QString(), false, false, 0, kGlyph});
        bool first = true;
        for (const QString& word : tail().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            t.pieces.append({word, false, first, 0, tailMetrics.horizontalAdvance(word)});
            first = false;
        }
        // The room before a piece on its line.
        const auto gapBefore = [&](qsizetype i) {
            // There is a fixed 10-point gap next to the glyph, and otherwise a space in the
            // piece's own font. This is only ever called with i of 1 or more, so i - 1 is always
            // valid.
            if (t.pieces[i].text.isEmpty() || t.pieces[i - 1].text.isEmpty()) return kGap;
            return QFontMetricsF(t.pieces[i].lead ? t.leadFont : t.tailFont).horizontalAdvance(QLatin1Char(' '));
        };
        const double right = width - kPadding;
        double x = kFirstLeft;
        int line = 0;
        bool lineEmpty = true;
        // A group is never split across lines. It wraps only when the line already holds
        // something, so a group too wide for any line is still placed, overrunning the right edge.
        for (qsizetype i = 0; i < t.pieces.size();) {
            // The piece with those glued to it, placed together.
            qsizetype end = i + 1;
            double span = t.pieces[i].width;
            while (end < t.pieces.size() && t.pieces[end].glued) {
                span += gapBefore(end) + t.pieces[end].width;
                ++end;
            }
            double at = lineEmpty ? x : x + gapBefore(i);
            // For example, at width 300 the limit is 286. A group 60 wide that would start at 240
            // ends at 300, so it moves to a new line at 38.
            if (!lineEmpty && at + span > right) {
                ++line;
                at = x = kUnderLeft;
            }
            for (qsizetype j = i; j < end; ++j) {
                if (j > i) at += gapBefore(j);
                t.pieces[j].x = at;
                t.pieces[j].line = line;
                at += t.pieces[j].width;
            }
            x = at;
            lineEmpty = false;
            i = end;
        }
        t.lines = line + 1;
        return t;
    }

    // Where a line lies: the first in the capsule's 40 points, the others under it.
    QRectF lineRect(int line, double width) const {
        if (line == 0) return {0, 0, width, double(kRowHeight)};
        double top = kUnderTop;
        for (int l = 1; l < line; ++l) top += lineHeight(l);
        return {0, top, width, lineHeight(line)};
    }
    double lineHeight(int line) const {
        // A line is as tall as the last text's line spacing, or 26 (the glyph plus 4) when the
        // glyph is on it.
        double h = QFontMetricsF(tailFont).lineSpacing();
        for (const Piece& piece : pieces)
            if (piece.line == line && piece.text.isEmpty()) h = std::max(h, kGlyph + 4);
        return h;
    }
    double height(double width) const {
        // One line gives the 40-point capsule. For two lines with 20-point spacing, the height is
        // 34 + 20 + 12 = 66.
        if (lines == 1) return kRowHeight;
        const QRectF last = lineRect(lines - 1, width);
        return last.bottom() + kUnderBottom;
    }
    // Each line's words, the glyph shown as "≡".
    QStringList lineTexts() const {
        // The list has one string per line, and each piece is appended to its line's string with a
        // space between.
        QStringList out(lines);
        for (const Piece& piece : pieces) {
            QString& l = out[piece.line];
            if (!l.isEmpty()) l += QLatin1Char(' ');
            l += piece.text.isEmpty() ? QStringLiteral("\u2261") : piece.text;
        }
        return out;
    }
};

class BigPicturePill : public QWidget {
public:
    explicit BigPicturePill(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("bigPictureTip"));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Height-for-width lets layouts ask how tall the wrapped tip is at the width they offer.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setAccessibleRole(this, QAccessible::StaticText);
        setAccessibleName(TipLayout::lead() + QLatin1Char(' ') + TipLayout::tail());
    }

    QSize sizeHint() const override {
        // At a width of a million everything falls on one line, so the last piece's end plus the
        // padding is the one-line width.
        const TipLayout wide = TipLayout::laid(1e6, 1.0);
        const TipLayout::Piece& last = wide.pieces.last();
        return {int(std::ceil(last.x + last.width + TipLayout::kPadding)), TipLayout::kRowHeight};
    }
    // This uses the first line's larger indent (64 rather than 38), so any line can hold the
    // widest group.
    QSize minimumSizeHint() const override {
        // The widest piece, with those glued to it, under the television symbol.
        const TipLayout wide = TipLayout::laid(1e6, 1.0);
        double widest = 0;
        for (qsizetype i = 0; i < wide.pieces.size(); ++i) {
            double end = wide.pieces[i].x + wide.pieces[i].width;
            qsizetype j = i + 1;
            for (; j < wide.pieces.size() && wide.pieces[j].glued; ++j) end = wide.pieces[j].x + wide.pieces[j].width;
            widest = std::max(widest, end - wide.pieces[i].x);
        }
        return {int(std::ceil(TipLayout::kFirstLeft + widest + TipLayout::kPadding)), TipLayout::kRowHeight};
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return int(std::ceil(TipLayout::forWidth(width).height(width))); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QRectF r = rect();
        const TipLayout tip = TipLayout::forWidth(width());
        QColor fill = Palette::splashBlue();
        fill.setAlphaF(0.16f);
        QColor edge = Palette::splashBlue();
        edge.setAlphaF(0.45f);
        // A single line gets a capsule. Wrapped lines get a box whose corners keep the capsule's
        // radius of 20, with its edge inset half a pixel.
        if (tip.lines == 1) {
            fillCapsule(p, r, fill);
            strokeCapsuleInside(p, r, edge);
        } else {
            const double radius = TipLayout::kRowHeight / 2.0;
            p.fillPath(continuousRoundedRect(r, radius), fill);
            p.setPen(QPen(edge, 1));
            p.drawPath(continuousRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5));
        }
        const double row = TipLayout::kRowHeight;
        double x = TipLayout::kPadding;
        // The "+" and television symbols always sit in the first 40-point row, whatever the
        // wrapping.
        drawSymbol(p, QStringLiteral("plus"), QRectF(x, 0, 14, row), 13, Palette::splashBlue());
        x += 14 + TipLayout::kGap;
        drawSymbol(p, QStringLiteral("tv.fill"), QRectF(x, 0, 16, row), 15, Palette::splashBlue());
        // Each line's runs of words in one font, drawn as one text, and the glyph.
        p.setPen(Palette::nearWhite());
        // Consecutive words on the same line and in the same font are drawn as one text. The
        // glyph, and any change of font or line, ends a run.
        for (qsizetype i = 0; i < tip.pieces.size();) {
            const TipLayout::Piece& piece = tip.pieces[i];
            const QRectF line = tip.lineRect(piece.line, width());
            if (piece.text.isEmpty()) {
                // The glyph is centred vertically on its own line.
                MenuGlyph::paint(p, QRectF(piece.x, line.center().y() - TipLayout::kGlyph / 2, TipLayout::kGlyph,
                                           TipLayout::kGlyph));
                ++i;
                continue;
            }
            QStringList words{piece.text};
            double end = piece.x + piece.width;
            qsizetype j = i + 1;
            for (; j < tip.pieces.size(); ++j) {
                const TipLayout::Piece& next = tip.pieces[j];
                if (next.text.isEmpty() || next.line != piece.line || next.lead != piece.lead) break;
                words << next.text;
                end = next.x + next.width;
            }
            p.setFont(piece.lead ? tip.leadFont : tip.tailFont);
            // The 2 spare pixels keep the last word of a run from being clipped at its measured
            // width.
            p.drawText(QRectF(piece.x, line.top(), end - piece.x + 2, line.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       words.join(QLatin1Char(' ')));
            i = j;
        }
    }
};

} // namespace

// Drawn over the card's content: its border and the emptying bar along its bottom edge.
class XboxBanner::Frame : public QWidget {
public:
    explicit Frame(XboxBanner* banner)
        : QWidget(banner),
          banner_(banner) {
        // Mouse events pass through to the buttons underneath, because the frame covers the whole
        // card.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        p.setClipPath(continuousRoundedRect(r, kRadius));
        const double left = banner_->left();
        // The bar is 4 points high and clipped to the card's rounded bottom. Its width shrinks
        // with left(): with half the time left, a 600-wide card shows a 300-wide bar.
        if (left > 0) fillCapsule(p, QRectF(0, r.height() - 4, r.width() * left, 4), Palette::splashBlue());
        // Clipping is switched off so the border stroke isn't cut at the rounded corners.
        p.setClipping(false);
        QColor edge = Palette::splashBlue();
        edge.setAlphaF(0.6f);
        strokeContinuousRoundedRectInside(p, r, kRadius, QPen(edge, 1.5));
    }

private:
    XboxBanner* banner_;
};

XboxBanner::XboxBanner(ControllerInput* controller, std::function<void()> close, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      close_(std::move(close)) {
    setObjectName(QStringLiteral("XboxBanner"));
    setAccessibleName(localized(QStringLiteral("an Xbox Series controller")));
    // It stands in front of the window while it shows: the keys go to "Got it" and stay among its
    // buttons, and Escape closes it as "Got it" does.
    setAccessibleRole(this, QAccessible::Dialog);
    // The banner holds keyboard focus among its own buttons while shown. dismiss releases it.
    setHoldsKeys(this);
    setAttribute(Qt::WA_StyledBackground, false);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Palette::nearWhite());
    pal.setColor(QPalette::ButtonText, Palette::nearWhite());
    setPalette(pal);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The picture is fixed at 440 wide, and the text column takes all the remaining width.
    row->addWidget(new BannerPicture(this));

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 22, 30, 22);
    column->setSpacing(10);
    QFont caps = Fonts::system(13, QFont::Black);
    caps.setLetterSpacing(QFont::AbsoluteSpacing, 2.4);
    column->addWidget(
        makeTextLabel(localized(QStringLiteral("PLAYS BEST WITH")), caps, Palette::splashBlue(), false, this));
    auto* title = new FittingLabel(localized(QStringLiteral("an Xbox Series controller")),
                                   Fonts::rounded(40, QFont::Black), 2, 0.6, this);
    column->addWidget(title);
    status_ = makeTextLabel(QString(), Fonts::style(TextStyle::callout), Palette::grey(), true, this);
    column->addWidget(status_);
    column->addWidget(new BigPicturePill(this));

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 4, 0, 0);
    buttons->setSpacing(12);
    // "Got it" is wired to dismiss rather than straight to the close callback, so it gets the
    // slide-out and the release.
    QPushButton* gotIt = makeLabelledButton(QStringLiteral("Got it"), QStringLiteral("xmark"), true, this);
    gotIt->setObjectName(QStringLiteral("gotIt"));
    connect(gotIt, &QPushButton::clicked, this, &XboxBanner::dismiss);
    buttons->addWidget(gotIt);
    QPushButton* see =
        makeLabelledButton(QStringLiteral("See the controller"), QStringLiteral("arrow.up.right"), false, this);
    see->setObjectName(QStringLiteral("seeController"));
    connect(see, &QPushButton::clicked, this, [] { Browser::shared().openURL(controllerPageURL()); });
    buttons->addWidget(see);
    buttons->addStretch(1);
    auto* hint = new Hint(QStringLiteral("A"), localized(QStringLiteral("Close")), this);
    hint->setFont(Fonts::style(TextStyle::caption));
    QPalette grey = hint->palette();
    grey.setColor(QPalette::WindowText, Palette::grey());
    hint->setPalette(grey);
    buttons->addWidget(hint);
    column->addLayout(buttons);
    column->addStretch(1);
    row->addLayout(column, 1);

    frame_ = new Frame(this);
    // The frame is created after all the content and raised, so the border and the bar draw over
    // the children.
    frame_->raise();

    // The two shadows, blue and black, under the card; they fade with it.
    new Underlay(this, blurReach(40) + 16, [this](QPainter& p, const QRectF& card) {
        const double opacity = std::clamp(slideShown_, 0.0, 1.0);
        if (opacity <= 0) return;
        p.setOpacity(opacity);
        QColor blue = Palette::splashBlue();
        blue.setAlphaF(0.45f);
        paintBlurredRoundedRect(p, card.translated(0, 10), kRadius, blue, 40, QStringLiteral("banner"));
        paintBlurredRoundedRect(p, card.translated(0, 16), kRadius, QColor::fromRgbF(0, 0, 0, 0.6f), 30,
                                QStringLiteral("banner"));
    });

    // With no controller, the status keeps the connection instructions.
    if (controller_) connect(controller_, &ControllerInput::controllerNameChanged, this, &XboxBanner::refreshStatus);
    refreshStatus();
    // This applies the starting slide value before the first show, so the card appears already
    // offset and faded.
    applySlide();
}

XboxBanner::~XboxBanner() {
    // The destructor also releases the overlay capture, in case the banner is destroyed without
    // dismiss having run.
    releaseControllerFromOverlay(controller_, token_);
    // Shown once per run: its glow and shadows are not kept for the rest of it.
    forgetKeptShapes(QStringLiteral("banner"));
}

QStringList XboxBanner::tipLines(int width) { return TipLayout::forWidth(width).lineTexts(); }

// With a connected controller the status shows its name. Otherwise it explains how to connect one.
QString XboxBanner::statusText() const {
    const QString name = controller_ ? controller_->controllerName() : QString();
    if (!name.isEmpty()) return format(localized(QStringLiteral("Connected: %@")), name);
    return localized(QStringLiteral("Connect it over Bluetooth or USB: Quelm sets it up in PCSX2 and DuckStation, and "
                                    "shows how for the other emulators."));
}

void XboxBanner::refreshStatus() { status_->setText(statusText()); }

// left() is the fraction of the countdown still to run: 1 before start, then falling to 0. A
// quarter of kShown elapsed gives 0.75. It is read from the clock on each paint, not stored.
double XboxBanner::left() const {
    if (!startedAt_) return 1.0;
    return std::clamp(1.0 - now().secondsSince(*startedAt_) / kShown, 0.0, 1.0);
}

void XboxBanner::place(const QRect& area) {
    // The width is capped at kMaxWidth and keeps kSideMargin on both sides. The card is then
    // centred horizontally, kTop below the area's top.
    const int w = std::min(kMaxWidth, area.width() - 2 * kSideMargin);
    // Taller where its texts need more lines at this width.
    const int h = std::max(kHeight, layout()->hasHeightForWidth() ? layout()->heightForWidth(w) : kHeight);
    // rest_ is where the card sits when fully shown. applySlide positions it relative to this
    // rect.
    rest_ = QRect(area.left() + (area.width() - w) / 2, area.top() + kTop, w, h);
    applySlide();
}

void XboxBanner::applySlide() {
    // With slideShown_ at 0 the card sits kSlide above its rest spot, and at 1 it is at rest.
    // Values above 1 move it below the rest spot while the opacity stays clamped. Until place()
    // sets rest_, the geometry is left alone.
    if (rest_.isValid()) setGeometry(rest_.translated(0, -int(std::lround(kSlide * (1 - slideShown_)))));
    const double opacity = std::clamp(slideShown_, 0.0, 1.0);
    if (opacity >= 1) {
        // At full opacity the effect is removed, so the card draws directly without an opacity
        // pass.
        setGraphicsEffect(nullptr);
    } else {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(effect);
        }
        effect->setOpacity(opacity);
    }
}

// The card: black under a blue glow that spreads from the middle of its leading edge.
void XboxBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const QPainterPath card = continuousRoundedRect(r, kRadius);
    p.fillPath(card, Qt::black);
    QColor glow = Palette::splashBlue();
    glow.setAlphaF(0.35f);
    // The glow is centred on the middle of the left edge and fades from 35 % alpha to nothing over
    // 600 points.
    QRadialGradient gradient(QPointF(r.left(), r.center().y()), 600);
    gradient.setColorAt(0, glow);
    glow.setAlphaF(0);
    gradient.setColorAt(1, glow);
    p.fillPath(card, gradient);
}

void XboxBanner::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The frame overlay tracks the card's size, so the border and bar stay on its edges.
    frame_->setGeometry(rect());
}

void XboxBanner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    start();
}

void XboxBanner::start() {
    // started_ keeps later show events from restarting the timer, the animation or the input
    // capture.
    if (started_) return;
    started_ = true;
    shown_ = true;
    startedAt_ = now();
    Motion::animate(this, Motion::springDuration(kSpringResponse, kSpringDamping),
                    Motion::spring(kSpringResponse, kSpringDamping), [this](double v) {
                        slideShown_ = v;
                        applySlide();
                    });
    // The bar animation only triggers repaints. Its width comes from left(), so the bar empties at
    // the same pace as the dismiss timer.
    if (Motion::enabled()) {
        // The bar's repaint while it empties; its width is read from the clock.
        auto* bar = new QVariantAnimation(this);
        bar->setStartValue(0.0);
        bar->setEndValue(1.0);
        bar->setDuration(int(kShown * 1000));
        connect(bar, &QVariantAnimation::valueChanged, frame_, [this] { frame_->update(); });
        bar->start(QAbstractAnimation::DeleteWhenStopped);
    }
    QPointer<XboxBanner> self(this);
    // The pad's confirm and back both dismiss the card. The guarded pointer covers events that
    // arrive after the banner is deleted.
    token_ = captureControllerForOverlay(nullptr, controller_, [self](PadEvent event) {
        if (self && (event == PadEvent::confirm || event == PadEvent::back)) self->dismiss();
    });
    // Once kShown passes, the card dismisses itself. If it was dismissed earlier, the shown_ guard
    // in dismiss makes this call do nothing.
    Scheduler::shared().after(kShown, [self] {
        if (self) self->dismiss();
    });
}

void XboxBanner::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

void XboxBanner::dismiss() {
    // shown_ makes repeated dismissals do nothing, whether from the button, Escape, the pad or the
    // timer.
    if (!shown_) return;
    releaseControllerFromOverlay(controller_, token_);
    shown_ = false;
    setHoldsKeys(this, false);
    // The slide-out starts from wherever the entry slide has reached, so an early dismissal
    // doesn't jump to fully shown first.
    const double from = slideShown_;
    Motion::animate(this, kLeave, Motion::easeIn(), [this, from](double v) {
        slideShown_ = from * (1 - v);
        applySlide();
    });
    QPointer<XboxBanner> self(this);
    // The close callback runs once the slide-out's duration has passed, and only if the banner
    // still exists and a callback was given.
    Scheduler::shared().after(kLeave, [self] {
        if (self && self->close_) self->close_();
    });
}

} // namespace quelm
