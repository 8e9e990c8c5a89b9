#pragma once

// The desktop page of one game, shown by the Games tab while AppState names a game: in one scrolling
// column the banner with the cover button, the header card (Play, Quit game, the emulator and
// last-played lines, favourite, list and More menus, the rename row), the tab strip and the chosen
// tab's content, over a backdrop made from the game's cover. The chosen tab is one stored choice for
// every page ("gamePageTab"). A change of the library (a play tick every 20 s while the game runs)
// updates the page in place; the tab content, the embedded settings, the rename row and an open menu
// are made again only when the page shows another game. Escape leaves the page; Return plays.

#include "desktop/GamePage.h"
#include "desktop/views/GamePageParts.h"
#include "ui/RootStores.h"

#include <QColor>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <optional>

class QMenu;
#include <QMessageBox>
class QScrollArea;

namespace quelm {

class CoverArea;
class GamePageTab;
class HeaderCard;
class TabStrip;

class GameDetailView : public QWidget, public GamePageActions {
    Q_OBJECT
public:
    static constexpr int kBackdropHeight = 520;
    static constexpr int kSideMargin = 34;
    static constexpr int kTopMargin = 24;
    static constexpr int kBottomMargin = 48;
    static constexpr int kSpacing = 20;
    static constexpr double kLeaveSeconds = 0.2;
    static constexpr double kTabSeconds = 0.15;

    GameDetailView(const QUuid& gameID, const RootStores& stores, QWidget* parent = nullptr);
    ~GameDetailView() override;

    const QUuid& gameID() const { return gameID_; }
    // Another game on the same page (the sidebar chose one): the glow follows, the rename row closes.
    void setGameID(const QUuid& gameID);
    // The library's copy of the game; nothing once it left the library.
    const std::optional<GameEntry>& game() const { return game_; }
    const RootStores& stores() const override { return stores_; }
    // The cover's tint, else the console maker's colour, else blue.
    const QColor& accent() const { return accent_; }
    bool running() const;

    // ---- tabs
    DetailTab tab() const { return tab_; }
    // Shows `tab` and stores it for every page.
    void setTab(DetailTab tab) override;
    // "Test my controller": the Controller tab, stored.
    void openControllerTab() { setTab(DetailTab::controller); }
    // "Start the test": raises AppState's controller test, nothing else.
    void startControllerTest();

    // ---- header actions
    void play() override;
    void askQuit() override;
    void askRemove();
    void toggleFavorite() override;
    void chooseList(GameStatus status);
    void removeFromLists();
    void showInFinder();
    void reportProblem();
    void relocateFile();
    // Leaves the page (Escape).
    void leavePage();

    // ---- rename
    bool editingTitle() const { return editingTitle_; }
    const QString& titleDraft() const { return titleDraft_; }
    void setTitleDraft(const QString& draft) override;
    void startRename();
    void commitRename() override;
    void cancelRename() override;

    // ---- covers
    // The cover entries for this game now, and the menus that hold them.
    QList<CoverMenuItem> coverMenuItems() const;
    void addCoverItems(QMenu* menu);
    void runCoverAction(CoverMenuAction action);
    // The open panel for one image; the chosen file is framed in the crop sheet.
    void chooseCover() override;
    // Dropped files: the first is framed; false (refused) when there are none.
    bool dropCover(const QStringList& paths) override;
    bool dropTarget() const override { return dropTarget_; }
    void setDropTarget(bool on) override;

    // ---- menus
    QMenu* makeListMenu(QWidget* parent) override;
    QMenu* makeMoreMenu(QWidget* parent) override;
    QMenu* makeCoverMenu(QWidget* parent) override;
    // Every menu the page opens closes on "quelm.closeWindowMenus".
    void watchMenu(QMenu* menu) override;

    // ---- the two questions, opened (window-modal) and not run
    QMessageBox* quitConfirmation() const { return quitBox_; }
    QMessageBox* removeConfirmation() const { return removeBox_; }
    // "quelm.closeWindowMenus": the questions and the rename row close.
    void closeWindowMenus();

    // ---- the regions
    QScrollArea* scrollArea() const { return scroll_; }
    CoverArea* coverArea() const { return cover_; }
    HeaderCard* header() const { return header_; }
    TabStrip* tabStrip() const { return strip_; }
    GamePageTab* tabContent() const { return content_; }
    QWidget* backdrop() const { return backdrop_; }
    // How many times the tab content was made (a play tick makes none).
    int contentBuilds() const { return contentBuilds_; }
    // Whether the backdrop draws the blurred cover now (else the accent).
    bool backdropShowsCover() const;
    QImage backdropImage() const;

Q_SIGNALS:
    // The page drew a new state of the game (after each library change it follows).
    void refreshed();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void rebuildContent();
    void leaveIfGone();
    QMessageBox* makeQuestion(const QString& title, const QString& message, const QString& action);

    QUuid gameID_;
    RootStores stores_;
    std::optional<GameEntry> game_;
    QColor accent_;
    DetailTab tab_;
    bool editingTitle_ = false;
    QString titleDraft_;
    bool dropTarget_ = false;
    bool shownOnce_ = false;
    int contentBuilds_ = 0;
    QUuid contentGame_;
    std::optional<DetailTab> contentTab_;

    QWidget* backdrop_;
    QScrollArea* scroll_;
    QWidget* column_;
    CoverArea* cover_ = nullptr;
    HeaderCard* header_ = nullptr;
    TabStrip* strip_ = nullptr;
    GamePageTab* content_ = nullptr;
    QPointer<QMessageBox> quitBox_;
    QPointer<QMessageBox> removeBox_;
};

} // namespace quelm
