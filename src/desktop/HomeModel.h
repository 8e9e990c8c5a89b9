#pragma once

// What the Home tab shows, apart from its drawing: the shelves and the play-time totals over the
// library, and the hero carousel's pages, tags, status line and page changes.

#include "desktop/GamePlaces.h"
#include "library/Console.h"
#include "library/GameEntry.h"
#include "platform/Scheduler.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

namespace quelm {

class AppState;
class LibraryStore;

// ---- Shelves and totals -----------------------------------------------------------------------------

enum class HomeShelfKind { continuePlaying, favorites, toFinish, yourGames };

struct HomeShelf {
    HomeShelfKind kind;
    QString title; // translated (the favourites' heart as it is)
    GamePlaces games;
};

// A shelf that may be cut shows its first 12 games once it has 13 or more.
inline constexpr qsizetype kShelfCut = 12;

// The shelves shown, in their order, each only when it has a game: "Continue playing" (the recently
// played, cut), "♥ Favorites" and "To finish" (never cut), and "Your games" (the library in its order,
// cut) only while no game was played and none is a favourite.
QList<HomeShelf> homeShelves(const LibraryStore& library);

struct HomeTotals {
    QString total; // durationText of the whole play time
    QString week; // durationText of the last seven days
    QString games; // the game count in plain digits
    QString mostPlayed; // the most played game's title, or "—"
    friend bool operator==(const HomeTotals&, const HomeTotals&) = default;
};

// The totals row; none for an empty library (the row is not shown).
std::optional<HomeTotals> homeTotals(const LibraryStore& library);

// Everything the Home tab shows of the library, worked out together: the hero's pages (the library's
// heroGames), the shelves and the totals. The lists that are cut are taken with partial sorts over
// positions, so a change of a large library costs a few passes over it, not full sorts of its games.
struct HomeLists {
    QList<GameEntry> hero;
    QList<HomeShelf> shelves;
    std::optional<HomeTotals> totals;
};
HomeLists homeLists(const LibraryStore& library);

// ---- Hero carousel ----------------------------------------------------------------------------------

// The accent of a game's page: its console maker's colour, blue for a console the catalogue lacks.
QColor heroAccent(const GameEntry& game);

// "%@ played" from 60 s of play, "Last played %@" with a last-played date (relative to now), joined by
// " · "; "Ready to play" when neither applies.
QString heroStatusLine(const GameEntry& game);

// The tags of a page, each under its condition.
struct HeroTags {
    std::optional<Console> console; // a known console: its console and quality tags
    bool favorite = false;
    bool fps60 = false; // 60 FPS on, an emulator console, and a path not ending in ".app"
    friend bool operator==(const HeroTags&, const HeroTags&) = default;
};
HeroTags heroTags(const GameEntry& game);

// The carousel's pages and page index. Changing the page sets the window's glow; a timer through the
// shared scheduler advances it every 7 s while the pointer is away and there are two pages or more.
class HeroCarouselModel : public QObject {
    Q_OBJECT
public:
    static constexpr double kAdvanceSeconds = 7;
    static constexpr double kSelectSeconds = 0.55;

    explicit HeroCarouselModel(AppState* appState, QObject* parent = nullptr);
    ~HeroCarouselModel() override;

    const QList<GameEntry>& games() const { return games_; }
    // New pages; a change of their count runs clampIndex (not the first time pages are given).
    void setGames(const QList<GameEntry>& games);
    int index() const { return index_; }
    // The page drawn: never beyond the list's end.
    int shownIndex() const;
    std::optional<GameEntry> shownGame() const;
    int pageCount() const { return int(games_.size()); }

    bool hover() const { return hover_; }
    void setHover(bool hover);

    // Shows page n (0 <= n < count) and sets the glow to its accent.
    void select(int n);
    void next();
    void previous();
    // A timer tick: next, unless hovered or with fewer than two pages.
    void autoAdvance();
    // After a change of the page count: back to page 0 without touching the glow when the index is
    // no longer a page.
    void clampIndex();
    // The carousel came on screen: the glow takes the shown page's accent.
    void appear();

    // Starts the 7 s timer (once); the model stops it when it is destroyed.
    void startTimer();
    bool timerRunning() const;
    // While nobody can see the carousel (off screen, its window minimised or behind another
    // application's) no timer runs, so the program sleeps; awake again, a started timer counts a fresh
    // 7 s. Awake by default.
    void setAwake(bool awake);
    bool awake() const { return awake_; }

Q_SIGNALS:
    // The page changed; `animated` is false for the clamp.
    void indexChanged(int from, int to, bool animated);
    void gamesChanged();
    void hoverChanged();

private:
    void setIndex(int index, bool animated);

    QPointer<AppState> appState_;
    QList<GameEntry> games_;
    bool given_ = false;
    int index_ = 0;
    bool hover_ = false;
    bool timerWanted_ = false;
    bool awake_ = true;
    std::optional<Scheduler::TimerId> timer_;
};

} // namespace quelm
