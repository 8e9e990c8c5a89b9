#pragma once

// What the Switch build page shows, decided without any widget: the stage labels, the duration and
// date texts, the game languages, the game card's rows and badges, and the drop zones' texts.

#include "library/GameScanner.h"
#include "platform/Date.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

namespace quelm {

// ---- the build section

// One row of the stage-label table: a prefix of the build tool's stage name and its English label.
struct StageLabelRow {
    QString prefix;
    QString label;
};
// The 20 rows in the order they are tried; the first whose prefix begins the name wins.
const QList<StageLabelRow>& buildStageLabels();
// The user's label of a stage name: the first matching row's label (translated), with what follows
// the prefix, trimmed of spaces and tabs, in parentheses; a name no row begins is returned unchanged.
QString buildStageLabel(const QString& name);
// A number of seconds as "42 s" or "2 min 05 s" (rounded, halves away from zero; no hour unit). A value
// that is not finite or does not fit a 64-bit whole number once rounded gives the empty text.
QString buildTimeText(double seconds);
// "~2 s left" for an estimate above 1.0 s; the empty text otherwise.
QString timeLeftText(std::optional<double> eta);

// One game language of the options card: the code handed to the build tool and its label.
struct BuildLanguage {
    QString code; // empty: the tool's default
    QString label; // the language's own name; only the default's is translated when shown
};
// The eight languages, in the order offered.
const QList<BuildLanguage>& buildLanguages();
// The label to show for a row of buildLanguages (the first one translated).
QString buildLanguageLabel(const BuildLanguage& language);

// Whether a title id is a Switch 2 one (it begins with "04" in any letter case); no id is not.
bool isSwitch2Title(const std::optional<QString>& titleID);
// Whether the target picker is offered: not for Switch 2 games nor extracted dumps, which build for
// the Mac only.
bool targetPickerEnabled(const std::optional<GameInfo>& game);
// Whether the build button reads "Build at 60 FPS": the game's profile, official or custom, has its
// 60 FPS flag.
bool buildsAt60FPS(const std::optional<GameInfo>& game);

// ---- the game card

// One file row of the game card.
struct FileRow {
    QString icon;
    QString text;
    QString detail; // shown unchanged
    std::optional<bool> ok; // green, red, or neutral when unset
    friend bool operator==(const FileRow&, const FileRow&) = default;
};
// The base row, the update row, and the DLC row when there is DLC. Reads the files' sizes.
QList<FileRow> gameFileRows(const GameInfo& game);

// A small capsule label: its text (shown unchanged) and colour.
struct BadgeSpec {
    QString text;
    QColor color;
    friend bool operator==(const BadgeSpec&, const BadgeSpec&) = default;
};
// The support badges and the status text of a support level.
struct SupportRow {
    BadgeSpec level;
    BadgeSpec frameRate;
    QString status;
};
SupportRow supportRow(const SupportLevel& support);
// The "Switch 2" badge's colour.
QColor switch2BadgeColor();

// ---- the drop zones

// The game zone's first line: the container's file name, else the folder's name.
QString gameZoneName(const GameInfo& game);
// Its second line: what kind of copy the game came from.
QString gameZoneKind(const GameInfo& game);

// ---- the footer

// The date of a checkout check: "at 14:05" for today, "on Oct 17, 2024" for any other day (in the
// interface language's locale and the current time zone; "today" is the shared clock's).
QString nxUpdateDateText(const Date& date);

} // namespace quelm
