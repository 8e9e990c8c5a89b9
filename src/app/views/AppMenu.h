#pragma once

#include "app/MenuCommands.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <functional>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace quelm {

class AppQuit;
class AppState;
class QuelmUpdater;

// The menu commands on the program's window: one action per command, with its key ("Quit Quelm"
// Ctrl+Q, "Big Picture" Ctrl+Shift+B) working wherever the focus is in the window; a menu bar with the
// application and View menus handed to the desktop's global menu where it has one (a window without a
// title bar has no place for an in-window menu bar). The titles are looked up again whenever the
// interface language changes.
class AppMenu : public QObject {
    Q_OBJECT
public:
    AppMenu(QWidget* window, AppState& appState, QuelmUpdater& updater, AppQuit& quit);
    ~AppMenu() override;

    QAction* action(MenuCommands::Command command) const;
    const QList<QAction*>& actions() const { return actions_; }
    // The global menu bar, when the desktop took one.
    QMenuBar* menuBar() const { return menuBar_; }

private:
    void retitle();
    QPointer<AppState> appState_;
    QPointer<QuelmUpdater> updater_;
    QPointer<AppQuit> quit_;
    QList<QAction*> actions_;
    QPointer<QMenuBar> menuBar_;
    QPointer<QMenu> applicationMenu_;
    QPointer<QMenu> viewMenu_;
};

// The same commands as a context menu (the top bar's; its quit item quits through `quit`), built afresh with the current titles; first, when
// `openGuide` is given, "Guide", which opens the help guide.
QMenu* showCommandMenu(QWidget* parent, AppState& appState, QuelmUpdater& updater, AppQuit* quit,
                       const QPoint& globalPosition, const std::function<void()>& openGuide = {});

} // namespace quelm
