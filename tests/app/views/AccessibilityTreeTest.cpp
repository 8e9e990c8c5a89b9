// What a screen reader finds in every screen of the window, walked in process through QAccessible:
// every control named in plain words, every button, tab and menu item pressable, every list and grid
// item openable, popovers and menus in the tree, and what lies under a sheet not showing.

#include "app/QuelmUpdater.h"
#include "app/views/RootView.h"

#include "bigpicture/BPGamePageModel.h"
#include "bigpicture/BPSectionsModel.h"
#include "bigpicture/BigPictureModel.h"
#include "bigpicture/views/BPGamesSection.h"
#include "bigpicture/views/BigPictureView.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "library/Console.h"
#include "library/LibraryLaunch.h"
#include "library/LibraryStore.h"
#include "platform/UserDefaults.h"
#include "settings/SettingsSections.h"
#include "support/AccessibleTree.h"
#include "support/RootViewFixture.h"
#include "support/ScopedFoundEmulators.h"
#include "support/TestSupport.h"
#include "support/fakes/ManualScheduler.h"
#include "ui/views/Sheet.h"
#include "ui/views/Theme.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using namespace quelm;
using test::accessibilityProblems;
using test::findAccessible;
using test::isShowing;
using QAI = QAccessibleActionInterface;

namespace {

class AccessibilityTreeTest : public test::RootViewFixture {
protected:
    AccessibilityTreeTest() {
        makeStores();
        for (const auto& [title, console] : {std::pair{"Okami", "ps2"}, {"Metroid Prime", "gc"}, {"Wipeout", "psx"}})
            library->add(QString::fromLatin1(title), QString::fromLatin1(console),
                         test::writeFile(home(QStringLiteral("Games/%1.iso").arg(QString::fromLatin1(title))), "g"));
        updater = std::make_unique<QuelmUpdater>(); // the top bar's menu offers the update commands
    }

    // The first showing interface of this role and name in the window or an open popup.
    QAccessibleInterface* find(QAccessible::Role role, const QString& name, bool prefix = false) {
        settle();
        return findAccessible(root.get(), role, name, prefix);
    }
    // Runs an action of the interface found so, as an assistive tool would.
    void act(QAccessible::Role role, const QString& name, const QString& action = QAI::pressAction()) {
        QAccessibleInterface* iface = find(role, name, true);
        ASSERT_TRUE(iface) << "no " << name.toStdString();
        test::doAccessibleAction(iface, action);
        settle();
    }
    // The problems of everything showing in the window and its open popups.
    QStringList problems() {
        settle();
        QStringList out = accessibilityProblems(root.get());
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != root.get() && top->isVisible()) out << accessibilityProblems(top);
        out.removeDuplicates();
        return out;
    }
};

std::string lines(const QStringList& problems) { return problems.join(QLatin1Char('\n')).toStdString(); }

} // namespace

TEST_F(AccessibilityTreeTest, EveryDesktopTabReadsAndPresses) {
    // Some emulators found and others not: Essentials shows rows of both kinds.
    const test::ScopedFoundEmulators found{
        {QStringLiteral("pcsx2"), QStringLiteral("dolphin"), QStringLiteral("rpcs3")}};
    show();
    for (AppTab tab : allAppTabs()) {
        appState->setTab(tab);
        EXPECT_EQ(lines(problems()), "") << rawValue(tab).toStdString();
    }
    // A console's page, and a game's page on each of its tabs.
    appState->setTab(AppTab::consoles);
    appState->openConsole(*Console::find(QStringLiteral("ps2")));
    EXPECT_EQ(lines(problems()), "") << "console page";
    appState->setTab(AppTab::games);
    appState->setDetailGame(library->games().first().id);
    for (QAccessibleInterface* tab : test::showingAccessibles(root.get())) {
        if (tab->role() != QAccessible::PageTab || tab->parent()->role() != QAccessible::PageTabList) continue;
        test::doAccessibleAction(tab, QAI::pressAction());
        EXPECT_TRUE(tab->state().selected) << tab->text(QAccessible::Name).toStdString();
        EXPECT_EQ(lines(problems()), "") << "game page, " << tab->text(QAccessible::Name).toStdString();
    }
}

TEST_F(AccessibilityTreeTest, EverySettingsPageReadsAndPresses) {
    // Emulators found: Reminders has a card for each, with switches of the same words.
    const test::ScopedFoundEmulators found{
        {QStringLiteral("pcsx2"), QStringLiteral("dolphin"), QStringLiteral("rpcs3"), QStringLiteral("cemu")}};
    show();
    for (SettingsSection section : allSettingsSections()) {
        appState->setSettings(section);
        EXPECT_EQ(lines(problems()), "") << "settings " << rawValue(section).toStdString();
    }
}

// A fold (an emulator's steps in Reminders) is a button that says whether it is open: Press opens it,
// and the keys stay on it while the list under it is made anew.
TEST_F(AccessibilityTreeTest, AFoldSaysWhetherItIsOpen) {
    const test::ScopedFoundEmulators found{{QStringLiteral("dolphin"), QStringLiteral("rpcs3")}};
    show();
    QApplication::setActiveWindow(root.get());
    appState->setSettings(SettingsSection::reminders);
    const auto fold = [&] { return find(QAccessible::Button, QStringLiteral("Dolphin")); };
    QAccessibleInterface* closed = fold();
    ASSERT_TRUE(closed) << lines(problems());
    EXPECT_TRUE(closed->state().expandable);
    EXPECT_FALSE(closed->state().expanded);
    EXPECT_FALSE(closed->state().checkable);
    EXPECT_EQ(closed->actionInterface()->actionNames().value(0), QAI::pressAction());
    EXPECT_FALSE(closed->actionInterface()->actionNames().contains(QAI::toggleAction()));
    qobject_cast<QWidget*>(closed->object())->setFocus(Qt::TabFocusReason);
    test::doAccessibleAction(closed, QAI::pressAction());
    QAccessibleInterface* open = fold();
    ASSERT_TRUE(open);
    EXPECT_TRUE(open->state().expandable);
    EXPECT_TRUE(open->state().expanded);
    EXPECT_EQ(QApplication::focusWidget(), open->object());
    EXPECT_EQ(lines(problems()), "");
    test::doAccessibleAction(open, QAI::pressAction());
    ASSERT_TRUE(fold());
    EXPECT_FALSE(fold()->state().expanded);
}

// A sheet is a modal dialog over the window: what lies under it stops showing until it closes.
TEST_F(AccessibilityTreeTest, ASheetHidesWhatLiesUnderIt) {
    show();
    QAccessibleInterface* games = find(QAccessible::PageTab, localized(QStringLiteral("Games")));
    ASSERT_TRUE(games);
    EXPECT_TRUE(isShowing(games));
    appState->setSettings(SettingsSection::general);
    settle();
    EXPECT_FALSE(isShowing(games));
    QAccessibleInterface* sheet = find(QAccessible::Dialog, localized(QStringLiteral("Settings")));
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->state().modal);
    EXPECT_FALSE(find(QAccessible::PageTab, localized(QStringLiteral("Games"))));
    act(QAccessible::Button, localized(QStringLiteral("Close")));
    EXPECT_FALSE(appState->settings());
    EXPECT_TRUE(isShowing(games));
}

// The sheets a press opens read as the rest does.
TEST_F(AccessibilityTreeTest, EverySheetReadsAndPresses) {
    show();
    appState->setReport(ReportRequest::make(library->games().first().id, BugReport::Category::other));
    EXPECT_EQ(lines(problems()), "") << "report sheet";
    appState->setReport(std::nullopt);
}

// The popovers and menus are in the tree under what opened them, their rows menu items that press.
TEST_F(AccessibilityTreeTest, PopoversAndMenusSitUnderWhatOpensThem) {
    show();
    appState->setTab(AppTab::games);
    const auto expectMenu = [&](QAccessibleInterface* owner, const char* what) {
        ASSERT_TRUE(owner) << what;
        QAccessibleInterface* popup = nullptr;
        for (int i = 0; i < owner->childCount(); ++i)
            if (QAccessibleInterface* child = owner->child(i); child && child->role() == QAccessible::PopupMenu)
                popup = child;
        ASSERT_TRUE(popup) << what << " has no menu among its children";
        // A popover names its owner as its parent; a menu is a window of its own, whose parent the
        // toolkit reports as the application (it is listed under its owner all the same).
        if (!qobject_cast<QMenu*>(popup->object())) EXPECT_EQ(popup->parent(), owner) << what;
        int items = 0;
        for (QAccessibleInterface* item : test::showingAccessibles(popup))
            if (item->role() == QAccessible::MenuItem) ++items;
        EXPECT_GE(items, 2) << what;
        EXPECT_EQ(lines(accessibilityProblems(popup)), "") << what;
    };
    const QString addGames = localized(QStringLiteral("Add games"));
    act(QAccessible::Button, addGames);
    QAccessibleInterface* add = find(QAccessible::Button, addGames);
    ASSERT_TRUE(add);
    expectMenu(add, "Add games");
    EXPECT_TRUE(add->state().hasPopup);
    EXPECT_TRUE(add->state().expanded);

    // The Games grid's first game: its menu, then its page.
    QAccessibleInterface* okami = find(QAccessible::ListItem, QStringLiteral("Okami"));
    ASSERT_TRUE(okami);
    test::doAccessibleAction(okami, QAI::showMenuAction());
    settle();
    expectMenu(okami->parent(), "the tile");
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowType() == Qt::Popup) top->close();
    settle();

    // The top bar's menu of commands.
    act(QAccessible::ToolBar, QStringLiteral("Quelm"), QAI::showMenuAction());
    expectMenu(find(QAccessible::ToolBar, QStringLiteral("Quelm")), "the top bar");
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowType() == Qt::Popup) top->close();

    // A game's page: More and Add to a list.
    appState->setDetailGame(library->games().first().id);
    for (const QString& name : {localized(QStringLiteral("More")), localized(QStringLiteral("Add to a list"))}) {
        QAccessibleInterface* button = nullptr;
        for (QAccessibleInterface* iface : test::showingAccessibles(root.get()))
            if ((iface->role() == QAccessible::Button || iface->role() == QAccessible::ButtonMenu) &&
                iface->text(QAccessible::Name).startsWith(name))
                button = iface;
        ASSERT_TRUE(button) << name.toStdString();
        const QStringList actions = button->actionInterface()->actionNames();
        test::doAccessibleAction(button,
                                 actions.contains(QAI::pressAction()) ? QAI::pressAction() : QAI::showMenuAction());
        settle();
        expectMenu(button, name.toStdString().c_str());
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowType() == Qt::Popup) top->close();
        settle();
    }
}

// A filter chip says whether it is the one in use: pressing a console's chip on the Games tab makes it
// the selected one, and "All consoles" no longer.
TEST_F(AccessibilityTreeTest, TheFilterInUseIsSelected) {
    show();
    appState->setTab(AppTab::games);
    const auto chip = [&](const QString& name) { return find(QAccessible::Button, name); };
    const QString all = localized(QStringLiteral("All consoles"));
    const QString ps2 = Console::find(QStringLiteral("ps2"))->name;
    ASSERT_TRUE(chip(all) && chip(ps2)) << lines(problems());
    EXPECT_TRUE(chip(all)->state().selected);
    EXPECT_FALSE(chip(ps2)->state().selected);
    test::doAccessibleAction(chip(ps2), QAI::pressAction());
    settle();
    ASSERT_TRUE(chip(all) && chip(ps2));
    EXPECT_TRUE(chip(ps2)->state().selected);
    EXPECT_FALSE(chip(all)->state().selected);
}

// A list or grid item's Press does what a click does; its Toggle still selects it.
TEST_F(AccessibilityTreeTest, ItemsOpenWhatAClickOpens) {
    show();
    appState->setTab(AppTab::games);
    QAccessibleInterface* okami = find(QAccessible::ListItem, QStringLiteral("Okami"));
    ASSERT_TRUE(okami);
    EXPECT_EQ(okami->actionInterface()->actionNames().first(), QAI::pressAction());
    test::doAccessibleAction(okami, QAI::pressAction());
    settle();
    ASSERT_TRUE(appState->detailGame());
    EXPECT_EQ(library->game(*appState->detailGame())->title.toString(), QStringLiteral("Okami"));

    appState->setTab(AppTab::consoles);
    act(QAccessible::ListItem, QStringLiteral("PlayStation 2"));
    ASSERT_TRUE(appState->selectedConsole());
    EXPECT_EQ(appState->selectedConsole()->id, QStringLiteral("ps2"));

    appState->setSettings(SettingsSection::general);
    act(QAccessible::ListItem, localized(QStringLiteral("Storage")));
    QString shownSection;
    for (QWidget* scroll : root->findChildren<QWidget*>(QStringLiteral("settingsScroll")))
        if (scroll->isVisible()) shownSection = scroll->accessibleName();
    EXPECT_EQ(shownSection, localized(QStringLiteral("Storage")));
}

// An empty list's message ("No games yet" in the sidebar) is read as text, not as an item that does nothing.
TEST_F(AccessibilityTreeTest, AnEmptyListsMessageReadsAsText) {
    library->setGames({});
    show();
    appState->setTab(AppTab::games);
    settle();
    const QString empty = localized(QStringLiteral("No games yet"));
    int inLists = 0;
    for (QAccessibleInterface* iface : test::showingAccessibles(root.get())) {
        if (iface->text(QAccessible::Name) != empty || !iface->parent() || iface->parent()->role() != QAccessible::List)
            continue;
        ++inLists;
        EXPECT_EQ(iface->role(), QAccessible::StaticText);
        EXPECT_FALSE(iface->state().disabled);
        EXPECT_TRUE(!iface->actionInterface() || iface->actionInterface()->actionNames().isEmpty());
    }
    EXPECT_EQ(inLists, 1) << "the sidebar's message is not in its list";
    EXPECT_EQ(lines(problems()), "");
}

TEST_F(AccessibilityTreeTest, TheWelcomeTourReadsAndPresses) {
    UserDefaults::standard().remove(QStringLiteral("onboardingDone"));
    RootView& view = show();
    clock.scheduler.advance(1);
    settle();
    ASSERT_TRUE(view.overlay(QStringLiteral("OnboardingView")));
    for (int page = 0; page < 6; ++page) {
        EXPECT_EQ(lines(problems()), "") << "tour page " << page;
        // What lies under the tour does not show.
        EXPECT_FALSE(find(QAccessible::PageTab, localized(QStringLiteral("Games"))));
        auto* forward = view.findChild<QWidget*>(QStringLiteral("tourForward"));
        ASSERT_TRUE(forward);
        test::doAccessibleAction(QAccessible::queryAccessibleInterface(forward), QAI::pressAction());
        settle();
    }
}

TEST_F(AccessibilityTreeTest, EveryBigPictureSectionReadsAndPresses) {
    RootView& view = show();
    setBigPicture(*appState, true);
    settle();
    auto* bigPicture = qobject_cast<BigPictureView*>(view.mainView());
    ASSERT_TRUE(bigPicture);
    for (BPSection section : kAllSections) {
        bigPicture->model().selectSection(section);
        EXPECT_EQ(lines(problems()), "") << "Big Picture " << sectionName(section).toStdString();
    }
}

// Big Picture keeps the keyboard focus on its screen while the pad moves a selection of its own: the
// accessible focus follows that selection, read as the screen shows it.
TEST_F(AccessibilityTreeTest, BigPicturesAccessibleFocusFollowsThePad) {
    for (qsizetype i = 0; i < library->games().size(); ++i) {
        if (library->games()[i].title.toString() != QStringLiteral("Okami")) continue;
        GameEntry okami = library->games()[i];
        okami.playSeconds = 12 * 3600;
        library->setGame(i, okami);
    }
    RootView& view = show();
    QApplication::setActiveWindow(root.get()); // an item says it is focused while its screen has the keys
    setBigPicture(*appState, true);
    settle();
    auto* bigPicture = qobject_cast<BigPictureView*>(view.mainView());
    ASSERT_TRUE(bigPicture);
    BigPictureModel& model = bigPicture->model();
    model.selectSection(BPSection::games);
    settle();
    const auto focus = [&] {
        settle();
        QAccessibleInterface* item = bigPicture->accessibleFocusItem();
        EXPECT_TRUE(item && item->state().focused) << "the focus item does not say it is focused";
        return item;
    };
    QAccessibleInterface* tile = focus();
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->role(), QAccessible::ListItem);
    const QString first = tile->text(QAccessible::Name);
    model.keyPress(Qt::Key_Right, QString());
    QAccessibleInterface* next = focus();
    ASSERT_TRUE(next);
    EXPECT_NE(next->text(QAccessible::Name), first);
    EXPECT_FALSE(tile->state().focused);
    // The game with play time reads as its panel: title, console, time played.
    bool found = false;
    for (QAccessibleInterface* item : test::showingAccessibles(bigPicture->gamesSection()->grid()))
        if (item->text(QAccessible::Name).startsWith(QStringLiteral("Okami, PlayStation 2, 12 h")))
            found = item->text(QAccessible::Name).endsWith(QStringLiteral("played"));
    EXPECT_TRUE(found);

    // Up to the top bar: the current section's tab, selected.
    model.keyPress(Qt::Key_Up, QString());
    QAccessibleInterface* tab = focus();
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->role(), QAccessible::PageTab);
    EXPECT_EQ(tab->text(QAccessible::Name), localized(QStringLiteral("Games")));
    EXPECT_TRUE(tab->state().selected);

    // The settings rows: value in the name, switches checked or not, the focus moving row to row.
    model.selectSection(BPSection::settings);
    model.keyPress(Qt::Key_Down, QString());
    QAccessibleInterface* row = focus();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->role(), QAccessible::ListItem);
    int switches = 0;
    QAccessibleInterface* list = row->parent();
    ASSERT_TRUE(list);
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface* each = list->child(i);
        const QString value = each->text(QAccessible::Value);
        if (!value.isEmpty()) EXPECT_TRUE(each->text(QAccessible::Name).endsWith(QStringLiteral(", ") + value));
        if (each->state().checkable) {
            ++switches;
            EXPECT_EQ(each->state().checked, value == localized(QStringLiteral("On")));
        }
        EXPECT_EQ(test::textFault(each->text(QAccessible::Description)).toStdString(), "")
            << each->text(QAccessible::Name).toStdString();
    }
    EXPECT_GE(switches, 1);
    const QString rowName = row->text(QAccessible::Name);
    model.keyPress(Qt::Key_Down, QString());
    QAccessibleInterface* below = focus();
    ASSERT_TRUE(below);
    EXPECT_NE(below->text(QAccessible::Name), rowName);

    // An overlay takes the focus and hides what lies under it.
    model.mutableState().confirmPowerOff = true;
    model.notify();
    QAccessibleInterface* question = focus();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->role(), QAccessible::Dialog);
    EXPECT_FALSE(test::isShowing(below));
}

// The launch choice over the desktop and over Big Picture: its rows are radio buttons that press, the
// highlighted one checked and holding the accessible focus, and an arrow moves both (the bus test
// hears the events).
TEST_F(AccessibilityTreeTest, TheLaunchChoiceReadsPressesAndMovesTheFocusWithTheHighlight) {
    for (const bool bigPicture : {false, true}) {
        SCOPED_TRACE(bigPicture ? "Big Picture" : "desktop");
        GameEntry game = library->games().first();
        game.stateSavedAt = quelm::now().addingSeconds(-3600);
        library->setGame(0, game);
        RootView& view = show();
        QApplication::setActiveWindow(root.get());
        if (bigPicture) setBigPicture(*appState, true);
        settle();
        library->launches().setPendingLaunch(game);
        settle();
        QWidget* choice = view.overlay(QStringLiteral("LaunchChoiceView"));
        ASSERT_TRUE(choice);
        EXPECT_EQ(lines(problems()), "");
        QAccessibleInterface* resume =
            find(QAccessible::RadioButton, localized(QStringLiteral("Continue from your save state")), true);
        QAccessibleInterface* normal =
            find(QAccessible::RadioButton, localized(QStringLiteral("Start the game normally")), true);
        ASSERT_TRUE(resume && normal);
        EXPECT_TRUE(resume->state().checked);
        EXPECT_FALSE(normal->state().checked);
        EXPECT_TRUE(resume->state().focused);
        EXPECT_FALSE(normal->state().focused);

        // Down: the other row is checked and has the focus.
        QTest::keyClick(choice, Qt::Key_Down);
        settle();
        EXPECT_TRUE(normal->state().checked);
        EXPECT_FALSE(resume->state().checked);
        EXPECT_TRUE(normal->state().focused);
        EXPECT_FALSE(resume->state().focused);

        // Press on the first row starts from the save state: the question goes.
        test::doAccessibleAction(resume, QAccessibleActionInterface::pressAction());
        settle();
        EXPECT_FALSE(library->launches().pendingLaunch());
        EXPECT_FALSE(view.overlay(QStringLiteral("LaunchChoiceView")));
        root.reset();
        settle();
    }
}

// Big Picture's console picker: a cell for "All consoles" and each console, radio buttons whose current
// filter is checked; the pad's arrows move the accessible focus from cell to cell; Press picks.
TEST_F(AccessibilityTreeTest, BigPicturesConsolePickerReadsPressesAndFollowsThePad) {
    RootView& view = show();
    QApplication::setActiveWindow(root.get());
    setBigPicture(*appState, true);
    settle();
    auto* bigPicture = qobject_cast<BigPictureView*>(view.mainView());
    ASSERT_TRUE(bigPicture);
    BigPictureModel& model = bigPicture->model();
    model.selectSection(BPSection::games);
    model.sections().openPicker();
    settle();
    EXPECT_EQ(lines(problems()), "");
    const QString all = localized(QStringLiteral("All consoles"));
    QAccessibleInterface* allCell = find(QAccessible::RadioButton, all, true);
    ASSERT_TRUE(allCell) << lines(problems());
    EXPECT_TRUE(allCell->state().checked);
    EXPECT_EQ(bigPicture->accessibleFocusItem(), allCell);
    model.keyPress(Qt::Key_Right, QString());
    settle();
    QAccessibleInterface* next = bigPicture->accessibleFocusItem();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->role(), QAccessible::RadioButton);
    EXPECT_NE(next, allCell);
    EXPECT_TRUE(next->state().focused);
    EXPECT_FALSE(next->state().checked);
    const QString picked = next->text(QAccessible::Name);
    test::doAccessibleAction(next, QAccessibleActionInterface::pressAction());
    settle();
    ASSERT_TRUE(model.state().consoleFilter);
    EXPECT_TRUE(picked.startsWith(Console::find(*model.state().consoleFilter)->name)) << picked.toStdString();
    EXPECT_FALSE(model.state().picker);
}

// Big Picture's game page: every tab reads and presses; on Play the switches are check boxes and the
// quality a choice of three radio buttons, each pressing as the pad would change it.
TEST_F(AccessibilityTreeTest, BigPicturesGamePageRowsSayTheirStateAndPress) {
    RootView& view = show();
    setBigPicture(*appState, true);
    settle();
    auto* bigPicture = qobject_cast<BigPictureView*>(view.mainView());
    ASSERT_TRUE(bigPicture);
    BigPictureModel& model = bigPicture->model();
    model.selectSection(BPSection::games);
    std::optional<GameEntry> okami;
    for (const GameEntry& game : library->games())
        if (game.title.toString() == QStringLiteral("Okami")) okami = game;
    ASSERT_TRUE(okami);
    model.page().openGame(*okami);
    settle();
    EXPECT_EQ(lines(problems()), "") << "game page";
    const auto setting = [&] { return library->game(okami->id)->effectiveSettings(); };
    // The frame counter's switch (every emulator has it).
    QAccessibleInterface* counter = find(QAccessible::CheckBox, localized(QStringLiteral("Show FPS")));
    ASSERT_TRUE(counter) << lines(problems());
    EXPECT_EQ(counter->state().checked, setting().showFPS);
    test::doAccessibleAction(counter, QAccessibleActionInterface::pressAction());
    settle();
    EXPECT_EQ(counter->state().checked, setting().showFPS);
    EXPECT_TRUE(setting().showFPS);
    QAccessibleInterface* maximum = find(QAccessible::RadioButton, localized(QStringLiteral("Maximum")));
    ASSERT_TRUE(maximum);
    test::doAccessibleAction(maximum, QAccessibleActionInterface::pressAction());
    settle();
    EXPECT_EQ(setting().quality, QualityPreset::maximum);
    EXPECT_TRUE(maximum->state().checked);
    EXPECT_EQ(lines(problems()), "") << "game page after the changes";
    for (BPTab tab : {BPTab::controller, BPTab::stats, BPTab::info}) {
        model.page().setTab(tab);
        EXPECT_EQ(lines(problems()), "") << "game page tab " << int(tab);
    }
}

// The guide sheet: its chapters press to show their page, the one shown selected.
TEST_F(AccessibilityTreeTest, TheGuideSheetsChaptersPressAndSayWhichIsShown) {
    show();
    act(QAccessible::Button, localized(QStringLiteral("Guide: every feature explained")));
    QAccessibleInterface* sheet = find(QAccessible::Dialog, localized(QStringLiteral("Guide")));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(lines(problems()), "");
    QList<QAccessibleInterface*> chapters;
    for (QAccessibleInterface* item : test::showingAccessibles(sheet))
        if (item->role() == QAccessible::ListItem) chapters << item;
    for (QAccessibleInterface* item : test::accessibleTree(sheet))
        if (item->role() == QAccessible::ListItem && !chapters.contains(item)) chapters << item;
    ASSERT_GE(chapters.size(), 2);
    const auto selected = [&] {
        QStringList names;
        for (QAccessibleInterface* chapter : chapters)
            if (chapter->state().selected) names << chapter->text(QAccessible::Name);
        return names;
    };
    EXPECT_EQ(selected().size(), 1);
    QAccessibleInterface* second = chapters[1];
    EXPECT_EQ(second->actionInterface()->actionNames().value(0), QAccessibleActionInterface::pressAction());
    test::doAccessibleAction(second, QAccessibleActionInterface::pressAction());
    settle();
    EXPECT_EQ(selected(), QStringList{second->text(QAccessible::Name)});

    // Its "Why an Xbox controller?" popover reads as the rest does and takes the keys.
    QApplication::setActiveWindow(root.get());
    act(QAccessible::Button, localized(QStringLiteral("Why an Xbox controller?")));
    QWidget* popover = QApplication::activePopupWidget();
    ASSERT_TRUE(popover);
    EXPECT_EQ(lines(accessibilityProblems(popover)), "");
    QWidget* keys = QApplication::focusWidget();
    EXPECT_TRUE(keys && (keys == popover || popover->isAncestorOf(keys)));
    popover->close();
}
