/*
 * Builds the card on which the user declares they use only their own games and keys. The button
 * calls BuildStore::confirmOwnCopies. The store's ownCopiesConfirmedChanged signal runs refresh,
 * which swaps the shield symbol and body text and hides the button row. When refresh sees the
 * change from unconfirmed to confirmed, it also eases the card's fill and stroke from amber to the
 * neutral card colours through paintProgress.
 */
#include "switchbuild/views/OwnCopiesCard.h"

#include "l10n/Localization.h"
#include "switchbuild/BuildStore.h"
#include "ui/Palette.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace quelm {

namespace {
constexpr double kRadius = 14;
constexpr double kAnimationSeconds = 0.25;

// Interpolates each channel linearly, alpha included. At t=0 it returns a and at t=1 it returns b;
// at t=0.5 a channel going from 0.2 to 0.6 gives 0.4.
QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(
        float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}
// Amber at 8 percent opacity for the fill and 35 percent for the border: the starting point of the
// colour blend.
QColor unconfirmedFill() { return withAlpha(Palette::amber(), 0.08); }
QColor unconfirmedStroke() { return withAlpha(Palette::amber(), 0.35); }
} // namespace

OwnCopiesCard::OwnCopiesCard(BuildStore& store, QWidget* parent)
    : RoundedCard(kRadius, unconfirmedFill(), unconfirmedStroke(), parent),
      store_(store) {
    setObjectName(QStringLiteral("OwnCopiesCard"));
    setAccessibleName(localized(QStringLiteral("Your own games and keys only")));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);

    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    shield_ = new SymbolView(QStringLiteral("exclamationmark.shield.fill"),
                             textStyleMetrics(TextStyle::title2).points + 4, Palette::amber(), 28, this);
    row->addWidget(shield_, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout();
    text->setSpacing(4);
    text->addWidget(plainLabel(localized(QStringLiteral("Your own games and keys only")),
                               styleFont(TextStyle::headline), Palette::nearWhite(), true, this));
    body_ = plainLabel(QString(), styleFont(TextStyle::callout), secondaryTextColor(), true, this);
    text->addWidget(body_);
    row->addLayout(text, 1);
    column->addLayout(row);

    buttonRow_ = new QWidget(this);
    auto* buttons = new QHBoxLayout(buttonRow_);
    // The left margin of 40 lines the button up under the text, past the shield column.
    buttons->setContentsMargins(40, 0, 0, 0);
    button_ = new QPushButton(buttonRow_);
    button_->setObjectName(QStringLiteral("confirmOwnCopies"));
    setButtonLabel(button_,
                   localizedLabel(QStringLiteral("I confirm: my own games and keys"), QStringLiteral("checkmark")),
                   Qt::white);
    styleProminentButton(button_, Palette::blue());
    buttons->addWidget(button_);
    buttons->addStretch(1);
    column->addWidget(buttonRow_);
    connect(button_, &QPushButton::clicked, this, &OwnCopiesCard::confirm);
    connect(&store_, &BuildStore::ownCopiesConfirmedChanged, this, &OwnCopiesCard::refresh);
    refresh();
    // Progress 0 paints the amber look and 1 the quiet one, chosen from the state refresh just
    // read.
    paintProgress(confirmed_ ? 1 : 0);
}

void OwnCopiesCard::confirm() {
    // Focus is read before confirming, because confirming ends with the button row hidden.
    const bool moveFocus = button_->hasFocus();
    store_.confirmOwnCopies();
    if (moveFocus) focusNextChild(); // the button goes; the focus moves on instead of getting lost
}

void OwnCopiesCard::refresh() {
    const bool was = confirmed_;
    confirmed_ = store_.ownCopiesConfirmed();
    shield_->setSymbol(confirmed_ ? QStringLiteral("checkmark.shield.fill")
                                  : QStringLiteral("exclamationmark.shield.fill"),
                       confirmed_ ? Palette::green() : Palette::amber());
    body_->setText(
        confirmed_
            ? localized(QStringLiteral("You confirmed that you only use games and keys dumped from your own Switch."))
            : localized(
                  QStringLiteral("Quelm doesn't include, download or share any game, key or firmware. Use only the "
                                 "games you bought and the keys dumped from your own Switch. Downloading them from "
                                 "the internet is illegal.")));
    buttonRow_->setVisible(!confirmed_);
    // With the button row hidden, zero spacing keeps the row from leaving an empty gap below the
    // text.
    layout()->setSpacing(confirmed_ ? 0 : 12);
    // Only the change from unconfirmed to confirmed animates; there is no way back to amber.
    if (!was && confirmed_) {
        // With motion turned off, the card jumps straight to its final colours.
        if (!Motion::enabled()) {
            paintProgress(1);
            return;
        }
        animation_ = new QVariantAnimation(this);
        animation_->setStartValue(0.0);
        animation_->setEndValue(1.0);
        // 0.25 seconds, given in milliseconds: 250.
        animation_->setDuration(int(kAnimationSeconds * 1000));
        animation_->setEasingCurve(Motion::easeOut());
        connect(animation_, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& v) { paintProgress(v.toDouble()); });
        // The animation deletes itself once it finishes.
        animation_->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

void OwnCopiesCard::paintProgress(double progress) {
    setColors(mix(unconfirmedFill(), Palette::white05(), progress),
              mix(unconfirmedStroke(), Palette::white10(), progress));
}

} // namespace quelm
