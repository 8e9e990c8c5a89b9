#pragma once

// Which games the Games tab shows and in which order, the counts of its chips, the consoles offered as
// chips, and the sidebar's matching and console sections. Plain computations over the library's games,
// with LibraryQueries keeping their results until the library or the inputs change.

#include "desktop/GamePlaces.h"
#include "library/Console.h"
#include "library/GameEntry.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

namespace quelm {

class LibraryStore;

// ---- Sort orders ------------------------------------------------------------------------------------

// The grid's sort orders, in the order of the sort popover.
enum class GameSort { title, recent, added, played, console };

const QList<GameSort>& allGameSorts();
// The stored form: "Name (A–Z)" (with an en dash), "Recently played", "Recently added", "Most played",
// "Console".
QString rawValue(GameSort sort);
// The case whose raw value is exactly `raw`; nothing for any other text.
std::optional<GameSort> gameSortFromRawValue(QStringView raw);
// The label shown, translated ("By console (oldest first)" for console, else the raw value).
QString label(GameSort sort);
// The symbol of the popover row.
QString icon(GameSort sort);

// The user default "gameSort": the stored case, title when absent or not a raw value.
inline constexpr const char* kGameSortKey = "gameSort";
GameSort storedGameSort();
void storeGameSort(GameSort sort);

// True when `a` is placed before `b` under `sort` (used with a stable sort: equal games keep their
// library order). Title comparisons are the localised, case-insensitive title order; the recent order
// breaks ties by the plain comparison of the titles; the console order places console ids the
// catalogue lacks after every catalogue console.
bool precedes(GameSort sort, const GameEntry& a, const GameEntry& b);

// ---- Filters ----------------------------------------------------------------------------------------

// The list chips: every game, the favourites, or the games on one list.
struct ListFilter {
    enum class Kind { all, favorites, status };
    Kind kind = Kind::all;
    GameStatus status = GameStatus::playing; // read only for Kind::status

    static ListFilter all() { return {}; }
    static ListFilter favorites() { return {Kind::favorites, GameStatus::playing}; }
    static ListFilter withStatus(GameStatus s) { return {Kind::status, s}; }
    bool keeps(const GameEntry& game) const;

    friend bool operator==(const ListFilter& a, const ListFilter& b) {
        return a.kind == b.kind && (a.kind != Kind::status || a.status == b.status);
    }
};
size_t qHash(const ListFilter& filter, size_t seed = 0) noexcept;

// What decides the grid: the console chip (none: all consoles), the list chip, the search text and the
// sort order.
struct GridQuery {
    std::optional<QString> console;
    ListFilter list;
    QString search;
    GameSort sort = GameSort::title;

    friend bool operator==(const GridQuery&, const GridQuery&) = default;
};

// The games the grid shows, in grid order: the console filter, the list filter, the search (an empty
// search keeps all; a search without letters or digits keeps none; otherwise the title's search key
// must contain the search's), then a stable sort by `precedes`.
QList<GameEntry> visibleGames(const QList<GameEntry>& games, const GridQuery& query);

// The catalogue consoles that games of the library belong to, in catalogue order.
QList<Console> offeredConsoles(const QList<GameEntry>& games);

// The counts of the list chips, over the whole library.
struct ChipCounts {
    qsizetype favorites = 0;
    qsizetype playing = 0;
    qsizetype backlog = 0;
    qsizetype completed = 0;
    qsizetype of(GameStatus status) const;

    friend bool operator==(const ChipCounts&, const ChipCounts&) = default;
};
ChipCounts chipCounts(const QList<GameEntry>& games);

// ---- The sidebar ------------------------------------------------------------------------------------

// The sidebar's filter buttons, in their order.
enum class SidebarFilter { all, favorites, recent };
const QList<SidebarFilter>& allSidebarFilters();
QString rawValue(SidebarFilter filter); // "all", "favorites", "recent"
std::optional<SidebarFilter> sidebarFilterFromRawValue(QStringView raw);
QString label(SidebarFilter filter); // translated "All", "Favorites", "Recent"
QString icon(SidebarFilter filter);

// The user default "librarySidebarFilter": the stored case, all when absent or not a raw value.
inline constexpr const char* kSidebarFilterKey = "librarySidebarFilter";
SidebarFilter storedSidebarFilter();
void storeSidebarFilter(SidebarFilter filter);

// The games passing the sidebar's filter (recent: played once, or running now) and search (an empty
// search key passes every game), in library order.
QList<GameEntry> matchingGames(const QList<GameEntry>& games, const QSet<QUuid>& running, SidebarFilter filter,
                               const QString& search);

// One console's games among given games.
struct ConsoleGames {
    Console console;
    QList<GameEntry> games;
};
// The matching games grouped by catalogue console in catalogue order, consoles without games left out,
// each section in last-played order under the recent filter and in title order otherwise (stable).
// Games of consoles the catalogue lacks are in no section.
QList<ConsoleGames> sidebarSections(const QList<GameEntry>& matching, SidebarFilter filter);

// One console section of the sidebar as LibraryQueries keeps it: the games as places in the library.
struct SidebarSection {
    Console console;
    GamePlaces games;

    // The same console and the same games in the same order.
    friend bool operator==(const SidebarSection& a, const SidebarSection& b) {
        return a.console.id == b.console.id && a.games.sameGames(b.games);
    }
};

// ---- Kept results -----------------------------------------------------------------------------------

// The grid's and the sidebar's results over one library, each computed once and kept until the
// library's games (or, for the sidebar, its running games) change or other inputs are asked for. The
// title order and search keys of the games are kept per title, so a change of the library works out
// only the titles it has not seen. Main thread.
class LibraryQueries : public QObject {
    Q_OBJECT
public:
    explicit LibraryQueries(const LibraryStore& library, QObject* parent = nullptr);
    ~LibraryQueries() override;

    // Positions in the library's games, in grid order.
    const QList<qsizetype>& visible(const GridQuery& query);
    QList<GameEntry> visibleGames(const GridQuery& query);
    const QList<Console>& offeredConsoles();
    const ChipCounts& chipCounts();
    const QList<SidebarSection>& sections(SidebarFilter filter, const QString& search);

    // Bumped on every change of the library's games.
    quint64 generation() const { return generation_; }

private:
    struct Derived; // per-game keys, rebuilt after a change
    const Derived& derived();
    void gamesChanged();

    const LibraryStore& library_;
    quint64 generation_ = 0;
    std::unique_ptr<Derived> derived_;

    struct {
        quint64 generation = ~quint64(0);
        GridQuery query;
        QList<qsizetype> rows;
    } visible_;
    struct {
        quint64 generation = ~quint64(0);
        QList<Console> consoles;
        ChipCounts counts;
    } summary_;
    struct {
        quint64 generation = ~quint64(0);
        quint64 runningGeneration = ~quint64(0);
        SidebarFilter filter = SidebarFilter::all;
        QString search;
        QList<SidebarSection> sections;
    } sidebar_;
    quint64 runningGeneration_ = 0;
};

} // namespace quelm
