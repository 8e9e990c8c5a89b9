/*
 * Builds the program's menu commands in two ways from MenuCommands::items(). AppMenu makes one
 * window-wide action per item and, where the desktop accepts a native menu bar, files those
 * actions into two menus. showCommandMenu builds a throwaway context menu. Both pass a triggered
 * item to MenuCommands::run, and skip it once the app state or updater is gone. actions_ is kept
 * in the same order as items(); action() and retitle() rely on that to pair entries by index.
 */
#include "app/views/AppMenu.h"

#include "app/AppQuit.h"
#include "app/QuelmUpdater.h"
#include "l10n/Localization.h"
#include "library/AppState.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace quelm {

using MenuCommands::Command;
using MenuCommands::Menu;

AppMenu::AppMenu(QWidget* window, AppState& appState, QuelmUpdater& updater, AppQuit& quit)
    : QObject(window),
      appState_(&appState),
      updater_(&updater),
      quit_(&quit) {
    for (const MenuCommands::Item& item : MenuCommands::items()) {
        auto* action = new QAction(item.title(), window);
        // The object name uses the English title, so it stays the same when the language changes.
        action->setObjectName(QStringLiteral("menu.") + item.englishTitle);
        if (!item.shortcut.isEmpty()) {
            action->setShortcut(QKeySequence(item.shortcut, QKeySequence::PortableText));
            // WindowShortcut lets the key fire while the focus is on any widget of the window.
            action->setShortcutContext(Qt::WindowShortcut);
        }
        // QuitRole lets a native menu bar place the quit item where the platform expects it.
        if (item.command == Command::quit) action->setMenuRole(QAction::QuitRole);
        const Command command = item.command;
        connect(action, &QAction::triggered, this, [this, command] {
            if (appState_ && updater_) MenuCommands::run(command, *appState_, *updater_, quit_);
        });
        window->addAction(action); // the keys work without a visible menu
        actions_.append(action);
    }

    auto* bar = new QMenuBar(window);
    bar->setNativeMenuBar(true);
    // A native bar is requested, then checked: where the desktop has no global menu, the bar is
    // deleted and only the window's actions remain.
    if (bar->isNativeMenuBar()) {
        menuBar_ = bar;
        applicationMenu_ = bar->addMenu(QStringLiteral("Quelm"));
        viewMenu_ = bar->addMenu(QStringLiteral("View")); // the system's own menu name
        // Each action goes to the application menu or View according to its item's menu, matched
        // by index.
        for (int i = 0; i < actions_.size(); ++i)
            (MenuCommands::items()[i].menu == Menu::application ? applicationMenu_ : viewMenu_)->addAction(actions_[i]);
    } else {
        delete bar;
    }
    // On a language change only the titles are read again; shortcuts and object names stay as they
    // were.
    connect(&appState, &AppState::languageChanged, this, &AppMenu::retitle);
}

AppMenu::~AppMenu() = default;

// Pairs actions with items by index; returns null for a command that has no item.
QAction* AppMenu::action(Command command) const {
    for (int i = 0; i < actions_.size(); ++i) {
        if (MenuCommands::items()[i].command == command) return actions_[i];
    }
    return nullptr;
}

void AppMenu::retitle() {
    for (int i = 0; i < actions_.size(); ++i) actions_[i]->setText(MenuCommands::items()[i].title());
}

QMenu* showCommandMenu(QWidget* parent, AppState& appState, QuelmUpdater& updater, AppQuit* quit,
                       const QPoint& globalPosition, const std::function<void()>& openGuide) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("commandMenu"));
    menu->setAccessibleName(QStringLiteral("Quelm")); // the program's menu, as the top bar is named
    // WA_DeleteOnClose frees the menu when it closes, so the returned pointer is valid only while
    // the menu is open.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<AppState> state = &appState;
    QPointer<QuelmUpdater> updates = &updater;
    // Captured as QPointers, so a pressed item does nothing if the state or updater was destroyed
    // while the menu was open; a null quit is passed on as it is.
    QPointer<AppQuit> quitting = quit;
    if (openGuide) {
        // Help stays one click away whatever the width left to the top bar's "?" button.
        QAction* guide = menu->addAction(localized(QStringLiteral("Guide")));
        guide->setObjectName(QStringLiteral("menu.Guide"));
        QObject::connect(guide, &QAction::triggered, menu, openGuide);
        menu->addSeparator();
    }
    Menu section = Menu::application;
    for (const MenuCommands::Item& item : MenuCommands::items()) {
        // A separator goes between runs of items from different menus; starting at application
        // means no separator leads the list when the first item is in that menu.
        if (item.menu != section) {
            menu->addSeparator();
            section = item.menu;
        }
        QAction* action = menu->addAction(item.title());
        // The key is shown beside the title (and told to assistive tools apart from the name); it acts
        // only inside the menu, the window's own action answers it elsewhere.
        if (!item.shortcut.isEmpty()) {
            action->setShortcut(QKeySequence(item.shortcut, QKeySequence::PortableText));
            action->setShortcutContext(Qt::WidgetShortcut);
        }
        const Command command = item.command;
        QObject::connect(action, &QAction::triggered, menu, [state, updates, quitting, command] {
            if (state && updates) MenuCommands::run(command, *state, *updates, quitting);
        });
    }
    // popup does not block, so this function returns while the menu is still showing.
    menu->popup(globalPosition);
    return menu;
}

} // namespace quelm
