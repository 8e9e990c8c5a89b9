/*
 * Holds the game page's decisions apart from its drawing. A single name table converts tabs to and
 * from their stored strings, and the tab choice is read and written in the user defaults under one
 * key. The accent colour and the header lines are taken from the console catalogue, the app finder
 * and the game's entry. The list and cover menus are built from the game's status and from its
 * cover files on disk. The helpers share no state except the library and the defaults they are
 * given or reach.
 */
#include "desktop/GamePage.h"

#include "emulators/EmulatorLookup.h"
#include "l10n/DateTexts.h"
#include "l10n/Localization.h"
#include "library/Console.h"
#include "library/LibraryLaunch.h"
#include "library/LibraryStore.h"
#include "media/ArtworkStore.h"
#include "platform/Files.h"
#include "platform/RawValues.h"
#include "platform/TextFormat.h"
#include "platform/UserDefaults.h"
#include "ui/Palette.h"

namespace quelm {

namespace {

// Both rawValue and detailTabFromRaw read this table, so a tab's stored name is defined in this
// one place.
constexpr RawName<DetailTab> kDetailTabNames[] = {
    {DetailTab::play, u"play"},
    {DetailTab::controller, u"controller"},
    {DetailTab::stats, u"stats"},
    {DetailTab::info, u"info"},
};
} // namespace

// If a tab is missing from the table, "play" is returned.
QString rawValue(DetailTab tab) { return rawValueIn(kDetailTabNames, tab, u"play"); }

DetailTab detailTabFromRaw(const std::optional<QString>& raw) {
    if (!raw) return DetailTab::play;
    // An absent or unknown value falls back to the play tab: both nothing and "Stats" read as
    // play.
    return fromRawValueIn(kDetailTabNames, *raw).value_or(DetailTab::play);
}

const QList<DetailTab>& allDetailTabs() {
    static const QList<DetailTab> all{DetailTab::play, DetailTab::controller, DetailTab::stats, DetailTab::info};
    return all;
}

QString detailTabTitle(DetailTab tab) {
    switch (tab) {
    case DetailTab::play: return localized("Play");
    case DetailTab::controller: return localized("Controller");
    case DetailTab::stats: return localized("Stats");
    case DetailTab::info: return localized("Info & files");
    }
    // This is reached only for a value outside the four tabs, and it gives an empty title.
    return {};
}

QString detailTabSymbol(DetailTab tab) {
    switch (tab) {
    case DetailTab::play: return QStringLiteral("play.fill");
    case DetailTab::controller: return QStringLiteral("gamecontroller.fill");
    case DetailTab::stats: return QStringLiteral("chart.bar.fill");
    case DetailTab::info: return QStringLiteral("folder.fill");
    }
    return {};
}

DetailTab storedDetailTab() {
    // A stored value that is missing or unknown opens the play tab.
    return detailTabFromRaw(UserDefaults::standard().string(QString::fromLatin1(kGamePageTabKey)));
}

void storeDetailTab(DetailTab tab) {
    UserDefaults::standard().set(QString::fromLatin1(kGamePageTabKey), rawValue(tab));
}

QColor gamePageAccent(const std::optional<QColor>& coverTint, const QString& consoleID) {
    if (coverTint) return *coverTint;
    // A cover tint takes precedence. A known console gives its maker's colour, and an unknown
    // console gives blue.
    if (const std::optional<Console> console = Console::find(consoleID)) return color(console->maker);
    return Palette::blue();
}

QString emulatorLine(const GameEntry& game) {
    const std::optional<Console> console = Console::find(game.consoleID);
    if (!console) return {};
    // The native check comes before any emulator lookup, so such a game never reports an emulator.
    // The ".app" test is case-sensitive.
    if (console->engine == Engine::nxnative || game.path.endsWith(QLatin1String(".app")))
        return localized("Native Mac app, no emulator");
    const auto emulator = Emulators::lookup().installedEmulator(*console);
    if (!emulator) return localized("No emulator installed yet");
    return format(localized("Runs with %@"), emulator->name);
}

QString lastPlayedLine(const GameEntry& game) {
    if (game.lastPlayed) return format(localized("Last played %@"), relativeDateText(*game.lastPlayed));
    return localized("Never played yet");
}

// A game with no recorded time shows durationText(0), and an unrecorded session count shows "0".
QString playTimeValue(const GameEntry& game) { return durationText(game.playSeconds.value_or(0)); }

QString sessionsValue(const GameEntry& game) { return QString::number(game.sessionCount.value_or(0)); }

namespace {
QString listSymbol(GameStatus status) {
    switch (status) {
    case GameStatus::playing: return QStringLiteral("play.circle.fill");
    case GameStatus::backlog: return QStringLiteral("bookmark.fill");
    case GameStatus::completed: return QStringLiteral("checkmark.seal.fill");
    }
    return {};
}
} // namespace

TitledSymbol listMenuLabel(const std::optional<GameStatus>& status) {
    if (!status) return {localized("Add to a list"), QStringLiteral("plus")};
    // The list's name is its raw value passed through localisation.
    return {localized(rawValue(*status)), listSymbol(*status)};
}

QList<ListMenuItem> listMenuItems(const std::optional<GameStatus>& status) {
    QList<ListMenuItem> items;
    for (GameStatus list : allGameStatuses())
        items.append(
            {list, {localized(rawValue(list)), status == list ? QStringLiteral("checkmark") : listSymbol(list)}});
    return items;
}

void removeFromLists(LibraryStore& library, const QUuid& id) {
    // The game is found by id, so a changed position in the library does not matter.
    const std::optional<qsizetype> index = library.index(id);
    if (!index) return;
    // The entry is copied, its status is cleared, and it is written back and saved to disk at
    // once.
    GameEntry game = library.games().at(*index);
    game.status.reset();
    library.setGame(*index, game);
    library.save();
}

// With no own cover, the menu is only "Choose my own cover". With an own cover but no source file,
// it is Change and Go back. With both, all three entries appear.
QList<CoverMenuItem> coverMenuItems(bool hasUserCover, bool sourceExists) {
    QList<CoverMenuItem> items;
    items.append({CoverMenuAction::choose,
                  {hasUserCover ? localized("Change cover") : localized("Choose my own cover"),
                   QStringLiteral("photo.badge.plus")}});
    if (hasUserCover && sourceExists)
        items.append({CoverMenuAction::frame, {localized("Frame the cover"), QStringLiteral("crop")}});
    if (hasUserCover)
        items.append({CoverMenuAction::reset,
                      {localized("Go back to the automatic cover"), QStringLiteral("arrow.uturn.backward")}});
    return items;
}

QList<CoverMenuItem> coverMenuItems(const QUuid& gameID) {
    // Both facts are read from disk on each call, so a deleted source file removes "Frame the
    // cover" the next time the menu is built.
    return coverMenuItems(ArtworkStore::hasUserCover(gameID), Files::exists(ArtworkStore::coverSourcePath(gameID)));
}

ReportRequest gameReportRequest(const QUuid& gameID) {
    return ReportRequest::make(gameID, BugReport::Category::game, QString());
}

// An empty path answers false without touching the file system.
bool gameFilePresent(const GameEntry& game) { return !game.path.isEmpty() && Files::exists(game.path.toString()); }

} // namespace quelm
