/*
 * Imports dropped or chosen items one at a time and turns each result into the quick add card's
 * state: a result line, an open console question, a jump to a Switch console screen, or the glow
 * colour. working_ rises in startImport and falls in finishImport, so it counts the imports still
 * running. changed is emitted on every state change, and also when the library's games or watched
 * folders change, so the card redraws then too.
 */
#include "desktop/QuickAdd.h"

#include "desktop/GameImport.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "library/LibraryStore.h"
#include "platform/NotificationCenter.h"
#include "platform/TextFormat.h"
#include "switchbuild/BuildStore.h"
#include "ui/Palette.h"

#include <QFileInfo>

namespace quelm {

QString addedLineText(const QString& title, const QString& consoleName) {
    return format(localized(QStringLiteral("Added: %@ · %@")), title, consoleName);
}

QString folderLineText(const QString& folderName, qsizetype added, qsizetype skipped) {
    // localizedCount picks the plural form from the count. The skipped part is appended only for
    // one or more skipped files: added 3 and skipped 0 give "snes: 3 game(s) added", while skipped
    // 2 adds " · 2 file(s) skipped (console unknown)".
    QString text = format(localizedCount(QStringLiteral("%@: %ld game(s) added"), added), folderName, added);
    if (skipped >= 1)
        text += QStringLiteral(" · ") +
                format(localizedCount(QStringLiteral("%ld file(s) skipped (console unknown)"), skipped), skipped);
    return text;
}

namespace {

QString quickAddLastComponent(const QString& path) {
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) p.chop(1);
    return QFileInfo(p).fileName();
}

} // namespace

QuickAdd::QuickAdd(LibraryStore& library, AppState& appState, BuildStore& store, QObject* parent)
    : QObject(parent),
      library_(library),
      appState_(appState),
      store_(store) {
    // Closing the window menus also drops an open console question.
    NotificationCenter::defaultCenter().observe(closeWindowMenusName(), this, [this] { cancelQuestion(); });
    connect(&library_, &LibraryStore::romFoldersChanged, this, &QuickAdd::changed);
    connect(&library_, &LibraryStore::gamesChanged, this, &QuickAdd::changed);
}

void QuickAdd::startImports(const QStringList& paths) {
    // Only a drop or panel answer of exactly one item passes single, so only then may the
    // ready-to-play sheet open.
    const bool single = paths.size() == 1;
    for (const QString& path : paths) startImport(path, single);
}

void QuickAdd::startImport(const QString& path, bool single) {
    ++working_;
    Q_EMIT changed();
    importItem(library_, this, path,
               [this, path, single](const ImportResult& result) { finishImport(path, single, result); });
}

void QuickAdd::finishImport(const QString& path, bool single, const ImportResult& result) {
    --working_;
    switch (result.kind) {
    case ImportResult::Kind::added: {
        const std::optional<Console> console = Console::find(result.game.consoleID);
        addLine(QStringLiteral("checkmark.circle.fill"), Palette::green(),
                addedLineText(result.game.title.toString(), console ? console->shownName() : QString()),
                result.game.id);
        appState_.setGlow(console ? color(console->maker) : Palette::blue());
        // The just-added game is set only for a single import whose console is in the catalogue
        // and runs on an emulator.
        if (single && console && console->engine == Engine::emulator) library_.setJustAdded(result.game);
        break;
    }
    // A new question replaces any earlier one; it stays until addToConsole or cancelQuestion.
    case ImportResult::Kind::choose: choosing_ = Question{result.path, result.consoles}; break;
    case ImportResult::Kind::unknown:
        addLine(QStringLiteral("exclamationmark.triangle.fill"), Palette::amber(),
                format(localized(QStringLiteral("“.%@” isn't a game format Quelm knows.")), result.text));
        break;
    case ImportResult::Kind::switchGame: {
        store_.scanGame(result.path);
        const std::optional<GameInfo>& game = store_.game();
        // A title ID whose upper-cased form starts with "04" opens the switch2 console; any other
        // ID, or none, opens switch. Nothing opens when the catalogue lacks that console.
        const bool second = game && game->titleID && game->titleID->toUpper().startsWith(QLatin1String("04"));
        if (const std::optional<Console> console = Console::find(second ? u"switch2" : u"switch"))
            appState_.openConsole(*console);
        break;
    }
    case ImportResult::Kind::folder:
        // A folder that added no game gets a grey info line instead of a green check.
        addLine(result.added >= 1 ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("info.circle.fill"),
                result.added >= 1 ? Palette::green() : Palette::grey(),
                folderLineText(quickAddLastComponent(path), result.added, result.skipped));
        break;
    }
    Q_EMIT changed();
}

void QuickAdd::addLine(const QString& icon, const QColor& color, const QString& text, std::optional<QUuid> gameID) {
    // Prepending keeps the newest line first. A fresh id per line keeps lines with the same text
    // apart.
    results_.prepend(Line{QUuid::createUuid(), icon, color, text, gameID});
}

void QuickAdd::addToConsole(const QString& path, const Console& console) {
    const GameEntry game = addGameFile(library_, path, console);
    addLine(QStringLiteral("checkmark.circle.fill"), Palette::green(),
            addedLineText(game.title.toString(), console.shownName()), game.id);
    choosing_.reset();
    Q_EMIT changed();
}

void QuickAdd::cancelQuestion() {
    if (!choosing_) return;
    choosing_.reset();
    Q_EMIT changed();
}

// False for a line about no game, and for a game removed from the library since its line was
// added.
bool QuickAdd::canOpen(const Line& line) const { return line.gameID && library_.game(*line.gameID).has_value(); }

void QuickAdd::open(const Line& line) {
    if (canOpen(line)) appState_.openGame(*line.gameID);
}

QStringList QuickAdd::watchedFolders() const { return library_.romFolders(); }

void QuickAdd::stopWatching(const QString& folder) { library_.removeRomFolder(folder); }

} // namespace quelm
