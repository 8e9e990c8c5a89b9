#pragma once

// Stand-in: the least cover view the screenshot chips need, until the Games tab's CoverArt lands.

#include "library/GameEntry.h"

#include <QWidget>

namespace quelm {

class ArtworkStore;

// A game's cover from the artwork store, filling the frame it is given, clipped to rounded corners.
// It asks the store for the cover when shown and redraws when the store publishes covers; until a
// cover is there it shows a faint fill.
class CoverArt : public QWidget {
    Q_OBJECT
public:
    CoverArt(ArtworkStore& artwork, const GameEntry& game, double corner, QWidget* parent = nullptr);

    const GameEntry& game() const { return game_; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ArtworkStore& artwork_;
    GameEntry game_;
    double corner_;
};

} // namespace quelm
