#pragma once

// Big Picture's profile section: the profile header and, under it, the screenshot groups (one row per
// game title) beside the chosen group's screenshots in three columns; the full-screen screenshot viewer
// and the delete confirmation. The list and the grid are painted: only the rows in sight are drawn and
// their thumbnails decoded (off the main thread, through the screenshot store's cache).

#include "media/ScreenshotStore.h"

#include <QAbstractListModel>
#include <QListView>
#include <QPointer>
#include <QWidget>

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
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QStringList names_;
};

// An item view painted whole: the rows' rectangles are computed by the subclass, only the rows in sight
// are painted, and its own eased scroll position replaces the scroll bars.
class BPPaintedItems : public QListView {
    Q_OBJECT
public:
    explicit BPPaintedItems(QWidget* parent = nullptr);
    ShotItemsModel* items() const { return items_; }
    double scroll() const { return scroll_; }

    QRect visualRect(const QModelIndex& index) const override;
    QModelIndex indexAt(const QPoint& point) const override;
    void scrollTo(const QModelIndex&, ScrollHint = EnsureVisible) override {}
    void doItemsLayout() override;

protected:
    // A row's rectangle in viewport coordinates (the scroll taken off).
    virtual QRectF itemRect(int row) const = 0;
    virtual void clicked(int row) = 0;
    void setScroll(double target, bool animated);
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

    BigPictureModel& model_;
    QPointer<ArtworkStore> artwork_;
    ScreenshotStore& shots_;
    int shownSelected_ = -1;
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

    BigPictureModel& model_;
    ScreenshotStore& shots_;
    std::optional<int> shownShot_;
    int shownGroup_ = -1;
};

// The section's page.
class BPProfileSection : public QWidget {
    Q_OBJECT
public:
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
