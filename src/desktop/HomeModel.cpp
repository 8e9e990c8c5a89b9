/*
 * Works out what the Home tab shows and drives the hero carousel. homeLists makes one pass over
 * the games and picks the cut lists with partial sorts over positions, giving the hero pages,
 * shelves and totals. homeShelves and homeTotals build the same shelves and totals from the
 * library's own lists and play sessions. HeroCarouselModel keeps the pages and an index that may
 * run past their end, and reports changes through signals. It sets the application glow when a
 * page is selected, and runs an auto-advance timer on the shared scheduler only while it is awake
 * and a timer was asked for.
 */
#include "desktop/HomeModel.h"

#include "l10n/DateTexts.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "library/DailyPlay.h"
#include "library/LibraryLaunch.h"
#include "library/LibraryOrder.h"
#include "library/LibraryStore.h"
#include "platform/TextFormat.h"
#include "ui/Palette.h"

#include <QCollator>
#include <QSet>
#include <algorithm>
#include <limits>
#include <numeric>

namespace quelm {

namespace {

// The positions in the library of `games` (copies of its entries), in their order.
QList<qsizetype> positionsOf(const LibraryStore& library, const QList<GameEntry>& games, qsizetype limit) {
    QList<qsizetype> out;
    for (const GameEntry& g : games) {
        // The limit counts positions found, so entries whose id the library lacks do not use up
        // the cut.
        if (out.size() >= limit) break;
        if (const std::optional<qsizetype> i = library.index(g.id)) out.append(*i);
    }
    return out;
}

// The first `limit` positions of `positions` in the order `less`, which must be a strict total order
// (ties broken by position), so the result is that of a stable sort of the whole list.
template <class Less>
QList<qsizetype> firstInOrder(QList<qsizetype> positions, qsizetype limit, Less less) {
    // Only the first k places are sorted; with 30 played games and a limit of 12, just 12 are put
    // in order. partial_sort is not stable, so `less` must break ties itself.
    const qsizetype k = std::min(limit, positions.size());
    std::partial_sort(positions.begin(), positions.begin() + k, positions.end(), less);
    positions.resize(k);
    return positions;
}

// The favourites in title order, as the library's favourites list has them (its title order filtered:
// a stable sort by collation key), worked out over the favourites alone: Home does not make the
// library put every title in order (collation keys of all titles, an order and a rank per game, a
// copy of every favourite) just to show its favourites. Their positions in `games`.
QList<qsizetype> favoritesInTitleOrder(const QList<GameEntry>& games) {
    QList<qsizetype> positions;
    for (qsizetype i = 0; i < games.size(); ++i) {
        if (games[i].isFavorite()) positions.append(i);
    }
    // Zero or one favourite is already in order, so no collator or keys are built.
    if (positions.size() > 1) {
        const QCollator collator = titleCollatorFor(titleLocale());
        std::vector<QCollatorSortKey> keys;
        keys.reserve(size_t(positions.size()));
        // Each sort key is computed once per favourite rather than on every comparison.
        for (qsizetype i : positions) keys.push_back(collator.sortKey(games[i].title.toString()));
        std::vector<qsizetype> order(keys.size());
        std::iota(order.begin(), order.end(), qsizetype(0));
        // The indices into keys are sorted stably, so favourites with equal titles keep their
        // library order.
        std::stable_sort(order.begin(), order.end(),
                         [&](qsizetype a, qsizetype b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
        QList<qsizetype> sorted;
        sorted.reserve(positions.size());
        // order holds indices into keys, which line up with positions, so this maps them back to
        // library positions.
        for (qsizetype k : order) sorted.append(positions[k]);
        positions = std::move(sorted);
    }
    return positions;
}

// The seconds played over the last seven days, every game's daily record read once.
double weekSeconds(const QList<GameEntry>& games) {
    QList<qint32> week;
    // Days with no packed form are left out of the week.
    for (const Date& day : recentDays(7))
        if (const std::optional<qint32> packed = DailyPlay::packedDay(dayKey(day))) week.append(*packed);
    if (week.isEmpty()) return 0;
    // The smallest and largest packed day bound one scan per game; the contains check below keeps
    // only the listed days inside that span.
    const qint32 first = *std::min_element(week.begin(), week.end());
    const qint32 last = *std::max_element(week.begin(), week.end());
    double total = 0;
    for (const GameEntry& game : games) {
        // Games without a daily record add nothing.
        if (!game.daily) continue;
        game.daily->forEachDayIn(first, last, [&](qint32 packed, double seconds) {
            if (week.contains(packed)) total += seconds;
        });
    }
    return total;
}

} // namespace

HomeLists homeLists(const LibraryStore& library) {
    const QList<GameEntry>& games = library.games();
    HomeLists lists;
    // An empty library gives no hero, no shelves and no totals.
    if (games.isEmpty()) return lists;

    // One pass: the played games, the list "To finish", the totals.
    QList<qsizetype> played;
    QList<qsizetype> toFinish;
    double total = 0;
    const GameEntry* most = nullptr;
    for (qsizetype i = 0; i < games.size(); ++i) {
        const GameEntry& g = games[i];
        if (g.lastPlayed) played.append(i);
        if (g.status == GameStatus::backlog) toFinish.append(i);
        // A missing play time counts as zero toward the total.
        total += g.playSeconds.value_or(0);
        // The strict > keeps the earlier game on a tie. Zero or missing play time never qualifies,
        // so with no positive time the totals show a dash.
        if (g.playSeconds && *g.playSeconds > 0 && (!most || *g.playSeconds > *most->playSeconds)) most = &g;
    }
    // Newest last-played first, with ties broken by library position, so the order is strict and
    // total as firstInOrder needs. Only positions from played are compared, so lastPlayed is
    // always set here.
    const auto lastPlayedFirst = [&](qsizetype a, qsizetype b) {
        const double da = games[a].lastPlayed->secondsSinceReference, db = games[b].lastPlayed->secondsSinceReference;
        return da != db ? da > db : a < b;
    };
    const QList<qsizetype> recent = firstInOrder(played, kShelfCut, lastPlayedFirst);
    const QList<qsizetype> favorites = favoritesInTitleOrder(games);

    // The hero: the 4 played last, the favourites, then the newest additions, each game once, 6 at most.
    constexpr qsizetype kHeroPages = 6, kHeroRecent = 4;
    // taken stops a game that is both recent and a favourite, or also among the newest, from
    // filling two pages.
    QSet<QUuid> taken;
    const auto take = [&](const GameEntry& g) {
        if (lists.hero.size() >= kHeroPages || taken.contains(g.id)) return;
        taken.insert(g.id);
        lists.hero.append(g);
    };
    // At most 4 recent games; with fewer, the favourites and newest fill more of the 6 pages.
    for (qsizetype i = 0; i < std::min(kHeroRecent, recent.size()); ++i) take(games[recent[i]]);
    for (qsizetype i : favorites) {
        if (lists.hero.size() >= kHeroPages) break;
        take(games[i]);
    }
    if (lists.hero.size() < kHeroPages) {
        // At most as many games as already taken can be passed over again.
        QList<qsizetype> all(games.size());
        std::iota(all.begin(), all.end(), qsizetype(0));
        const auto newestFirst = [&](qsizetype a, qsizetype b) {
            const double da = games[a].addedAt.secondsSinceReference, db = games[b].addedAt.secondsSinceReference;
            return da != db ? da > db : a < b;
        };
        // Asking for 6 plus the count taken is enough. With 4 taken, the 10 newest hold at least 6
        // untaken games, more than the 2 free pages need. firstInOrder caps this at the library's
        // size.
        for (qsizetype i : firstInOrder(std::move(all), kHeroPages + lists.hero.size(), newestFirst)) take(games[i]);
    }

    // Shelves are appended in a fixed order, and each only when it has a game.
    if (!recent.isEmpty())
        lists.shelves.append(
            {HomeShelfKind::continuePlaying, localized(QStringLiteral("Continue playing")), {library, recent}});
    if (!favorites.isEmpty())
        lists.shelves.append({HomeShelfKind::favorites,
                              QStringLiteral("♥ ") + localized(QStringLiteral("Favorites")),
                              {library, favorites}});
    if (!toFinish.isEmpty())
        lists.shelves.append({HomeShelfKind::toFinish, localized(QStringLiteral("To finish")), {library, toFinish}});
    // This shelf shows the first 12 games in library order, and only while nothing was played and
    // nothing is a favourite.
    if (played.isEmpty() && favorites.isEmpty()) {
        QList<qsizetype> first(std::min(kShelfCut, games.size()));
        std::iota(first.begin(), first.end(), qsizetype(0));
        lists.shelves.append({HomeShelfKind::yourGames, localized(QStringLiteral("Your games")), {library, first}});
    }

    HomeTotals totals;
    totals.total = durationText(total);
    totals.week = durationText(weekSeconds(games));
    totals.games = QString::number(games.size());
    totals.mostPlayed = most ? most->title.toString() : QStringLiteral("—");
    lists.totals = totals;
    return lists;
}

QList<HomeShelf> homeShelves(const LibraryStore& library) {
    QList<HomeShelf> shelves;
    // These are copies of entries, mapped back to positions by id through positionsOf.
    const QList<GameEntry> recent = library.sessions().recentlyPlayed();
    const QList<GameEntry> favorites = library.favorites();
    // The largest qsizetype stands for no cut.
    const auto all = std::numeric_limits<qsizetype>::max();
    if (!recent.isEmpty())
        shelves.append({HomeShelfKind::continuePlaying,
                        localized(QStringLiteral("Continue playing")),
                        {library, positionsOf(library, recent, kShelfCut)}});
    if (!favorites.isEmpty())
        shelves.append({HomeShelfKind::favorites,
                        QStringLiteral("♥ ") + localized(QStringLiteral("Favorites")),
                        {library, positionsOf(library, favorites, all)}});
    const QList<GameEntry> toFinish = library.gamesWithStatus(GameStatus::backlog);
    if (!toFinish.isEmpty())
        shelves.append({HomeShelfKind::toFinish,
                        localized(QStringLiteral("To finish")),
                        {library, positionsOf(library, toFinish, all)}});
    // homeShelves does not return early for an empty library, so this shelf checks for games
    // itself.
    if (recent.isEmpty() && favorites.isEmpty() && !library.games().isEmpty()) {
        shelves.append({HomeShelfKind::yourGames,
                        localized(QStringLiteral("Your games")),
                        {library, positionsOf(library, library.games().mid(0, kShelfCut), all)}});
    }
    return shelves;
}

std::optional<HomeTotals> homeTotals(const LibraryStore& library) {
    // An empty library has no totals, so the row is hidden.
    if (library.games().isEmpty()) return std::nullopt;
    HomeTotals totals;
    totals.total = durationText(library.sessions().totalPlaySeconds());
    totals.week = durationText(library.sessions().weekPlaySeconds());
    totals.games = QString::number(library.games().size());
    const std::optional<GameEntry> most = library.sessions().mostPlayed();
    totals.mostPlayed = most ? most->title.toString() : QStringLiteral("—");
    return totals;
}

QColor heroAccent(const GameEntry& game) {
    const std::optional<Console> console = Console::find(game.consoleID);
    // A console missing from the catalogue falls back to blue.
    return console ? color(console->maker) : Palette::blue();
}

QString heroStatusLine(const GameEntry& game) {
    QStringList parts;
    // Under 60 seconds of play, no play-time text is shown.
    if (game.playSeconds && *game.playSeconds >= 60)
        parts << format(localized(QStringLiteral("%@ played")), durationText(*game.playSeconds));
    if (game.lastPlayed)
        parts << format(localized(QStringLiteral("Last played %@")), relativeDateText(*game.lastPlayed));
    if (parts.isEmpty()) return localized(QStringLiteral("Ready to play"));
    return parts.join(QStringLiteral(" · "));
}

HeroTags heroTags(const GameEntry& game) {
    HeroTags tags;
    tags.console = Console::find(game.consoleID);
    tags.favorite = game.isFavorite();
    // All four conditions must hold: 60 FPS enabled in the settings, a known console, the emulator
    // engine, and a path not ending in ".app".
    tags.fps60 = game.settings && game.settings->fps60 && tags.console && tags.console->engine == Engine::emulator &&
                 !game.path.endsWith(QStringLiteral(".app"));
    return tags;
}

// ---- HeroCarouselModel -------------------------------------------------------------------------------

HeroCarouselModel::HeroCarouselModel(AppState* appState, QObject* parent)
    : QObject(parent),
      appState_(appState) {}

HeroCarouselModel::~HeroCarouselModel() {
    // Stops the repeating timer so it does not keep firing after the model is gone.
    if (timer_) Scheduler::shared().cancel(*timer_);
}

void HeroCarouselModel::setGames(const QList<GameEntry>& games) {
    // The first call never clamps because given_ is still false. Later calls clamp only when the
    // count changes: going from 6 pages to 3 with index 5 returns to page 0.
    const bool countChanged = given_ && games.size() != games_.size();
    given_ = true;
    games_ = games;
    // gamesChanged comes before any indexChanged from the clamp, so listeners see the new pages
    // first.
    Q_EMIT gamesChanged();
    if (countChanged) clampIndex();
}

int HeroCarouselModel::shownIndex() const {
    if (games_.isEmpty()) return 0;
    // index_ itself is left alone: index 5 with 3 pages draws page 2.
    return std::min(index_, int(games_.size()) - 1);
}

std::optional<GameEntry> HeroCarouselModel::shownGame() const {
    if (games_.isEmpty()) return std::nullopt;
    return games_[shownIndex()];
}

void HeroCarouselModel::setHover(bool hover) {
    if (hover_ == hover) return;
    hover_ = hover;
    Q_EMIT hoverChanged();
}

void HeroCarouselModel::setIndex(int index, bool animated) {
    // from and to are both shown indices, so the signal reports pages actually drawn.
    const int from = shownIndex();
    index_ = index;
    Q_EMIT indexChanged(from, shownIndex(), animated);
}

void HeroCarouselModel::select(int n) {
    // Out-of-range numbers are ignored, and with no pages every n is.
    if (n < 0 || n >= pageCount()) return;
    setIndex(n, true);
    // appState_ is a QPointer, so the glow is skipped once the app state is gone.
    if (appState_) appState_->setGlow(heroAccent(games_[n]));
}

void HeroCarouselModel::next() {
    if (pageCount() == 0) return;
    // This uses index_ rather than shownIndex; the modulo still wraps an index past the end. Index
    // 5 with 3 pages gives (5 + 1) % 3 = 0.
    select((index_ + 1) % pageCount());
}

void HeroCarouselModel::previous() {
    if (pageCount() == 0) return;
    // Adding pageCount keeps the dividend non-negative: from page 0 of 6, (0 − 1 + 6) % 6 = 5.
    select((index_ - 1 + pageCount()) % pageCount());
}

void HeroCarouselModel::autoAdvance() {
    if (!hover_ && pageCount() >= 2) next();
}

void HeroCarouselModel::clampIndex() {
    // The reset is not animated and leaves the glow unchanged.
    if (index_ >= pageCount()) setIndex(0, false);
}

void HeroCarouselModel::appear() {
    if (appState_ && !games_.isEmpty()) appState_->setGlow(heroAccent(games_[shownIndex()]));
}

void HeroCarouselModel::startTimer() {
    // The wish is recorded even while asleep, so setAwake(true) can start the timer later.
    timerWanted_ = true;
    if (timer_ || !awake_) return;
    // The callback holds a QPointer, so a tick after the model is destroyed does nothing.
    QPointer<HeroCarouselModel> self(this);
    timer_ = Scheduler::shared().every(kAdvanceSeconds, [self] {
        if (self) self->autoAdvance();
    });
}

bool HeroCarouselModel::timerRunning() const { return timer_ && Scheduler::shared().isPending(*timer_); }

void HeroCarouselModel::setAwake(bool awake) {
    if (awake_ == awake) return;
    awake_ = awake;
    if (!awake_) {
        if (timer_) Scheduler::shared().cancel(*timer_);
        // Clearing timer_ lets startTimer create a new timer on waking, which counts a fresh 7 s.
        timer_.reset();
    } else if (timerWanted_) {
        startTimer();
    }
}

} // namespace quelm
