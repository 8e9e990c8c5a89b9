#pragma once

#include "app/StartupSequence.h"
#include "app/TopBarModel.h"
#include "app/views/WindowDrag.h"
#include "library/AppState.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QLineEdit;

namespace quelm {

class BigPictureButton;
class GuideShortcutChip;
class Pill;
class SearchField;
class SocialPill;
class WhyXboxButton;
class XboxBadge;

// The strip across the top of the desktop window: the logo and name, the tab buttons, a flexible gap,
// the controller badge and its explanation button, the game search, the Big Picture button, the
// in-game menu chip, and the settings and quit buttons. It follows its own width in two steps (1300 and
// 1600 points, TopBarMetrics); of the program's state it reads and writes only AppState. Its empty area
// moves the window (the title bar is hidden) and its context menu offers the help guide and the menu
// commands.
class TopBar : public QWidget {
    Q_OBJECT
public:
    explicit TopBar(const RootStores& stores, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {1000, TopBarMetrics::kHeight}; }
    QSize minimumSizeHint() const override { return {0, TopBarMetrics::kHeight}; }

    const TopBarMetrics& metrics() const { return metrics_; }
    // Parts, for tests.
    QLineEdit* searchEdit() const;
    QWidget* searchField() const;
    QList<QAbstractButton*> tabButtons() const;
    // The bar's controls in the order Tab takes them: the tabs, then the rest left to right.
    QList<QWidget*> focusOrder() const;
    // Whether the tab's button is shown highlighted.
    bool isTabHighlighted(AppTab tab) const;
    // Whether the controller badge is in the row (it gives way when the row is too narrow).
    bool showsControllerBadge() const;
    bool showsGuideChip() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    WindowDrag drag_;
    void refreshTabs();
    void applyMetrics(const TopBarMetrics& metrics);
    // When the row does not fit even with the search field at its minimum, items give way (see the
    // definition); the help button stays.
    void fitRow();
    // The row's width with the search field at its minimum and the items shown now.
    int rowWidth() const;

    RootStores stores_;
    TopBarMetrics metrics_;
    QHBoxLayout* row_ = nullptr;
    QWidget* logo_ = nullptr;
    QLabel* name_ = nullptr;
    QWidget* logoGroup_ = nullptr;
    QHBoxLayout* logoRow_ = nullptr;
    QList<std::pair<AppTab, Pill*>> pills_;
    SocialPill* social_ = nullptr;
    XboxBadge* badge_ = nullptr;
    WhyXboxButton* whyXbox_ = nullptr;
    SearchField* search_ = nullptr;
    BigPictureButton* bigPicture_ = nullptr;
    GuideShortcutChip* chip_ = nullptr;
};

} // namespace quelm
