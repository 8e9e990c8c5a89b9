#pragma once

// The guide panel's side panel: 880 wide at the leading edge of the game's screen, with the header
// (logo, "Quelm", the clock every 30 s), the current page and the bar of button hints. The menu page
// holds the eight rows (60 high, the selected one filled with the accent, red for quitting, scaled
// 1.02 about its leading edge), the status row under them (with a spinner and a seconds counter while
// a game is being quit) and the cover column (the 300 x 400 cover, the title, the console and the
// running application, and four statistics redrawn every second). The selection and the status row
// move with an ease-out of 0.15 s. The info page puts the game's facts in place of the rows; the
// settings and controller pages (GuidePages.h) take the place of both columns. Everything it shows
// follows the guide; it writes only the selection (hovering a row). Up, Down, Return, Space and Escape
// go to the guide as pad events, each only once the page it acts on is drawn; other keys are left alone.
// Its clock and its statistics run only while it is shown.

#include "guide/GuideLayout.h"
#include "guide/GuidePagePresses.h"
#include "guide/views/EasedValue.h"
#include "platform/Scheduler.h"

#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QStandardItemModel>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QAccessibleInterface;
class QBoxLayout;
class QGridLayout;
class QHBoxLayout;
class QVBoxLayout;

namespace quelm {

class CoverArt;
class FittingLabel;
class FlowLayout;
class GuideOverlay;
class GuideStat;
class GuideControllerPage;
class GuideSettingsPage;
class InfoTile;
class ProgressSpinner;

// The menu's rows as a list: a click runs a row, the pointer moving onto a row selects it (a row that
// moves under a resting pointer, as the list scrolls or a page comes back, is not selected by it). A row
// becomes selected (filled, scaled 1.02 about its leading edge) and unselected with an ease-out of 0.15 s.
class GuideItemList final : public QListView {
    Q_OBJECT
public:
    static constexpr double kEaseSeconds = 0.15;

    GuideItemList(GuideOverlay& guide, QWidget* parent = nullptr);
    // Rebuilds the rows from the guide (titles, subtitles, enabled state, selection).
    void refresh();
    // How selected a row is drawn, from 0 (not) to 1 (selected, scaled 1.02).
    double emphasis(int row) const;
    // The height the rows may take: on a short screen the list shows the whole rows that fit and
    // scrolls to keep the selection in sight.
    void setRoom(int height);

protected:
    bool viewportEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    GuideOverlay& guide_;
    int room_ = 1 << 20;
    std::optional<QPointF> pointer_; // where the pointer was last seen, on the screen
    int hovered_ = -1; // the row it was over then
    QStandardItemModel model_;
    std::vector<std::unique_ptr<EasedValue>> emphasis_;
};

// The status row under the menu's rows, its text over as many lines as it needs; it fades in and out
// over 0.15 s.
class GuideToastRow final : public QWidget {
    Q_OBJECT
public:
    explicit GuideToastRow(GuideOverlay& guide, QWidget* parent = nullptr);
    void setAccent(const QColor& accent);
    void refresh();
    // The seconds counter as drawn now; empty without a quit under way.
    QString counterText() const;
    // How opaque the row is drawn (it fades in and out).
    double opacity() const { return opacity_.value(); }
    // The text drawn: the guide's status line, kept while the row fades out.
    QString text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

Q_SIGNALS:
    // Its height changed with its text.
    void heightChanged();

private:
    void tick(bool on);
    // The width its text wraps in.
    double textWidth() const;

    void faded();

    GuideOverlay& guide_;
    QColor accent_;
    QString text_;
    Scheduler::TimerId timer_ = 0;
    ProgressSpinner* spinner_ = nullptr;
    EasedValue opacity_;
};

class GuideMenuView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 880;

    explicit GuideMenuView(GuideOverlay& guide, QWidget* parent = nullptr);
    ~GuideMenuView() override;

    // The game the panel shows: the library's copy of the session's game, else the session's own.
    GameEntry game() const;
    QColor accent() const { return accent_; }
    GuideItemList* rows() const { return rows_; }
    QString clockText() const;
    // The statistics' values as shown, in grid order.
    QStringList statValues() const;
    // The info page's rows as shown.
    QList<InfoTile*> infoTiles() const;
    // The texts of the hints bar, in order.
    QStringList hintTexts() const;
    // Whether the cover column shows (menu and info pages).
    bool coverShown() const;
    // The widget that holds a page's own part (the rows, the info column, the settings, the controller).
    QWidget* pageWidget(GuidePage page) const;

    // Everything again from the guide (the game, its accent, the page); run when the panel opens.
    void refresh();
    // The selected row's interface while the rows show (the accessible focus while the panel has the
    // keys); null otherwise.
    QAccessibleInterface* accessibleRow() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void followAccessibleFocus();
    // The cover as tall as the panel's height leaves beside the title, the console and the statistics
    // (at most 300 x 400): a short screen (1280 x 720) never has them overlap.
    void fitCover();
    void buildHeader(QVBoxLayout* column);
    QWidget* buildCoverColumn();
    QWidget* buildInfoColumn();
    void refreshPage();
    void refreshCover();
    void refreshStats();
    void refreshInfo();
    void refreshHints();
    void startTimers();
    void stopTimers();

    GuideOverlay& guide_;
    QColor accent_;
    QLabel* clock_ = nullptr;
    QWidget* pages_ = nullptr;
    QWidget* beside_ = nullptr; // the rows or the info beside the cover column
    QWidget* menuColumn_ = nullptr;
    QWidget* infoColumn_ = nullptr;
    GuideItemList* rows_ = nullptr;
    GuideToastRow* toast_ = nullptr;
    CoverArt* cover_ = nullptr;
    QWidget* coverOutline_ = nullptr;
    QWidget* hintsBar_ = nullptr;
    FittingLabel* title_ = nullptr;
    QHBoxLayout* consoleRow_ = nullptr;
    QWidget* consoleTag_ = nullptr;
    QLabel* appName_ = nullptr;
    QGridLayout* statsGrid_ = nullptr;
    QList<GuideStat*> stats_;
    QLabel* infoHeading_ = nullptr;
    QVBoxLayout* infoRows_ = nullptr;
    QList<InfoTile*> infoTiles_;
    QString sizeText_;
    std::optional<QUuid> sizeFor_;
    GuideSettingsPage* settingsPage_ = nullptr;
    GuideControllerPage* controllerPage_ = nullptr;
    FlowLayout* hints_ = nullptr;
    QStringList hintTexts_;
    Scheduler::TimerId clockTimer_ = 0;
    Scheduler::TimerId statsTimer_ = 0;
    GuidePage drawnPage_ = GuidePage::menu; // the page on the screen, as last drawn
    std::optional<GuidePage> pressedOn_; // the page the key held now was pressed on and acted
    GuidePagePresses presses_; // the presses made before a page a key turned to was seen act on nothing
};

} // namespace quelm
