#pragma once

// The Consoles tab without any widget: the era filter, which consoles the grid shows and in which
// sections, the tile's engine badge and game count, the emulator that serves a console, stepping
// between console pages, and the two settings the tab keeps.

#include "library/Console.h"
#include "library/GameEntry.h"
#include "switchbuild/BuildStore.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace quelm {

// The era pills, in their order; the raw value is the pill's English text.
enum class Era { all, early, nineties, twoKs, tens };
const QList<Era>& allEras();
// "All", "1970s–80s" (an en dash), "1990s", "2000s", "2010s".
QString rawValue(Era era);
// Whether a year falls in the era: early below 1990, the nineties 1990 to 1999, the 2000s 2000 to
// 2009, the 2010s from 2010 on with no upper bound.
bool eraContains(Era era, int year);

// The settings the tab keeps: "consolesOnlyMine" and "consolesGroupByMaker" (false when absent).
bool consolesOnlyMine();
void setConsolesOnlyMine(bool on);
bool consolesGroupByMaker();
void setConsolesGroupByMaker(bool on);

// The number of games of each console id, in one pass over the library.
QHash<QString, int> consoleGameCounts(const QList<GameEntry>& games);

// What the grid is asked to show.
struct ConsoleFilter {
    Era era = Era::all;
    QString query; // as typed
    bool onlyMine = false;
};

// The text a console is searched by: name, short name, maker and year, folded by searchKey, so that a
// query may run across them ("Sony 2000" finds the PlayStation 2).
QString consoleSearchText(const Console& console);
// The catalogue's consoles that pass the era, then "With my games" (at least one game counted), then
// the search (searchKey of the query, empty for a query of spaces or punctuation, which keeps every
// console), in catalogue order.
QList<Console> visibleConsoles(const ConsoleFilter& filter, const QHash<QString, int>& counts);

// One group of the grid.
struct ConsoleSection {
    QString title; // empty for the single section in release order; else the maker's name
    QList<Console> consoles;
    friend bool operator==(const ConsoleSection&, const ConsoleSection&) = default;
};
// By release: one untitled section. By maker: one section per maker with a visible console, in maker
// order ("Mac" last), each in catalogue order.
QList<ConsoleSection> consoleSections(const QList<Console>& visible, bool byMaker);

// The header's count: "%ld consoles" (translated) with the number shown.
QString consolesCountText(qsizetype shown);
// The empty state: "No console matches “%@”" with the query as typed.
QString noConsoleMatchText(const QString& query);
// The tile's second line: "Sony · 2000", and " · handheld" (translated) for a handheld.
QString consoleCaption(const Console& console);

// The emulator that serves a console now: its id, name and application.
struct ConsoleEmulator {
    QString id;
    QString name;
    QString appPath;
    friend bool operator==(const ConsoleEmulator&, const ConsoleEmulator&) = default;
};
// The console's emulators whose application is found, in the order of its list (ids the emulator
// table lacks are left out).
QList<ConsoleEmulator> installedEmulators(const Console& console);
// The emulator chosen under "emulator.<console id>" when its application is found, else the first
// installed one of the console's list, else nothing. A choice whose application has gone is passed
// over without changing the setting.
std::optional<ConsoleEmulator> effectiveEmulator(const Console& console);
// Stores the choice under "emulator.<console id>".
void chooseEmulator(const Console& console, const QString& emulatorID);

// The tile's engine badge.
struct EngineBadge {
    QString text; // translated
    QColor color;
    friend bool operator==(const EngineBadge&, const EngineBadge&) = default;
};
// "Native" blue where the native build's tool chain exists (`nativeToolChain`), else "Not on this system"
// grey; "Ready" green or "Emulator needed" amber; "Not available yet" grey; "Mac apps" blue.
EngineBadge engineBadge(const Console& console, bool nativeToolChain = kNativeToolChainHere);

// Previous and next walk the whole catalogue and wrap; a console the catalogue does not hold counts
// from position 0.
Console previousConsole(const Console& console);
Console nextConsole(const Console& console);

// The one console Return opens: the visible console when exactly one is shown.
std::optional<Console> soleConsole(const QList<Console>& visible);

} // namespace quelm
