#pragma once

#include "media/ProfileModel.h"
#include "media/views/ShotViewer.h"
#include "ui/RootStores.h"
#include "ui/views/AdaptiveGridView.h"
#include "ui/views/Sheet.h"

#include <QAbstractListModel>
#include <QHash>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <memory>
#include <optional>

class QLabel;
class QMenu;
class QMessageBox;
class QVBoxLayout;

namespace quelm {

class ProfileHeader;
class ScreenshotsEmpty;
class SheetPanel;
class ShotGroupChip;

// The screenshots of the group shown, one row each, named by their dates.
class ShotGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setShots(const QList<Screenshot>& shots);
    const QList<Screenshot>& shots() const { return shots_; }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(shots_.size()); }
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<Screenshot> shots_;
};

// The thumbnails of one group: adaptive columns of at least 380 points, 18 apart, each a 16:9 picture
// (decoded off the main thread through the store's thumbnail cache, at most 1000 pixels) over its date.
// Only the cells in sight are decoded. A click opens the viewer; a right click offers "Show in Finder"
// and "Move to Trash".
class ShotGridView : public AdaptiveGridView {
    Q_OBJECT
public:
    static constexpr int kMinColumn = 380;
    static constexpr int kGap = 18;
    static constexpr int kMaxPixel = 1000;

    ShotGridView(ScreenshotStore& store, QWidget* parent = nullptr);
    ShotGridModel& shots() { return model_; }
    // The picture's rectangle of a row, in viewport coordinates.
    QRect pictureRect(int row) const;
    // Decoded pictures asked for so far (tests).
    int requested() const { return requested_; }

Q_SIGNALS:
    void shotClicked(int row);
    void revealRequested(const Screenshot& shot);
    void deleteRequested(const Screenshot& shot);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    friend class ShotGridDelegate;
    // Shows a screenshot's menu at a point of the viewport.
    void popUpMenu(int row, const QPoint& at);
    // The picture of a shot scaled to fill `size`, or null while it is being decoded (then asked for).
    QPixmap picture(const Screenshot& shot, const QSize& size);
    // The screenshot's file could not be decoded: its cell shows the unreadable mark.
    bool unreadable(const Screenshot& shot) const;

    QPointer<ScreenshotStore> store_;
    ShotGridModel model_;
    QHash<QString, QPixmap> scaled_; // "<w>x<h>|path" -> the picture drawn at that size
    QSet<QString> pending_;
    int requested_ = 0;
};

// The overflow menu of the group bar: "%ld more games" (or the shown group's title on white), the
// remaining groups as its entries.
class OverflowButton : public QPushButton {
    Q_OBJECT
public:
    explicit OverflowButton(QWidget* parent = nullptr);
    void setLabelText(const QString& text, bool highlighted);
    bool highlighted() const { return highlighted_; }
    // The ideal width for a label.
    static int idealWidth(const QString& text);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool highlighted_ = false;
};

// The chips of the first groups and, when groups remain, the overflow menu: 6, 4, 3 or 1 chips, the
// first count whose bar fits the width.
class ShotGroupBar : public QWidget {
    Q_OBJECT
public:
    ShotGroupBar(ScreenshotStore& store, ArtworkStore& artwork, QWidget* parent = nullptr);
    void setGroups(const QList<ScreenshotGroup>& groups, std::optional<int> shown);
    int chipped() const { return chipped_; }
    QList<ShotGroupChip*> visibleChips() const;
    OverflowButton* overflow() const { return overflow_; }
    // The bar's ideal width with `chips` chips.
    int idealWidth(int chips) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void groupChosen(const QString& id);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();

    QPointer<ScreenshotStore> store_;
    QPointer<ArtworkStore> artwork_;
    QList<ScreenshotGroup> groups_;
    std::optional<int> shown_;
    QList<ShotGroupChip*> chips_;
    OverflowButton* overflow_;
    QMenu* menu_;
    int chipped_ = 0;
};

// The Profile tab: the profile header and highlights, then the screenshots grouped by game: the group
// bar and the thumbnails of the group shown, or the empty notice. A thumbnail opens the viewer; its menu
// shows the file in the file manager or moves it to the Trash after a confirmation. The screenshots are
// listed again each time the tab is shown and each time the program becomes active.
class ProfileView : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kSideInset = 56;

    explicit ProfileView(const RootStores& stores, QWidget* parent = nullptr);
    ~ProfileView() override;

    ProfileHeader* header() const { return header_; }
    ShotGridView* grid() const { return grid_; }
    ScreenshotsEmpty* emptyNotice() const { return empty_; }
    QLabel* countLabel() const { return count_; }

    const std::optional<QString>& selected() const { return selected_; }
    std::optional<int> shownGroup() const;
    const QList<ScreenshotGroup>& groups() const { return groups_; }
    const std::optional<ShotViewerRequest>& viewer() const { return viewer_; }
    const std::optional<Screenshot>& toDelete() const { return toDelete_; }
    QMessageBox* deleteConfirmation() const { return confirmation_; }
    SheetPanel* viewerSheet() const { return viewerSheet_; }

    void select(const QString& groupID);
    void openViewer(int index);
    void askToDelete(const Screenshot& shot);
    // The confirmation's "Move to Trash".
    void confirmDelete();
    void closeWindowMenus();
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void closeViewer();

    RootStores stores_;
    std::unique_ptr<ScreenshotStore> ownShots_;
    QVBoxLayout* column_;
    ProfileHeader* header_;
    QLabel* count_;
    QPushButton* openFolder_;
    ScreenshotsEmpty* empty_;
    ShotGroupBar* bar_;
    ShotGridView* grid_;
    QList<ScreenshotGroup> groups_;
    std::optional<QString> selected_;
    std::optional<QString> gridGroup_;
    std::optional<ShotViewerRequest> viewer_;
    std::optional<Screenshot> toDelete_;
    QPointer<SheetPanel> viewerSheet_;
    QPointer<QMessageBox> confirmation_;
};

} // namespace quelm
