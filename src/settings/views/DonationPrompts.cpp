/*
 * Builds the three donation prompts around DonationNudge. The thanks banner shows a play time and
 * a game title with already-donated, donate and close buttons. It reports its own height for a
 * width, so that placement can centre it near the window's top. The Home card shows while the
 * nudge says it is due for the library's play time, fading its body in and out. The after-build
 * card decides once, when it is built, whether it appears. It tells the nudge on its first show
 * and fades away on Later or donate.
 */
#include "l10n/Localization.h"
#include "library/FolderSize.h"
#include "library/LibraryStore.h"
#include "library/PlaySessions.h"
#include "platform/TextFormat.h"
#include "settings/views/DonationAfterBuildCard.h"
#include "settings/views/DonationHomeCard.h"
#include "settings/views/DonationParts.h"
#include "settings/views/DonationThanksBanner.h"
#include "ui/Palette.h"
#include "ui/Translucent.h"
#include "ui/views/Pill.h"
#include "ui/views/Shadows.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"
#include "ui/views/Underlay.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelm {

namespace {

// A widget whose background is painted by a function of its rectangle.
class PaintedCard : public QWidget {
public:
    using Paint = std::function<void(QPainter&, const QRectF&)>;
    PaintedCard(Paint paint, QWidget* parent)
        : QWidget(parent),
          paint_(std::move(paint)) {}

protected:
    // Calls the stored function on every repaint with the whole widget rectangle; child widgets
    // draw over it.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paint_(p, QRectF(rect()));
    }

private:
    Paint paint_;
};

// Gives a column's extra height to equal space above and below its items, never between them.
void centreVertically(QVBoxLayout* column) {
    // Equal stretches go before the first item and after the last, so call this only once the
    // items are in.
    column->insertStretch(0, 1);
    column->addStretch(1);
}

QVBoxLayout* textColumn(int spacing) {
    auto* column = new QVBoxLayout;
    // No margins, so a column lines up with the row's own margins.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// Fades `widget` in (or out, then hides it) over `seconds`, moving it from 12 points higher when it
// enters from the top.
void fadeWidget(QWidget* widget, bool in, double seconds) {
    // Without motion the change is instant, and no opacity effect is installed.
    if (!Motion::enabled()) {
        widget->setVisible(in);
        return;
    }
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(in ? 0 : 1);
    widget->setGraphicsEffect(effect);
    // Shown before the first frame so a fade in is seen; a fade out keeps its room until the last
    // frame hides it.
    if (in) widget->show();
    // Each frame checks this pointer, since the widget may be destroyed mid-animation.
    QPointer<QWidget> guarded = widget;
    Motion::animate(widget, seconds, Motion::easeInOut(), [guarded, effect, in](double t) {
        if (!guarded) return;
        effect->setOpacity(in ? t : 1 - t);
        if (t >= 1) {
            guarded->setGraphicsEffect(nullptr);
            if (!in) guarded->hide();
        }
    });
}

} // namespace

// ---- Thanks banner

QString thanksBannerTitle(const DonationNudge::Thanks& thanks) {
    // The first %@ takes the formatted play time, the second the game's title.
    return format(localized(QStringLiteral("%@ of %@: thanks for playing with Quelm!")), playTimeText(thanks.seconds),
                  thanks.title);
}

DonationThanksBanner::DonationThanksBanner(const DonationNudge::Thanks& thanks, DonationNudge& nudge, QWidget* parent)
    : QWidget(parent),
      thanks_(thanks),
      nudge_(&nudge) {
    setObjectName(QStringLiteral("DonationThanksBanner"));
    setAccessibleName(thanksBannerTitle(thanks));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 14, 18, 14);
    row->setSpacing(16);
    row->addWidget(new GoldHeartIcon(40, 18, 0.6, 10, this));

    auto* column = textColumn(3);
    // Elided in the middle, so the start and the end of the title text stay visible when the row
    // is narrow.
    title_ = new ElidedLabel(thanksBannerTitle(thanks), Qt::ElideMiddle, Fonts::system(15, QFont::Bold),
                             Palette::nearWhite(), this);
    title_->setObjectName(QStringLiteral("thanksTitle"));
    column->addWidget(title_);
    body_ = new FittingLabel(localized(QStringLiteral("Quelm is free and lives on donations. If you'd like to say "
                                                      "thanks, it really makes a difference.")),
                             Fonts::style(TextStyle::callout), 2, 1.0, this);
    body_->setObjectName(QStringLiteral("thanksBody"));
    body_->setColor(Palette::grey());
    column->addWidget(body_);
    centreVertically(column);
    row->addLayout(column, 1);

    // Guarded, so the banner's buttons do nothing once the nudge is gone.
    QPointer<DonationNudge> guarded = &nudge;
    already_ = makeQuietButton(
        localized(QStringLiteral("I already donated")),
        [guarded] {
            if (guarded) guarded->alreadyDonated();
        },
        this);
    already_->setObjectName(QStringLiteral("alreadyDonated"));
    row->addWidget(already_);
    // Opens the donation page, then clears the nudge's thanks, just as close does.
    donate_ = makeDonateButton(
        [guarded] {
            if (guarded) guarded->setThanks(std::nullopt);
        },
        this);
    row->addWidget(donate_);
    close_ = new CircleSymbolButton(QStringLiteral("xmark"), 12, 28, localized(QStringLiteral("Close")), this);
    close_->setObjectName(QStringLiteral("closeThanks"));
    connect(close_, &QAbstractButton::clicked, this, [guarded] {
        if (guarded) guarded->setThanks(std::nullopt);
    });
    row->addWidget(close_);

    // The shadow (black at 0.5, radius 24, 10 down) lies under the card, outside its frame.
    new Underlay(this, blurReach(24) + 10, [](QPainter& p, const QRectF& r) {
        paintBlurredRoundedRect(p, r.translated(0, 10), 20, QColor::fromRgbF(0, 0, 0, 0.5f), 24);
    });
}

int DonationThanksBanner::heightForWidth(int width) const {
    // The body wraps in what the row leaves it; the buttons keep their natural sizes.
    const int height = layout()->heightForWidth(width);
    return height > 0 ? height : layout()->sizeHint().height();
}

QSize DonationThanksBanner::sizeHint() const { return {kMaxWidth, heightForWidth(kMaxWidth)}; }

QRect DonationThanksBanner::placement(const QSize& window) const {
    // The width is kMaxWidth at most and leaves kSideMargin on each side of a narrower window; it
    // is never negative, so a window narrower than the two margins gives width 0.
    const int w = std::max(0, std::min(kMaxWidth, window.width() - 2 * kSideMargin));
    // Centred horizontally at kTop, with the height the content needs at that width.
    return {(window.width() - w) / 2, kTop, w, heightForWidth(w)};
}

void DonationThanksBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A near-black fill under a gold border at 0.55 alpha, with corner radius 20, as given to the
    // shadow's rounded rectangle.
    paintCardShape(p, QRectF(rect()), 20, sRGBColor(0.09, 0.09, 0.12), translucent(Palette::gold(), 0.55), 1.2);
}

// ---- Home card

DonationHomeCard::DonationHomeCard(LibraryStore* library, DonationNudge* nudge, QWidget* parent)
    : QWidget(parent),
      library_(library),
      nudge_(nudge) {
    setObjectName(QStringLiteral("DonationHomeCard"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Only the body paints the gold-tinted card; the outer widget stays transparent and
    // margin-free, so while the body is hidden the card takes no height.
    body_ = new PaintedCard(
        [](QPainter& p, const QRectF& r) {
            paintCardShape(p, r, 22,
                           diagonalGradient(r, translucent(Palette::gold(), 0.13), QColor::fromRgbF(1, 1, 1, 0.03f)),
                           translucent(Palette::gold(), 0.45), 1);
        },
        this);
    body_->setObjectName(QStringLiteral("donationHomeCardBody"));
    body_->setAccessibleName(localized(QStringLiteral("Quelm lives thanks to you")));
    outer->addWidget(body_);

    auto* row = new QHBoxLayout(body_);
    row->setContentsMargins(22, 22, 22, 22);
    row->setSpacing(18);
    // Side 50 with the badge's 4-point overhang gives a 54 by 54 avatar.
    row->addWidget(new MakerAvatar(50, 17, Palette::nearWhite(), true, body_));

    auto* column = textColumn(4);
    auto* title = makeTextLabel(localized(QStringLiteral("Quelm lives thanks to you")),
                                Fonts::rounded(22, QFont::ExtraBold), Palette::nearWhite(), false, body_);
    column->addWidget(title);
    // Empty until refresh finds the card due.
    text_ = new WrappedText(QString(), Fonts::style(TextStyle::callout), Palette::grey(), 0, body_);
    text_->setObjectName(QStringLiteral("homeCardText"));
    column->addWidget(text_);
    centreVertically(column);
    // Stretch 1 gives the text column all the width that the avatar and the answers leave.
    row->addLayout(column, 1);

    auto* answers = textColumn(8);
    answers->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    QPointer<DonationNudge> guarded = nudge;
    later_ = new QPushButton(localized(QStringLiteral("Later")), body_);
    later_->setObjectName(QStringLiteral("later"));
    PillButtonStyle::apply(later_, false);
    connect(later_, &QPushButton::clicked, this, [guarded] {
        if (guarded) guarded->postponeHomeCard();
    });
    buttons->addWidget(later_);
    // Donating also postpones the card, after the page has opened.
    donate_ = makeDonateButton(
        [guarded] {
            if (guarded) guarded->postponeHomeCard();
        },
        body_);
    buttons->addWidget(donate_);
    answers->addLayout(buttons);
    already_ = makeQuietButton(
        localized(QStringLiteral("I already donated")),
        [guarded] {
            if (guarded) guarded->alreadyDonated();
        },
        body_);
    already_->setObjectName(QStringLiteral("alreadyDonated"));
    answers->addWidget(already_, 0, Qt::AlignRight);
    row->addLayout(answers);

    // Hidden first, so the first due refresh fades the body in.
    body_->setVisible(false);
    if (nudge) connect(nudge, &DonationNudge::cardTickChanged, this, &DonationHomeCard::refresh);
    if (library) connect(library, &LibraryStore::gamesChanged, this, &DonationHomeCard::refresh);
    refresh();
}

bool DonationHomeCard::due() const {
    return nudge_ && library_ && nudge_->homeCardDue(library_->sessions().totalPlaySeconds());
}

void DonationHomeCard::refresh() {
    const bool show = due();
    // due() is true only while library_ is set, so its play time can be read here with no further
    // check.
    if (show)
        text_->setText(
            format(localized(QStringLiteral("You've played %@ with Quelm. It's built by one student, at night: every "
                                            "donation helps it keep going.")),
                   playTimeText(library_->sessions().totalPlaySeconds())));
    // Nothing happens when the body already matches, so repeated ticks do not restart the fade.
    if (show == body_->isVisibleTo(this)) return;
    fadeWidget(body_, show, 0.35);
}

void DonationHomeCard::showEvent(QShowEvent* event) {
    // Asking again on each show means a card that comes back on screen reflects the nudge's
    // current answer.
    QWidget::showEvent(event);
    refresh();
}

// ---- After-build card

DonationAfterBuildCard::DonationAfterBuildCard(DonationNudge* nudge, QWidget* parent)
    : QWidget(parent),
      nudge_(nudge),
      shown_(nudge && nudge->afterBuildCardDue()) {
    setObjectName(QStringLiteral("DonationAfterBuildCard"));
    // The answer is taken once, at construction: a card that is not due builds no children, shown_
    // is never set true again, and paintEvent draws nothing.
    if (!shown_) {
        setVisible(false); // takes no room in the layout it is placed in
        return;
    }
    setAccessibleName(localized(QStringLiteral("A Switch game turned into a native Mac app, for free 🎉")));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(14);
    row->addWidget(new GoldHeartIcon(36, 16, 0.5, 8, this));
    auto* column = textColumn(3);
    column->addWidget(
        new WrappedText(localized(QStringLiteral("A Switch game turned into a native Mac app, for free 🎉")),
                        Fonts::system(14, QFont::Bold), Palette::nearWhite(), 0, this));
    column->addWidget(
        new WrappedText(localized(QStringLiteral("Quelm lives on donations. If it saved you an evening, a "
                                                 "few euros keep it free, and your name goes in the credits.")),
                        Fonts::style(TextStyle::callout), Palette::grey(), 0, this));
    centreVertically(column);
    row->addLayout(column, 1);
    // Later only fades the card out; it tells the nudge nothing.
    later_ = makeQuietButton(
        localized(QStringLiteral("Later")), [this] { dismiss(); }, this);
    later_->setObjectName(QStringLiteral("later"));
    row->addWidget(later_);
    // Opens the donation page, then fades the card out.
    donate_ = makeDonateButton([this] { dismiss(); }, this);
    row->addWidget(donate_);
}

void DonationAfterBuildCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // stored_ makes the nudge hear of the card once, on its first real show rather than at
    // construction, so a card that is built but never shown does not count.
    if (shown_ && !stored_ && nudge_) {
        stored_ = true;
        nudge_->afterBuildCardShown();
    }
}

void DonationAfterBuildCard::paintEvent(QPaintEvent*) {
    // Nothing is painted for a card that is not shown, nor from the moment dismiss starts its
    // fade.
    if (!shown_) return;
    QPainter p(this);
    paintCardShape(p, QRectF(rect()), 14, translucent(Palette::gold(), 0.08), translucent(Palette::gold(), 0.35), 1);
}

void DonationAfterBuildCard::dismiss() {
    // A second Later or donate click during the fade does nothing.
    if (!shown_) return;
    shown_ = false;
    fadeWidget(this, false, 0.35);
}

// Returns a maker rather than a card, so each call builds a card that asks the nudge afresh; once
// the nudge is destroyed, the maker returns nullptr.
std::function<QWidget*(QWidget*)> donationAfterBuildCardFactory(DonationNudge* nudge) {
    QPointer<DonationNudge> guarded = nudge;
    return [guarded](QWidget* parent) -> QWidget* {
        if (!guarded) return nullptr;
        return new DonationAfterBuildCard(guarded, parent);
    };
}

} // namespace quelm
