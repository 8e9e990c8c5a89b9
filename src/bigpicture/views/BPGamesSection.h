#pragma once

// The Games and Favorites sections of Big Picture: a painted grid of cover tiles on the left and the
// selected game's panel on the right. The grid is one scroll area whose rows are computed from the
// column count, not laid out: only the rows in sight are painted, they and the next row ask for their
// covers and tiles leaving sight cancel theirs. Covers are drawn from tile-sized copies scaled off the
// main thread into a bounded cache, shadows from cached blurred shapes; there is no widget per tile.

#include "bigpicture/BigPictureTypes.h"
#include "media/views/CoverArt.h"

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
class LibraryStore;

// The games of one shelf as an item model: the title (with its disc where one title has several) is the
// display text and begins the accessible name.
class ShelfItemModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { GameIdRole = Qt::UserRole + 1, ConsoleRole, FavoriteRole };
    explicit ShelfItemModel(const LibraryStore* library, QObject* parent = nullptr)
        : QAbstractListModel(parent),
          library_(library) {}

    // Takes the shelf's games: a list with the same games in the same order only refreshes the tiles.
    void setGames(const QList<GameEntry>& games);
    const QList<GameEntry>& games() const { return games_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const LibraryStore* library_;
    QList<GameEntry> games_;
};

// The section's pictures, each kept least recently used first out within a budget sized to what the
// screen shows (`fitTo`):
// - covers scaled to the size they are drawn at, with their corners cut, made off the main thread. A
//   miss asks for the copy and answers null; `ready` tells when it arrived;
// - whole pictures drawn on the main thread once and then only copied: a resting tile with all its
//   layers, the panel's placeholder cover and its shadow in the game's accent.
class BPCoverImages : public QObject {
    Q_OBJECT
public:
    // Until the grid tells what it shows.
    static constexpr qint64 kStartBytes = 16LL * 1024 * 1024;

    explicit BPCoverImages(QObject* parent = nullptr);

    // The cover of `game` (its loaded image `cover`) at `size` device pixels, or null while it is made.
    QImage scaled(const QUuid& game, const QImage& cover, const QSize& size, double corner);
    int count() const { return int(cache_.count()); }
    qint64 bytes() const { return cache_.totalCost(); }

    // What a drawn picture depends on: its kind, its game, what it shows of the game (the scaled cover's
    // key, or the title and console for a placeholder, or a colour), its flags and its size in pixels.
    struct PictureKey {
        int kind = 0;
        QUuid game;
        quint64 content = 0;
        uint flags = 0;
        QSize pixels;
        int ratio = 100; // device pixel ratio x 100
        friend bool operator==(const PictureKey&, const PictureKey&) = default;
    };
    // The picture under `key`: on a miss `paint` draws it into a clear image of `key.pixels` at `ratio`.
    QImage picture(const PictureKey& key, qreal ratio, const std::function<void(QPainter&)>& paint);
    int pictureCount() const { return int(pictures_.count()); }
    qint64 pictureBytes() const { return pictures_.totalCost(); }

    // Sizes the two caches: the scaled covers and the drawn pictures, in bytes.
    void fitTo(qint64 coverBytes, qint64 pictureBytes);
    qint64 pictureBudget() const { return pictures_.maxCost(); }

    // Runs in every scaling started from now on (a benchmark records the thread it runs on).
    void setScaleHook(std::function<void()> hook) { scaleHook_ = std::move(hook); }

Q_SIGNALS:
    void ready();

private:
    friend size_t qHash(const PictureKey& key, size_t seed) {
        return qHashMulti(seed, key.kind, key.game, key.content, key.flags, key.pixels.width(), key.pixels.height(),
                          key.ratio);
    }
    QCache<QString, QImage> cache_;
    QCache<PictureKey, QImage> pictures_;
    QSet<QString> pending_;
    std::function<void()> scaleHook_;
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
    // Tells the pictures' cache what the grid shows now.
    void fitImages();
    void paintTile(QPainter& p, int position, double selectedness);
    // What a tile shows besides its place: its cover as it is now and its badges.
    struct TileLook {
        CoverArt::Form form = CoverArt::Form::placeholder;
        QImage cover; // the tile-sized copy, null until made
        bool running = false;
        bool favorite = false;
        bool platform = false;
        // The game's disc when another disc shares its title ("Disc 2"): a cover does not show it (the
        // placeholder names it with the title).
        QString disc;
    };
    void paintTileLayers(QPainter& p, const QRectF& r, const GameEntry& game, double selectedness, const TileLook& look,
                         qreal ratio);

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
    // The button's label: its font, smaller where the text is long, down to 60 % before the text is cut
    // short, and the width it has.
    QFont buttonFont() const;
    double buttonLabelWidth() const;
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
