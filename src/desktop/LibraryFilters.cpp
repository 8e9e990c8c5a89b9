/*
 * Defines the sort orders and filters of the library grid and sidebar, their stored choices, and
 * LibraryQueries, which caches query results over the library. The free functions filter and sort
 * copies of entries directly. LibraryQueries does the same work over library positions, using
 * per-game search keys and console ranks in a Derived record. That record is built on first use
 * and dropped when the library's games change. Generation counters tag every cached result, and a
 * cache is reused only while its generations and query still match. Search keys and collation sort
 * keys are kept per title in one static store for the whole run.
 */
#include "desktop/LibraryFilters.h"

#include "l10n/Localization.h"
#include "library/LibraryOrder.h"
#include "library/LibraryStore.h"
#include "library/PlaySessions.h"
#include "library/TitleText.h"
#include "platform/RawValues.h"
#include "platform/UserDefaults.h"

#include <QCollator>
#include <algorithm>
#include <numeric>
#include <unordered_map>

namespace quelm {

// =====================================================================================================
// Sort orders
// =====================================================================================================

const QList<GameSort>& allGameSorts() {
    // The order in which the sort choices are listed.
    static const QList<GameSort> sorts = {GameSort::title, GameSort::recent, GameSort::added, GameSort::played,
                                          GameSort::console};
    return sorts;
}

namespace {
// Each sort paired with the text stored in user defaults; the console sort's stored text differs
// from its label.
constexpr RawName<GameSort> kGameSortNames[] = {
    {GameSort::title, u"Name (A–Z)"},   {GameSort::recent, u"Recently played"}, {GameSort::added, u"Recently added"},
    {GameSort::played, u"Most played"}, {GameSort::console, u"Console"},
};
} // namespace

QString rawValue(GameSort sort) { return rawValueIn(kGameSortNames, sort); }

std::optional<GameSort> gameSortFromRawValue(QStringView raw) { return fromRawValueIn(kGameSortNames, raw); }

QString label(GameSort sort) {
    switch (sort) {
    case GameSort::title: return localized(QStringLiteral("Name (A–Z)"));
    case GameSort::recent: return localized(QStringLiteral("Recently played"));
    case GameSort::added: return localized(QStringLiteral("Recently added"));
    case GameSort::played: return localized(QStringLiteral("Most played"));
    case GameSort::console: return localized(QStringLiteral("By console (oldest first)"));
    }
    return {};
}

QString icon(GameSort sort) {
    switch (sort) {
    case GameSort::title: return QStringLiteral("textformat");
    case GameSort::recent: return QStringLiteral("clock.arrow.circlepath");
    case GameSort::added: return QStringLiteral("plus.circle");
    case GameSort::played: return QStringLiteral("flame");
    case GameSort::console: return QStringLiteral("calendar");
    }
    return {};
}

GameSort storedGameSort() {
    const std::optional<QString> raw = UserDefaults::standard().string(QString::fromLatin1(kGameSortKey));
    // A missing or unrecognised stored value falls back to title order.
    return raw ? gameSortFromRawValue(*raw).value_or(GameSort::title) : GameSort::title;
}

void storeGameSort(GameSort sort) { UserDefaults::standard().set(QString::fromLatin1(kGameSortKey), rawValue(sort)); }

namespace {

// The catalogue position of a console id; the catalogue's size for an id it lacks.
qsizetype consolePosition(const PackedText& id) {
    static const QHash<PackedText, qsizetype> positions = [] {
        QHash<PackedText, qsizetype> p;
        const QList<Console>& catalog = Console::catalog();
        // Walking the catalogue backwards means an id listed twice keeps its first position, since
        // a later insert replaces the value.
        for (qsizetype i = catalog.size() - 1; i >= 0; --i) p.insert(catalog[i].id, i);
        return p;
    }();
    // An id the catalogue lacks gets the catalogue's size, so it sorts after every known console;
    // the sidebar sections skip it.
    return positions.value(id, Console::catalog().size());
}

double lastPlayedSeconds(const GameEntry& game) {
    // A game never played gets minus infinity, so it sorts after every played game in the
    // newest-first order.
    return game.lastPlayed ? game.lastPlayed->secondsSinceReference : -std::numeric_limits<double>::infinity();
}

} // namespace

bool precedes(GameSort sort, const GameEntry& a, const GameEntry& b) {
    switch (sort) {
    case GameSort::title: return titleLessThan(a.title, b.title);
    case GameSort::recent: {
        const double la = lastPlayedSeconds(a), lb = lastPlayedSeconds(b);
        if (la != lb) return la > lb;
        // Ties in last-played time are broken by plain text comparison of the titles, not by the
        // collator.
        return plainTextCompare(a.title, b.title) < 0;
    }
    // This has no tie-breaker; the stable sorts keep equal times in their input order.
    case GameSort::added: return a.addedAt.secondsSinceReference > b.addedAt.secondsSinceReference;
    case GameSort::played: {
        // A missing play time counts as zero, so unplayed games sort last.
        const double pa = a.playSeconds.value_or(0), pb = b.playSeconds.value_or(0);
        if (pa != pb) return pa > pb;
        return titleLessThan(a.title, b.title);
    }
    case GameSort::console: {
        const qsizetype ca = consolePosition(a.consoleID), cb = consolePosition(b.consoleID);
        if (ca != cb) return ca < cb;
        return titleLessThan(a.title, b.title);
    }
    }
    return false;
}

// =====================================================================================================
// Filters
// =====================================================================================================

bool ListFilter::keeps(const GameEntry& game) const {
    switch (kind) {
    case Kind::all: return true;
    case Kind::favorites: return game.isFavorite();
    // A game without a status is kept by no status filter.
    case Kind::status: return game.status && *game.status == status;
    }
    return false;
}

size_t qHash(const ListFilter& filter, size_t seed) noexcept {
    // The status enters the hash only for status filters, so filters of other kinds hash by kind
    // alone, whatever their status field holds.
    return ::qHash(int(filter.kind) * 8 + (filter.kind == ListFilter::Kind::status ? int(filter.status) : 0), seed);
}

namespace {

// The search filter of the grid: an empty text keeps all; otherwise the title's key must contain the
// text's key, and an empty key is contained in nothing.
struct GridSearch {
    explicit GridSearch(const QString& text)
        : active(!text.isEmpty()),
          key(searchKey(text)) {}
    // An empty text keeps every title. A non-empty text whose key is empty keeps none.
    bool keeps(const QString& titleKey) const { return !active || (!key.isEmpty() && titleKey.contains(key)); }
    bool active;
    QString key;
};

} // namespace

QList<GameEntry> visibleGames(const QList<GameEntry>& games, const GridQuery& query) {
    const GridSearch search(query.search);
    QList<GameEntry> out;
    for (const GameEntry& game : games) {
        if (query.console && game.consoleID != *query.console) continue;
        if (!query.list.keeps(game)) continue;
        // The title's search key is recomputed here on every call; LibraryQueries reads stored
        // ones instead.
        if (search.active && !search.keeps(searchKey(game.title.toString()))) continue;
        out.append(game);
    }
    // The sort is stable, so games that compare equal keep their library order.
    std::stable_sort(out.begin(), out.end(),
                     [sort = query.sort](const GameEntry& a, const GameEntry& b) { return precedes(sort, a, b); });
    return out;
}

QList<Console> offeredConsoles(const QList<GameEntry>& games) {
    QSet<QString> ids;
    for (const GameEntry& game : games) ids.insert(game.consoleID.toString());
    QList<Console> out;
    for (const Console& console : Console::catalog())
        if (ids.contains(console.id)) out.append(console);
    return out;
}

qsizetype ChipCounts::of(GameStatus status) const {
    switch (status) {
    case GameStatus::playing: return playing;
    case GameStatus::backlog: return backlog;
    case GameStatus::completed: return completed;
    }
    return 0;
}

ChipCounts chipCounts(const QList<GameEntry>& games) {
    ChipCounts counts;
    for (const GameEntry& game : games) {
        if (game.isFavorite()) ++counts.favorites;
        // Games without a status count only toward favourites.
        if (!game.status) continue;
        switch (*game.status) {
        case GameStatus::playing: ++counts.playing; break;
        case GameStatus::backlog: ++counts.backlog; break;
        case GameStatus::completed: ++counts.completed; break;
        }
    }
    return counts;
}

// =====================================================================================================
// The sidebar
// =====================================================================================================

const QList<SidebarFilter>& allSidebarFilters() {
    static const QList<SidebarFilter> filters = {SidebarFilter::all, SidebarFilter::favorites, SidebarFilter::recent};
    return filters;
}

namespace {
constexpr RawName<SidebarFilter> kSidebarFilterNames[] = {
    {SidebarFilter::all, u"all"},
    {SidebarFilter::favorites, u"favorites"},
    {SidebarFilter::recent, u"recent"},
};
} // namespace

QString rawValue(SidebarFilter filter) { return rawValueIn(kSidebarFilterNames, filter); }

std::optional<SidebarFilter> sidebarFilterFromRawValue(QStringView raw) {
    return fromRawValueIn(kSidebarFilterNames, raw);
}

QString label(SidebarFilter filter) {
    switch (filter) {
    case SidebarFilter::all: return localized(QStringLiteral("All"));
    case SidebarFilter::favorites: return localized(QStringLiteral("Favorites"));
    case SidebarFilter::recent: return localized(QStringLiteral("Recent"));
    }
    return {};
}

QString icon(SidebarFilter filter) {
    switch (filter) {
    case SidebarFilter::all: return QStringLiteral("square.stack.fill");
    case SidebarFilter::favorites: return QStringLiteral("heart.fill");
    case SidebarFilter::recent: return QStringLiteral("clock.fill");
    }
    return {};
}

SidebarFilter storedSidebarFilter() {
    const std::optional<QString> raw = UserDefaults::standard().string(QString::fromLatin1(kSidebarFilterKey));
    return raw ? sidebarFilterFromRawValue(*raw).value_or(SidebarFilter::all) : SidebarFilter::all;
}

void storeSidebarFilter(SidebarFilter filter) {
    UserDefaults::standard().set(QString::fromLatin1(kSidebarFilterKey), rawValue(filter));
}

namespace {

bool passesSidebarFilter(const GameEntry& game, const QSet<QUuid>& running, SidebarFilter filter) {
    switch (filter) {
    case SidebarFilter::all: return true;
    case SidebarFilter::favorites: return game.isFavorite();
    // Running games count as recent even before they have a last-played date.
    case SidebarFilter::recent: return game.lastPlayed.has_value() || running.contains(game.id);
    }
    return false;
}

} // namespace

QList<GameEntry> matchingGames(const QList<GameEntry>& games, const QSet<QUuid>& running, SidebarFilter filter,
                               const QString& search) {
    // Unlike the grid's search, an empty key here filters nothing.
    const QString key = searchKey(search);
    QList<GameEntry> out;
    for (const GameEntry& game : games) {
        if (!passesSidebarFilter(game, running, filter)) continue;
        if (!key.isEmpty() && !searchKey(game.title.toString()).contains(key)) continue;
        out.append(game);
    }
    return out;
}

QList<ConsoleGames> sidebarSections(const QList<GameEntry>& matching, SidebarFilter filter) {
    QHash<QString, QList<GameEntry>> byConsole;
    // Games are grouped per console id; the catalogue loop below drops groups for ids it lacks.
    for (const GameEntry& game : matching) byConsole[game.consoleID.toString()].append(game);
    QList<ConsoleGames> out;
    for (const Console& console : Console::catalog()) {
        auto it = byConsole.find(console.id);
        if (it == byConsole.end()) continue;
        QList<GameEntry> games = *it;
        // Recent sections use last-played order and the others use title order, both stable.
        if (filter == SidebarFilter::recent)
            std::stable_sort(games.begin(), games.end(), lastPlayedOrder);
        else
            std::stable_sort(games.begin(), games.end(), titleOrder);
        out.append({console, games});
    }
    return out;
}

// =====================================================================================================
// Kept results
// =====================================================================================================

// What the orders and the search need of each game, by position in the library, and what is kept per
// title across changes.
struct LibraryQueries::Derived {
    QList<QString> searchKeys; // per game
    QList<qsizetype> consoleRanks; // per game
    QList<qsizetype> titleRanks; // per game; equal titles share a rank; empty until asked for
    QList<qsizetype> plainRanks; // per game, plain text order of the titles; empty until asked for
};

namespace {

// Search keys and title sort keys kept per title for the whole run of a query object.
struct TitleKeys {
    // The collator is built when the store is first used.
    QCollator collator = titleCollatorFor(titleLocale());
    // Keyed by the games' own texts: a key shares its title's record instead of holding a copy.
    QHash<PackedText, QString> search;
    std::unordered_map<PackedText, QCollatorSortKey> sort;

    const QString& searchKeyOf(const PackedText& title) {
        auto it = search.find(title);
        // Keys are added but never removed, so the store grows with each distinct title seen
        // during the run.
        if (it == search.end()) it = search.insert(title, searchKey(title.toString()));
        return *it;
    }
    const QCollatorSortKey& sortKeyOf(const PackedText& title) {
        auto it = sort.find(title);
        // emplace returns an iterator-and-flag pair; first is the new entry.
        if (it == sort.end()) it = sort.emplace(title, collator.sortKey(title.toString())).first;
        return it->second;
    }
};

TitleKeys& titleKeys() {
    // Function-local static shared by every LibraryQueries object.
    static TitleKeys keys;
    return keys;
}

// Ranks of the games in an order given by `less` on positions; positions that compare equal share a rank.
template <typename Less>
QList<qsizetype> ranksBy(qsizetype count, Less less) {
    QList<qsizetype> order(count);
    std::iota(order.begin(), order.end(), 0);
    // The positions are sorted stably; a position gets a new rank, equal to its place in the
    // order, only when it strictly follows the one before. For titles B, A, A the order is 1, 2, 0
    // and the ranks are [2, 0, 0].
    std::stable_sort(order.begin(), order.end(), less);
    QList<qsizetype> ranks(count);
    qsizetype rank = 0;
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0 && less(order[i - 1], order[i])) rank = i;
        ranks[order[i]] = rank;
    }
    return ranks;
}

} // namespace

LibraryQueries::LibraryQueries(const LibraryStore& library, QObject* parent)
    : QObject(parent),
      library_(library) {
    // Any change to the library's games invalidates every cache through the gamesChanged slot.
    connect(&library, &LibraryStore::gamesChanged, this, &LibraryQueries::gamesChanged);
    // A change in the running games bumps only runningGeneration_, which only the sidebar cache
    // checks.
    connect(&library.sessions(), &PlaySessions::runningChanged, this, [this] { ++runningGeneration_; });
}

LibraryQueries::~LibraryQueries() = default;

void LibraryQueries::gamesChanged() {
    // Bumping the generation invalidates the visible, summary and sidebar caches. Dropping
    // derived_ also drops its ranks; they are rebuilt on next use.
    ++generation_;
    derived_.reset();
}

const LibraryQueries::Derived& LibraryQueries::derived() {
    if (derived_) return *derived_;
    derived_ = std::make_unique<Derived>();
    const QList<GameEntry>& games = library_.games();
    TitleKeys& keys = titleKeys();
    derived_->searchKeys.reserve(games.size());
    derived_->consoleRanks.reserve(games.size());
    for (const GameEntry& game : games) {
        // Search keys come from the shared per-title store, so titles seen before cost no new key.
        derived_->searchKeys.append(keys.searchKeyOf(game.title));
        derived_->consoleRanks.append(consolePosition(game.consoleID));
    }
    return *derived_;
}

namespace {

const QList<qsizetype>& titleRanksOf(QList<qsizetype>& ranks, const QList<GameEntry>& games) {
    // A matching size means the ranks were already built for this Derived, which is replaced on
    // every games change.
    if (ranks.size() == games.size()) return ranks;
    TitleKeys& keys = titleKeys();
    std::vector<const QCollatorSortKey*> sortKeys;
    sortKeys.reserve(games.size());
    // References to unordered_map values stay valid when later keys are inserted, so these
    // pointers survive the loop.
    for (const GameEntry& game : games) sortKeys.push_back(&keys.sortKeyOf(game.title));
    // Titles with equal collation keys share a rank.
    ranks = ranksBy(games.size(), [&](qsizetype a, qsizetype b) { return sortKeys[a]->compare(*sortKeys[b]) < 0; });
    return ranks;
}

const QList<qsizetype>& plainRanksOf(QList<qsizetype>& ranks, const QList<GameEntry>& games) {
    if (ranks.size() == games.size()) return ranks;
    std::vector<QList<uint>> texts;
    texts.reserve(games.size());
    for (const GameEntry& game : games)
        texts.push_back(game.title.toString().normalized(QString::NormalizationForm_C).toUcs4());
    ranks = ranksBy(games.size(), [&](qsizetype a, qsizetype b) {
        return std::lexicographical_compare(texts[a].cbegin(), texts[a].cend(), texts[b].cbegin(), texts[b].cend());
    });
    return ranks;
}

} // namespace

const QList<qsizetype>& LibraryQueries::visible(const GridQuery& query) {
    // A hit needs both the same games generation and an equal query.
    if (visible_.generation == generation_ && visible_.query == query) return visible_.rows;
    const QList<GameEntry>& games = library_.games();
    // Makes sure derived_ exists before it is dereferenced below.
    derived();
    Derived& d = *derived_;
    const GridSearch search(query.search);
    QList<qsizetype> rows;
    for (qsizetype i = 0; i < games.size(); ++i) {
        const GameEntry& game = games[i];
        if (query.console && game.consoleID != *query.console) continue;
        if (!query.list.keeps(game)) continue;
        if (!search.keeps(d.searchKeys[i])) continue;
        rows.append(i);
    }
    // rows holds library positions, so every comparator below reads per-game data by position.
    auto sortRows = [&rows](auto less) { std::stable_sort(rows.begin(), rows.end(), less); };
    switch (query.sort) {
    case GameSort::title: {
        // Precomputed collation ranks turn each title comparison into two integer reads.
        const auto& ranks = titleRanksOf(d.titleRanks, games);
        sortRows([&](qsizetype a, qsizetype b) { return ranks[a] < ranks[b]; });
        break;
    }
    case GameSort::recent: {
        const auto& ranks = plainRanksOf(d.plainRanks, games);
        sortRows([&](qsizetype a, qsizetype b) {
            const double la = lastPlayedSeconds(games[a]), lb = lastPlayedSeconds(games[b]);
            if (la != lb) return la > lb;
            return ranks[a] < ranks[b];
        });
        break;
    }
    // This has no tie-breaker; the stable sort leaves equal times in library order.
    case GameSort::added:
        sortRows([&](qsizetype a, qsizetype b) {
            return games[a].addedAt.secondsSinceReference > games[b].addedAt.secondsSinceReference;
        });
        break;
    case GameSort::played: {
        const auto& ranks = titleRanksOf(d.titleRanks, games);
        sortRows([&](qsizetype a, qsizetype b) {
            const double pa = games[a].playSeconds.value_or(0), pb = games[b].playSeconds.value_or(0);
            if (pa != pb) return pa > pb;
            return ranks[a] < ranks[b];
        });
        break;
    }
    case GameSort::console: {
        const auto& ranks = titleRanksOf(d.titleRanks, games);
        sortRows([&](qsizetype a, qsizetype b) {
            if (d.consoleRanks[a] != d.consoleRanks[b]) return d.consoleRanks[a] < d.consoleRanks[b];
            return ranks[a] < ranks[b];
        });
        break;
    }
    }
    // The result is stored under the current generation and query for the next call.
    visible_.generation = generation_;
    visible_.query = query;
    visible_.rows = std::move(rows);
    return visible_.rows;
}

QList<GameEntry> LibraryQueries::visibleGames(const GridQuery& query) {
    const QList<GameEntry>& games = library_.games();
    QList<GameEntry> out;
    // Copies the entries in the cached visible order.
    for (qsizetype i : visible(query)) out.append(games[i]);
    return out;
}

const QList<Console>& LibraryQueries::offeredConsoles() {
    // Consoles and chip counts are recomputed together whenever the games generation has moved.
    if (summary_.generation != generation_) {
        summary_.consoles = quelm::offeredConsoles(library_.games());
        summary_.counts = quelm::chipCounts(library_.games());
        summary_.generation = generation_;
    }
    return summary_.consoles;
}

const ChipCounts& LibraryQueries::chipCounts() {
    // Called for its side effect: it refreshes summary_ when stale, and with it the counts.
    offeredConsoles();
    return summary_.counts;
}

const QList<SidebarSection>& LibraryQueries::sections(SidebarFilter filter, const QString& search) {
    // The sidebar cache also checks runningGeneration_, because the recent filter reads the
    // running set.
    if (sidebar_.generation == generation_ && sidebar_.runningGeneration == runningGeneration_ &&
        sidebar_.filter == filter && sidebar_.search == search)
        return sidebar_.sections;
    const QList<GameEntry>& games = library_.games();
    derived();
    Derived& d = *derived_;
    const QString key = searchKey(search);
    const QSet<QUuid>& running = library_.sessions().running();
    // Positions per catalogue console, in library order.
    const qsizetype catalogSize = Console::catalog().size();
    // One bucket per catalogue console, indexed by console rank, so sections come out in catalogue
    // order.
    QList<QList<qsizetype>> byConsole(catalogSize);
    for (qsizetype i = 0; i < games.size(); ++i) {
        // Games whose console the catalogue lacks have rank equal to the catalogue size and get no
        // section.
        if (d.consoleRanks[i] >= catalogSize) continue;
        if (!passesSidebarFilter(games[i], running, filter)) continue;
        if (!key.isEmpty() && !d.searchKeys[i].contains(key)) continue;
        byConsole[d.consoleRanks[i]].append(i);
    }
    // The recent filter needs no title ranks, so it skips building them; a null pointer marks that
    // case.
    const QList<qsizetype>* ranks = filter == SidebarFilter::recent ? nullptr : &titleRanksOf(d.titleRanks, games);
    QList<SidebarSection> out;
    for (qsizetype c = 0; c < catalogSize; ++c) {
        QList<qsizetype>& rows = byConsole[c];
        if (rows.isEmpty()) continue;
        if (ranks)
            std::stable_sort(rows.begin(), rows.end(),
                             [&](qsizetype a, qsizetype b) { return (*ranks)[a] < (*ranks)[b]; });
        else
            std::stable_sort(rows.begin(), rows.end(),
                             [&](qsizetype a, qsizetype b) { return lastPlayedOrder(games[a], games[b]); });
        out.append({Console::catalog()[c], GamePlaces(library_, rows)});
    }
    // The whole result is kept with its generations, filter and search text.
    sidebar_ = {generation_, runningGeneration_, filter, search, std::move(out)};
    return sidebar_.sections;
}

} // namespace quelm
