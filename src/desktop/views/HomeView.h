#pragma once

#include "desktop/HomeModel.h"
#include "ui/RootStores.h"
#include "ui/views/Sheet.h"

#include <QPointer>
#include <QScrollArea>
#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace quelm {

class DonationHomeCard;
class EmptyHero;
class GettingStartedCard;
class HeroCarousel;
class SheetPanel;
class ShelfSection;
class StatTile;
class UpdateOffer;

// The Home tab, the page the user lands on: one scrolling column of the update card, the donation card,
// the getting-started checklist, the hero carousel (or the welcome block for an empty library), the
// play-time totals and the shelves. Everything it shows follows the library as it changes; a tile's
// settings button opens the game's settings in a sheet, which closes before the window switches to Big
// Picture.
class HomeView : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kSideInset = 56;

    // `offer` is the program's updater as the update card drives it (none: no card).
    HomeView(const RootStores& stores, UpdateOffer* offer, QWidget* parent = nullptr);
    ~HomeView() override;

    DonationHomeCard* donationCard() const { return donationCard_; }
    HeroCarousel* carousel() const { return carousel_; }
    EmptyHero* emptyHero() const { return emptyHero_; }
    // The totals row's tiles (none while the library is empty).
    QList<StatTile*> totalTiles() const;
    // The shelves on show, in order.
    QList<ShelfSection*> shelves() const;

    const std::optional<GameEntry>& settingsFor() const { return settingsFor_; }
    SheetPanel* settingsSheet() const { return settingsSheet_; }
    void openSettings(const GameEntry& game);
    void closeWindowMenus();

    // Works the column out again from the library (run on each change of the library).
    void refresh();

private:
    void refreshHero(const QList<GameEntry>& games);
    void refreshTotals(const std::optional<HomeTotals>& totals);
    void refreshShelves(const QList<HomeShelf>& shelves);
    // Tab takes the column's controls in the order they are read (the checklist before the hero).
    void orderTabs();

    RootStores stores_;
    QWidget* content_;
    QVBoxLayout* column_;
    DonationHomeCard* donationCard_ = nullptr;
    GettingStartedCard* gettingStarted_ = nullptr;
    HeroCarousel* carousel_ = nullptr;
    EmptyHero* emptyHero_ = nullptr;
    QWidget* totalsRow_;
    std::optional<HomeTotals> totals_;
    QWidget* shelvesArea_;
    QList<ShelfSection*> sections_;
    std::optional<GameEntry> settingsFor_;
    QPointer<SheetPanel> settingsSheet_;
    bool refreshQueued_ = false;
};

} // namespace quelm
