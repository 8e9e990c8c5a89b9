#pragma once

// What the desktop game page shows and decides, apart from its drawing: the tabs and their stored
// choice, the page's accent, the header's two text lines, the list menu and the cover entries.

#include "library/AppState.h"
#include "library/GameEntry.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

namespace quelm {

class LibraryStore;

// The tabs of a game's page, in the order of the tab strip.
enum class DetailTab { play, controller, stats, info };

// "play", "controller", "stats", "info": the stored form.
QString rawValue(DetailTab tab);
// Exactly one of the four raw values (case-sensitive); anything else, or nothing, reads as play.
DetailTab detailTabFromRaw(const std::optional<QString>& raw);
const QList<DetailTab>& allDetailTabs();
// "Play", "Controller", "Stats", "Info & files" (translated) and the tab's symbol.
QString detailTabTitle(DetailTab tab);
QString detailTabSymbol(DetailTab tab);

// One choice for every game page: the tab chosen on one page is the next page's first tab, also after
// a restart. Kept in the user defaults under "gamePageTab".
inline constexpr const char* kGamePageTabKey = "gamePageTab";
DetailTab storedDetailTab();
void storeDetailTab(DetailTab tab);

// The page's accent: the tint of the game's loaded cover, else the console maker's colour, else blue.
QColor gamePageAccent(const std::optional<QColor>& coverTint, const QString& consoleID);

// The header's first line: "" for an unknown console; "Native Mac app, no emulator" for a console
// rebuilt natively or a path ending exactly in ".app"; else "No emulator installed yet" or
// "Runs with %@" with the emulator that would run it now. Translated.
QString emulatorLine(const GameEntry& game);
// "Last played %@" with the date relative to now, else "Never played yet". Translated.
QString lastPlayedLine(const GameEntry& game);

// The play-time and session tiles' values: durationText of the play time, the count in plain digits.
QString playTimeValue(const GameEntry& game);
QString sessionsValue(const GameEntry& game);

// A title beside a symbol.
struct TitledSymbol {
    QString title; // translated
    QString symbol;
    friend bool operator==(const TitledSymbol&, const TitledSymbol&) = default;
};

// The list menu's label: "Add to a list" with "plus" off every list, else the list's name and symbol.
TitledSymbol listMenuLabel(const std::optional<GameStatus>& status);
// One entry per list (playing, backlog, completed): its name, with "checkmark" for the list the game
// is on, else the list's own symbol.
struct ListMenuItem {
    GameStatus status;
    TitledSymbol label;
};
QList<ListMenuItem> listMenuItems(const std::optional<GameStatus>& status);
// Off every list: the game's status unset and saved; nothing when the library no longer holds it.
void removeFromLists(LibraryStore& library, const QUuid& id);

// The cover entries, one list for the cover button's menu, the banner's context menu, the More menu
// and the Info & files tab.
enum class CoverMenuAction { choose, frame, reset };
struct CoverMenuItem {
    CoverMenuAction action;
    TitledSymbol label;
    friend bool operator==(const CoverMenuItem&, const CoverMenuItem&) = default;
};
// "Choose my own cover" (or "Change cover" with an own cover), "Frame the cover" with an own cover
// whose kept source file exists, "Go back to the automatic cover" with an own cover.
QList<CoverMenuItem> coverMenuItems(bool hasUserCover, bool sourceExists);
// The same for a game, its files looked at now.
QList<CoverMenuItem> coverMenuItems(const QUuid& gameID);

// "Report a problem with this game": a new request about the game, category game, empty note.
ReportRequest gameReportRequest(const QUuid& gameID);

// Whether a file or folder is at the game's path now.
bool gameFilePresent(const GameEntry& game);

} // namespace quelm
