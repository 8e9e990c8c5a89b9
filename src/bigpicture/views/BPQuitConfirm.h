#pragma once

// The question before a running game is quit from Big Picture: the game's cover beside "Game running",
// "Quit %@?", what quitting means, and the hints A "Quit game" and B "Cancel", on a card over the dimmed
// screen. It takes no clicks: A (Return, Space) quits through the in-game guide, B (Escape) or Menu
// close it.

#include "library/GameEntry.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

namespace quelm {

class ArtworkStore;
class CoverArt;
class FittingLabel;

class BPQuitConfirm : public QWidget {
    Q_OBJECT
public:
    BPQuitConfirm(const GameEntry& game, const QColor& accent, ArtworkStore* artwork, QWidget* parent = nullptr);
    void setGame(const GameEntry& game, const QColor& accent);
    const GameEntry& game() const { return game_; }
    QRectF cardRect() const;
    // The question's title as shown ("Quit %@?" with the title).
    QString titleText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void relayout();
    double columnWidth() const;
    double columnHeight() const;
    GameEntry game_;
    QColor accent_;
    CoverArt* cover_ = nullptr;
    FittingLabel* title_;
    QWidget* body_;
};

} // namespace quelm
