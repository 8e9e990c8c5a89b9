#pragma once

#include "desktop/GameImport.h"
#include "desktop/LibraryFilters.h"
#include "desktop/views/PopoverRow.h"
#include "ui/RootStores.h"
#include "ui/views/Sheet.h"

#include <QAbstractListModel>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>
#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVariantAnimation;

namespace quelm {

class GamesView;
class PathPresence;
class Pill;

// The rows of the grid: the header (row 0), one row per visible game, and the bottom inset (last row).
class GamesGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { GameRole = Qt::UserRole + 1, KindRole };
    enum class Kind { header, game, footer };

    GamesGridModel(LibraryStore& library, QObject* parent = nullptr);

    // The games shown, as positions in the library's games; resets the rows when they differ.
    void setRows(const QList<qsizetype>& rows);
    const QList<qsizetype>& rows() const { return rows_; }
    Kind kind(int row) const;
    // The game of a game row.
    const GameEntry* game(int row) const;
    // The row of a game id; -1 when it is not shown.
    int rowOf(const QUuid& id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    LibraryStore& library_;
    QList<qsizetype> rows_;
};

// The grid's geometry for the width it has: columns of 170 to 210 points, 34 apart, rows 38 apart.
struct GridMetrics {
    static constexpr double kMinColumn = 170;
    static constexpr double kMaxColumn = 210;
    static constexpr double kColumnGap = 34;
    static constexpr double kRowGap = 38;

    int columns = 1;
    int columnWidth = 170;
    int width = 0; // the available width
    int tileHeight = 0;
    static GridMetrics forWidth(int width);
    // The width of the cell of a column: the tile and the gap after it; the last column takes the rest.
    int cellWidth(int column) const;
    int cellHeight() const { return tileHeight + int(kRowGap); }
};

// The grid of cover tiles: an item view over GamesGridModel whose header row holds the tab's header
// widget. It paints one tile per visible game row, follows the pointer (hover look, Play and settings
// buttons, tooltips), opens a game on a click or Return, shows a tile's menu on a right click or the
// Menu key, takes an image dropped on a tile as its new cover and any other drop as an import, and asks
// the artwork store for the covers of the tiles that come into sight (cancelling those that leave).
class CoverGridView : public QListView {
    Q_OBJECT
public:
    CoverGridView(GamesView& games, GamesGridModel& model, QWidget* header, QWidget* parent = nullptr);

    const GridMetrics& metrics() const { return metrics_; }
    // The tile rectangle of a game row, in viewport coordinates.
    QRectF tileRect(int row) const;
    std::optional<QUuid> hoveredGame() const { return hovered_; }
    std::optional<QUuid> dropTargetGame() const { return dropTarget_; }
    // Hover and drop target as the pointer would set them (tests and renders).
    void setHoveredGame(std::optional<QUuid> id);
    void setDropTargetGame(std::optional<QUuid> id) {
        dropTarget_ = id;
        viewport()->update();
    }
    double hoverProgress(const QUuid& id) const { return hoverProgress_.value(id, 0); }
    // The games in sight now (their covers are loaded).
    const QSet<QUuid>& inSight() const { return inSight_; }
    // The game rows intersecting the viewport now.
    std::pair<int, int> rowsInSight() const;
    void relayout();
    // Checks again which tiles are in sight (their covers, the running badges' pulse), after this turn.
    void queueSightRefresh();
    // The tile's menu for a game row; the caller owns it.
    QMenu* tileMenu(int row, QWidget* parent);
    // Shows the tile's menu of a game row at a point of the viewport.
    void popUpTileMenu(int row, const QPoint& at);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    void doItemsLayout() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    int gameRowAt(const QPoint& pos) const;
    void placeHeader();
    void refreshSight();
    void animateHover(const QUuid& id, double to);

    GamesView& games_;
    GamesGridModel& model_;
    QWidget* header_;
    GridMetrics metrics_;
    std::optional<QUuid> hovered_;
    std::optional<QUuid> dropTarget_;
    QHash<QUuid, double> hoverProgress_;
    QHash<QUuid, QPointer<QVariantAnimation>> hoverAnimations_;
    QSet<QUuid> inSight_;
    bool sightQueued_ = false;
    int pressedRow_ = -1;
    QVariantAnimation* pulse_ = nullptr;
    double pulseValue_ = 1;
    friend class CoverTileDelegate;
};

// Draws a game row as a cover tile.
class CoverTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    CoverTileDelegate(CoverGridView& view, GamesView& games);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    CoverGridView& view_;
    GamesView& games_;
};

// The library grid of the Games tab: header (title, count, search chip, "Add games" and sort buttons),
// scan and import lines, list chips, console chips, and the grid of cover tiles or an empty state. It
// imports dropped and chosen items, asks for the console of an ambiguous file, opens the per-game
// settings sheet of a tile, and keeps only its sort order beyond its own life ("gameSort").
class GamesView : public QWidget {
    Q_OBJECT
public:
    explicit GamesView(const RootStores& stores, QWidget* parent = nullptr);
    // With the queries and file checks of the Games tab, shared with its sidebar.
    GamesView(const RootStores& stores, LibraryQueries& queries, PathPresence& presence, QWidget* parent = nullptr);
    ~GamesView() override;

    const RootStores& stores() const { return stores_; }
    LibraryStore& library() const { return *stores_.library; }
    AppState& appState() const { return *stores_.appState; }
    ArtworkStore& artwork() const { return *stores_.artwork; }
    LibraryQueries& queries() { return *queries_; }
    PathPresence& presence() { return *presence_; }
    CoverGridView* grid() const { return grid_; }
    GamesGridModel* model() const { return model_; }
    QWidget* header() const { return header_; }
    // The header's height at a width.
    int headerHeight(int width) const;

    // On-screen state.
    const std::optional<QString>& consoleFilter() const { return consoleFilter_; }
    const ListFilter& listFilter() const { return list_; }
    GameSort sort() const { return sort_; }
    const std::optional<QString>& addMessage() const { return addMessage_; }
    const std::optional<QString>& pendingFile() const { return pendingFile_; }
    const QList<Console>& candidates() const { return candidates_; }
    const std::optional<GameEntry>& settingsFor() const { return settingsFor_; }
    bool showAdd() const { return addPopover_ != nullptr; }
    bool showSort() const { return sortPopover_ != nullptr; }
    QMessageBox* chooser() const { return chooser_; }
    Popover* addPopover() const { return addPopover_; }
    Popover* sortPopover() const { return sortPopover_; }
    SheetPanel* settingsSheet() const { return settingsSheet_; }

    // The grid's query now, and what it shows.
    GridQuery query() const;
    QList<GameEntry> visibleGames();
    // The console chips offered (2 or more give the row).
    const QList<Console>& offeredConsoles();

    // What the chips, buttons and rows do.
    void chooseList(const ListFilter& list);
    void clickConsoleChip(const std::optional<QString>& consoleID);
    void setSort(GameSort sort);
    void toggleAddPopover();
    void toggleSortPopover();
    void runFilePanel();
    void runFolderPanel();
    void rescan();
    // The import of one dropped or chosen item, and its answer.
    void importPath(const QString& path);
    void handleImport(const ImportResult& result);
    // The console chooser's buttons.
    void chooseConsole(const Console& console);
    void cancelChooser();
    // A tile's settings action, and the sheet's end.
    void openSettings(const GameEntry& game);
    void closeSettings();
    // The menus and sheets close when the window switches to Big Picture.
    void closeWindowMenus();
    void openGame(const QUuid& id);

Q_SIGNALS:
    void stateChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void rebuildChips();
    void buildHeader();

    RootStores stores_;
    std::unique_ptr<LibraryQueries> ownQueries_;
    LibraryQueries* queries_;
    PathPresence* presence_;
    GamesGridModel* model_;
    CoverGridView* grid_;
    QWidget* header_;

    std::optional<QString> consoleFilter_;
    ListFilter list_;
    std::optional<GameEntry> settingsFor_;
    GameSort sort_;
    std::optional<QString> pendingFile_;
    QList<Console> candidates_;
    std::optional<QString> addMessage_;
    QPointer<Popover> addPopover_;
    QPointer<Popover> sortPopover_;
    QPointer<QMessageBox> chooser_;
    QPointer<SheetPanel> settingsSheet_;

    // Header parts.
    QLabel* countLabel_ = nullptr;
    Pill* searchChip_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* sortButton_ = nullptr;
    QWidget* scanRow_ = nullptr;
    QLabel* scanLabel_ = nullptr;
    QLabel* reportLabel_ = nullptr;
    QLabel* messageLabel_ = nullptr;
    QHBoxLayout* listChips_ = nullptr;
    QWidget* consoleChipsArea_ = nullptr;
    QHBoxLayout* consoleChips_ = nullptr;
    QWidget* emptyLibrary_ = nullptr;
    QLabel* nothingHere_ = nullptr;
    QList<std::pair<ListFilter, Pill*>> listPills_;
    QList<std::pair<std::optional<QString>, Pill*>> consolePills_;
    QStringList consolePillIDs_;
};

} // namespace quelm
