#pragma once

// The pieces of the desktop game page: the cover area over the banner (drop target, cover button,
// context menu), the header card with its actions and rename row, the tab strip, and the small
// drawn buttons they use. Each is given the page (through GamePageActions, what the parts ask of it)
// and reads the page's state; none keeps a copy of the game beyond what it draws.

#include "desktop/GamePage.h"
#include "library/GameEntry.h"
#include "ui/RootStores.h"
#include "ui/views/HoverButton.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
#include <QMenu>
class QPainter;
class QPushButton;

namespace quelm {

class BPGameBanner;
class FittingLabel;

// What the parts ask of the page they sit on (GameDetailView): its stores, its actions, its menus and
// whether a drop is over its cover.
class GamePageActions {
public:
    virtual const RootStores& stores() const = 0;
    virtual void setTab(DetailTab tab) = 0;

    virtual void play() = 0;
    virtual void askQuit() = 0;
    virtual void toggleFavorite() = 0;

    virtual void setTitleDraft(const QString& draft) = 0;
    virtual void commitRename() = 0;
    virtual void cancelRename() = 0;

    virtual void chooseCover() = 0;
    virtual bool dropCover(const QStringList& paths) = 0;
    virtual bool dropTarget() const = 0;
    virtual void setDropTarget(bool on) = 0;

    virtual QMenu* makeListMenu(QWidget* parent) = 0;
    virtual QMenu* makeMoreMenu(QWidget* parent) = 0;
    virtual QMenu* makeCoverMenu(QWidget* parent) = 0;
    virtual void watchMenu(QMenu* menu) = 0;

protected:
    ~GamePageActions() = default;
};

// A part of the page painted in the game's accent: a new accent repaints it, the same one does nothing.
class AccentedWidget : public QWidget {
public:
    explicit AccentedWidget(const QColor& accent, QWidget* parent = nullptr)
        : QWidget(parent),
          accent_(accent) {}
    void setAccent(const QColor& accent) {
        if (accent == accent_) return;
        accent_ = accent;
        update();
    }

protected:
    QColor accent_;
};

// A button drawn by the page (capsules, the round More button, the tabs): reachable with Tab, its
// focus ringed when it came by the keyboard.
class PageButton : public HoverButton {
    Q_OBJECT
public:
    explicit PageButton(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintKeyFocus(QPainter& painter, const QRectF& frame, bool capsule) const;

private:
    bool keyFocus_ = false;
};

// A button that opens a menu made afresh at each press (so its entries follow the game), below it.
class MenuButton : public PageButton {
    Q_OBJECT
public:
    using MakeMenu = std::function<QMenu*(QWidget* parent)>;
    enum class Look { capsule, circle };
    MenuButton(Look look, MakeMenu make, QWidget* parent = nullptr);
    // The capsule's title and symbol (the circle shows the symbol alone).
    void setLabel(const TitledSymbol& label);
    const TitledSymbol& label() const { return label_; }
    // The menu open now; null when none is.
    QMenu* openMenu() const { return menu_; }
    // Opens the menu (what a press does).
    QMenu* popUp();
    QSize sizeHint() const override;
    // A capsule's title gives way first: its symbol alone.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
    MakeMenu make_;
    TitledSymbol label_;
    QPointer<QMenu> menu_;
};

// ---- The cover area --------------------------------------------------------------------------------

// "Choose my cover" without an own cover (a press opens the panel), "Change cover" with one (a press
// opens the cover menu); 141.5 x 30 points, wider where a language's label needs it, darker and
// brighter-edged while hovered.
class CoverButton : public PageButton {
    Q_OBJECT
public:
    static constexpr double kWidth = 141.5;
    static constexpr double kHeight = 30;
    static constexpr double kHoverSeconds = 0.12;

    explicit CoverButton(GamePageActions& page, QWidget* parent = nullptr);
    void setHasUserCover(bool has);
    bool hasUserCover() const { return hasUserCover_; }
    QString text() const;
    QString symbol() const;
    QMenu* openMenu() const { return menu_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void ease(double to);
    GamePageActions& page_;
    bool hasUserCover_ = false;
    double hoverAmount_ = 0;
    int easing_ = 0;
    QPointer<QMenu> menu_;
};

// The banner 250 points high, the drop highlight over it while an image is dragged in, the cover
// button at its bottom right, the cover menu as its context menu.
class CoverArea : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 250;
    static constexpr int kButtonTrailing = 44;
    static constexpr int kButtonBottom = 28;

    CoverArea(GamePageActions& page, const GameEntry& game, const QColor& accent, QWidget* parent = nullptr);
    void setGame(const GameEntry& game, const QColor& accent);
    BPGameBanner* banner() const { return banner_; }
    QWidget* dropHighlight() const { return highlight_; }
    QMenu* openMenu() const { return menu_; }
    // The context menu, as a right click opens it.
    QMenu* popUpMenu(const QPoint& at);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void place();
    GamePageActions& page_;
    QUuid gameID_;
    QColor accent_;
    BPGameBanner* banner_;
    QWidget* highlight_;
    CoverButton* button_;
    QPointer<QMenu> menu_;
};

// ---- The header card ---------------------------------------------------------------------------------

class HeaderCard : public QWidget {
    Q_OBJECT
public:
    static constexpr double kRadius = 22;
    static QColor quitColor(); // sRGB (1.0, 0.42, 0.40)
    static QColor favoriteColor(); // sRGB (1.0, 0.36, 0.45)

    HeaderCard(GamePageActions& page, QWidget* parent = nullptr);
    // Draws the game (texts, buttons, labels); the rename row and open menus stay as they are.
    void setGame(const GameEntry& game, bool running, const QColor& accent);
    void setEditing(bool editing, const QString& draft);

    QPushButton* playButton() const { return play_; }
    QPushButton* renameButton() const { return rename_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    GamePageActions& page_;
    QPushButton* play_;
    QPushButton* quit_;
    FittingLabel* emulator_;
    FittingLabel* lastPlayed_;
    QPushButton* favorite_;
    MenuButton* list_;
    MenuButton* more_;
    QWidget* renameRow_;
    QLineEdit* field_;
    QPushButton* cancel_;
    QPushButton* rename_;
    std::optional<bool> running_;
    std::optional<bool> favoriteShown_;
};

// ---- The tab strip -------------------------------------------------------------------------------------

class TabButton : public PageButton {
    Q_OBJECT
public:
    TabButton(DetailTab tab, QWidget* parent = nullptr);
    DetailTab tab() const { return tab_; }
    void setCurrent(bool current, const QColor& accent);
    bool current() const { return current_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DetailTab tab_;
    bool current_ = false;
    QColor accent_;
};

class TabStrip : public QWidget {
    Q_OBJECT
public:
    TabStrip(GamePageActions& page, QWidget* parent = nullptr);
    void setCurrent(DetailTab tab, const QColor& accent);
    const QList<TabButton*>& buttons() const { return buttons_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<TabButton*> buttons_;
};

// A symbol in a fixed square.
class SymbolGlyph : public QWidget {
    Q_OBJECT
public:
    SymbolGlyph(const QString& symbol, double points, const QColor& color, QWidget* parent = nullptr);
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    double points_;
    QColor color_;
};

} // namespace quelm
