// Where the keys go, as a keyboard user and a screen reader meet them: Tab walks the window's controls
// in reading order, the main tabs first, each stop named; a sheet holds the keys until it closes, and
// Escape closes it; a new screen gives the keys to a named control and says so; a popover or menu that
// Press opens takes the focus.

#include "app/views/RootView.h"
#include "app/views/TopBar.h"

#include "l10n/Localization.h"
#include "launch/views/XboxBanner.h"
#include "library/AppState.h"
#include "library/BigPictureSwitch.h"
#include "library/Console.h"
#include "library/LibraryLaunch.h"
#include "library/LibraryStore.h"
#include "platform/UserDefaults.h"
#include "support/AccessibleTree.h"
#include "support/RootViewFixture.h"
#include "support/TestSupport.h"
#include "ui/views/AccessibleItemView.h"
#include "ui/views/KeyboardFocus.h"
#include "ui/views/Sheet.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollArea>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

using namespace quelm;
using QAI = QAccessibleActionInterface;

namespace {

class KeyboardFocusTest : public test::RootViewFixture {
protected:
    KeyboardFocusTest() {
        makeStores();
        for (const auto& [title, console] : {std::pair{"Okami", "ps2"}, {"Metroid Prime", "gc"}, {"Wipeout", "psx"}})
            library->add(QString::fromLatin1(title), QString::fromLatin1(console),
                         test::writeFile(home(QStringLiteral("Games/%1.iso").arg(QString::fromLatin1(title))), "g"));
    }

    // The root shown and its window active, so that the keys go where the focus is.
    RootView& showActive() {
        RootView& view = show();
        QApplication::setActiveWindow(root.get());
        settle();
        return view;
    }
    static QWidget* focus() { return QApplication::focusWidget(); }
    static QString name(QWidget* widget) {
        QAccessibleInterface* iface = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
        return iface ? iface->text(QAccessible::Name) : QString();
    }
    static QString describe(QWidget* widget) {
        return widget ? test::describeAccessible(QAccessible::queryAccessibleInterface(widget))
                      : QStringLiteral("nothing");
    }
    // Presses a key where the keys go now.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = focus();
        ASSERT_TRUE(target) << "nothing has the keys";
        QTest::keyClick(target, key, modifiers);
        settle();
    }
    TopBar* topBar() const { return root->findChild<TopBar*>(); }
    QWidget* tabButton(AppTab tab) const {
        return topBar()->findChild<QWidget*>(QStringLiteral("tab.") + rawValue(tab));
    }
};

} // namespace

// Tab from the first tab goes round every control of the window and back: the tabs first, in the
// order they read, then the rest of the bar and the page; every stop has a name.
TEST_F(KeyboardFocusTest, TabWalksTheWindowInReadingOrderAndEveryStopIsNamed) {
    showActive();
    QWidget* home = tabButton(AppTab::home);
    ASSERT_TRUE(home);
    home->setFocus(Qt::TabFocusReason);
    settle();
    ASSERT_EQ(focus(), home);
    QStringList stops;
    QStringList unnamed;
    for (int i = 0; i < 300; ++i) {
        stops << name(focus());
        if (!holdsNamedFocus(focus())) unnamed << describe(focus());
        press(Qt::Key_Tab);
        if (focus() == home) break;
    }
    EXPECT_EQ(focus(), home) << "Tab never came back round: " << stops.join(QStringLiteral(" → ")).toStdString();
    EXPECT_EQ(unnamed.join(QLatin1Char('\n')).toStdString(), "");
    QStringList tabs;
    for (AppTab tab : allAppTabs()) tabs << localized(rawValue(tab));
    EXPECT_EQ(stops.mid(0, tabs.size()), tabs) << stops.join(QStringLiteral(" → ")).toStdString();
    for (const char* control : {"Big Picture", "Settings", "Quit Quelm"})
        EXPECT_TRUE(stops.contains(localized(QString::fromLatin1(control))))
            << control << " not reached: " << stops.join(QStringLiteral(" → ")).toStdString();
    // Backtab goes the other way: from the first tab to the last stop.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(name(focus()), stops.last());
}

// A sheet opened from the keyboard holds the keys: Tab and Backtab go round its own controls, Escape
// closes it, and the keys go back to what opened it.
TEST_F(KeyboardFocusTest, ASheetHoldsTheKeysUntilEscapeClosesIt) {
    showActive();
    struct Case {
        const char* what;
        std::function<void()> open;
        std::function<bool()> isOpen;
        const char* opener; // what had the keys before, and has them again after
    };
    const Case cases[] = {
        {"settings",
         [&] {
             QAbstractButton* gear = topBar()->findChild<QAbstractButton*>(QStringLiteral("SettingsButton"));
             gear->setFocus(Qt::TabFocusReason);
             press(Qt::Key_Space);
         },
         [&] { return appState->settings().has_value(); }, "SettingsButton"},
        {"report",
         [&] {
             appState->setTab(AppTab::games);
             settle();
             tabButton(AppTab::games)->setFocus(Qt::TabFocusReason);
             appState->setReport(ReportRequest::make(library->games().first().id, BugReport::Category::other));
         },
         [&] { return appState->report().has_value(); }, "tab.Games"},
        {"guide",
         [&] {
             QWidget* guide = topBar()->findChild<QWidget*>(QStringLiteral("WhyXboxButton"));
             guide->setFocus(Qt::TabFocusReason);
             press(Qt::Key_Space);
         },
         [&] {
             SheetPanel* sheet = root->findChild<SheetPanel*>(QStringLiteral("GuideSheet"));
             return sheet && sheet->isVisible();
         },
         "WhyXboxButton"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.open();
        settle();
        ASSERT_TRUE(c.isOpen());
        SheetPanel* sheet = nullptr;
        for (SheetPanel* panel : root->findChildren<SheetPanel*>())
            if (panel->isVisible()) sheet = panel;
        ASSERT_TRUE(sheet);
        QSet<QWidget*> reached;
        QStringList outside;
        for (int i = 0; i < 80; ++i) {
            press(i % 3 == 2 ? Qt::Key_Backtab : Qt::Key_Tab, i % 3 == 2 ? Qt::ShiftModifier : Qt::NoModifier);
            QWidget* now = focus();
            if (!now || (now != sheet && !sheet->isAncestorOf(now)))
                outside << describe(now);
            else if (holdsNamedFocus(now))
                reached.insert(now);
            else
                outside << QStringLiteral("unnamed: ") + describe(now);
        }
        EXPECT_EQ(outside.join(QLatin1Char('\n')).toStdString(), "");
        EXPECT_GE(reached.size(), 2);
        press(Qt::Key_Escape);
        EXPECT_FALSE(c.isOpen());
        EXPECT_TRUE(focus() && focus()->objectName() == QLatin1String(c.opener)) << describe(focus()).toStdString();
    }
}

// After each change of screen the keys are on a named control of the new screen.
TEST_F(KeyboardFocusTest, EveryNewScreenGivesTheKeysToANamedControl) {
    showActive();
    const auto expectNamedFocus = [&](const char* what, QWidget* within) {
        settle();
        QWidget* now = focus();
        EXPECT_TRUE(holdsNamedFocus(now)) << what << ": " << describe(now).toStdString();
        if (within) EXPECT_TRUE(now && within->isAncestorOf(now)) << what << ": " << describe(now).toStdString();
    };

    // A tab pressed from the keyboard keeps the keys on it.
    tabButton(AppTab::games)->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    EXPECT_EQ(appState->tab(), AppTab::games);
    EXPECT_EQ(focus(), tabButton(AppTab::games));

    // A game's page: its first control.
    appState->setDetailGame(library->games().first().id);
    settle();
    expectNamedFocus("game page", root->findChild<QWidget*>(QStringLiteral("GameDetailView")));

    // A console's page.
    appState->setDetailGame(std::nullopt);
    appState->setTab(AppTab::consoles);
    settle();
    appState->openConsole(*Console::find(QStringLiteral("ps2")));
    settle();
    ASSERT_TRUE(root->findChild<QWidget*>(QStringLiteral("ConsoleDetail")));
    expectNamedFocus("console page", nullptr);

    // The settings sheet opened without the keys (a reader's Press) and closed: a named control.
    appState->setSettings(SettingsSection::general);
    settle();
    appState->setSettings(std::nullopt);
    settle();
    expectNamedFocus("after the settings", nullptr);

    // Out of Big Picture.
    setBigPicture(*appState, true);
    settle();
    setBigPicture(*appState, false);
    settle();
    expectNamedFocus("after Big Picture", nullptr);
}

// A menu or popover that a reader's Press or ShowMenu opens takes the focus: a menu its first item.
TEST_F(KeyboardFocusTest, APopoverOpenedByPressTakesTheFocus) {
    showActive();
    appState->setTab(AppTab::games);
    appState->setDetailGame(library->games().first().id);
    settle();
    for (const QString& owner : {localized(QStringLiteral("More")), localized(QStringLiteral("Add to a list"))}) {
        SCOPED_TRACE(owner.toStdString());
        QAccessibleInterface* button = nullptr;
        for (QAccessibleInterface* iface : test::showingAccessibles(root.get()))
            if ((iface->role() == QAccessible::Button || iface->role() == QAccessible::ButtonMenu) &&
                iface->text(QAccessible::Name).startsWith(owner))
                button = iface;
        ASSERT_TRUE(button);
        const QString action = button->actionInterface()->actionNames().contains(QAI::pressAction())
                                   ? QAI::pressAction()
                                   : QAI::showMenuAction();
        test::doAccessibleAction(button, action);
        settle();
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        EXPECT_TRUE(menu->activeAction()) << "the menu opened with no item to read";
        EXPECT_TRUE(button->state().expanded) << "the button does not say its menu is open";
        menu->close();
        settle();
        EXPECT_FALSE(button->state().expanded);
    }
}

// A console's page takes the keys on its own first control (its way back), never on the scroll area that
// holds the tab: opened from its tile with the keys, opened by a reader's Press, moved on to the next
// console, and left again for the grid, where the keys are back in the grid.
TEST_F(KeyboardFocusTest, AConsolesPageGivesTheKeysToItsFirstControl) {
    showActive();
    appState->setTab(AppTab::consoles);
    settle();
    const auto page = [&]() -> QWidget* {
        auto* detail = root->findChild<QWidget*>(QStringLiteral("ConsoleDetail"));
        return detail && detail->isVisible() ? detail->parentWidget() : nullptr;
    };
    const auto expectOnPage = [&](const char* what) {
        settle();
        QWidget* now = focus();
        ASSERT_TRUE(page()) << what;
        EXPECT_TRUE(now && page()->isAncestorOf(now)) << what << ": " << describe(now).toStdString();
        EXPECT_TRUE(holdsNamedFocus(now)) << what << ": " << describe(now).toStdString();
    };
    QAccessibleInterface* tile =
        test::findAccessible(root.get(), QAccessible::ListItem, QStringLiteral("PlayStation 2"), true);
    ASSERT_TRUE(tile);
    auto* grid = qobject_cast<QWidget*>(tile->parent()->object());
    ASSERT_TRUE(grid);
    grid->setFocus(Qt::TabFocusReason);
    test::doAccessibleAction(tile, QAI::pressAction());
    expectOnPage("opened by Press");
    EXPECT_EQ(name(focus()), localized(QStringLiteral("All consoles")));

    // The next console, from its button (after the previous one): the keys stay on the new page.
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    press(Qt::Key_Space);
    EXPECT_NE(appState->selectedConsole()->id, QStringLiteral("ps2"));
    expectOnPage("the next console");

    // Escape: the grid again, the keys in it.
    press(Qt::Key_Escape);
    EXPECT_FALSE(appState->selectedConsole());
    QWidget* now = focus();
    EXPECT_TRUE(holdsNamedFocus(now)) << describe(now).toStdString();
    EXPECT_FALSE(qobject_cast<QScrollArea*>(now)) << describe(now).toStdString();
}

// What stands in front of the window holds the keys: the controller banner, then the tour, then a
// game's launch choice. Each takes the keys on its own control as it shows, keeps Tab and Shift+Tab
// among its own controls, and Escape closes it; the keys are then on a named control of the screen.
TEST_F(KeyboardFocusTest, WhatStandsInFrontHoldsTheKeysUntilEscapeClosesIt) {
    UserDefaults::standard().set(QStringLiteral("skipXboxBanner"), false);
    UserDefaults::standard().set(QStringLiteral("onboardingDone"), false);
    GameEntry withState = library->games().first();
    withState.stateSavedAt = now().addingSeconds(-60);
    withState.statePath = test::writeFile(home(QStringLiteral("states/one.p2s")), "state");
    library->setGame(0, withState);
    showActive();
    struct Case {
        const char* what;
        std::function<void()> open; // after the one before closed
        const char* overlay;
        const char* firstControl; // the control that has the keys as it shows (none: the overlay itself)
    };
    const Case cases[] = {
        {"controller banner", [] {}, "XboxBanner", "gotIt"},
        {"tour", [&] { clock.scheduler.advance(XboxBanner::kLeave + 0.3); }, "OnboardingView", "tourForward"},
        {"launch choice", [&] { library->launches().setPendingLaunch(withState); }, "LaunchChoiceView", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.open();
        settle();
        QWidget* front = root->overlay(QString::fromLatin1(c.overlay));
        ASSERT_TRUE(front) << root->overlayNames().join(QLatin1Char(',')).toStdString();
        if (c.firstControl)
            EXPECT_EQ(focus() ? focus()->objectName() : QString(), QString::fromLatin1(c.firstControl))
                << describe(focus()).toStdString();
        else
            EXPECT_EQ(focus(), front) << describe(focus()).toStdString();
        QStringList outside;
        for (int i = 0; i < 40; ++i) {
            press(i < 30 ? Qt::Key_Tab : Qt::Key_Backtab, i < 30 ? Qt::NoModifier : Qt::ShiftModifier);
            QWidget* now = focus();
            if (!now || (now != front && !front->isAncestorOf(now))) outside << describe(now);
        }
        EXPECT_EQ(outside.join(QLatin1Char('\n')).toStdString(), "");
        press(Qt::Key_Escape);
        clock.scheduler.advance(1);
        settle();
        EXPECT_FALSE(root->overlay(QString::fromLatin1(c.overlay))) << "Escape left it open";
        EXPECT_TRUE(holdsNamedFocus(focus())) << describe(focus()).toStdString();
    }
}

// A menu opened from the keyboard has its first item active at once: Space on a button with a menu, the
// Menu key and Shift+F10 on a game's tile. A reader's Press on an item closes the menu. Return chooses a
// row of the "Add games" popover.
TEST_F(KeyboardFocusTest, AMenuOpenedFromTheKeyboardStartsOnItsFirstItemAndClosesWhenChosen) {
    showActive();
    appState->setTab(AppTab::games);
    settle();
    const auto openMenu = [&] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
    const auto closeMenus = [&] {
        while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        settle();
    };
    // The Menu key and Shift+F10 on the grid's tile that has the keys.
    QAccessibleInterface* tile = test::findAccessible(root.get(), QAccessible::ListItem, QStringLiteral("Okami"), true);
    ASSERT_TRUE(tile);
    auto* grid = qobject_cast<QAbstractItemView*>(tile->parent()->object());
    ASSERT_TRUE(grid);
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"the Menu key",
         [&] {
             // What the window system hands the program for it.
             QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), grid->mapToGlobal(QPoint()));
             QApplication::sendEvent(grid, &menuKey);
         }},
        {"Shift+F10", [&] { QTest::keyClick(grid, Qt::Key_F10, Qt::ShiftModifier); }},
    };
    for (const auto& [way, open] : ways) {
        SCOPED_TRACE(way);
        grid->setFocus(Qt::TabFocusReason);
        grid->setCurrentIndex(grid->model()->index(accessibleItemRow(tile), 0));
        settle();
        open();
        settle();
        QMenu* menu = openMenu();
        ASSERT_TRUE(menu) << "no menu";
        EXPECT_EQ(menu->activeAction(), firstMenuItem(menu)) << "the menu opened with no item to read";
        closeMenus();
    }

    // Space on "More" of a game's page; a reader's Press on an item closes the menu.
    appState->setDetailGame(library->games().first().id);
    settle();
    auto* more = root->findChild<QAbstractButton*>(QStringLiteral("GameDetailView.moreMenu"));
    ASSERT_TRUE(more);
    more->setFocus(Qt::TabFocusReason);
    settle();
    QTest::keyClick(more, Qt::Key_Space);
    settle();
    QMenu* menu = openMenu();
    ASSERT_TRUE(menu) << "Space opened no menu";
    EXPECT_EQ(menu->activeAction(), firstMenuItem(menu)) << "the menu opened with no item to read";
    QAccessibleInterface* item =
        test::findAccessible(QAccessible::queryAccessibleInterface(menu), QAccessible::MenuItem,
                             localized(QStringLiteral("Report a problem with this game")));
    ASSERT_TRUE(item);
    item->actionInterface()->doAction(QAI::pressAction());
    settle();
    EXPECT_FALSE(openMenu()) << "the chosen item left its menu open";
    EXPECT_TRUE(appState->report().has_value());
    closeMenus();
}
