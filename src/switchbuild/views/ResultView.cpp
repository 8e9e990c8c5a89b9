/*
 * Shows the outcome of the store's last build and redraws itself from scratch on every state
 * change. rebuild deletes the previous card with all its children, clears every pointer into it,
 * and builds either a red failure card or a green success card from the current BuildState. The
 * success card carries the built path; Play with its frame-rate switch for a .app bundle; a reveal
 * button; and an optional donation card from the injected factory. The frame-rate choice lives in
 * a bool held outside this view: the switch writes it and the Play click reads it.
 */
#include "switchbuild/views/ResultView.h"

#include "l10n/Localization.h"
#include "platform/FileReveal.h"
#include "switchbuild/BuildStore.h"
#include "ui/Palette.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelm {

namespace {} // namespace

ResultView::ResultView(BuildStore& store, DonationCardFactory donationCard, bool* hud, QWidget* parent)
    : QWidget(parent),
      store_(store),
      donationCard_(std::move(donationCard)),
      hud_(hud) {
    setObjectName(QStringLiteral("ResultView"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    // Connected before the first rebuild so no later state change is missed; rebuild then draws
    // the state the store already has.
    connect(&store_, &BuildStore::stateChanged, this, &ResultView::rebuild);
    rebuild();
}

void ResultView::rebuild() {
    const BuildState& state = store_.state();
    const bool success = state.kind == BuildState::Kind::success;
    const bool failed = state.kind == BuildState::Kind::failed;
    // Checked before the card is deleted: if keyboard focus sat inside the old card, the new card
    // is asked to take it at the end, so focus stays within this view across a redraw.
    const bool keepFocus = card_ && card_->isAncestorOf(focusWidget()) && focusWidget()->hasFocus();
    // Deleting the card deletes its child buttons and labels too, so every accessor pointer is
    // reset to null here; for a state that makes no card they stay null.
    delete card_;
    card_ = nullptr;
    play_ = nullptr;
    hudSwitch_ = nullptr;
    reveal_ = nullptr;
    donation_ = nullptr;
    message_ = nullptr;
    // Any state other than success or failed hides the view and leaves it without a card.
    setVisible(success || failed);
    if (failed) {
        auto* card = new RoundedCard(14, withAlpha(Palette::red(), 0.1), std::nullopt, this);
        card->setObjectName(QStringLiteral("buildFailure"));
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(14, 14, 14, 14);
        row->setSpacing(6);
        row->addWidget(new SymbolView(QStringLiteral("xmark.octagon.fill"), 14, Palette::red(), 0, card), 0,
                       Qt::AlignTop);
        message_ = plainLabel(state.message, styleFont(TextStyle::body), Palette::red(), true, card);
        makeSelectable(message_);
        row->addWidget(message_, 1);
        card->setAccessibleName(state.message);
        card_ = card;
    } else if (success) {
        auto* card = new RoundedCard(14, withAlpha(Palette::green(), 0.1), std::nullopt, this);
        card->setObjectName(QStringLiteral("buildSuccess"));
        auto* rows = new QVBoxLayout(card);
        rows->setContentsMargins(16, 16, 16, 16);
        rows->setSpacing(10);
        auto* title = new SymbolLabel(QStringLiteral("sparkles"), localized(QStringLiteral("It's ready!")),
                                      styleFont(TextStyle::title3, QFont::Bold), Palette::green(), false, card);
        rows->addWidget(title);
        card->setAccessibleName(localized(QStringLiteral("It's ready!")));
        if (state.builtApp) {
            const QString path = *state.builtApp;
            // One line; a path too long for the card is cut, and the whole of it is in the tooltip and the
            // selection.
            QLabel* pathLabel = plainLabel(path, monospacedFont(TextStyle::caption), secondaryTextColor(), false, card);
            // The ignored horizontal policy keeps the text's width from widening the card;
            // vertically it stays at one line.
            pathLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            setPlainToolTip(pathLabel, path);
            pathLabel->setObjectName(QStringLiteral("builtPath"));
            makeSelectable(pathLabel);
            rows->addWidget(pathLabel);
            auto* buttons = new QHBoxLayout();
            buttons->setSpacing(8);
            // Play and the switch exist only for a path ending in .app; for any other built file
            // only the reveal button is offered.
            if (QFileInfo(path).suffix() == QLatin1String("app")) {
                play_ = new QPushButton(card);
                setButtonLabel(play_, localizedLabel(QStringLiteral("Play"), QStringLiteral("play.fill")),
                               Palette::nearBlack());
                styleProminentButton(play_, Palette::green());
                // The path is captured by value and the flag is read at click time, so the launch
                // uses the switch's current setting even after later rebuilds.
                connect(play_, &QPushButton::clicked, this, [this, path] { BuildStore::openBuiltApp(path, *hud_); });
                buttons->addWidget(play_);
                hudSwitch_ = new ToggleSwitch(localized(QStringLiteral("Show FPS (Metal HUD)")), false, card);
                hudSwitch_->setChecked(*hud_);
                // Writes straight into the shared flag; no signal is sent and nothing else is
                // redrawn.
                connect(hudSwitch_, &QAbstractButton::toggled, this, [this](bool on) { *hud_ = on; });
                buttons->addWidget(hudSwitch_);
            }
            reveal_ = new QPushButton(card);
            setButtonLabel(reveal_, localizedLabel(QStringLiteral("Show in Finder"), QStringLiteral("folder")),
                           Palette::nearWhite());
            styleBorderedButton(reveal_);
            connect(reveal_, &QPushButton::clicked, this, [path] { FileReveal::shared().reveal(path); });
            buttons->addWidget(reveal_);
            buttons->addStretch(1);
            rows->addLayout(buttons);
        }
        // An empty factory, or one that returns null, leaves donation_ null and adds nothing to
        // the card.
        if (donationCard_) {
            donation_ = donationCard_(card);
            if (donation_) rows->addWidget(donation_);
        }
        card_ = card;
    }
    if (card_) {
        column_->addWidget(card_);
        if (keepFocus) card_->setFocus();
    }
}

} // namespace quelm
