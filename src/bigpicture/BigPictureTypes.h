#pragma once

// The values Big Picture's state is made of: its sections, the top bar's focusable items, a shelf of
// games and the selection on it, the game page's tabs and rows, the settings rows and one hint.

#include "emulators/FPSPatch.h"
#include "library/GameEntry.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace quelm {

// The library sections, in tab and LB/RB order.
enum class BPSection { games, favorites, profile, social, settings };
inline constexpr std::array<BPSection, 5> kAllSections = {BPSection::games, BPSection::favorites, BPSection::profile,
                                                          BPSection::social, BPSection::settings};
// The English title of a section (translate when drawn) and its symbol.
QString sectionTitleText(BPSection section);
QString sectionIcon(BPSection section);
// The section's name in code ("games", …), for logs and object names.
QString sectionName(BPSection section);

// A focusable item of the top bar: a section's tab, the console filter, the exit chip, the power chip.
struct BPTopItem {
    enum class Kind { tab, picker, exit, power };
    Kind kind = Kind::tab;
    BPSection section = BPSection::games; // meaningful for `tab` only

    static BPTopItem tab(BPSection s) { return {Kind::tab, s}; }
    static BPTopItem picker() { return {Kind::picker}; }
    static BPTopItem exit() { return {Kind::exit}; }
    static BPTopItem power() { return {Kind::power}; }

    friend bool operator==(const BPTopItem& a, const BPTopItem& b) {
        return a.kind == b.kind && (a.kind != Kind::tab || a.section == b.section);
    }
};

// One row of games: the Games section's ("games:all", "games:<console id>") or the favourites ("fav").
struct Shelf {
    QString id;
    QString title; // translated
    QList<GameEntry> games; // in display order
};

// The selected game: its shelf, its position there and the game itself.
struct Selection {
    Shelf shelf;
    int position = 0;
    GameEntry game;
};

// The game page's tabs, top-row items and Play-tab rows.
enum class BPTab { play, controller, stats, info };
enum class BPLaunchRow { play, quality, fps, hud };
struct BPLaunchTop {
    enum class Kind { tab, prev, next, exit };
    Kind kind = Kind::tab;
    BPTab tab = BPTab::play;
    friend bool operator==(const BPLaunchTop& a, const BPLaunchTop& b) {
        return a.kind == b.kind && (a.kind != Kind::tab || a.tab == b.tab);
    }
};
using BPLaunchStatus = FPSPatch::Status;

// The eight rows of the settings section, in page order.
enum class BPSettingRow { language, tileSize, quality, fps60, intro, banner, guide, more };
inline constexpr int kSettingRowCount = 8;

// An entry of the console-filter picker: a console id (none: every console) and its number of games.
struct PickerEntry {
    std::optional<QString> console;
    int count = 0;
    friend bool operator==(const PickerEntry&, const PickerEntry&) = default;
};

// The update on offer as the update overlay shows it: the release and the updater's phase now.
struct BPUpdateOffer {
    enum class Phase { downloading, failed, idle, checking, upToDate, available, installing };
    QString version;
    QStringList notes;
    Phase phase = Phase::available;
    std::optional<double> fraction; // downloading only
    QString message; // failed only
    QString installedVersion; // the running program's version
    std::optional<QString> installBlocked; // why this copy cannot install it (translated): no install offered
    friend bool operator==(const BPUpdateOffer&, const BPUpdateOffer&) = default;
};

// The label of a cover size, the size clamped to 0...2 ("Small covers", "Medium covers", "Large
// covers"; English, translate when drawn).
QString coverSizeLabel(qint64 size);

// One entry of the hints row: the button label(s) as drawn ("A", "LB RB") and the translated text.
struct BPHint {
    QString button;
    QString text;
    friend bool operator==(const BPHint&, const BPHint&) = default;
};

} // namespace quelm
