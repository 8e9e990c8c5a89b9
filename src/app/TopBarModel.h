#pragma once

#include "library/AppState.h"

#include <QObject>
#include <QPointer>

namespace quelm {

// The top bar's measures at a width. The bar is "wide" from 1300 points and "widest" from 1600 points,
// both boundaries included.
struct TopBarMetrics {
    static constexpr double kWideWidth = 1300;
    static constexpr double kWidestWidth = 1600;
    static constexpr int kHeight = 64;
    // The leading padding leaves room for window buttons at the bar's start; this window has none of its
    // own there, so it matches the trailing one.
    static constexpr int kLeadingPadding = 24;
    static constexpr int kTrailingPadding = 24;
    static constexpr int kTopPadding = 14;
    static constexpr int kBottomPadding = 10;
    static constexpr int kControlHeight = 38; // tabs, search field, Big Picture button, chip
    static constexpr int kTabSpacing = 6;
    static constexpr int kGapMinimum = 8;
    static constexpr int kSearchMinimumWidth = 120;

    bool wide = false;
    bool widest = false;
    int spacing = 12; // between the row's items
    int logoSide = 40;
    bool showName = false;
    double nameSize = 26;
    int logoTrailingPadding = 4;
    bool bigPictureText = false;
    bool compactBadge = true; // the controller badge
    int searchMaximumWidth = 190;
    bool compactChip = true; // the in-game menu chip

    static TopBarMetrics forWidth(double width);
    friend bool operator==(const TopBarMetrics&, const TopBarMetrics&) = default;
};

// What the bar's controls do to AppState.
namespace TopBarActions {
// A tab button: pressing Consoles on the Consoles tab returns to the console grid; then the tab is set
// and any game page is closed (so pressing Games on a game page closes the page).
void selectTab(AppState& appState, AppTab tab);
// A change of the search text (not its first value): any text shows the Games tab without a game page;
// an emptied field stays where it is.
void searchChanged(AppState& appState, const QString& text);
// Return in the search field: the Games tab, nothing else.
void showGames(AppState& appState);
// The Big Picture button.
void enterBigPicture(AppState& appState);
// Whether a tab's button is highlighted: its tab is current, or it is Games while a game page is open.
bool isHighlighted(const AppState& appState, AppTab tab);
} // namespace TopBarActions

// Runs TopBarActions::searchChanged on every change of AppState's search for as long as it lives (the
// top bar owns one).
class TopBarSearchReaction : public QObject {
    Q_OBJECT
public:
    explicit TopBarSearchReaction(AppState& appState, QObject* parent = nullptr);

private:
    QPointer<AppState> appState_;
};

} // namespace quelm
