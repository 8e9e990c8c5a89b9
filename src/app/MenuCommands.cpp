/*
 * Defines the menu items once and dispatches each command to the app object's state, updater or
 * quit. The report command always goes through the Scheduler, with a delay of 0 or 0.9 s, and
 * holds AppState through a QPointer, so a state that is gone by then is skipped.
 */
#include "app/MenuCommands.h"

#include "app/AppQuit.h"
#include "app/QuelmUpdater.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "library/BigPictureSwitch.h"
#include "platform/Browser.h"
#include "platform/Scheduler.h"

#include <QPointer>

namespace quelm {

namespace MenuCommands {

QString Item::title() const { return localizedTitle ? localized(englishTitle) : englishTitle; }

const QList<Item>& items() {
    // Built on the first call and kept; titles are localised on each call of title(), not here.
    static const QList<Item> all{
        {Command::checkForUpdates, Menu::application, QStringLiteral("Check for Updates…"), true, {}},
        {Command::supportQuelm, Menu::application, QStringLiteral("Support Quelm…"), true, {}},
        {Command::reportProblem, Menu::application, QStringLiteral("Report a Problem…"), true, {}},
        {Command::joinDiscord, Menu::application, QStringLiteral("Join the Discord…"), true, {}},
        {Command::quit, Menu::application, QStringLiteral("Quit Quelm"), true, QStringLiteral("Ctrl+Q")},
        {Command::bigPicture, Menu::view, QStringLiteral("Big Picture"), false, QStringLiteral("Ctrl+Shift+B")},
    };
    return all;
}

void run(Command command, AppState& appState, QuelmUpdater& updater, AppQuit* quit) {
    switch (command) {
    case Command::checkForUpdates: checkForUpdates(appState, updater); break;
    case Command::supportQuelm: openDonationPage(); break;
    case Command::reportProblem: reportProblem(appState); break;
    case Command::joinDiscord: openCommunityInvite(); break;
    case Command::quit:
        // Without an AppQuit, the quit item does nothing.
        if (quit) quit->quit();
        break;
    case Command::bigPicture: toggleBigPicture(appState); break;
    }
}

void checkForUpdates(AppState& appState, QuelmUpdater& updater) {
    // In Big Picture no settings page is opened; only the check is asked for.
    if (!appState.bigPicture()) appState.setSettings(SettingsSection::general);
    updater.checkNow();
}

void reportProblem(AppState& appState) {
    double delay = 0;
    if (appState.bigPicture()) {
        // Big Picture is switched off first, and the report waits kReportDelayAfterBigPicture
        // before it opens.
        setBigPicture(appState, false);
        delay = kReportDelayAfterBigPicture;
    }
    QPointer<AppState> state = &appState;
    Scheduler::shared().after(delay, [state] {
        if (state) state->setReport(ReportRequest::make(std::nullopt, BugReport::Category::other, QString()));
    });
}

void toggleBigPicture(AppState& appState) { setBigPicture(appState, !appState.bigPicture()); }

} // namespace MenuCommands

} // namespace quelm
