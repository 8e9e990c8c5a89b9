/*
 * Shows the donation card under a finished build when the nudge says it is due. The constructor
 * asks the nudge once; when the card is not due, it hides and builds nothing. Otherwise it builds
 * the heart, the texts and two buttons, both of which call dismiss. showEvent reports the first
 * showing to the nudge, and paintEvent draws the gold frame. The factory holds the nudge through a
 * QPointer, so cards are made only while the nudge exists.
 */
#include "settings/views/DonationAfterBuildCard.h"

#include "l10n/Localization.h"
#include "settings/DonationNudge.h"
#include "settings/views/DonationParts.h"
#include "ui/Palette.h"
#include "ui/Translucent.h"
#include "ui/views/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelm {

DonationAfterBuildCard::DonationAfterBuildCard(DonationNudge* nudge, QWidget* parent)
    : QWidget(parent),
      nudge_(nudge),
      shown_(nudge && nudge->afterBuildCardDue()) {
    setObjectName(QStringLiteral("DonationAfterBuildCard"));
    // On this path later_ and donate_ stay null, so their accessors return nullptr.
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
    later_ = makeQuietButton(
        localized(QStringLiteral("Later")), [this] { dismiss(); }, this);
    later_->setObjectName(QStringLiteral("later"));
    row->addWidget(later_);
    donate_ = makeDonateButton([this] { dismiss(); }, this);
    row->addWidget(donate_);
}

void DonationAfterBuildCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // stored_ makes the nudge hear of the card only once, even if the card is hidden and shown
    // again. nudge_ may have become null since construction.
    if (shown_ && !stored_ && nudge_) {
        stored_ = true;
        nudge_->afterBuildCardShown();
    }
}

void DonationAfterBuildCard::paintEvent(QPaintEvent*) {
    if (!shown_) return;
    QPainter p(this);
    // A 14-radius card with a faint gold fill and a 1-point gold outline.
    paintCardShape(p, QRectF(rect()), 14, translucent(Palette::gold(), 0.08), translucent(Palette::gold(), 0.35), 1);
}

void DonationAfterBuildCard::dismiss() {
    // A second click during the fade finds shown_ already false and does nothing.
    if (!shown_) return;
    shown_ = false;
    fadeWidget(this, false, 0.35);
}

std::function<QWidget*(QWidget*)> donationAfterBuildCardFactory(DonationNudge* nudge) {
    QPointer<DonationNudge> guarded = nudge;
    return [guarded](QWidget* parent) -> QWidget* {
        // Once the nudge is gone, the factory makes no card and the caller gets nullptr.
        if (!guarded) return nullptr;
        return new DonationAfterBuildCard(guarded, parent);
    };
}

} // namespace quelm
