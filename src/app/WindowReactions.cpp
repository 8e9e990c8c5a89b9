/*
 * Turns the library and build stores' state into what the window root shows or does: alerts, the
 * ready-to-play gate, a library entry for each finished native build, and a reset on the
 * close-menus notification. Nothing is cached; each query reads the stores afresh. dismiss and
 * closeWindowMenus clear the stores' fields, so the next query returns nothing. Button actions
 * capture the library and app state through QPointers and the game by copy, not this object, so
 * they still work on the right entry after the field is cleared.
 */
#include "app/WindowReactions.h"

#include "emulators/EmulatorLookup.h"
#include "emulators/Emulators.h"
#include "l10n/Localization.h"
#include "launch/ConsoleGuide.h"
#include "library/AppState.h"
#include "library/BigPictureSwitch.h"
#include "library/LibraryFiles.h"
#include "library/LibraryLaunch.h"
#include "library/LibraryStore.h"
#include "library/MovedGameFile.h"
#include "media/ArtworkStore.h"
#include "platform/AppBundle.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/TextFormat.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "switchbuild/BuildStore.h"

#include <QFileInfo>

namespace quelm {

WindowReactions::WindowReactions(const RootStores& stores, StartupSequence* sequence, QObject* parent)
    : QObject(parent),
      tips(&ConsoleGuide::tips),
      stores_(stores),
      sequence_(sequence) {
    if (stores_.buildStore)
        connect(stores_.buildStore, &BuildStore::stateChanged, this, &WindowReactions::buildStateChanged);
    NotificationCenter::defaultCenter().observe(closeWindowMenusName(), this, [this] { closeWindowMenus(); });
}

std::optional<AlertSpec> WindowReactions::setupIssueAlert() const {
    // The field is tested, then copied, so the alert carries the issue as it stands at this call.
    if (!stores_.library || !stores_.library->launches().setupIssue()) return std::nullopt;
    const LibraryLaunch::SetupIssue issue = *stores_.library->launches().setupIssue();
    QPointer<LibraryStore> library = stores_.library;
    // An unknown emulator ID gives null: the button still shows, with an empty name, and its
    // action returns at once.
    const EmulatorDescriptor* emulator = Emulators::find(issue.emulatorID);
    AlertSpec shown{
        AlertSpec::Kind::setupIssue, localized(QStringLiteral("Set up the emulator first")), issue.message, {}};
    shown.buttons.append({format(localized(QStringLiteral("Open %@")), emulator ? emulator->name : QString()),
                          AlertButton::Role::normal, [emulator] {
                              if (!emulator) return;
                              // The application opens only when its path is found; otherwise the
                              // press just closes the alert.
                              if (const auto app = Emulators::appPath(*emulator))
                                  Emulators::openApplicationBundle(*app); // a refused open is logged
                          }});
    shown.buttons.append({localized(QStringLiteral("Cancel")), AlertButton::Role::cancel, {}});
    return shown;
}

std::optional<AlertSpec> WindowReactions::missingFileAlert() const {
    if (!stores_.library || !stores_.library->launches().missingFile()) return std::nullopt;
    const GameEntry game = *stores_.library->launches().missingFile();
    QPointer<LibraryStore> library = stores_.library;
    AlertSpec shown{
        AlertSpec::Kind::missingFile,
        localized(QStringLiteral("Game file not found")),
        format(localized(QStringLiteral("“%@” isn't at its usual place anymore, and Quelm couldn't find it on your "
                                        "Mac. It was maybe moved to an external drive, renamed or deleted.")),
               QFileInfo(game.path.toString()).fileName()),
        {}};
    // A copy of the game is captured because dismiss clears the missing-file field right after the
    // action runs.
    shown.buttons.append({localized(QStringLiteral("Relocate…")), AlertButton::Role::normal, [library, game] {
                              if (library) relocate(*library, game);
                          }});
    shown.buttons.append(
        {localized(QStringLiteral("Remove from library")), AlertButton::Role::destructive, [library, game] {
             if (library) library->remove(game.id);
         }});
    shown.buttons.append({localized(QStringLiteral("Cancel")), AlertButton::Role::cancel, {}});
    return shown;
}

std::optional<AlertSpec> WindowReactions::lastErrorAlert() const {
    if (!stores_.library || !stores_.library->lastError()) return std::nullopt;
    AlertSpec shown{AlertSpec::Kind::lastError, localized(QStringLiteral("Oops")), *stores_.library->lastError(), {}};
    // The platform's own "OK", not the program's lookup.
    shown.buttons.append({QStringLiteral("OK"), AlertButton::Role::cancel, {}});
    QPointer<LibraryStore> library = stores_.library;
    QPointer<AppState> appState = stores_.appState;
    shown.buttons.append(
        {localized(QStringLiteral("Report this problem")), AlertButton::Role::normal, [library, appState] {
             // The text is read when the button is pressed, which happens before dismiss clears
             // lastError, and is captured by value for the delayed call.
             const QString text = library && library->lastError() ? *library->lastError() : QString();
             // Waits kReportDelay (0.3) so the alert is gone before the report sheet opens;
             // appState is checked again because it may have been destroyed during the wait.
             Scheduler::shared().after(kReportDelay, [appState, text] {
                 if (appState) appState->setReport(ReportRequest::make(std::nullopt, BugReport::Category::game, text));
             });
         }});
    return shown;
}

std::optional<AlertSpec> WindowReactions::currentAlert() const {
    // A setup issue hides a missing file, which hides the last error; each later alert comes up
    // once the earlier field is cleared.
    if (auto a = setupIssueAlert()) return a;
    if (auto a = missingFileAlert()) return a;
    return lastErrorAlert();
}

void WindowReactions::dismiss(const AlertSpec& shown, int button) {
    // An index out of range, such as -1 for a close without a button, runs nothing. The action
    // runs before the field is cleared, which lets the report button still read lastError.
    if (button >= 0 && button < shown.buttons.size() && shown.buttons[button].action) shown.buttons[button].action();
    LibraryStore* library = stores_.library;
    if (!library) return;
    // Only the field of the shown alert's kind is cleared, so another pending alert is returned by
    // currentAlert next.
    switch (shown.kind) {
    case AlertSpec::Kind::setupIssue: library->launches().setSetupIssue(std::nullopt); break;
    case AlertSpec::Kind::missingFile: library->launches().setMissingFile(std::nullopt); break;
    case AlertSpec::Kind::lastError: library->setLastError(std::nullopt); break;
    }
}

std::optional<GameEntry> WindowReactions::readyToPlayGame() const {
    if (!stores_.library || !stores_.library->justAdded()) return std::nullopt;
    const GameEntry& game = *stores_.library->justAdded();
    // The flag key is "hideAddedTips." followed by the console ID; when it is set, no sheet shows
    // for any game of that console.
    if (UserDefaults::standard().boolValue(QStringLiteral("hideAddedTips.") + game.consoleID.toString()))
        return std::nullopt;
    // An empty tips function, or a console with no tips, shows no sheet.
    if (!tips || tips(game).isEmpty()) return std::nullopt;
    return game;
}

void WindowReactions::buildStateChanged() {
    BuildStore* store = stores_.buildStore;
    LibraryStore* library = stores_.library;
    if (!store || !library) return;
    const BuildState& state = store->state();
    // Only a successful build with a built application path adds anything.
    if (state.kind != BuildState::Kind::success || !state.builtApp) return;
    QString appPath = *state.builtApp;
    while (appPath.size() > 1 && appPath.endsWith(QLatin1Char('/'))) appPath.chop(1);
    // Trailing slashes are stripped first, so that suffix and base name come from the bundle's own
    // name, e.g. "Game.app/" gives the suffix "app".
    const QFileInfo info(appPath);
    if (info.suffix() != QLatin1String("app")) // an iPhone or iPad package is not added
        return;
    QString title;
    QString consoleID;
    std::optional<QString> sourceFolder;
    // The game of the build that ended (a scan during the build may have replaced the store's game).
    const GameInfo* game = store->lastRun() ? &store->lastRun()->game : store->game() ? &*store->game() : nullptr;
    if (game) {
        title = game->name;
        // A title ID that starts with "04", in either case, files the game under "switch2"; any
        // other ID, or none, files it under "switch".
        consoleID = game->titleID && game->titleID->toUpper().startsWith(QLatin1String("04"))
                        ? QStringLiteral("switch2")
                        : QStringLiteral("switch");
        sourceFolder = game->folder;
    } else {
        // Without a game, the title is the bundle name without its last suffix. The console comes
        // from the bundle identifier, or from an empty string when the bundle or its identifier
        // can't be read.
        title = info.completeBaseName();
        const auto bundle = AppBundle::read(appPath);
        consoleID = nativeConsoleID(bundle && bundle->identifier ? *bundle->identifier : QString());
    }
    // sourceFolder stays empty when no game was known.
    library->add(title, consoleID, appPath, sourceFolder);
}

void WindowReactions::closeWindowMenus() {
    // Each store is checked on its own, so a missing store does not stop the others from being
    // cleared. The alerts close without running any button action.
    if (sequence_) sequence_->setShowSetupReminder(false);
    if (LibraryStore* library = stores_.library) library->setJustAdded(std::nullopt);
    if (ArtworkStore* artwork = stores_.artwork) artwork->setCropRequest(std::nullopt);
    if (LibraryStore* library = stores_.library) {
        library->launches().setSetupIssue(std::nullopt);
        library->launches().setMissingFile(std::nullopt);
        library->setLastError(std::nullopt);
    }
}

} // namespace quelm
