#pragma once

// The game page of Big Picture, as a model: opening and closing it, its tabs, rows and neighbours, the
// per-game settings changed from its rows, the 60 FPS patch lookup, the controller set-up mark,
// starting the game, the page's branch of the pad handler and its hints.

#include "bigpicture/BigPictureTypes.h"
#include "input/PadEvent.h"
#include "library/GameEntry.h"

#include <QList>
#include <QObject>
#include <functional>
#include <optional>

namespace quelm {

class BigPictureModel;
class LibraryStore;
struct BigPictureState;

// Part of BigPictureModel, which owns it: the page's fields are the screen's state (`prelaunch`,
// `pageGame`, `tab`, `launchFocus`, `launchTop`, `launchStatus`, ...), and every change is announced
// through the screen's `changed`.
class BPGamePageModel : public QObject {
    Q_OBJECT
public:
    explicit BPGamePageModel(BigPictureModel& model);

    // A on a tile: a running game comes back to the front; any other game opens its page on Play.
    void openGame(const GameEntry& game);
    // The open page's selection: its game found on the shelf by id; none when no page is open or its
    // game left the shelf.
    std::optional<Selection> pageSelection() const;
    // The page's game as the library holds it now (its own copy when the library dropped it).
    std::optional<GameEntry> pageGame() const;
    // The previous and next games of the page (none on a shelf of fewer than two games).
    std::optional<GameEntry> neighbour(int step) const;
    // Moves the page to the previous (-1) or next (+1) game of its shelf, wrapping.
    void flipGame(int step);
    void setTab(BPTab tab);
    // Closes the page and starts its game (no save state asked for, no controller notice).
    void play();
    void closePage();
    // The library changed: the page follows its game, and closes when the game left the shelf.
    void followPageGame();
    // The Play tab's rows of a game: play, then quality, 60 FPS and the frame counter where its
    // emulator takes them (play alone for an unknown console).
    static QList<BPLaunchRow> launchRows(const GameEntry& game);
    // One setting of the game changed from its current settings (the defaults when it has none) and
    // saved; nothing when the library no longer holds the game.
    void stepQuality(const GameEntry& game, int step);
    void cycleQuality(const GameEntry& game);
    void stepFPS60(const GameEntry& game, int step);
    void toggleFPS60(const GameEntry& game);
    void stepShowFPS(const GameEntry& game, int step);
    void toggleShowFPS(const GameEntry& game);
    // "Switch to Minimum" under the 60 FPS row: the minimum quality, through the Quality row's road.
    void switchToMinimum(const GameEntry& game);
    // Looks the page game's 60 FPS patch up when 60 FPS is on and its emulator has patches; a late
    // answer for a page that moved on or closed is dropped.
    void checkFPSPatch(const GameEntry& game);
    // Flips the "my controller is set up" mark of the game's emulator (manual set-ups only).
    void toggleControllerConfigured(const GameEntry& game);
    void leaveControllerTest();
    // The page's branch of the pad handler.
    void handle(PadEvent event);
    // The hints row of the game page.
    BPHints hints() const;

private:
    void handleEvent(PadEvent event);
    void changeSettings(const GameEntry& game, const std::function<void(GameSettings&)>& change);

    BigPictureModel& model_;
    BigPictureState& state_;
    LibraryStore& library_;
    quint64 patchToken_ = 0; // bumped whenever the page opens, moves or closes: late answers are dropped
};

} // namespace quelm
