#pragma once

// What the guide's views show, worked out without widgets: the capsule's frame and its counters, the
// hint banner's frame, the accent of a game, the statistics, the info rows and the hints of each page.

#include "library/GameEntry.h"
#include "platform/Date.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

namespace quelm {

class ArtworkStore;
struct GuideHUD;
enum class GuideItem;
enum class GuidePage;

// Elapsed time as the guide shows it: "m:ss", or "h:mm:ss" from an hour on; the seconds are truncated
// and a negative value reads 0:00. Not translated.
QString sessionTimeText(double seconds);

// The capsule's seconds counter: the whole seconds from `since` to `at` (truncated, never below 0).
long long hudCounterSeconds(const Date& since, const Date& at);
// The countdown to a forced close: the whole seconds left (never below 0), or nothing once 2 s have
// passed since the close was due.
std::optional<long long> hudCountdownSeconds(const Date& since, double forceAfter, const Date& at);

// The capsule panel's frame on `screen` for a main text `textWidth` wide (bold 17 points): as wide as
// the text rounded up plus the kind's margin, at least the kind's minimum, at most the screen less 80;
// 70 high, 96 with a counter, 130 with a detail; its top 40 below the screen's; a status 24 from the
// screen's right edge, a toast centred.
QRectF hudPanelFrame(const GuideHUD& hud, double textWidth, const QRectF& screen);

// The hint banner's frame: 620 x 92, centred, its top 40 below the screen's.
QRectF hintPanelFrame(const QRectF& screen);

// The accent of a game: its cover's tint, else its console maker's colour, else Palette blue.
QColor guideAccent(const GameEntry& game, ArtworkStore* artwork);

// A tile of the guide's statistics or a row of its info page: symbol, label and value.
struct GuideFact {
    QString icon;
    QString label;
    QString value;
    friend bool operator==(const GuideFact&, const GuideFact&) = default;
};

// The four statistics of the cover column at `at` for a session begun at `sessionStart`: this session,
// total play time, sessions (this one counted), today.
QList<GuideFact> guideStats(const GameEntry& game, const Date& sessionStart, const Date& at);

// The info page's rows: console ("?" when unknown), the running application, the date added (long
// date), the size text, the file name, and the last session only when the game has one.
QList<GuideFact> guideInfoRows(const GameEntry& game, const QString& appName, const QString& sizeText);

// The bytes of a game on disk as the info page counts them: everything in an ".app" bundle, else the
// file's size; 0 when nothing can be read. Blocking (a bundle is walked): never on the main thread.
qint64 guideSizeBytes(const QString& path);
// "—" below 1 byte, else the byte count text.
QString guideSizeText(const QString& path);

// A hint of the guide's hints bar: the button (or buttons, blank-separated) and what it does.
struct GuideHintEntry {
    QString button;
    QString text;
    friend bool operator==(const GuideHintEntry&, const GuideHintEntry&) = default;
};
// The page's own hints, then the B hint ("Resume" on the menu, else "Back"); the close hint (the chord
// glyph with "Close menu") follows them in the bar.
QList<GuideHintEntry> guideHints(GuidePage page);

// The symbol of a menu row.
QString guideItemSymbol(GuideItem item);

} // namespace quelm
