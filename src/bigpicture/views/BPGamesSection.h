#pragma once

// The Games and Favorites sections of Big Picture: a painted grid of cover tiles on the left and the
// selected game's panel on the right. The grid is one scroll area whose rows are computed from the
// column count, not laid out: only the rows in sight are painted, they and the next row ask for their
// covers and tiles leaving sight cancel theirs. Covers are drawn from tile-sized copies scaled off the
// main thread into a bounded cache, shadows from cached blurred shapes; there is no widget per tile.

#include "bigpicture/BigPictureTypes.h"

#include <QAbstractListModel>
#include <QCache>
#include <QHash>
#include <QImage>
#include <QListView>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>
#include <functional>

class QVariantAnimation;

namespace quelm {

class ArtworkStore;
class BigPictureModel;
class FittingLabel;

// The games of one shelf as an item model: the title is the display text and the accessible name.
class ShelfItemModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { GameIdRole = Qt::UserRole + 1, ConsoleRole, FavoriteRole };
    using QAbstractListModel::QAbstractListModel;

    // Takes the shelf's games: a list with the same games in the same order only refreshes the tiles.
    void setGames(const QList<GameEntry>& games);
    const QList<GameEntry>& games() const { return games_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<GameEntry> games_;
};

// Covers scaled to the size they are drawn at, with their corners cut, made off the main thread and
// kept (at most kMaxBytes, least recently used first out). A miss asks for the copy and answers null;
// `ready` tells when it arrived.
class BPCoverImages : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxBytes = 96LL * 1024 * 1024;

    explicit BPCoverImages(QObject* parent = nullptr);

    // The cover of `game` (its loaded image `cover`) at `size` device pixels, or null while it is made.
    QImage scaled(const QUuid& game, const QImage& cover, const QSize& size, double corner);
    int count() const { return int(cache_.count()); }
    qint64 bytes() const { return cache_.totalCost(); }

    // Runs in every scaling (tests record the thread it runs on).
    static std::function<void()>& scaleHook();

Q_SIGNALS:
    void ready();

private:
    QCache<QString, QImage> cache_;
    QSet<QString> pending_;
};

// The grid of cover tiles (an item view, so each tile is an accessible item named by its game's title).
class BPCoverGrid : public QListView {
    Q_OBJECT
public:
    static constexpr int kColumnSpacing = 22;
    static constexpr int kRowSpacing = 26;
    static constexpr int kPadding = 16;
    static constexpr double kFollowSeconds = 0.2;
    static constexpr double kSelectSeconds = 0.25;

    BPCoverGrid(BigPictureModel& model, ArtworkStore* artwork, BPCoverImages& images, QWidget* parent = nullptr);

    ShelfItemModel* shelfModel() const { return items_; }
    void refresh(const Selection& selection);
    // The tile's rectangle (unscaled) of a position, in viewport coordinates.
    QRectF tileRect(int position) const;
    QSizeF tileSize() const;
    // The positions whose covers are asked for now: the rows in sight and the next row.
    std::pair<int, int> wanted() const;
    const QSet<QUuid>& loading() const { return loading_; }
    // Scrolls so the tile at `position` is centred, eased over 0.2 s unless `animated` is false.
    void centreOn(int position, bool animated);

    QRect visualRect(const QModelIndex& index) const override;
    QModelIndex indexAt(const QPoint& point) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void doItemsLayout() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent*) override {}
    void mouseDoubleClickEvent(QMouseEvent*) override {}
    void mouseMoveEvent(QMouseEvent*) override {}
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int columns() const;
    double rowPitch() const;
    double contentHeight() const;
    void refreshSight();
    void paintTile(QPainter& p, int position, double selectedness);

    BigPictureModel& model_;
    QPointer<ArtworkStore> artwork_;
    BPCoverImages& images_;
    ShelfItemModel* items_;
    QString shelfId_;
    int position_ = -1;
    int previous_ = -1; // the tile that had the selection before, while it eases back
    double selectProgress_ = 1;
    QVariantAnimation* selectAnimation_;
    QVariantAnimation* scrollAnimation_;
    QSet<QUuid> loading_;
    bool selectedShown_ = false;
    int settingsTick_ = -1;
};

// The selected game's panel: cover, tags, title, play line, emulator line and the play button.
class BPSelectedGamePanel : public QWidget {
    Q_OBJECT
public:
    BPSelectedGamePanel(BigPictureModel& model, ArtworkStore* artwork, BPCoverImages& images,
                        QWidget* parent = nullptr);

    // The game as the library holds it now, its accent and whether it runs.
    void setGame(const GameEntry& game, const QColor& accent, bool running);
    const GameEntry& game() const { return game_; }
    QString buttonText() const;
    QRectF buttonRect() const;
    QRectF coverRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void relayout();

    BigPictureModel& model_;
    QPointer<ArtworkStore> artwork_;
    BPCoverImages& images_;
    GameEntry game_;
    QColor accent_;
    bool running_ = false;
    FittingLabel* title_;
    double titleTop_ = 0;
    double linesTop_ = 0;
};

// The section: the grid column beside the panel, min(max(0.34 W, 380), 560) wide, 44 apart.
class BPGamesSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpacing = 44;

    BPGamesSection(BigPictureModel& model, ArtworkStore* artwork, QWidget* parent = nullptr);

    static double panelWidth(double width);
    void refresh(const Selection& selection);
    BPCoverGrid* grid() const { return grid_; }
    BPSelectedGamePanel* panel() const { return panel_; }
    BPCoverImages& images() { return images_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    BigPictureModel& model_;
    BPCoverImages images_;
    BPCoverGrid* grid_;
    BPSelectedGamePanel* panel_;
};

} // namespace quelm
