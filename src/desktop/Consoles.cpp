/*
 * Turns the console catalogue into what the Consoles tab shows. visibleConsoles filters it by era,
 * by the counts of consoleGameCounts and by a folded search text, and consoleSections then groups
 * the result for the grid. Which emulator serves a console is worked out afresh on each call from
 * the stored choice and the emulator lookup, and engineBadge builds on that answer. The tab's two
 * switches and each console's emulator choice live in UserDefaults under the keys below. Stepping
 * between pages walks the catalogue by position and wraps at both ends.
 */
#include "desktop/Consoles.h"

#include "emulators/EmulatorLookup.h"
#include "emulators/Emulators.h"
#include "l10n/Localization.h"
#include "library/TitleText.h"
#include "platform/RawValues.h"
#include "platform/TextFormat.h"
#include "platform/UserDefaults.h"
#include "ui/Palette.h"

namespace quelm {

namespace {

// UserDefaults keys: the two switches of the tab, and the prefix that becomes "emulator.<console
// id>" for each console's choice.
const QString kOnlyMineKey = QStringLiteral("consolesOnlyMine");
const QString kGroupByMakerKey = QStringLiteral("consolesGroupByMaker");
const QString kEmulatorPrefix = QStringLiteral("emulator.");

// Linear search by id. An id the catalogue lacks gives 0, so previousConsole and nextConsole step
// from the first console.
qsizetype catalogIndex(const Console& console) {
    const QList<Console>& catalog = Console::catalog();
    for (qsizetype i = 0; i < catalog.size(); ++i)
        if (catalog[i].id == console.id) return i;
    return 0;
}

} // namespace

const QList<Era>& allEras() {
    static const QList<Era> eras{Era::all, Era::early, Era::nineties, Era::twoKs, Era::tens};
    return eras;
}

namespace {
constexpr RawName<Era> kEraNames[] = {
    {Era::all, u"All"},     {Era::early, u"1970s–80s"}, {Era::nineties, u"1990s"},
    {Era::twoKs, u"2000s"}, {Era::tens, u"2010s"},
};
} // namespace

QString rawValue(Era era) { return rawValueIn(kEraNames, era); }

// Each year lands in exactly one era apart from all, for example 1989 in early and 2015 in tens.
bool eraContains(Era era, int year) {
    switch (era) {
    case Era::all: return true;
    case Era::early: return year < 1990;
    case Era::nineties: return year >= 1990 && year <= 1999;
    case Era::twoKs: return year >= 2000 && year <= 2009;
    case Era::tens: return year >= 2010;
    }
    // Reached only by an Era value outside the enumerators.
    return false;
}

bool consolesOnlyMine() { return UserDefaults::standard().boolValue(kOnlyMineKey); }
void setConsolesOnlyMine(bool on) { UserDefaults::standard().set(kOnlyMineKey, on); }
bool consolesGroupByMaker() { return UserDefaults::standard().boolValue(kGroupByMakerKey); }
void setConsolesGroupByMaker(bool on) { UserDefaults::standard().set(kGroupByMakerKey, on); }

QHash<QString, int> consoleGameCounts(const QList<GameEntry>& games) {
    // Counted by the games' own texts (no string made per game), then handed out by name.
    QHash<PackedText, int> byText;
    for (const GameEntry& game : games) ++byText[game.consoleID];
    QHash<QString, int> counts;
    counts.reserve(byText.size());
    // += rather than =, so packed keys that turn into the same string add their counts together
    // instead of overwriting each other.
    for (auto it = byText.cbegin(); it != byText.cend(); ++it) counts[it.key().toString()] += it.value();
    return counts;
}

QString consoleSearchText(const Console& console) {
    return searchKey(console.name + QLatin1Char(' ') + console.shownName() + QLatin1Char(' ') + console.shortName +
                     QLatin1Char(' ') + makerName(console.maker) + QLatin1Char(' ') + QString::number(console.year));
}

QList<Console> visibleConsoles(const ConsoleFilter& filter, const QHash<QString, int>& counts) {
    // The query is folded by searchKey as the console text is, so both sides are compared in the
    // same form.
    const QString q = searchKey(filter.query);
    QList<Console> shown;
    for (const Console& console : Console::catalog()) {
        if (!eraContains(filter.era, console.year)) continue;
        // value() gives 0 for an id with no games, so with onlyMine such a console is hidden.
        if (filter.onlyMine && counts.value(console.id) < 1) continue;
        if (!q.isEmpty() && !consoleSearchText(console).contains(q)) continue;
        shown.append(console);
    }
    return shown;
}

QList<ConsoleSection> consoleSections(const QList<Console>& visible, bool byMaker) {
    // By release the single untitled section is returned even when nothing is visible.
    if (!byMaker) return {ConsoleSection{QString(), visible}};
    QList<ConsoleSection> sections;
    for (const Maker maker : allMakers()) {
        ConsoleSection section{makerName(maker), {}};
        for (const Console& console : visible)
            if (console.maker == maker) section.consoles.append(console);
        // Makers with no visible console get no section.
        if (!section.consoles.isEmpty()) sections.append(section);
    }
    return sections;
}

QString consolesCountText(qsizetype shown) {
    return format(localizedCount(QStringLiteral("%ld consoles"), shown), shown);
}

QString noConsoleMatchText(const QString& query) {
    return format(localized(QStringLiteral("No console matches “%@”")), query);
}

QString consoleCaption(const Console& console) {
    QString caption = makerName(console.maker) + QStringLiteral(" · ") + QString::number(console.year);
    if (console.handheld) caption += QStringLiteral(" · ") + localized(QStringLiteral("handheld"));
    return caption;
}

QList<ConsoleEmulator> installedEmulators(const Console& console) {
    QList<ConsoleEmulator> found;
    for (const QString& id : console.emulators) {
        const EmulatorDescriptor* emulator = Emulators::find(id);
        if (!emulator) continue;
        // Only emulators whose application the lookup finds are listed. Ids unknown to the
        // emulator table are skipped above.
        if (const std::optional<QString> app = Emulators::lookup().appPath(id))
            found.append(ConsoleEmulator{id, emulator->name, *app});
    }
    return found;
}

std::optional<ConsoleEmulator> effectiveEmulator(const Console& console) {
    const std::optional<QString> chosen = UserDefaults::standard().string(kEmulatorPrefix + console.id);
    // A stored id that is unknown or whose application is gone falls through to the list order.
    // The stored setting is left as it is.
    if (chosen) {
        if (const EmulatorDescriptor* emulator = Emulators::find(*chosen))
            if (const std::optional<QString> app = Emulators::lookup().appPath(*chosen))
                return ConsoleEmulator{*chosen, emulator->name, *app};
    }
    for (const QString& id : console.emulators) {
        const EmulatorDescriptor* emulator = Emulators::find(id);
        if (!emulator) continue;
        if (const std::optional<QString> app = Emulators::lookup().appPath(id))
            return ConsoleEmulator{id, emulator->name, *app};
    }
    return std::nullopt;
}

void chooseEmulator(const Console& console, const QString& emulatorID) {
    UserDefaults::standard().set(kEmulatorPrefix + console.id, emulatorID);
}

EngineBadge engineBadge(const Console& console, bool nativeToolChain) {
    switch (console.engine) {
    case Engine::nxnative:
        // Without the tool chain nothing can build the console's games here: the badge says so, as its page does.
        if (!nativeToolChain) return {localized(QStringLiteral("Not on this system")), Palette::systemGrey()};
        return {localized(QStringLiteral("Native")), Palette::blue()};
    case Engine::emulator:
        // Ready needs a found emulator and no problem reported by consoleProblem for this console,
        // for example RetroArch with a core for it.
        if (const std::optional<ConsoleEmulator> emulator = effectiveEmulator(console);
            emulator && !Emulators::consoleProblem(emulator->id, console))
            return {localized(QStringLiteral("Ready")), Palette::green()};
        return {localized(QStringLiteral("Emulator needed")), Palette::amber()};
    case Engine::unavailable: return {localized(QStringLiteral("Not available yet")), Palette::systemGrey()};
    case Engine::nativeApp: return {localized(QStringLiteral("Mac apps")), Palette::blue()};
    }
    // Reached only by an Engine value outside the enumerators: an empty badge.
    return {};
}

Console previousConsole(const Console& console) {
    const QList<Console>& catalog = Console::catalog();
    const qsizetype n = catalog.size();
    // n is added before the modulo so the index never goes negative: with 20 consoles, position 0
    // gives (0 - 1 + 20) % 20 = 19, the last one.
    return catalog[(catalogIndex(console) - 1 + n) % n];
}

Console nextConsole(const Console& console) {
    const QList<Console>& catalog = Console::catalog();
    // With 20 consoles, position 19 wraps to 0.
    return catalog[(catalogIndex(console) + 1) % catalog.size()];
}

std::optional<Console> soleConsole(const QList<Console>& visible) {
    if (visible.size() != 1) return std::nullopt;
    return visible.first();
}

} // namespace quelm
