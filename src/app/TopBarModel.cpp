/*
 * Derives the top bar's layout from its width and maps its controls onto AppState.
 * TopBarSearchReaction ties AppState's search signal to the search action.
 */
#include "app/TopBarModel.h"

#include "library/BigPictureSwitch.h"

namespace quelm {

TopBarMetrics TopBarMetrics::forWidth(double width) {
    TopBarMetrics m;
    // For example, at width 1450 the bar is wide but not widest: spacing 12, logo 46, name shown,
    // search at most 190, compact chip.
    m.wide = width >= kWideWidth;
    m.widest = width >= kWidestWidth;
    m.spacing = m.widest ? 20 : 12;
    m.logoSide = m.wide ? 46 : 40;
    m.showName = m.wide;
    m.nameSize = m.widest ? 30 : 26;
    m.logoTrailingPadding = m.widest ? 10 : 4;
    m.bigPictureText = m.wide;
    m.compactBadge = !m.wide;
    m.searchMaximumWidth = m.widest ? 240 : 190;
    m.compactChip = !m.widest;
    return m;
}

namespace TopBarActions {

void selectTab(AppState& appState, AppTab tab) {
    // The console is cleared before setTab, while the current tab is still readable as Consoles.
    if (tab == AppTab::consoles && appState.tab() == AppTab::consoles) appState.setSelectedConsole(std::nullopt);
    appState.setTab(tab);
    appState.setDetailGame(std::nullopt);
}

void searchChanged(AppState& appState, const QString& text) {
    if (text.isEmpty()) return;
    appState.setDetailGame(std::nullopt);
    appState.setTab(AppTab::games);
}

void showGames(AppState& appState) { appState.setTab(AppTab::games); }

void enterBigPicture(AppState& appState) { setBigPicture(appState, true); }

bool isHighlighted(const AppState& appState, AppTab tab) {
    return appState.tab() == tab || (tab == AppTab::games && appState.detailGame().has_value());
}

} // namespace TopBarActions

TopBarSearchReaction::TopBarSearchReaction(AppState& appState, QObject* parent)
    : QObject(parent),
      appState_(&appState) {
    connect(&appState, &AppState::searchChanged, this, [this](const QString& text) {
        // The guard skips the action if AppState has already been destroyed while this object
        // lives.
        if (appState_) TopBarActions::searchChanged(*appState_, text);
    });
}

} // namespace quelm
