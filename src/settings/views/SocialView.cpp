/*
 * Builds the Social page: a scroll area painted over the window backdrop, holding one column. The
 * column has the title with its "Funded by your donations" pill, the SocialHero header, a
 * DonationCard, a heading over a grid of planned-feature cards, and the supporters wall.
 * FeatureGrid lays the SocialFeatureCards out in as many columns as fit and reports its height for
 * a given width. Each card computes its own height from its wrapped texts. A focused card scales
 * its contents by 1.03 and leaves its enlarged background and blue glow to an Underlay that paints
 * beyond its rectangle. Showing the page sets AppState's glow colour.
 */
#include "settings/views/SocialView.h"

#include "l10n/Localization.h"
#include "library/AppState.h"
#include "settings/views/CommunityRows.h"
#include "settings/views/DonationCard.h"
#include "settings/views/SocialHero.h"
#include "ui/Palette.h"
#include "ui/RootStores.h"
#include "ui/Translucent.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/ScrollAreas.h"
#include "ui/views/Shadows.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"
#include "ui/views/Underlay.h"
#include "ui/views/WindowBackdrop.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

namespace quelm {

namespace {

QColor lightBlue() { return sRGBColor(0.7, 0.82, 1.0); }

// The sizes of a feature card's parts, in order: symbol size, icon tile side, title font size,
// body style, padding and least height.
struct CardMetrics {
    double symbol, tile, title;
    TextStyle text;
    double padding, minHeight;
};

CardMetrics cardMetrics(bool large) {
    if (large) return {22, 52, 21, TextStyle::body, 22, 190};
    return {18, 44, 17, TextStyle::callout, 20, 170};
}

constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
constexpr double kFocusScale = 1.03;

// The feature cards in adaptive columns at least 240 wide, 16 apart both ways; each card at the top of
// its cell with its own height. As tall as its rows.
class FeatureGrid : public QWidget {
public:
    static constexpr int kMinColumn = 240;
    static constexpr int kGap = 16;

    explicit FeatureGrid(QWidget* parent)
        : QWidget(parent) {
        // The grid is fixed vertically with height-for-width, so the layout asks heightForWidth
        // for its height at the width it gives.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    void add(SocialFeatureCard* card) {
        card->setParent(this);
        cards_.append(card);
        updateGeometry();
    }
    const QList<SocialFeatureCard*>& cards() const { return cards_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override { return {800, heightForWidth(800)}; }
    // Its height follows the width it is given (heightForWidth); the narrowest width's height, every card
    // in one column, is no minimum of the page's, which would otherwise scroll on into blank space.
    QSize minimumSizeHint() const override { return {kMinColumn, 0}; }

protected:
    void resizeEvent(QResizeEvent*) override { place(width(), true); }

private:
    int place(int width, bool apply) const {
        // The grid fits as many 240-wide cells with 16-point gaps as it can, at least one. At 800
        // that is (800 + 16) / 256 = 3 columns of (800 - 32) / 3 = 256; at 500 it is 2 columns of
        // 242. Below 240 the width counts as 240, giving one column the full width.
        const int columns = std::max(1, (std::max(width, kMinColumn) + kGap) / (kMinColumn + kGap));
        const int cell = (width - kGap * (columns - 1)) / columns;
        int y = 0;
        // Each row is as tall as its tallest card; the others keep their own heights at the row's
        // top.
        for (qsizetype start = 0; start < cards_.size(); start += columns) {
            int rowHeight = 0;
            for (qsizetype i = start; i < std::min<qsizetype>(start + columns, cards_.size()); ++i) {
                const int h = cards_[i]->heightForWidth(cell);
                // Only resizeEvent moves the cards; heightForWidth runs the same layout without
                // touching them.
                if (apply) cards_[i]->setGeometry(int((i - start) * (cell + kGap)), y, cell, h);
                rowHeight = std::max(rowHeight, h);
            }
            y += rowHeight + kGap;
        }
        // The last row's trailing gap is taken off; with no cards this gives 0.
        return std::max(0, y - kGap);
    }
    QList<SocialFeatureCard*> cards_;
};

// "Funded by your donations" with a heart, light blue on a blue capsule.
class FundedPill : public QWidget {
public:
    explicit FundedPill(QWidget* parent)
        : QWidget(parent),
          text_(localized(QStringLiteral("Funded by your donations"))) {
        setAccessibleRole(this, QAccessible::StaticText);
        setAccessibleName(text_);
        const QFontMetrics metrics(font13());
        // The width is left padding 12, a 13-point heart, a 6-point gap, the text, right padding
        // 12 and one spare point; the height is 28.
        setFixedSize(12 + 13 + 6 + metrics.horizontalAdvance(text_) + 12 + 1, 28);
    }
    static QFont font13() { return Fonts::system(13, QFont::Bold); }
    // Where the text's baseline lies from the pill's top.
    int baseline() const {
        const QFontMetrics m(font13());
        // This centres the ascent-descent box: with a height of 28, ascent 13 and descent 3, it is
        // (28 + 13 - 3) / 2 = 19.
        return (height() + m.ascent() - m.descent()) / 2;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        fillCapsule(p, r, translucent(Palette::blue(), 0.22));
        // The heart sits in a 13-wide column from x 12 and the text starts at 31, matching the
        // widths summed in the constructor.
        drawSymbol(p, QStringLiteral("heart.circle.fill"), QRectF(12, 0, 13, r.height()), 13, lightBlue());
        p.setFont(font13());
        p.setPen(lightBlue());
        p.drawText(QRectF(12 + 13 + 6, 0, r.width(), r.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   text_);
    }

private:
    QString text_;
};

} // namespace

// ---- Feature card

SocialFeatureCard::SocialFeatureCard(const SocialFeature& feature, bool focused, bool large, QWidget* parent)
    : QWidget(parent),
      feature_(feature),
      focused_(focused),
      large_(large) {
    setObjectName(QStringLiteral("SocialFeatureCard"));
    setAccessibleRole(this, QAccessible::StaticText);
    setAccessibleName(feature.title);
    setAccessibleDescription(feature.text);
    // A focused card grows to 1.03 past its frame and glows blue: its background is then drawn by an
    // underlay that reaches outside it, and only its contents by the card itself.
    QPointer<SocialFeatureCard> self = this;
    // The callback checks that the card still exists and is focused before drawing anything.
    new Underlay(this, blurReach(20) + 4, [self](QPainter& p, const QRectF& r) {
        if (!self || !self->focused_) return;
        // The shape is scaled by 1.03 about the centre: a 300 x 200 card gives 309 x 206, reaching
        // 4.5 past each side and 3 past the top and bottom.
        const QRectF shape(r.center().x() - r.width() * kFocusScale / 2, r.center().y() - r.height() * kFocusScale / 2,
                           r.width() * kFocusScale, r.height() * kFocusScale);
        paintBlurredRoundedRect(p, shape, 20, translucent(Palette::blue(), 0.4), 20);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(continuousRoundedRect(shape, 20), Palette::white05());
        strokeContinuousRoundedRectInside(p, shape, 20, QPen(Qt::white, 3));
    });
}

void SocialFeatureCard::setFocused(bool focused) {
    if (focused_ == focused) return;
    focused_ = focused;
    update();
    // The parent also repaints a band 40 wide around the card, since the focused glow is drawn
    // outside the card's own rectangle.
    if (parentWidget()) parentWidget()->update(geometry().adjusted(-40, -40, 40, 40));
}

int SocialFeatureCard::heightForWidth(int width) const {
    const CardMetrics m = cardMetrics(large_);
    const double inner = std::max(1.0, width - 2 * m.padding);
    const QRectF title = QFontMetricsF(Fonts::system(m.title, QFont::Bold))
                             .boundingRect(QRectF(0, 0, inner, 10000), kTextFlags, feature_.title);
    const QRectF text =
        QFontMetricsF(Fonts::style(m.text)).boundingRect(QRectF(0, 0, inner, 10000), kTextFlags, feature_.text);
    // The height is padding, tile, 10, title, 10, text, padding, and never below minHeight. In the
    // small form at 300 wide, the inner width is 260 and the fixed parts sum to 20 + 44 + 10 + 10
    // + 20 = 104; the two wrapped texts are added, and the total is raised to 170 if shorter.
    const double h = m.padding + m.tile + 10 + title.height() + 10 + text.height() + m.padding;
    return int(std::ceil(std::max(h, m.minHeight)));
}

QSize SocialFeatureCard::sizeHint() const { return {300, heightForWidth(300)}; }

QSize SocialFeatureCard::minimumSizeHint() const { return {200, heightForWidth(200)}; }

void SocialFeatureCard::paintEvent(QPaintEvent*) {
    const CardMetrics m = cardMetrics(large_);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r(rect());
    // Focused, the card paints no background of its own; the underlay draws it.
    if (focused_) {
        // The contents scaled about the centre stay inside the padding; the underlay draws the rest.
        p.translate(r.center());
        p.scale(kFocusScale, kFocusScale);
        p.translate(-r.center());
    } else {
        p.fillPath(continuousRoundedRect(r, 20), Palette::white05());
        strokeContinuousRoundedRectInside(p, r, 20, QPen(Palette::white10(), 1));
    }
    const double inner = std::max(1.0, r.width() - 2 * m.padding);
    double y = m.padding;
    const QRectF tile(m.padding, y, m.tile, m.tile);
    p.fillPath(continuousRoundedRect(tile, 12), translucent(Palette::blue(), 0.22));
    drawSymbol(p, feature_.icon, tile, m.symbol, lightBlue());
    y += m.tile + 10;
    const QFont titleFont = Fonts::system(m.title, QFont::Bold);
    // The title is wrapped with the same font, width and flags as in heightForWidth, so the
    // measured and drawn heights agree.
    const QRectF title = QFontMetricsF(titleFont).boundingRect(QRectF(0, 0, inner, 10000), kTextFlags, feature_.title);
    p.setFont(titleFont);
    p.setPen(Palette::nearWhite());
    p.drawText(QRectF(m.padding, y, inner, title.height()), kTextFlags, feature_.title);
    y += title.height() + 10;
    p.setFont(Fonts::style(m.text));
    p.setPen(Palette::grey());
    // The body gets whatever height remains below the title.
    p.drawText(QRectF(m.padding, y, inner, r.height() - y), kTextFlags, feature_.text);
}

// ---- Page

QColor SocialView::glowColour() { return sRGBColor(1.0, 0.7, 0.3); }

SocialView::SocialView(const RootStores& stores, QWidget* parent)
    : QWidget(parent),
      appState_(stores.appState) {
    setObjectName(QStringLiteral("SocialView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("socialScroll"));
    scroll_->setAccessibleName(localized(QStringLiteral("Social")));
    setUpScrollArea(*scroll_);
    WindowBackdrop::paintBehind(*scroll_, stores.backdrop);
    outer->addWidget(scroll_);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("socialContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(56, 24, 56, 48);
    column->setSpacing(26);

    // 1. The title and the pill, on the title's baseline.
    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    auto* title = makeTextLabel(localized(QStringLiteral("Social")), Fonts::rounded(40, QFont::ExtraBold),
                                Palette::nearWhite(), false, content);
    title->setObjectName(QStringLiteral("socialTitle"));
    header->addWidget(title, 0, Qt::AlignTop);
    auto* pill = new FundedPill(content);
    pill->setObjectName(QStringLiteral("fundedPill"));
    auto* pillBox = new QVBoxLayout;
    // The pill is pushed down by the title's ascent less the pill's baseline, so both texts share
    // one baseline; an ascent of 38 and a baseline of 19 give 19. If the pill's baseline lies
    // lower, the margin stays 0.
    pillBox->setContentsMargins(0, std::max(0, QFontMetrics(title->font()).ascent() - pill->baseline()), 0, 0);
    pillBox->addWidget(pill);
    pillBox->addStretch(1);
    header->addLayout(pillBox);
    header->addStretch(1);
    column->addLayout(header);

    // 2. The hero.
    hero_ = new SocialHero(false, stores.library, stores.artwork, content);
    // A fixed 280 for the small form of the hero.
    hero_->setFixedHeight(280);
    column->addWidget(hero_);

    // 3. The donation card.
    card_ = new DonationCard(false, std::nullopt, content);
    column->addWidget(card_);

    // 4, 5. The planned features.
    auto* heading = makeTextLabel(localized(QStringLiteral("What your donations would make possible")),
                                  Fonts::rounded(24, QFont::ExtraBold), Palette::nearWhite(), false, content);
    column->addWidget(heading);
    auto* grid = new FeatureGrid(content);
    grid->setObjectName(QStringLiteral("socialFeatures"));
    for (const SocialFeature& feature : socialFeatures()) grid->add(new SocialFeatureCard(feature, false, false, grid));
    features_ = grid;
    column->addWidget(grid);

    // 6. The supporters.
    column->addSpacing(6);
    wall_ = new SupportersWall(false, stores.supporters, content);
    column->addWidget(wall_);
    // The stretch takes any height left when the content is shorter than the viewport.
    column->addStretch(1);
    WindowBackdrop::setContent(*scroll_, content);
}

// features_ is always the FeatureGrid made in the constructor, so the cast holds.
QList<SocialFeatureCard*> SocialView::featureCards() const { return static_cast<FeatureGrid*>(features_)->cards(); }

void SocialView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each time the page is shown, it sets AppState's glow to glowColour()'s warm orange.
    if (appState_) appState_->setGlow(glowColour());
}

} // namespace quelm
