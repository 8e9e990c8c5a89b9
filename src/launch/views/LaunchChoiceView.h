#pragma once

#include "launch/OverlayController.h"
#include "launch/views/OverlayCard.h"
#include "library/GameEntry.h"

#include <QAccessible>
#include <QPointer>

namespace quelm {

class ArtworkStore;
class ControllerInput;
class LibraryStore;

// Where to start a game that has a save state: a card over the dimmed window with the cover, "Where do
// you want to start?", the title and two rows, "Continue from your save state" and "Start the game
// normally". Mouse (hover highlights, a click chooses), keys (arrows, Return, Space, Escape) and pad
// (directions, A, B, Menu) drive it; it holds the keyboard focus and the controller while it shows.
class LaunchChoiceView : public DimmedOverlay {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 64;
    static constexpr double kRowAnimation = 0.12;

    LaunchChoiceView(const GameEntry& game, LibraryStore* library, ArtworkStore* artwork, ControllerInput* controller,
                     QWidget* parent = nullptr);
    ~LaunchChoiceView() override;

    const GameEntry& game() const { return game_; }
    int choice() const { return choice_; }
    // The save-state line, worked out once when the view is made.
    const QString& savedText() const { return savedText_; }
    QColor accent() const { return accent_; }

    // Releases the controller, then launches with resume = (choice == 0).
    void choose();
    // Releases the controller, then clears the pending launch.
    void cancel();
    void hoverChoice(bool inside, int row);
    void tapChoice(int row);
    void handlePad(PadEvent event);
    // The highlighted row's interface: the accessible focus while the view has the keys.
    QAccessibleInterface* accessibleFocusRow() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    class ChoiceRow;
    void setChoice(int choice);

    GameEntry game_;
    QPointer<LibraryStore> library_;
    QPointer<ArtworkStore> artwork_;
    QPointer<ControllerInput> controller_;
    QColor accent_;
    QString savedText_;
    int choice_ = 0;
    OverlayToken token_;
    bool captured_ = false;
    QWidget* card_ = nullptr;
    QList<ChoiceRow*> rows_;
};

} // namespace quelm
