#pragma once

// A console's page beside its artwork: the header (name, engine status, maker and year, note, emulator
// choice), the controller help card, and by engine the Switch build page, nothing, or the drop zones
// with the page's report line and the shelf of the console's games.

#include "desktop/ConsolePage.h"
#include "ui/RootStores.h"
#include "ui/views/Sheet.h"

#include <QAbstractListModel>
#include <QListView>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>
#include <QUuid>
#include <QWidget>

class QLabel;
class QMenu;
class QPushButton;
class QVBoxLayout;

namespace quelm {

class DropZone;
class Pill;

// The header's engine status: a badge, or "Emulator needed" with an install or website button per
// emulator.
class EngineStatus : public QWidget {
    Q_OBJECT
public:
    EngineStatus(const Console& console, const std::optional<ConsoleEmulator>& emulator, QWidget* parent = nullptr);
    const EngineStatusLook& look() const { return look_; }
    const QList<QPushButton*>& buttons() const { return buttons_; }

private:
    EngineStatusLook look_;
    QList<QPushButton*> buttons_;
};

// The shelf's games: the console's games in title order.
class ConsoleShelfModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ConsoleShelfModel(QObject* parent = nullptr)
        : QAbstractListModel(parent) {}
    void setGames(const QList<GameEntry>& games);
    const QList<GameEntry>& games() const { return games_; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<GameEntry> games_;
};

// A row of cover tiles, 150 points wide and 30 apart, scrolled sideways; only the tiles in sight are
// drawn and have their covers asked for. A click on a cover opens the game's page; its Play and settings
// buttons show under the pointer; a right click or the Menu key offers the tile's menu.
class GameShelf : public QListView {
    Q_OBJECT
public:
    static constexpr int kTileWidth = 150;
    static constexpr int kSpacing = 30;
    GameShelf(const RootStores& stores, ConsolePageModel& page, QWidget* parent = nullptr);
    ConsoleShelfModel* shelfModel() const { return model_; }
    QRectF tileRect(int row) const;
    std::optional<QUuid> hovered() const { return hovered_; }
    void setHovered(std::optional<QUuid> id);
    const QSet<QUuid>& inSight() const { return inSight_; }
    QSize sizeHint() const override;
    QMenu* tileMenu(int row, QWidget* parent);
    // Shows a tile's menu at a point of the viewport.
    void popUpTileMenu(int row, const QPoint& at);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int rowAt(const QPoint& pos) const;
    void refreshSight();
    RootStores stores_;
    ConsolePageModel& page_;
    ConsoleShelfModel* model_;
    std::optional<QUuid> hovered_;
    QSet<QUuid> inSight_;
    friend class ShelfDelegate;
};

// The page.
class ConsoleDetail : public QWidget {
    Q_OBJECT
public:
    ConsoleDetail(const Console& console, const RootStores& stores, QWidget* parent = nullptr);
    ~ConsoleDetail() override;

    ConsolePageModel& model() { return *model_; }
    // Parts, for tests; null where not shown.
    EngineStatus* engineStatus() const { return status_; }
    const QList<Pill*>& emulatorPills() const { return pills_; }
    DropZone* gameZone() const { return gameZone_; }
    DropZone* biosZone() const { return biosZone_; }
    GameShelf* shelf() const { return shelf_; }
    SheetPanel* settingsSheet() const { return sheet_; }

private:
    void rebuild();
    void refreshMessage();
    void refreshShelf();
    void refreshSheet();

    RootStores stores_;
    ConsolePageModel* model_;
    int builtRefresh_ = -1;
    QVBoxLayout* column_ = nullptr;
    QWidget* content_ = nullptr;
    EngineStatus* status_ = nullptr;
    QList<Pill*> pills_;
    DropZone* gameZone_ = nullptr;
    DropZone* biosZone_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* shelfTitle_ = nullptr;
    GameShelf* shelf_ = nullptr;
    QPointer<SheetPanel> sheet_;
};

} // namespace quelm
