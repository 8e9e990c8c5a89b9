#pragma once

// Big Picture's social page. It draws the screen's state; it takes no keyboard focus.

#include <QWidget>
#include <optional>

class QScrollArea;
class QVariantAnimation;

namespace quelm {

class ArtworkStore;
class BigPictureModel;
class DonationCard;
class LibraryStore;
class SocialFeatureCard;
class SocialHero;
class SupportersStore;

// The social page: the hero, the four planned features, the donation card and the supporters' wall in
// one scrolling column; the controller's focus rings a feature card or a donation choice.
class BPSocialPage : public QWidget {
    Q_OBJECT
public:
    // The room the page keeps on its left and right, where a focused feature card's glow shows (up to 13
    // points past the card): the page is laid that far past the section's frame on both sides.
    static constexpr int kRoom = 16;
    // The hero's height where the screen has room for it.
    static constexpr int kHeroHeight = 300;

    BPSocialPage(BigPictureModel& model, LibraryStore* library, ArtworkStore* artwork, SupportersStore* supporters,
                 QWidget* parent = nullptr);

    void refresh();
    QScrollArea* scroller() const { return scroll_; }
    const QList<SocialFeatureCard*>& cards() const { return cards_; }
    // The scroll position the focus asks for: the hero at the top (as far down as the feature cards show
    // whole on a short screen), or the donation card centred.
    int targetScroll() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The feature cards' row laid out anew (a new width, a language): the page follows the focus again.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(bool animated);
    // On a short screen the hero gives up height (down to what its texts need) so that the feature cards
    // under it show whole with it.
    void fitHero();

    BigPictureModel& model_;
    QScrollArea* scroll_;
    SocialHero* hero_;
    QWidget* features_;
    QList<SocialFeatureCard*> cards_;
    DonationCard* donation_;
    QVariantAnimation* scrollAnimation_;
    std::optional<int> shownFocus_;
    bool shownFirstRow_ = true;
};

} // namespace quelm
