#include "settings/views/DonationThanksBanner.h"

#include "l10n/Localization.h"
#include "library/FolderSize.h"
#include "platform/TextFormat.h"
#include "settings/views/DonationParts.h"
#include "ui/Palette.h"
#include "ui/Translucent.h"
#include "ui/views/Shadows.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"
#include "ui/views/Underlay.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelm {

// The play-time text and the game's title fill the two placeholders of the localized pattern, in
// that order.
QString thanksBannerTitle(const DonationNudge::Thanks& thanks) {
    return format(localized(QStringLiteral("%@ of %@: thanks for playing with Quelm!")), playTimeText(thanks.seconds),
                  thanks.title);
}

// The thanks is copied into thanks_, and nudge_ is a QPointer so it becomes null if the nudge is
// destroyed first.
DonationThanksBanner::DonationThanksBanner(const DonationNudge::Thanks& thanks, DonationNudge& nudge, QWidget* parent)
    : QWidget(parent),
      thanks_(thanks),
      nudge_(&nudge) {
    setObjectName(QStringLiteral("DonationThanksBanner"));
    setAccessibleName(thanksBannerTitle(thanks));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 14, 18, 14);
    row->setSpacing(16);
    // The title's ElideMiddle keeps both ends of a long line visible. The body's FittingLabel is
    // given 2, which matches the header's limit of two lines.
    row->addWidget(new GoldHeartIcon(40, 18, 0.6, 10, this));

    auto* column = textColumn(3);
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

    // The lambdas capture this guard rather than the reference, so a click that arrives after the
    // nudge is gone is ignored instead of touching a dangling object.
    QPointer<DonationNudge> guarded = &nudge;
    already_ = makeQuietButton(
        localized(QStringLiteral("I already donated")),
        [guarded] {
            if (guarded) guarded->alreadyDonated();
        },
        this);
    already_->setObjectName(QStringLiteral("alreadyDonated"));
    row->addWidget(already_);
    // The callback given to makeDonateButton clears the thanks, which is the same effect as the
    // close button.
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

// The body label wraps inside whatever width the row leaves it, so the banner's height depends on
// its width.
int DonationThanksBanner::heightForWidth(int width) const {
    // The body wraps in what the row leaves it; the buttons keep their natural sizes.
    const int height = layout()->heightForWidth(width);
    // A layout with no height-for-width items returns -1, and in that case the plain size hint
    // height is used instead.
    return height > 0 ? height : layout()->sizeHint().height();
}

// The size hint is the banner at its widest, kMaxWidth.
QSize DonationThanksBanner::sizeHint() const { return {kMaxWidth, heightForWidth(kMaxWidth)}; }

// For a 1000-wide window, w is min(900, 920) = 900 and x is 50. For a 500-wide window, w is 420
// and x is 40. For a 60-wide window, the result clamps to 0 wide and x is 30.
QRect DonationThanksBanner::placement(const QSize& window) const {
    const int w = std::max(0, std::min(kMaxWidth, window.width() - 2 * kSideMargin));
    return {(window.width() - w) / 2, kTop, w, heightForWidth(w)};
}

void DonationThanksBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The card is a dark fill with radius 20 and a 1.2-wide gold border at 0.55 opacity.
    paintCardShape(p, QRectF(rect()), 20, sRGBColor(0.09, 0.09, 0.12), translucent(Palette::gold(), 0.55), 1.2);
}

} // namespace quelm
