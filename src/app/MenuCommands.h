#pragma once

#include "settings/CommunityLinks.h"

#include <QList>
#include <QString>
#include <QUrl>

namespace quelm {

class AppQuit;
class AppState;
class QuelmUpdater;

// The program's own menu commands: four items of the application menu, the quit item in place of the
// standard one, and the Big Picture switch of the View menu. Main thread only.
namespace MenuCommands {

enum class Command { checkForUpdates, supportQuelm, reportProblem, joinDiscord, quit, bigPicture };
enum class Menu { application, view };

struct Item {
    Command command;
    Menu menu;
    QString englishTitle; // as written; `title()` gives the shown form
    bool localizedTitle; // looked up each time the menu is built
    QString shortcut; // portable key sequence text ("Ctrl+Q"), empty for none
    // The title shown now: the localised text when `localizedTitle`, else the English one.
    QString title() const;
};

// The items in menu order.
const QList<Item>& items();

// Runs a command on the app object's AppState, updater and quit (the quit command does nothing without one).
void run(Command command, AppState& appState, QuelmUpdater& updater, AppQuit* quit);

// Check for Updates: outside Big Picture opens the settings at General; then asks the updater for a
// check (which it ignores while it has not started or already offers a release).
void checkForUpdates(AppState& appState, QuelmUpdater& updater);
// Report a Problem: in Big Picture switches it off and waits 0.9 s; then (always from a later turn of
// the main loop) asks for a new report, about no game, category other, empty note.
void reportProblem(AppState& appState);
// The View menu's switch: Big Picture on when off, off when on.
void toggleBigPicture(AppState& appState);

// How long the report waits after leaving Big Picture.
inline constexpr double kReportDelayAfterBigPicture = 0.9;

} // namespace MenuCommands

} // namespace quelm
