#pragma once

// Stand-in: The Home tab: hero carousel, shelves and totals. Replaced by the work that builds this screen.
// Its content column already holds the Home tab's donation card.

#include "settings/views/DonationHomeCard.h"
#include "ui/RootStores.h"
#include "ui/views/StandIn.h"

#include <QVBoxLayout>

namespace quelm {

class HomeView : public QWidget {
public:
    explicit HomeView(const RootStores& stores, QWidget* parent = nullptr)
        : QWidget(parent) {
        setObjectName(QStringLiteral("HomeView"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(56, 24, 56, 24);
        column->setSpacing(26);
        donationCard_ = new DonationHomeCard(stores.library, stores.nudge, this);
        column->addWidget(donationCard_);
        column->addWidget(new StandInPanel(QStringLiteral("HomeView"),
                                           QStringLiteral("The Home tab: hero carousel, shelves and totals."), this),
                          1);
    }
    DonationHomeCard* donationCard() const { return donationCard_; }

private:
    DonationHomeCard* donationCard_;
};

} // namespace quelm
