#pragma once

#include "library/GameEntry.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace quelm {

class ArtworkStore;

// A game's cover everywhere in the program, drawn from what the artwork store publishes: box art or the
// user's cover cut to fill the frame; an application's icon whole, inset by 14 points on a blurred,
// darkened copy of itself; and until a cover is there a placeholder of the console's logo and the
// title on a gradient of the console maker's colour (grey for a console the catalogue lacks; the
// gradient alone in a frame under 60 points wide). All of it
// is clipped to a rounded rectangle of radius `corner`. The view asks the store for the cover when it
// is shown and when its game changes, and cancels the lookup when it leaves the screen. It handles no
// input; callers give it its frame (the tiles use 3 : 4).
class CoverArt : public QWidget {
    Q_OBJECT
public:
    CoverArt(ArtworkStore& artwork, const GameEntry& game, double corner, QWidget* parent = nullptr);

    const GameEntry& game() const { return game_; }
    void setGame(const GameEntry& game);

    // Paints the cover of `game` into `rect` (for painted lists and grids, which load the covers of the
    // rows they show themselves). Reads the store only; the blurred copy of an icon is asked for and
    // drawn once made.
    static void paint(QPainter& painter, const QRectF& rect, const GameEntry& game, ArtworkStore& artwork,
                      double corner);

    // Which of the three forms the store's values give for a game now.
    enum class Form { placeholder, cover, icon };
    static Form form(const GameEntry& game, const ArtworkStore& artwork);

    // The placeholder of `game` drawn at `size` (its corners cut), kept for the next paint of the same
    // game at the same size.
    static QPixmap placeholderPixmap(const QSizeF& size, double corner, const GameEntry& game, qreal dpr);
    // The same placeholder drawn straight into `rect`, nothing kept (for callers that keep the result).
    static void paintPlaceholder(QPainter& painter, const QRectF& rect, double corner, const GameEntry& game);
    // The bytes of the placeholders kept now.
    static qint64 keptPlaceholderBytes();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<ArtworkStore> artwork_;
    GameEntry game_;
    double corner_;
};

} // namespace quelm
