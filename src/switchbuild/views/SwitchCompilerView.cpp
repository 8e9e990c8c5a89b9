/*
 * Assembles the Switch build page as a fixed column of cards, each given the build store, and
 * keeps only one piece in step itself: the game card, rebuilt whenever the store's game changes.
 * Without the tool chain the constructor stops after placing the notice, so no cards are made and
 * no store signal is connected.
 */
#include "switchbuild/views/SwitchCompilerView.h"

#include "switchbuild/BuildStore.h"
#include "switchbuild/views/BuildSection.h"
#include "switchbuild/views/DepsBanner.h"
#include "switchbuild/views/FooterView.h"
#include "switchbuild/views/GameDropZones.h"
#include "switchbuild/views/NoToolChainCard.h"
#include "switchbuild/views/OptionsCard.h"
#include "switchbuild/views/OwnCopiesCard.h"
#include "switchbuild/views/SwitchGameCard.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelm {

SwitchCompilerView::SwitchCompilerView(BuildStore& store, std::function<QWidget*(QWidget*)> donationCard,
                                       QWidget* parent)
    : QWidget(parent),
      store_(store) {
    setObjectName(QStringLiteral("SwitchCompilerView"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(20);
    if (!store_.toolChainAvailable()) {
        // Nothing of the build can work here: the page says so, once, and offers nothing.
        column_->addWidget(new NoToolChainCard(this));
        column_->addStretch(1);
        return;
    }
    ownCopies_ = new OwnCopiesCard(store_, this);
    banner_ = new DepsBanner(store_, this);
    auto* zones = new QHBoxLayout();
    zones->setSpacing(16);
    gameZone_ = new GameFolderDropZone(store_, this);
    keysZone_ = new KeysDropZone(store_, this);
    zones->addWidget(gameZone_, 1, Qt::AlignTop);
    zones->addWidget(keysZone_, 1, Qt::AlignTop);
    options_ = new OptionsCard(store_, this);
    section_ = new BuildSection(store_, std::move(donationCard), this);
    footer_ = new FooterView(store_, this);
    column_->addWidget(ownCopies_);
    column_->addWidget(banner_);
    column_->addLayout(zones);
    column_->addWidget(options_);
    column_->addWidget(section_);
    column_->addWidget(footer_);
    column_->addStretch(1);
    // The order of the additions above matters: refreshGameCard inserts at index 3, which lands
    // right after the zones layout only while own copies, banner and zones are the first three
    // items.
    connect(&store_, &BuildStore::gameChanged, this, &SwitchCompilerView::refreshGameCard);
    refreshGameCard();
}

void SwitchCompilerView::refreshGameCard() {
    // Focus inside the old card is noted before deletion and then handed to the game zone's
    // button, which outlives every game card.
    const bool hadFocus = gameCard_ && gameCard_->isAncestorOf(focusWidget());
    delete gameCard_;
    gameCard_ = nullptr;
    // No game leaves gameCard_ null, so the card disappears; a changed game gets a fresh card
    // holding its own copy of the game info.
    if (!store_.game()) return;
    gameCard_ = new SwitchGameCard(*store_.game(), this);
    column_->insertWidget(3, gameCard_); // after the drop zones
    if (hadFocus) gameZone_->button()->setFocus();
}

} // namespace quelm
