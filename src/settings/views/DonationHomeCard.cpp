/*
 * Builds the Home tab's donation card: a transparent outer widget holding one painted body with
 * the avatar, a title, the play-time text and a column of answers. The body starts hidden. refresh
 * asks the nudge whether the card is due for the library's total play seconds, then fades the body
 * in or out. refresh runs at construction, on each show, and whenever the nudge emits
 * cardTickChanged or the library emits gamesChanged. Each button reports the player's answer to
 * the nudge through a guarded pointer.
 */
#include "settings/views/DonationHomeCard.h"

#include "l10n/Localization.h"
#include "library/FolderSize.h"
#include "library/LibraryStore.h"
#include "library/PlaySessions.h"
#include "platform/TextFormat.h"
#include "settings/DonationNudge.h"
#include "settings/views/DonationParts.h"
#include "ui/Palette.h"
#include "ui/Translucent.h"
#include "ui/views/Pill.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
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
    // Calls the stored function on every repaint with the whole widget rectangle; the body's child
    // widgets draw over it.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paint_(p, QRectF(rect()));
    }

private:
    Paint paint_;
};

} // namespace

DonationHomeCard::DonationHomeCard(LibraryStore* library, DonationNudge* nudge, QWidget* parent)
    : QWidget(parent),
      library_(library),
      nudge_(nudge) {
    setObjectName(QStringLiteral("DonationHomeCard"));
    auto* outer = new QVBoxLayout(this);
    // No margins, so the body fills the widget, and while the body is hidden the layout gives the
    // card no height.
    outer->setContentsMargins(0, 0, 0, 0);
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
    // Side 50 plus the badge's 4-point overhang gives a 54 by 54 avatar.
    row->addWidget(new MakerAvatar(50, 17, Palette::nearWhite(), true, body_));

    auto* column = textColumn(4);
    auto* title = makeTextLabel(localized(QStringLiteral("Quelm lives thanks to you")),
                                Fonts::rounded(22, QFont::ExtraBold), Palette::nearWhite(), false, body_);
    column->addWidget(title);
    // Starts empty; refresh fills in the play time only when the card is due.
    text_ = new WrappedText(QString(), Fonts::style(TextStyle::callout), Palette::grey(), 0, body_);
    text_->setObjectName(QStringLiteral("homeCardText"));
    column->addWidget(text_);
    centreVertically(column);
    row->addLayout(column, 1);

    auto* answers = textColumn(8);
    answers->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    // Captured by each button, so a click after the nudge is destroyed does nothing.
    QPointer<DonationNudge> guarded = nudge;
    later_ = new QPushButton(localized(QStringLiteral("Later")), body_);
    later_->setObjectName(QStringLiteral("later"));
    PillButtonStyle::apply(later_, false);
    connect(later_, &QPushButton::clicked, this, [guarded] {
        if (guarded) guarded->postponeHomeCard();
    });
    buttons->addWidget(later_);
    // Opens the donation page, then postpones the card just as Later does.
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

    // Hidden first, so the first due refresh fades the body in rather than finding it already
    // shown.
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
    // due() returning true means library_ is set, so its sessions can be read here.
    if (show)
        text_->setText(
            format(localized(QStringLiteral("You've played %@ with Quelm. It's built by one student, at night: every "
                                            "donation helps it keep going.")),
                   playTimeText(library_->sessions().totalPlaySeconds())));
    // Returns early when the body already matches, so repeated refreshes do not restart a fade.
    if (show == body_->isVisibleTo(this)) return;
    fadeWidget(body_, show, 0.35);
}

void DonationHomeCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
}

} // namespace quelm
