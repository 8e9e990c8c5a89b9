/*
 * Derives the profile screen's figures from the game list: display name and avatar letter, the
 * member-since date, the console count, the favourite console by play time, a daily activity
 * chart, and the screenshot gallery's chips and overflow label. Each function works only from its
 * arguments and the shared user account. profileActivity fills a ProfileActivity whose scale
 * barHeight later divides by.
 */
#include "media/ProfileModel.h"

#include "l10n/DateTexts.h"
#include "l10n/Localization.h"
#include "library/DailyPlay.h"
#include "library/LibraryLaunch.h"
#include "platform/TextFormat.h"
#include "platform/UserAccount.h"

#include <QHash>
#include <QSet>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace quelm {

// ---- Name and avatar --------------------------------------------------------------------------------

QString profileDisplayName(const QString& fullName, const QString& loginName) {
    // Spaces and tabs are cut from both ends; line breaks stay.
    qsizetype start = 0, end = fullName.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(fullName[start])) ++start;
    while (end > start && blank(fullName[end - 1])) --end;
    // Only spaces split the name. "  Ada Lovelace\t" gives "Ada", while "Ada\tLovelace" stays
    // whole. A name of blanks alone falls back to the login name.
    const QStringList pieces = fullName.mid(start, end - start).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? loginName : pieces.first();
}

QString profileDisplayName() {
    const UserAccount& account = UserAccount::shared();
    return profileDisplayName(account.fullName(), account.loginName());
}

QString avatarLetter(const QString& displayName) {
    if (displayName.isEmpty()) return {};
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, displayName);
    // Takes the first grapheme cluster, so a letter with a combining mark or a multi-code-point
    // emoji stays whole. A result of 0 or less takes the whole string.
    const qsizetype next = graphemes.toNextBoundary();
    const QString first = displayName.left(next > 0 ? next : displayName.size());
    // QString::toUpper is the language-independent Unicode mapping.
    return first.toUpper();
}

// ---- Header figures ---------------------------------------------------------------------------------

std::optional<Date> memberSince(const QList<GameEntry>& games) {
    std::optional<Date> earliest;
    for (const GameEntry& game : games)
        if (!earliest || game.addedAt < *earliest) earliest = game.addedAt;
    return earliest;
}

QString memberSinceText(const QList<GameEntry>& games) {
    const std::optional<Date> since = memberSince(games);
    if (!since) return localized(QStringLiteral("Your Quelm profile"));
    return format(localized(QStringLiteral("Playing on Quelm since %@")), monthYearText(*since));
}

qsizetype consoleCount(const QList<GameEntry>& games) {
    QSet<QString> ids;
    // Games on the same console share one id, so each console counts once.
    for (const GameEntry& game : games) ids.insert(game.consoleID.toString());
    return ids.size();
}

// ---- Highlights -------------------------------------------------------------------------------------

std::optional<FavoriteConsole> favoriteConsole(const QList<GameEntry>& games) {
    // Totals in the order the consoles are first met, so that a tie has one answer.
    QHash<QString, qsizetype> position;
    QList<std::pair<QString, double>> totals;
    for (const GameEntry& game : games) {
        auto it = position.constFind(game.consoleID.toString());
        if (it == position.constEnd()) {
            it = position.insert(game.consoleID.toString(), totals.size());
            totals.append({game.consoleID.toString(), 0.0});
        }
        // A game without play time adds zero but still gives its console a place in first-met
        // order.
        totals[*it].second += game.playSeconds.value_or(0);
    }
    const std::pair<QString, double>* best = nullptr;
    for (const auto& entry : std::as_const(totals))
        if (entry.second > 0 && (!best || entry.second > best->second)) best = &entry;
    if (!best) return std::nullopt;
    const std::optional<Console> console = Console::find(best->first);
    // An id that Console::find does not know gives none, even when other consoles have play time.
    if (!console) return std::nullopt;
    return FavoriteConsole{*console, best->second};
}

double ProfileActivity::barHeight(double seconds) const {
    if (!(seconds > 0)) return 0;
    // The bar grows in proportion to seconds over scale. Any positive time gets at least
    // kMinimumBar, and zero or NaN gets nothing.
    return std::max(seconds * kBarArea / scale, kMinimumBar);
}

QString ProfileActivity::helpText(int day) const {
    if (day < 0 || day >= days.size()) return {};
    return abbreviatedDateText(days[day]) + QStringLiteral(" · ") + durationText(values[day]);
}

ProfileActivity profileActivity(const QList<GameEntry>& games) {
    ProfileActivity activity;
    activity.days = recentDays(ProfileActivity::kDays);
    activity.values = QList<double>(activity.days.size(), 0.0);
    // The packed form of each day's key; the days are consecutive, so their packed keys are sorted.
    QList<qint32> packed;
    packed.reserve(activity.days.size());
    for (const Date& day : std::as_const(activity.days)) packed.append(DailyPlay::packedDay(dayKey(day)).value_or(0));
    if (!packed.isEmpty()) {
        const qint32 first = packed.first(), last = packed.last();
        for (const GameEntry& game : games) {
            if (!game.daily) continue;
            // Only days from first to last are visited. indexOf maps each packed day to its
            // column, and a day not in the list is ignored.
            game.daily->forEachDayIn(first, last, [&](qint32 day, double seconds) {
                const qsizetype at = packed.indexOf(day);
                if (at >= 0) activity.values[at] += seconds;
            });
        }
    }
    double peak = 0;
    for (double v : std::as_const(activity.values)) peak = std::max(peak, v);
    // A floor of 60 seconds keeps short days from filling the chart. A peak of 30 s gives scale
    // 60; a peak of 3600 s gives 3600.
    activity.scale = peak <= 60 ? 60 : peak;
    return activity;
}

// ---- Screenshot gallery -----------------------------------------------------------------------------

std::optional<int> shownGroupIndex(const QList<ScreenshotGroup>& groups, const std::optional<QString>& selected) {
    if (groups.isEmpty()) return std::nullopt;
    if (selected)
        for (int i = 0; i < groups.size(); ++i)
            if (groups[i].id == *selected) return i;
    // No selection, or one that matches no group, shows the first group.
    return 0;
}

int chippedGroupCount(int groupCount, int available, const std::function<int(int chips)>& barWidth) {
    int chips = 0;
    // Limits are tried in kChipLimits order and the first count whose bar fits is returned. If
    // none fits, the last count tried is returned.
    for (int limit : kChipLimits) {
        chips = std::min(limit, groupCount);
        if (barWidth(chips) <= available) return chips;
    }
    return chips;
}

bool shownInOverflow(int groupCount, int chipped, std::optional<int> shown) {
    // True when the shown group is one not given a chip.
    return shown && *shown >= chipped && *shown < groupCount;
}

QString overflowLabel(const QList<ScreenshotGroup>& groups, int chipped, std::optional<int> shown) {
    // When the shown group is hidden, the overflow shows its title; otherwise it gives the count
    // of groups without a chip.
    if (shownInOverflow(int(groups.size()), chipped, shown)) return groups[*shown].title;
    // Clamped at zero when there are more chips than groups.
    const qint64 more = std::max<qsizetype>(0, groups.size() - chipped);
    return format(localizedCount(QStringLiteral("%ld more games"), more), more);
}

QString overflowEntryText(const ScreenshotGroup& group) {
    return group.title + QStringLiteral(" · ") + QString::number(group.shots.size());
}

} // namespace quelm
