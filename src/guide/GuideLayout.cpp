/*
 * Holds stateless helpers that turn game and session data into what the guide draws. These cover
 * the clock texts for the session and the capsule's counters, the frames of the capsule and the
 * hint banner on a screen, and the accent colour. They also build the fact rows for the stats and
 * info pages, the size of a game on disk, the button hints of each page and each menu item's
 * symbol name. Each takes its inputs and returns a value, sharing nothing between calls.
 */
#include "guide/GuideLayout.h"

#include "guide/GuideOverlay.h"
#include "l10n/DateTexts.h"
#include "l10n/Localization.h"
#include "library/Console.h"
#include "library/FolderSize.h"
#include "library/GameOnDisk.h"
#include "library/LibraryLaunch.h"
#include "media/ArtworkStore.h"
#include "switchbuild/BuildStore.h"
#include "ui/Palette.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace quelm {

// Truncates to whole seconds; a non-finite or negative input reads as 0. Minutes are taken within
// the hour, and hours appear only from 3600 s on. For example, 3725.9 gives 3725 and "1:02:05",
// while 59 gives "0:59".
QString sessionTimeText(double seconds) {
    const double truncated = std::isfinite(seconds) ? std::trunc(seconds) : 0;
    const long long s = std::max(0LL, static_cast<long long>(truncated));
    const long long minutes = (s % 3600) / 60, rest = s % 60;
    if (s >= 3600) return QString::asprintf("%lld:%02lld:%02lld", s / 3600, minutes, rest);
    return QString::asprintf("%lld:%02lld", minutes, rest);
}

// Clamped at 0, so an `at` before `since` does not show a negative count.
long long hudCounterSeconds(const Date& since, const Date& at) {
    return std::max(0LL, static_cast<long long>(std::trunc(at.secondsSince(since))));
}

// Counts down to 0 and holds 0 for two more seconds, then returns nothing. For example, with
// forceAfter 10: elapsed 3.4 gives 6, elapsed 11 gives 0, and elapsed 12 gives nothing.
std::optional<long long> hudCountdownSeconds(const Date& since, double forceAfter, const Date& at) {
    const double elapsed = at.secondsSince(since);
    if (elapsed >= forceAfter + 2) return std::nullopt;
    return std::max(0LL, static_cast<long long>(std::trunc(forceAfter - elapsed)));
}

// Width is the rounded-up text width plus padding, but at least a minimum: plain 150/420, combo
// 280/600, busy 200/600 (680 with a detail line). For example, plain text 300.2 wide gives 301 +
// 150 = 451. The screen cap (width minus 80) is applied last, so a narrow screen can go below the
// minimum. A busy capsule sits 24 from the right edge; others are centred, 40 below the top.
QRectF hudPanelFrame(const GuideHUD& hud, double textWidth, const QRectF& screen) {
    double extra = 150, minimum = 420;
    if (hud.busy) {
        extra = 200;
        minimum = hud.detail ? 680 : 600;
    } else if (hud.combo) {
        extra = 280;
        minimum = 600;
    }
    double width = std::max(std::ceil(textWidth) + extra, minimum);
    width = std::min(width, screen.width() - 80);
    // 130 only for busy with a detail line, 96 when a counter is shown, else 70.
    const double height = hud.busy && hud.detail ? 130 : hud.since ? 96 : 70;
    const double x = hud.busy ? screen.right() - width - 24 : screen.center().x() - width / 2;
    return QRectF(x, screen.top() + 40, width, height);
}

// A fixed 620 by 92 banner, centred and 40 below the screen's top.
QRectF hintPanelFrame(const QRectF& screen) { return QRectF(screen.center().x() - 310, screen.top() + 40, 620, 92); }

// Uses the artwork's tint first, then the colour of the console's maker, and blue when neither is
// known.
QColor guideAccent(const GameEntry& game, ArtworkStore* artwork) {
    if (artwork) {
        if (const auto tint = artwork->tint(game.id)) return *tint;
    }
    if (const auto console = Console::find(game.consoleID)) return color(console->maker);
    return Palette::blue();
}

// Today's seconds come from the daily map at the day of `at` (0 when missing). The session count
// adds one for the session now running.
QList<GuideFact> guideStats(const GameEntry& game, const Date& sessionStart, const Date& at) {
    const double today = game.daily ? game.daily->value(dayKey(at)) : 0;
    return {
        {QStringLiteral("timer"), localized(QStringLiteral("This session")),
         sessionTimeText(at.secondsSince(sessionStart))},
        {QStringLiteral("clock.fill"), localized(QStringLiteral("Total play time")),
         durationText(game.playSeconds.value_or(0))},
        {QStringLiteral("play.circle.fill"), localized(QStringLiteral("Sessions")),
         QString::number(game.sessionCount.value_or(0) + 1)},
        {QStringLiteral("sun.max.fill"), localized(QStringLiteral("Today")), durationText(today)},
    };
}

// An unknown console reads "?". The last-session row is added only when a last session was
// recorded.
QList<GuideFact> guideInfoRows(const GameEntry& game, const QString& appName, const QString& sizeText) {
    const auto console = Console::find(game.consoleID);
    QList<GuideFact> rows = {
        {QStringLiteral("gamecontroller.fill"), localized(QStringLiteral("Console")),
         console ? console->shownName() : QStringLiteral("?")},
        {QStringLiteral("cpu.fill"), localized(QStringLiteral("Runs with")), appName},
        {QStringLiteral("calendar.badge.plus"), localized(QStringLiteral("Added")), longDateText(game.addedAt)},
        {QStringLiteral("internaldrive.fill"), localized(QStringLiteral("Size")), sizeText},
        {QStringLiteral("doc.fill"), localized(QStringLiteral("File")), QFileInfo(game.path.toString()).fileName()},
    };
    if (game.lastSessionSeconds)
        rows.append({QStringLiteral("hourglass"), localized(QStringLiteral("Last session")),
                     durationText(*game.lastSessionSeconds)});
    return rows;
}

// A ".app" path is summed as a folder. Anything else counts only as a regular file, and a missing
// path or a directory gives 0.
qint64 guideSizeBytes(const QString& path) {
    if (path.endsWith(QLatin1String(".app"))) return folderSize(path);
    const QFileInfo info(path);
    return info.exists() && info.isFile() ? info.size() : 0;
}

QString guideSizeText(const QString& path) { return gameSizeText(guideSizeBytes(path)); }

// The B hint is appended to every page: "Resume" on the menu, "Back" elsewhere. The info page
// shows B alone.
QList<GuideHintEntry> guideHints(GuidePage page) {
    QList<GuideHintEntry> hints;
    switch (page) {
    case GuidePage::menu: hints = {{QStringLiteral("A"), localized(QStringLiteral("Select"))}}; break;
    case GuidePage::info: break;
    case GuidePage::settings:
        hints = {{QStringLiteral("▲ ▼"), localized(QStringLiteral("Choose"))},
                 {QStringLiteral("◀ ▶"), localized(QStringLiteral("Change"))},
                 {QStringLiteral("A"), localized(QStringLiteral("Switch / confirm"))}};
        break;
    case GuidePage::controller:
        hints = {{QStringLiteral("A"), localized(QStringLiteral("It works now"))},
                 {QStringLiteral("X"), localized(QStringLiteral("Open the emulator's settings"))}};
        break;
    }
    hints.append(
        {QStringLiteral("B"), localized(page == GuidePage::menu ? QStringLiteral("Resume") : QStringLiteral("Back"))});
    return hints;
}

QString guideItemSymbol(GuideItem item) {
    switch (item) {
    case GuideItem::resume: return QStringLiteral("play.fill");
    case GuideItem::saveState: return QStringLiteral("square.and.arrow.down.fill");
    case GuideItem::loadState: return QStringLiteral("clock.arrow.circlepath");
    case GuideItem::screenshot: return QStringLiteral("camera.fill");
    case GuideItem::info: return QStringLiteral("info.circle.fill");
    case GuideItem::settings: return QStringLiteral("slider.horizontal.3");
    case GuideItem::library: return QStringLiteral("house.fill");
    case GuideItem::quit: return QStringLiteral("power");
    }
    // Reached only for a value outside the listed items, giving an empty name.
    return QString();
}

} // namespace quelm
