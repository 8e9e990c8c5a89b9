#pragma once

#include "desktop/GameImport.h"
#include "desktop/LibraryFilters.h"
#include "desktop/views/CoverGrid.h"
#include "desktop/views/PopoverRow.h"
#include "ui/RootStores.h"
#include "ui/views/Sheet.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace quelm {

class FlowLayout;
class PathPresence;
class Pill;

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
    FlowLayout* listChips_ = nullptr;
    QWidget* consoleChipsArea_ = nullptr;
    QHBoxLayout* consoleChips_ = nullptr;
    QWidget* emptyLibrary_ = nullptr;
    QLabel* nothingHere_ = nullptr;
    QList<std::pair<ListFilter, Pill*>> listPills_;
    QList<std::pair<std::optional<QString>, Pill*>> consolePills_;
    QStringList consolePillIDs_;
};

} // namespace quelm
