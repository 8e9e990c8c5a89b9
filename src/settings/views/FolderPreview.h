#pragma once

#include "settings/FolderPlan.h"
#include "settings/FolderPreviewModel.h"
#include "ui/views/HoverButton.h"

#include <QListView>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quelm {

class SwitchToggle;

// A disclosure: a chevron (right when closed, down when open) before its label; checked while open.
class DisclosureButton : public HoverButton {
    Q_OBJECT
public:
    explicit DisclosureButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The tree of the Quelm folder as it will look after the move: a list view over FolderTreeModel (only
// the rows in sight are drawn, however many games a group holds). A group header opens or closes on a
// click, Return or Space.
class FolderTreeView : public QListView {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 22; // the row and the 6 points after it
    static constexpr int kMaxHeight = 420; // taller trees scroll inside
    explicit FolderTreeView(FolderTreeModel* model, QWidget* parent = nullptr);
    FolderTreeModel* treeModel() const { return model_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    void fitHeight();
    FolderTreeModel* model_;
};

// The preview of a plan: the tree, the emulators' switch, the summary, what stays, and the buttons. The
// groups, sums and free space are worked out when the plan or the switch changes.
class FolderPreview : public QWidget {
    Q_OBJECT
public:
    FolderPreview(const FolderPlan& plan, bool withEmulators, QWidget* parent = nullptr);

    void setPlan(const FolderPlan& plan);
    const FolderPlan& plan() const { return plan_; }
    bool withEmulators() const { return withEmulators_; }
    void setWithEmulators(bool on);

    FolderTreeView* tree() const { return tree_; }
    FolderTreeModel* treeModel() const { return model_; }
    QPushButton* cancelButton() const { return cancel_; }
    QStringList summaryTexts() const;
    QList<QColor> summaryColors() const;
    std::optional<qint64> freeBytes() const { return free_; }

Q_SIGNALS:
    void cancelled();
    void go();
    void withEmulatorsChanged(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshSummary();

    FolderPlan plan_;
    bool withEmulators_;
    std::optional<qint64> free_;
    QList<FolderSummaryLine> lines_;
    FolderTreeModel* model_;
    FolderTreeView* tree_;
    QWidget* switchRow_;
    SwitchToggle* switch_;
    QVBoxLayout* summary_;
    DisclosureButton* stayToggle_;
    QListView* stayList_;
    QPushButton* cancel_;
    QPushButton* go_;
};

} // namespace quelm
