#pragma once

// The Consoles tab: the grid of the catalogue's consoles (search, era pills, "With my games", grouping
// by maker) and, while AppState holds a selected console, that console's page with the navigation
// between pages.

#include "desktop/Consoles.h"
#include "ui/RootStores.h"
#include "ui/views/AdaptiveGridView.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QVariantAnimation;

namespace quelm {

class ArtworkStore;
class ConsoleDetail;
class Pill;
class ToggleSwitch;

namespace ConsoleTileMetrics {
inline constexpr int kMinColumn = 190;
inline constexpr int kGap = 20;
inline constexpr int kArtworkHeight = 150;
inline constexpr int kLiftSpace = 4; // above each tile, so the hover lift stays in sight
inline constexpr int kTileHeight = 248;
inline constexpr double kCorner = 16;
inline constexpr double kLift = 3;
} // namespace ConsoleTileMetrics

// The console page's artwork: its shadow drops this far below the picture, blurred by this radius.
namespace ConsolePageMetrics {
inline constexpr double kArtworkShadowDrop = 14;
inline constexpr double kArtworkShadowBlur = 15;
// How far the shadow reaches below the picture: the room the page keeps under it.
int artworkShadowBelow();
// How far it reaches on either side of the picture: the room the page keeps left of it.
int artworkShadowSide();
} // namespace ConsolePageMetrics

// What one tile shows.
struct ConsoleTileData {
    Console console;
    int count = 0;
    EngineBadge badge;
};

// The tiles of one section.
class ConsoleGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ConsoleGridModel(QList<ConsoleTileData> tiles, QObject* parent = nullptr);
    const QList<ConsoleTileData>& tiles() const { return tiles_; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<ConsoleTileData> tiles_;
};

// Paints one console tile in `tile` (its cell without the gap): artwork, name, caption, engine badge and
// game count; `hover` from 0 to 1 lifts it and colours its border and shadow.
void paintConsoleTile(QPainter& painter, const QRectF& tile, const ConsoleTileData& data, const QImage& artwork,
                      double hover, bool focused);

// One section's grid: arrow keys move over the tiles, Return or a click opens one; a right click offers
// the console's logo menu. Its tiles lift under the pointer.
class ConsoleGridView : public AdaptiveGridView {
    Q_OBJECT
public:
    ConsoleGridView(ConsoleGridModel* model, ArtworkStore* artwork, std::function<void(const Console&)> open,
                    QWidget* parent = nullptr);
    ConsoleGridModel* gridModel() const { return model_; }
    std::optional<int> hovered() const { return hovered_; }
    double hoverProgress(int row) const { return hover_.value(row, 0); }
    // Hover as the pointer would set it (tests and renders).
    void setHovered(std::optional<int> row);
    // The artwork the store holds for a console now.
    QImage artworkOf(const Console& console) const;
    void open(int row);
    // Shows a console's logo menu at a point of the viewport.
    void popUpMenu(int row, const QPoint& at);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    int rowAt(const QPoint& pos) const;
    ConsoleGridModel* model_;
    QPointer<ArtworkStore> artwork_;
    std::function<void(const Console&)> open_;
    std::optional<int> hovered_;
    QHash<int, double> hover_;
    QHash<int, QPointer<QVariantAnimation>> animations_;
};

// The tab.
class ConsolesView : public QWidget {
    Q_OBJECT
public:
    explicit ConsolesView(const RootStores& stores, QWidget* parent = nullptr);
    ~ConsolesView() override;

    // On-screen state.
    Era era() const { return era_; }
    const QString& query() const { return query_; }
    bool onlyMine() const { return consolesOnlyMine(); }
    bool byMaker() const { return consolesGroupByMaker(); }
    const QList<Console>& visible() const { return visible_; }
    const QList<ConsoleSection>& sections() const { return sections_; }

    void setEra(Era era);
    void setQuery(const QString& query);
    void setOnlyMine(bool on);
    void setByMaker(bool on);
    // Return in the search field: opens the one visible console.
    void submitSearch();
    // Opens a console's page (tile, Return, previous and next).
    void select(const Console& console);
    // "All consoles" and Escape.
    void showGrid();

    // Parts, for tests.
    QLineEdit* searchField() const { return search_; }
    QLabel* countLabel() const { return count_; }
    const QList<ConsoleGridView*>& grids() const { return grids_; }
    ConsoleDetail* detail() const;
    QPushButton* previousButton() const { return previous_; }
    QPushButton* nextButton() const { return next_; }
    QScrollArea* scrollArea() const { return scroll_; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildGridPage();
    void showMode();
    void rebuildGrid();
    void rebuildPage();

    RootStores stores_;
    Era era_ = Era::all;
    QString query_;
    QList<Console> visible_;
    QList<ConsoleSection> sections_;
    QStringList visibleIDs_;

    QScrollArea* scroll_ = nullptr;
    QWidget* gridPage_ = nullptr;
    QWidget* consolePage_ = nullptr;
    QLabel* count_ = nullptr;
    QLineEdit* search_ = nullptr;
    QPushButton* clear_ = nullptr;
    QList<Pill*> eraPills_;
    ToggleSwitch* onlyMineSwitch_ = nullptr;
    QList<QPushButton*> grouping_;
    QWidget* empty_ = nullptr;
    QLabel* emptyText_ = nullptr;
    QWidget* sectionsArea_ = nullptr;
    QVBoxLayout* sectionsLayout_ = nullptr;
    QList<ConsoleGridView*> grids_;
    QPointer<ConsoleDetail> detail_;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    std::optional<QString> pageShown_;
};

} // namespace quelm
