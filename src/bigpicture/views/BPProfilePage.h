#pragma once

// Big Picture's profile section: the profile header and, under it, the screenshot groups (one row per
// game title) beside the chosen group's screenshots in three columns; the full-screen screenshot viewer
// and the delete confirmation. The list and the grid are painted: only the rows in sight are drawn and
// their thumbnails decoded (off the main thread, through the screenshot store's cache).

#include "media/ScreenshotStore.h"

#include <QAbstractListModel>
#include <QCache>
#include <QHash>
#include <QListView>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace quelm {

class ArtworkStore;
class BigPictureModel;
class LibraryStore;
class ProfileHeader;
class ScreenshotsEmpty;
class ShotThumb;

// The screenshot groups as an item model (each row named by its game's title) or the chosen group's
// screenshots (each named by its date).
class ShotItemsModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    // Takes the names of the rows; a list with the same names only refreshes them.
    void setNames(const QStringList& names);
    // Rows named only when asked (`name` of the row, each kept once made); as many rows as before are
    // refreshed, another number replaces them.
    void setNamedRows(int count, std::function<QString(int)> name);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QString nameOf(int row) const;

    QStringList names_;
    int count_ = 0;
    std::function<QString(int)> name_;
    mutable QHash<int, QString> made_;
};

// Screenshots kept at the size they are drawn, their corners already cut, so that a paint copies them
// instead of scaling them through a rounded clip. They are made off the main thread from the screenshot
// store's thumbnails (decoded first when needed); a file that cannot be read is not asked for again until
// the screenshots are listed anew, and the copies of screenshots no longer listed go then. Bounded in
// bytes, the least recently drawn leaving first.
class FittedShots : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxCostBytes = 48LL * 1024 * 1024;

    FittedShots(ScreenshotStore& shots, QWidget* viewport);
    // Draws the screenshot filling `rect`, its corners rounded by `corner`; a faint fill until it is made.
    void paint(QPainter& painter, const QRectF& rect, double corner, const QUrl& url, int maxPixel);
    int fittedCount() const { return int(fitted_.count()); }
    // How many decodes it has asked of the screenshot store.
    int decodesAsked() const { return asked_; }

private:
    void listChanged();
    void fit(const QString& key, const QImage& source, const QSize& pixels, double corner, qreal ratio);

    ScreenshotStore& shots_;
    QPointer<QWidget> viewport_;
    QCache<QString, QImage> fitted_{kMaxCostBytes};
    QSet<QString> pending_;
    QSet<QString> failed_;
    int asked_ = 0;
};

// An item view painted whole: the rows' rectangles are computed by the subclass, only the rows in sight
// are painted, and its own eased scroll position replaces the scroll bars.
class BPPaintedItems : public QListView {
    Q_OBJECT
public:
    explicit BPPaintedItems(QWidget* parent = nullptr);
    ShotItemsModel* items() const { return items_; }
    double scroll() const { return scroll_; }
    // The screenshots as this view draws them.
    FittedShots* fittedShots() const { return fitted_; }

    QRect visualRect(const QModelIndex& index) const override;
    QModelIndex indexAt(const QPoint& point) const override;
    void scrollTo(const QModelIndex&, ScrollHint = EnsureVisible) override {}
    void doItemsLayout() override;

protected:
    // A row's rectangle in viewport coordinates (the scroll taken off).
    virtual QRectF itemRect(int row) const = 0;
    virtual void clicked(int row) = 0;
    void setScroll(double target, bool animated);
    // Makes `fittedShots()` for the views that draw screenshots.
    void drawScreenshotsFrom(ScreenshotStore& shots);
    // `text` cut with an ellipsis to `width` in `font`, kept for the next paints.
    QString elided(const QString& text, const QFont& font, int width) const;
    void updateGeometries() override;
    void scrollContentsBy(int, int) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override { return int(scroll_); }
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent*) override {}
    void mouseDoubleClickEvent(QMouseEvent*) override {}
    void mouseMoveEvent(QMouseEvent*) override {}

    double scroll_ = 0;

private:
    ShotItemsModel* items_;
    QVariantAnimation* animation_;
    FittedShots* fitted_ = nullptr;
    mutable QHash<QString, QString> elided_;
};

// The group list, 420 points wide: a row per group (thumbnail, title, count), the chosen one white.
class BPShotGroupList : public BPPaintedItems {
    Q_OBJECT
public:
    static constexpr double kWidth = 420;
    static constexpr double kRowHeight = 82; // 62 of thumbnail and 10 of padding above and below
    static constexpr double kSpacing = 8;

    BPShotGroupList(BigPictureModel& model, ArtworkStore* artwork, ScreenshotStore& shots, QWidget* parent = nullptr);
    void refresh();
    QRectF rowRect(int index) const { return itemRect(index); }

protected:
    QRectF itemRect(int row) const override;
    void clicked(int row) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow(bool animated);

    QString countText(qsizetype count) const;

    BigPictureModel& model_;
    QPointer<ArtworkStore> artwork_;
    ScreenshotStore& shots_;
    QList<ScreenshotGroup> shownGroups_;
    int shownSelected_ = -1;
    bool shownListFocused_ = false;
    mutable QHash<qsizetype, QString> countTexts_;
};

// The chosen group's screenshots: three columns, 18 apart, each a 16:9 thumbnail over its date.
class BPShotGrid : public BPPaintedItems {
    Q_OBJECT
public:
    static constexpr int kColumns = 3;
    static constexpr double kSpacing = 18;
    static constexpr double kPadding = 10;

    BPShotGrid(BigPictureModel& model, ScreenshotStore& shots, QWidget* parent = nullptr);
    void refresh();
    QRectF tileRect(int index) const { return itemRect(index); }

protected:
    QRectF itemRect(int row) const override;
    void clicked(int row) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double tileWidth() const;
    double rowPitch() const;
    void follow(bool animated);
    // A screenshot's date and time as its tile shows it, kept once made.
    QString dateText(const Screenshot& shot) const;
    // What a tile covers when drawn focused, its date included.
    QRect tileArea(int index) const;

    BigPictureModel& model_;
    ScreenshotStore& shots_;
    QList<Screenshot> shownShots_;
    std::optional<int> shownShot_;
    std::optional<int> shownFocused_;
    int shownGroup_ = -1;
    mutable QHash<qint64, QString> dateTexts_;
};

// The section's page.
class BPProfileSection : public QWidget {
    Q_OBJECT
public:
    // The room the section keeps on its left, where the avatar's glow shows (up to 13 points past it):
    // the section is laid that far past its frame in the page.
    static constexpr int kRoom = 16;

    BPProfileSection(BigPictureModel& model, LibraryStore& library, ArtworkStore* artwork, ScreenshotStore& shots,
                     QWidget* parent = nullptr);
    void refresh();
    ProfileHeader* header() const { return header_; }
    ScreenshotsEmpty* emptyNotice() const { return empty_; }
    BPShotGroupList* groupList() const { return list_; }
    BPShotGrid* grid() const { return grid_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();

    BigPictureModel& model_;
    ProfileHeader* header_;
    ScreenshotsEmpty* empty_;
    BPShotGroupList* list_;
    BPShotGrid* grid_;
};

// One screenshot full screen, with its game's title, its date and place, and the hints.
class BPShotViewer : public QWidget {
    Q_OBJECT
public:
    BPShotViewer(const ScreenshotGroup& group, int index, ScreenshotStore& shots, QWidget* parent = nullptr);
    void setShot(const ScreenshotGroup& group, int index);
    QString caption() const;
    const Screenshot& shot() const { return group_.shots[index_]; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ScreenshotGroup group_;
    int index_ = 0;
    ShotThumb* image_;
};

// "Delete this screenshot?" over the screenshot, with A "Move to Trash" and B "Keep it".
class BPDeleteShotConfirm : public QWidget {
    Q_OBJECT
public:
    BPDeleteShotConfirm(const QUrl& shot, ScreenshotStore& shots, QWidget* parent = nullptr);
    const QUrl& shot() const { return url_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRectF thumbRect() const;
    QUrl url_;
    ShotThumb* image_;
};

} // namespace quelm
