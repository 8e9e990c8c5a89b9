/*
 * Builds the Home tab as a scrolling column: the update card, the donation card, the
 * getting-started card, the hero (either the carousel or the empty welcome), the play-time totals
 * and the shelves. Each refresh asks homeLists for the hero games, totals and shelves, updates
 * those three parts in place, then chains the Tab order again. A change in the library schedules
 * at most one pending refresh. A game's settings sheet is shown over the window, and is dropped
 * when window menus are told to close or when the view is destroyed.
 */
#include "desktop/views/HomeView.h"

#include "desktop/UpdateCardModel.h"
#include "desktop/views/GameSettingsSheet.h"
#include "desktop/views/HeroCarousel.h"
#include "desktop/views/HomeShelf.h"
#include "desktop/views/UpdateCard.h"
#include "feedback/views/GettingStartedCard.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "library/BigPictureSwitch.h"
#include "library/LibraryStore.h"
#include "media/ArtworkStore.h"
#include "platform/Background.h"
#include "platform/NotificationCenter.h"
#include "settings/views/DonationHomeCard.h"
#include "switchbuild/BuildStore.h"
#include "ui/views/KeyboardFocus.h"
#include "ui/views/ScrollAreas.h"
#include "ui/views/Sheet.h"
#include "ui/views/Tag.h"
#include "ui/views/WindowBackdrop.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quelm {

namespace {

// Keeps the donation card out of the column (no spacing around it) while its body is hidden.
class FollowBody : public QObject {
public:
    // The filter is parented to the card, so it lasts as long as the card does; the card starts
    // out matching the body.
    FollowBody(QWidget* card, QWidget* body)
        : QObject(card),
          card_(card) {
        body->installEventFilter(this);
        card->setVisible(!body->isHidden());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // ShowToParent and HideToParent follow the body's own shown or hidden state, not its
        // window's, so the card tracks only explicit changes to the body.
        if (event->type() == QEvent::ShowToParent) card_->setVisible(true);
        if (event->type() == QEvent::HideToParent) card_->setVisible(false);
        // The filter never swallows an event, so the body still receives all of them.
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* card_;
};

} // namespace

HomeView::HomeView(const RootStores& stores, UpdateOffer* offer, QWidget* parent)
    : QScrollArea(parent),
      stores_(stores) {
    setObjectName(QStringLiteral("HomeView"));
    setAccessibleName(localized(QStringLiteral("Home")));
    setUpScrollArea(*this, Qt::ScrollBarAlwaysOn);
    verticalScrollBar()->setSingleStep(40);
    WindowBackdrop::paintBehind(*this, stores.backdrop);

    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("homeColumn"));
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(kSideInset, 20, kSideInset, 48);
    column_->setSpacing(40);

    column_->addWidget(new UpdateCard(offer, stores.library, content_));
    donationCard_ = new DonationHomeCard(stores.library, stores.nudge, content_);
    // Parented to the card, so nothing else has to delete it.
    new FollowBody(donationCard_, donationCard_->body());
    column_->addWidget(donationCard_);
    gettingStarted_ = new GettingStartedCard(stores.library, stores.appState, content_);
    // Wired only while AppState exists, and the action checks again when it is called.
    if (QPointer<AppState> state = stores.appState)
        gettingStarted_->checklist().enterBigPicture = [state] {
            if (state) setBigPicture(*state, true);
        };
    column_->addWidget(gettingStarted_);
    // The checklist makes its rows anew as steps are done: Tab keeps taking them before what follows it.
    connect(&gettingStarted_->checklist(), &GettingStartedChecklist::changed, this, &HomeView::orderTabs);

    totalsRow_ = new QWidget(content_);
    totalsRow_->setObjectName(QStringLiteral("totals"));
    auto* totals = new QHBoxLayout(totalsRow_);
    totals->setContentsMargins(0, 0, 0, 0);
    totals->setSpacing(12);
    column_->addWidget(totalsRow_);

    shelvesArea_ = new QWidget(content_);
    shelvesArea_->setObjectName(QStringLiteral("shelves"));
    auto* shelves = new QVBoxLayout(shelvesArea_);
    shelves->setContentsMargins(0, 0, 0, 0);
    shelves->setSpacing(40);
    column_->addWidget(shelvesArea_);
    // The stretch keeps a short column pinned to the top.
    column_->addStretch(1);
    WindowBackdrop::setContent(*this, content_);

    if (stores.library) {
        // A burst of changes (a rescan, a play tick beside a save) is worked out once.
        connect(stores.library, &LibraryStore::gamesChanged, this, [this] {
            // The first signal sets the flag and posts one refresh; later signals return until it
            // runs.
            if (refreshQueued_) return;
            refreshQueued_ = true;
            postTo(this, [this] {
                // Cleared before refresh, so a change made during the refresh queues another one.
                refreshQueued_ = false;
                refresh();
            });
        });
    }
    NotificationCenter::defaultCenter().observe(closeWindowMenusName(), this, [this] { closeWindowMenus(); });
    refresh();
}

HomeView::~HomeView() { SheetPanel::discardIn(settingsSheet_); }

QList<StatTile*> HomeView::totalTiles() const {
    // A hidden totals row reports no tiles.
    return totalsRow_->isHidden() ? QList<StatTile*>{}
                                  : totalsRow_->findChildren<StatTile*>(Qt::FindDirectChildrenOnly);
}

QList<ShelfSection*> HomeView::shelves() const {
    QList<ShelfSection*> out;
    for (ShelfSection* section : sections_)
        if (!section->isHidden()) out << section;
    return out;
}

void HomeView::refresh() {
    // If any store is gone, everything is left as it last was.
    if (!stores_.library || !stores_.appState || !stores_.artwork) return;
    const HomeLists lists = homeLists(*stores_.library);
    refreshHero(lists.hero);
    refreshTotals(lists.totals);
    refreshShelves(lists.shelves);
    // Runs last, because the hero, tiles and sections may have been created or removed.
    orderTabs();
}

void HomeView::orderTabs() { chainTabOrder(controlsAsRead(content_)); }

void HomeView::refreshHero(const QList<GameEntry>& games) {
    // The hero sits in the column itself, so that its shadow has the column's margins to spread into.
    const int place = column_->indexOf(gettingStarted_) + 1;
    if (games.isEmpty()) {
        if (carousel_) {
            // deleteLater defers the deletion to the event loop, while hide takes the widget off
            // screen and out of the layout right away.
            carousel_->deleteLater();
            carousel_->hide();
            carousel_ = nullptr;
        }
        if (!emptyHero_) {
            emptyHero_ = new EmptyHero(*stores_.appState, content_);
            column_->insertWidget(place, emptyHero_);
        }
        return;
    }
    if (emptyHero_) {
        emptyHero_->deleteLater();
        emptyHero_->hide();
        emptyHero_ = nullptr;
    }
    if (!carousel_) {
        // Created once and then reused; only its games change on each refresh.
        carousel_ = new HeroCarousel(*stores_.library, *stores_.appState, *stores_.artwork, content_);
        column_->insertWidget(place, carousel_);
    }
    carousel_->setGames(games);
}

void HomeView::refreshTotals(const std::optional<HomeTotals>& totals) {
    // Visibility is set before the equality check, so it follows whether totals exist even when
    // they are unchanged.
    totalsRow_->setVisible(totals.has_value());
    if (totals == totals_) return;
    totals_ = totals;
    // The old tiles are deleted later, and a fresh set is built for the new totals.
    for (StatTile* tile : totalsRow_->findChildren<StatTile*>(Qt::FindDirectChildrenOnly)) tile->deleteLater();
    if (!totals) return;
    auto* row = static_cast<QHBoxLayout*>(totalsRow_->layout());
    // Labels are source strings passed through localized; symbols are symbol names read as
    // Latin-1.
    const struct {
        const char* label;
        QString value;
        const char* symbol;
    } tiles[] = {
        {"Total play time", totals->total, "clock.fill"},
        {"This week", totals->week, "calendar"},
        {"Games", totals->games, "square.stack.fill"},
        {"Most played", totals->mostPlayed, "trophy.fill"},
    };
    for (const auto& t : tiles) {
        auto* tile =
            new StatTile(localized(QString::fromUtf8(t.label)), t.value, QString::fromLatin1(t.symbol), totalsRow_);
        // Label and value are read together, for example "Games: 12".
        tile->setAccessibleName(localized(QString::fromUtf8(t.label)) + QStringLiteral(": ") + t.value);
        // Each tile gets stretch 1, so the tiles share the row's width equally.
        row->addWidget(tile, 1);
    }
}

void HomeView::refreshShelves(const QList<HomeShelf>& shelves) {
    auto* layout = static_cast<QVBoxLayout*>(shelvesArea_->layout());
    // One section per kind, kept while the tab is shown, in the shelves' fixed order.
    for (ShelfSection* section : std::as_const(sections_)) section->setVisible(false);
    QPointer<HomeView> self(this);
    for (const HomeShelf& shelf : shelves) {
        ShelfSection* section = nullptr;
        for (ShelfSection* s : std::as_const(sections_))
            if (s->kind() == shelf.kind) section = s;
        if (!section) {
            section = new ShelfSection(
                shelf.kind, *stores_.library, *stores_.appState, *stores_.artwork,
                [self](const GameEntry& game) {
                    if (self) self->openSettings(game);
                },
                shelvesArea_);
            sections_.append(section);
        }
        section->setShelf(shelf);
        section->setVisible(true);
    }
    // Keep the layout in the shelves' order.
    std::sort(sections_.begin(), sections_.end(),
              [](ShelfSection* a, ShelfSection* b) { return int(a->kind()) < int(b->kind()); });
    for (ShelfSection* section : std::as_const(sections_)) {
        layout->removeWidget(section);
        layout->addWidget(section);
    }
    // Hidden when there are no shelves, so the column gives the area no space or spacing.
    shelvesArea_->setVisible(!shelves.isEmpty());
}

void HomeView::openSettings(const GameEntry& game) {
    if (!stores_.library || !stores_.appState) return;
    // Remembered while the sheet is open; the sheet's close callback clears it.
    settingsFor_ = game;
    SheetPanel::showIn(
        this, settingsSheet_, gameSettingsSheetContent(game, stores_), [this] { settingsFor_.reset(); }, window());
}

void HomeView::closeWindowMenus() {
    // Clears the remembered game as well, because the sheet is discarded here rather than closed
    // through its callback.
    settingsFor_.reset();
    SheetPanel::discardIn(settingsSheet_);
}

} // namespace quelm
