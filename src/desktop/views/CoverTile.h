#pragma once

// The desktop card of one game: its cover with the console badge and favourite mark, the hover look
// (lift, white border, accent shadow, Play and settings buttons), the running look (green border and
// shadow, the "PLAYING" badge), the drop-target look ("New cover"), and under the cover its title and
// status line. Painted: the grids draw thousands of them without a widget each.

#include "library/GameEntry.h"

#include <QListView>
#include <QRectF>
#include <QSet>
#include <QString>

#include <QUuid>
#include <functional>
#include <optional>
#include <utility>

class QMenu;
class QPainter;
class QWidget;

namespace quelm {

class ArtworkStore;
class LibraryStore;

namespace CoverTileMetrics {
inline constexpr double kCorner = 16;
inline constexpr double kTextSpacing = 10; // cover to text
inline constexpr double kLineSpacing = 2; // title to status
inline constexpr double kLift = 6;
inline constexpr double kSettingsSide = 34;
inline constexpr double kPlaySide = 46;
inline constexpr double kShadowReach = 22 * 1.5 + 14; // the hover shadow's reach below the cover
} // namespace CoverTileMetrics

// What the tile shows beside the game itself.
struct CoverTileState {
    double hover = 0; // 0 at rest, 1 hovered (the spring's progress in between)
    bool dropTarget = false;
    bool running = false;
    bool missing = false; // no file or folder at the game's path
    double pulse = 1; // the running badge's dot
    QString status; // the status line (tileStatusText)
    QString disc; // the disc named after the title (gameDiscText), when any
};

// The tile's height for a width: the 3 : 4 cover, then the title and status lines.
double coverTileHeight(double width);
// Parts of a tile laid out in `tile` (a rect as wide as the tile and coverTileHeight high), at rest.
QRectF coverBlockRect(const QRectF& tile);
QRectF settingsButtonRect(const QRectF& tile);
QRectF playButtonRect(const QRectF& tile);
QRectF missingMarkRect(const QRectF& tile);

// What a click at `point` lands on in a tile lifted by `hover` (0…1): the Play and settings buttons only
// while they show, else the cover, lifted or at rest.
enum class CoverTileHit { nothing, play, settings, cover };
CoverTileHit coverTileHitAt(const QRectF& tile, const QPointF& point, double hover, bool buttonsShown);

void paintCoverTile(QPainter& painter, const QRectF& tile, const GameEntry& game, ArtworkStore& artwork,
                    const CoverTileState& state);

// The open panel for one image file ("Choose a cover for %@"); the chosen file goes to the crop sheet
// through ArtworkStore::startCoverCrop. The tile's menu and the game page choose covers through it.
void chooseCoverImage(ArtworkStore& artwork, const GameEntry& game);

// The tile's context menu for `game` (coverTileMenu's entries), its actions done on the library and the
// artwork store; "Open" and "Game settings" call the two actions given. The caller owns the menu.
QMenu* coverTileContextMenu(const GameEntry& game, LibraryStore& library, ArtworkStore& artwork,
                            std::function<void(const QUuid&)> openGame,
                            std::function<void(const GameEntry&)> openSettings, QWidget* parent);

// A list of cover tiles, whatever its layout (the Games tab's grid, a Home shelf): the pointer's hover,
// a click on a tile's cover, Play or settings button, Return to open the current tile, and the tile's
// context menu from the pointer or the keyboard.
class CoverTileList : public QListView {
    Q_OBJECT
public:
    using QListView::QListView;

    // The tile rectangle of a row, in viewport coordinates.
    virtual QRectF tileRect(int row) const = 0;
    // The tile's menu for a row; the caller owns it. None when the row holds no game.
    virtual QMenu* tileMenu(int row, QWidget* parent) = 0;
    // Shows the tile's menu of a row at a point of the viewport.
    void popUpTileMenu(int row, const QPoint& at);
    // Hover as the pointer would set it (tests and renders).
    virtual void setHoveredGame(std::optional<QUuid> id) = 0;
    // The games in sight now: their covers are loaded, and the covers of games gone from sight are let go.
    const QSet<QUuid>& inSight() const { return inSight_; }
    // Checks again which tiles are in sight, after this turn.
    void queueSightRefresh();

protected:
    // The first and last rows in sight (an empty range when none is).
    virtual std::pair<int, int> rowsInSight() const = 0;
    // The store the covers come from (none: nothing is loaded).
    virtual ArtworkStore* tileArtwork() const = 0;
    // After the games in sight changed.
    virtual void sightRefreshed() {}
    // The game of a row; none for rows that are not games.
    virtual const GameEntry* tileGame(int row) const = 0;
    // How far the game's tile is lifted by the hover (0 at rest, 1 hovered).
    virtual double tileHover(const QUuid& id) const = 0;
    // Whether the pointer turns into a hand over `point` in the row's tile.
    virtual bool pointsAtAction(int row, const QPointF& point) const;
    // What a click on the tile's cover, Play button and settings button does (and Return on the tile).
    virtual void openTile(const GameEntry& game) = 0;
    virtual void playTile(const GameEntry& game) = 0;
    virtual void tileSettings(const GameEntry& game) = 0;

    // The row of the game tile under `pos` (viewport coordinates), or -1.
    int tileRowAt(const QPoint& pos) const;

    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void refreshSight();

    int pressedRow_ = -1;
    QSet<QUuid> inSight_;
    bool sightQueued_ = false;
};

} // namespace quelm
