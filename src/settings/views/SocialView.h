#pragma once

#include "settings/SocialModel.h"

#include <QPointer>
#include <QWidget>

class QScrollArea;

namespace quelm {

class AppState;
class ArtworkStore;
class DonationCard;
class LibraryStore;
class SocialHero;
class SupportersStore;
class SupportersWall;
struct RootStores;

// A planned community feature on a card: its symbol on a blue tile, its title and its text (wrapping,
// never cut). Focused (Big Picture's controller), the card has a white border, is scaled to 1.03 and
// glows blue. Painted whole, so its text is plain.
class SocialFeatureCard : public QWidget {
    Q_OBJECT
public:
    SocialFeatureCard(const SocialFeature& feature, bool focused, bool large, QWidget* parent = nullptr);

    const SocialFeature& feature() const { return feature_; }
    bool focused() const { return focused_; }
    void setFocused(bool focused);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SocialFeature feature_;
    bool focused_;
    bool large_;
};

// The Social tab: its title and "Funded by your donations", the hero, the donation card, the planned
// features and the supporters' wall, in one scrolling column. Each time it comes on screen it turns the
// window's glow to (1.0, 0.7, 0.3); it does not turn it back.
class SocialView : public QWidget {
    Q_OBJECT
public:
    explicit SocialView(const RootStores& stores, QWidget* parent = nullptr);

    // The glow the page sets.
    static QColor glowColour();

    SocialHero* hero() const { return hero_; }
    DonationCard* donationCard() const { return card_; }
    QList<SocialFeatureCard*> featureCards() const;
    SupportersWall* wall() const { return wall_; }
    QScrollArea* scrollArea() const { return scroll_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPointer<AppState> appState_;
    QScrollArea* scroll_;
    SocialHero* hero_;
    DonationCard* card_;
    QWidget* features_;
    SupportersWall* wall_;
};

} // namespace quelm
