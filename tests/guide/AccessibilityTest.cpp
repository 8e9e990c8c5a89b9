// Menu presses and question answers over fake accessibility trees.
#include "GuideFixture.h"
#include "guide/EmulatorMenus.h"
#include "support/ScopedService.h"
#include "support/fakes/FakeAccessibility.h"

using namespace quelm;

namespace {

// The process id that the fake accessibility tree, the fake window list and every EmulatorMenus
// call in these tests share. `ax.app(kAccessibilityGame)` hands back the same application element
// each time, so each `setMenuBar` or `setWindows` call replaces what the last one put there.
constexpr std::int32_t kAccessibilityGame = 777;
using Element = std::shared_ptr<FakeAXElement>;

// `item` always sets AXEnabled, because an item without that attribute reads as disabled (see
// ReadsGiveNeutralAnswers). `set` returns the element, so the call chains and the result can be
// returned directly.
Element item(const QString& title, bool enabled = true) {
    return FakeAXElement::make(QStringLiteral("AXMenuItem"), title)->set(QStringLiteral("AXEnabled"), enabled);
}
// Builds the shape of a real menu bar entry: an AXMenuBarItem whose single AXMenu child holds the
// items. The items therefore sit two levels below the title, and the searches must descend through
// the list to reach them.
Element menu(const QString& title, QList<Element> items) {
    auto top = FakeAXElement::make(QStringLiteral("AXMenuBarItem"), title);
    auto list = top->add(FakeAXElement::make(QStringLiteral("AXMenu"), QString()));
    for (auto& i : items) list->add(i);
    return top;
}
// A button carries no AXEnabled attribute. The question searches below are checked only against
// its title.
Element button(const QString& title) { return FakeAXElement::make(QStringLiteral("AXButton"), title); }
// An empty subrole leaves AXSubrole unset, which is what the tests call a plain window. AXSize is
// always set, defaulting to 800 by 600, so size checks read a real value rather than the 0 by 0
// that an unreadable size gives.
Element window(const QString& subrole, QSizeF size = QSizeF(800, 600)) {
    auto w = FakeAXElement::make(QStringLiteral("AXWindow"), QStringLiteral("Window"));
    if (!subrole.isEmpty()) w->set(QStringLiteral("AXSubrole"), subrole);
    w->set(QStringLiteral("AXSize"), size);
    return w;
}
// A submenu item holding slot items.
Element submenu(const QString& title, QList<Element> slots) {
    // The slots go under an AXMenu child of the item itself. pressStateMenuItem presses the first
    // usable slot there rather than the parent (see StateMenuWithSlotsPressesTheFirstEnabledSlot).
    auto parent = item(title);
    auto list = parent->add(FakeAXElement::make(QStringLiteral("AXMenu"), QString()));
    for (auto& s : slots) list->add(s);
    return parent;
}

// `app()` resolves to the fake application element for kAccessibilityGame. The two setters
// overwrite its AXMenuBar and AXWindows attributes, so a loop over cases can rebuild the tree each
// round without leftovers.
class AccessibilityTest : public test::GuideTest {
protected:
    Element app() { return ax.app(kAccessibilityGame); }
    void setMenuBar(QList<Element> menus) {
        auto bar = FakeAXElement::make(QStringLiteral("AXMenuBar"));
        for (auto& m : menus) bar->add(m);
        // The bar is stored as an AXElementPtr so that the attribute holds an element. A menu bar
        // attribute of any other type, such as the string set in StateMenuFailures, makes the menu
        // presses fail.
        app()->set(QStringLiteral("AXMenuBar"), AXElementPtr(bar));
    }
    // The attribute stores a list of the base element pointer, so each fake window is converted
    // one by one before the list is set.
    void setWindows(QList<Element> list) {
        QList<AXElementPtr> elements;
        for (auto& w : list) elements.append(w);
        app()->set(QStringLiteral("AXWindows"), elements);
    }
};

// Folding trims spaces and tabs and lowercases, so " \tOK  " becomes "ok", yet "OK\n" keeps its
// line break. A missing or non-string title folds to empty, an unreadable AXSize reads as 0 by 0,
// and axChildrenOfAll concatenates children: one from the first group plus two from the other
// gives 3.
TEST_F(AccessibilityTest, ReadsGiveNeutralAnswers) {
    auto b = button(QStringLiteral(" \tOK  "));
    EXPECT_EQ(axTitleFolded(b), QStringLiteral("ok"));
    EXPECT_EQ(axTitleFolded(button(QStringLiteral("OK\n"))), QStringLiteral("ok\n")); // line breaks stay
    EXPECT_EQ(axTitleFolded(FakeAXElement::make(QStringLiteral("AXButton"))), QString());
    EXPECT_EQ(axTitleFolded(FakeAXElement::make(QStringLiteral("AXButton"))->set(QStringLiteral("AXTitle"), 3.0)),
              QString());
    EXPECT_FALSE(axEnabled(FakeAXElement::make(QStringLiteral("AXMenuItem")))); // unreadable: disabled
    EXPECT_EQ(axSize(FakeAXElement::make(QStringLiteral("AXWindow"))), QSizeF(0, 0));
    EXPECT_EQ(
        axSize(FakeAXElement::make(QStringLiteral("AXWindow"))->set(QStringLiteral("AXSize"), QStringLiteral("big"))),
        QSizeF(0, 0));
    EXPECT_TRUE(axChildren(nullptr).isEmpty());
    auto parent = FakeAXElement::make(QStringLiteral("AXGroup"));
    parent->add(button(QStringLiteral("A")));
    auto other = FakeAXElement::make(QStringLiteral("AXGroup"));
    other->add(button(QStringLiteral("B")));
    other->add(button(QStringLiteral("C")));
    EXPECT_EQ(axChildrenOfAll({parent, other}).size(), 3);
}

// The loop at the next lines adds levels−1 groups, so the button sits exactly `levels` below the
// sheet. At 1 it is a direct child, at 8 it is the deepest one still found, and at 9 it is missed.
TEST_F(AccessibilityTest, FindButtonLooksEightLevelsDown) {
    const QStringList words{QStringLiteral("ok")};
    for (int levels : {1, 8, 9}) {
        auto root = FakeAXElement::make(QStringLiteral("AXSheet"));
        auto at = root;
        for (int i = 1; i < levels; ++i) at = at->add(FakeAXElement::make(QStringLiteral("AXGroup")));
        auto target = at->add(button(QStringLiteral("OK")));
        EXPECT_EQ(findButton(root, 0, words) == target, levels <= 8) << levels << " levels";
    }
    // A word must equal the whole folded title. "ok!" and "okay" both differ from "ok", so nothing
    // is returned.
    auto root = FakeAXElement::make(QStringLiteral("AXSheet"));
    root->add(button(QStringLiteral("OK!")));
    root->add(button(QStringLiteral("Okay")));
    EXPECT_EQ(findButton(root, 0, words), nullptr);
}

// Each case gives a title, whether a save (true) or a load (false) is asked for, and whether the
// item must get pressed. A load title asked to save, and a language missing from the title lists,
// are both left alone.
TEST_F(AccessibilityTest, StateMenuInSeveralLanguages) {
    struct Case {
        const char* what;
        QString title;
        bool save;
        bool pressed;
    } cases[] = {
        {"English save", QStringLiteral("Save State"), true, true},
        {"English quick save", QStringLiteral("Quick Save"), true, true},
        {"French quick save", QStringLiteral("Sauvegarde rapide"), true, true},
        {"French save", QStringLiteral("Sauvegarder l'état"), true, true},
        {"French load", QStringLiteral("Charger l'état"), false, true},
        {"English load from newest", QStringLiteral("Load from Newest Slot"), false, true},
        {"a load item asked to save", QStringLiteral("Load State"), true, false},
        {"German is not in the lists", QStringLiteral("Zustand speichern"), true, false},
    };
    // "Open…" comes first in every menu, so a pass means the search skipped a non-matching item.
    // The return value and the recorded AXPress must agree for each case.
    for (const Case& c : cases) {
        auto target = item(c.title);
        setMenuBar({menu(QStringLiteral("File"), {item(QStringLiteral("Open…")), target})});
        EXPECT_EQ(EmulatorMenus::pressStateMenuItem(kAccessibilityGame, c.save), c.pressed) << c.what;
        EXPECT_EQ(target->performed.contains(QStringLiteral("AXPress")), c.pressed) << c.what;
    }
}

// The empty-titled item and the disabled "Slot 0" come before "Slot 1". The press lands on slot1
// alone, exactly once, while slot2 and the submenu's own item stay untouched.
TEST_F(AccessibilityTest, StateMenuWithSlotsPressesTheFirstEnabledSlot) {
    auto empty = item(QString(), true);
    auto disabled = item(QStringLiteral("Slot 0"), false);
    auto slot1 = item(QStringLiteral("Slot 1"));
    auto slot2 = item(QStringLiteral("Slot 2"));
    auto parent = submenu(QStringLiteral("Save State"), {empty, disabled, slot1, slot2});
    setMenuBar({menu(QStringLiteral("Emulation"), {parent})});
    EXPECT_TRUE(EmulatorMenus::pressStateMenuItem(kAccessibilityGame, true));
    EXPECT_EQ(slot1->performed, QStringList{QStringLiteral("AXPress")});
    EXPECT_TRUE(parent->performed.isEmpty());

    // The menu's order decides, not the order of the titles.
    auto first = item(QStringLiteral("Quick Save"));
    auto second = item(QStringLiteral("Save State"));
    // Both titles are save titles, and "Quick Save" comes first in the menu, so only it is
    // pressed. This holds whatever the position of either title in saveStateTitles.
    setMenuBar({menu(QStringLiteral("File"), {first, second})});
    EXPECT_TRUE(EmulatorMenus::pressStateMenuItem(kAccessibilityGame, true));
    EXPECT_FALSE(first->performed.isEmpty());
    EXPECT_TRUE(second->performed.isEmpty());
}

// Four ways to return false: no AXMenuBar at all, a menu bar that is not an element, a matching
// item that is disabled, and a matching item whose AXPress the fake reports as refused through
// actionResults.
TEST_F(AccessibilityTest, StateMenuFailures) {
    EXPECT_FALSE(EmulatorMenus::pressStateMenuItem(kAccessibilityGame, true)); // no menu bar
    app()->set(QStringLiteral("AXMenuBar"), QStringLiteral("not an element"));
    EXPECT_FALSE(EmulatorMenus::pressStateMenuItem(kAccessibilityGame, true));

    setMenuBar({menu(QStringLiteral("File"), {item(QStringLiteral("Save State"), false)})});
    EXPECT_FALSE(EmulatorMenus::pressStateMenuItem(kAccessibilityGame, true)); // a disabled plain item

    auto refused = item(QStringLiteral("Save State"));
    refused->actionResults.insert(QStringLiteral("AXPress"), false);
    setMenuBar({menu(QStringLiteral("File"), {refused})});
    EXPECT_FALSE(EmulatorMenus::pressStateMenuItem(kAccessibilityGame, true));
}

// "Exit Full Screen" is listed before "Enter Full Screen", yet only the entering item is pressed,
// in English and in French alike. A menu offering only the exit item yields false, because leaving
// full screen is never chosen.
TEST_F(AccessibilityTest, FullScreenMenuNeverLeavesFullScreen) {
    auto exit = item(QStringLiteral("Exit Full Screen"));
    auto enter = item(QStringLiteral("Enter Full Screen"));
    setMenuBar({menu(QStringLiteral("View"), {exit, enter})});
    EXPECT_TRUE(EmulatorMenus::pressFullScreenMenuItem(kAccessibilityGame));
    EXPECT_TRUE(exit->performed.isEmpty());
    EXPECT_FALSE(enter->performed.isEmpty());

    auto quitter = item(QStringLiteral("Quitter le plein écran"));
    auto plein = item(QStringLiteral("Plein écran"));
    setMenuBar({menu(QStringLiteral("Présentation"), {quitter, plein})});
    EXPECT_TRUE(EmulatorMenus::pressFullScreenMenuItem(kAccessibilityGame));
    EXPECT_TRUE(quitter->performed.isEmpty());
    EXPECT_FALSE(plein->performed.isEmpty());

    setMenuBar({menu(QStringLiteral("View"), {item(QStringLiteral("Exit Full Screen"))})});
    EXPECT_FALSE(EmulatorMenus::pressFullScreenMenuItem(kAccessibilityGame));
}

// "About" comes before "Preferences…" and matches neither prefix. Its folded title "preferences…"
// begins with "preferences", so the second item is pressed.
TEST_F(AccessibilityTest, MenuItemWithPrefix) {
    const QStringList prefixes{QStringLiteral("preferences"), QStringLiteral("settings")};
    auto about = item(QStringLiteral("About"));
    auto prefs = item(QStringLiteral("Preferences…"));
    setMenuBar({menu(QStringLiteral("App"), {about, prefs})});
    EXPECT_TRUE(EmulatorMenus::pressMenuItemWithPrefix(kAccessibilityGame, prefixes));
    EXPECT_FALSE(prefs->performed.isEmpty());

    // Only menu items count, and a prefix must begin the title.
    auto notItem = FakeAXElement::make(QStringLiteral("AXButton"), QStringLiteral("Settings"));
    auto middle = item(QStringLiteral("Open Settings"));
    // An AXButton titled "Settings" is not a menu item, and "open settings" holds "settings" only
    // in the middle, so neither counts and the call returns false.
    setMenuBar({menu(QStringLiteral("App"), {notItem, middle})});
    EXPECT_FALSE(EmulatorMenus::pressMenuItemWithPrefix(kAccessibilityGame, prefixes));

    // At most four levels below the menu bar.
    auto deep = FakeAXElement::make(QStringLiteral("AXMenuBar"));
    auto at = deep;
    // Five groups under the bar put the item one level deeper than the four used in the shallow
    // case. The shallow case is the deepest one that findMenuItem still reaches.
    for (int i = 0; i < 5; ++i) at = at->add(FakeAXElement::make(QStringLiteral("AXGroup")));
    at->add(item(QStringLiteral("Settings")));
    EXPECT_EQ(EmulatorMenus::findMenuItem(deep, 0, prefixes), nullptr);
    auto shallow = FakeAXElement::make(QStringLiteral("AXMenuBar"));
    at = shallow;
    for (int i = 0; i < 4; ++i) at = at->add(FakeAXElement::make(QStringLiteral("AXGroup")));
    auto found = at->add(item(QStringLiteral("Settings")));
    EXPECT_EQ(EmulatorMenus::findMenuItem(shallow, 0, prefixes), found);
}

// "Cancel" is met first in the sheet but is not a confirm word. "Quit", nested one group deeper,
// is found and pressed exactly once.
TEST_F(AccessibilityTest, QuestionSheetWithCancelAndQuit) {
    auto gameWindow = window(QStringLiteral("AXStandardWindow"));
    auto sheet = gameWindow->add(FakeAXElement::make(QStringLiteral("AXSheet")));
    auto cancel = sheet->add(button(QStringLiteral("Cancel")));
    auto quit = sheet->add(FakeAXElement::make(QStringLiteral("AXGroup")))->add(button(QStringLiteral("Quit")));
    setWindows({gameWindow});
    EXPECT_TRUE(EmulatorMenus::pressQuestionConfirm(kAccessibilityGame));
    EXPECT_TRUE(cancel->performed.isEmpty());
    EXPECT_EQ(quit->performed, QStringList{QStringLiteral("AXPress")});
}

TEST_F(AccessibilityTest, QuestionCandidatesAndTheirOrder) {
    // Dialog windows come before sheets.
    auto withSheet = window(QStringLiteral("AXStandardWindow"));
    // The sheet-bearing window comes first in the list, yet the dialog's "  OK " (folded to "ok")
    // is pressed. Windows with a dialog subrole are tried before sheets.
    auto sheetYes = withSheet->add(FakeAXElement::make(QStringLiteral("AXSheet")))->add(button(QStringLiteral("Yes")));
    auto dialog = window(QStringLiteral("AXDialog"));
    auto ok = dialog->add(button(QStringLiteral("  OK ")));
    setWindows({withSheet, dialog});
    EXPECT_TRUE(EmulatorMenus::pressQuestionConfirm(kAccessibilityGame));
    EXPECT_FALSE(ok->performed.isEmpty());
    EXPECT_TRUE(sheetYes->performed.isEmpty());

    // Two plain windows: the first is searched (a question shown as an ordinary window in front).
    auto question = window(QString());
    auto closeButton = question->add(button(QStringLiteral("Fermer")));
    auto game = window(QString());
    auto gameButton = game->add(button(QStringLiteral("Quit")));
    // With two plain windows only the first is searched. "Fermer" in it is pressed, and "Quit" in
    // the second window stays untouched.
    setWindows({question, game});
    EXPECT_TRUE(EmulatorMenus::pressQuestionConfirm(kAccessibilityGame));
    EXPECT_FALSE(closeButton->performed.isEmpty());
    EXPECT_TRUE(gameButton->performed.isEmpty());

    // One plain window: nothing is searched.
    auto alone = window(QString());
    auto aloneButton = alone->add(button(QStringLiteral("Quit")));
    // A lone plain window is treated as the game itself, so its "Quit" is not pressed and the call
    // fails.
    setWindows({alone});
    EXPECT_FALSE(EmulatorMenus::pressQuestionConfirm(kAccessibilityGame));
    EXPECT_TRUE(aloneButton->performed.isEmpty());

    // Okay is no confirm word; a refused press is a failure.
    auto okay = window(QStringLiteral("AXSystemDialog"));
    // "Okay" folds to "okay", which is no confirm word, so even an AXSystemDialog window yields
    // false.
    okay->add(button(QStringLiteral("Okay")));
    setWindows({okay});
    EXPECT_FALSE(EmulatorMenus::pressQuestionConfirm(kAccessibilityGame));
    auto refused = window(QStringLiteral("AXDialog"));
    // "Don't Save" is found in the dialog, but the fake refuses its press, and that refusal is
    // reported as false.
    refused->add(button(QStringLiteral("Don't Save")))->actionResults.insert(QStringLiteral("AXPress"), false);
    setWindows({refused});
    EXPECT_FALSE(EmulatorMenus::pressQuestionConfirm(kAccessibilityGame));
}

// The display is 1000 by 1000, 1,000,000 in area, and the game window fills it. With only that
// already-known window and no AX windows, nothing shows.
TEST_F(AccessibilityTest, QuestionShowingByDialogSheetOrNewSmallWindow) {
    windows.displays = {QRectF(0, 0, 1000, 1000)};
    const auto gameWindow = windows.addWindow(kAccessibilityGame, QRectF(0, 0, 1000, 1000));
    const QSet<std::uint32_t> before{gameWindow};
    EXPECT_FALSE(EmulatorMenus::questionShowing(kAccessibilityGame, before));

    // An AXDialog window counts on its own. A plain window counts when it holds an AXSheet, and a
    // bare plain window resets the tree for the size checks that follow.
    setWindows({window(QStringLiteral("AXDialog"))});
    EXPECT_TRUE(EmulatorMenus::questionShowing(kAccessibilityGame, before));
    auto withSheet = window(QString());
    withSheet->add(FakeAXElement::make(QStringLiteral("AXSheet")));
    setWindows({withSheet});
    EXPECT_TRUE(EmulatorMenus::questionShowing(kAccessibilityGame, before));
    setWindows({window(QString())});

    // A new window with a tenth of the display's area is a question; one with half of it is not.
    const auto tenth = windows.addWindow(kAccessibilityGame, QRectF(100, 100, 400, 250));
    EXPECT_TRUE(EmulatorMenus::questionShowing(kAccessibilityGame, before));
    windows.window(tenth)->bounds = QRectF(0, 0, 1000, 500);
    EXPECT_FALSE(EmulatorMenus::questionShowing(kAccessibilityGame, before));
    // A small window that was there before the quit request is not new.
    windows.window(tenth)->bounds = QRectF(100, 100, 400, 250);
    // Putting the window's number into the before set makes it old, so even at a tenth of the
    // display it is no question.
    EXPECT_FALSE(EmulatorMenus::questionShowing(kAccessibilityGame, before + QSet<std::uint32_t>{tenth}));
}

// The display is 1440 by 900, that is 1,296,000. A 400 by 200 window covers 80,000 and counts as
// small, while 400 by 340 at 136,000 does not. A dialog subrole counts at any size. The button "
// " folds to empty, so it is not a titled button.
TEST_F(AccessibilityTest, LaunchQuestionNeedsADialogOrSmallWindowWithATitledButton) {
    windows.displays = {QRectF(0, 0, 1440, 900)};
    struct Case {
        const char* what;
        QString subrole;
        QSizeF size;
        QString buttonTitle;
        bool showing;
    } cases[] = {
        {"small window with a button", QString(), QSizeF(400, 200), QStringLiteral("Continue"), true},
        {"small window without a titled button", QString(), QSizeF(400, 200), QStringLiteral("  "), false},
        {"400 by 340 is not small", QString(), QSizeF(400, 340), QStringLiteral("Continue"), false},
        {"400 by 340 dialog", QStringLiteral("AXDialog"), QSizeF(400, 340), QStringLiteral("Continue"), true},
        {"80 wide is not small", QString(), QSizeF(80, 200), QStringLiteral("Continue"), false},
        {"large dialog", QStringLiteral("AXSystemDialog"), QSizeF(1400, 880), QStringLiteral("OK"), true},
    };
    // Each case wraps its button in a group one level under the window, so the titled-button
    // search must look below the window's direct children.
    for (const Case& c : cases) {
        auto w = window(c.subrole, c.size);
        w->add(FakeAXElement::make(QStringLiteral("AXGroup")))->add(button(c.buttonTitle));
        setWindows({w});
        EXPECT_EQ(EmulatorMenus::launchQuestionShowing(kAccessibilityGame), c.showing) << c.what;
    }
}

// Without the accessibility interface the window list alone tells a question or an error box of the
// emulator's: a dialog of its (typed as one, modal, or transient), or any other window of its that comes
// while its game window covers the screen. Its game window itself, and a window it showed before going
// full screen, are none.
TEST_F(AccessibilityTest, TheWindowListTellsAQuestionOverTheFullScreenGame) {
    // With trust off, EmulatorMenus cannot use the AX tree and has only the fake window list. The
    // game window, 640 by 480 at (320, 120), leaves the 1280 by 720 display uncovered.
    ax.trusted = false;
    windows.displays = {QRectF(0, 0, 1280, 720)};
    const std::uint32_t game = windows.addWindow(kAccessibilityGame, QRectF(320, 120, 640, 480));
    const std::uint32_t own = windows.addWindow(kAccessibilityGame, QRectF(0, 0, 300, 200));
    QSet<std::uint32_t> known;
    // Every window the process has at this point is added to `known`, the game's and the other
    // one's, so later checks can tell a new window from one shown earlier.
    EmulatorMenus::noteWindowsBeforeFullScreen(kAccessibilityGame, known);
    EXPECT_EQ(known, (QSet<std::uint32_t>{game, own}));
    EXPECT_FALSE(EmulatorMenus::launchQuestionShowing(kAccessibilityGame, known)) << "a windowed game and its own";
    // The game goes full screen: what it showed before is still no question.
    windows.window(game)->bounds = QRectF(0, 0, 1280, 720);
    // Noting again after going full screen finds no new window, and `known` is a set, so its size
    // stays at 2.
    EmulatorMenus::noteWindowsBeforeFullScreen(kAccessibilityGame, known);
    EXPECT_EQ(known.size(), 2);
    EXPECT_FALSE(EmulatorMenus::questionWindow(kAccessibilityGame, known));
    // A box typed as an ordinary window, not marked as a dialog, that comes over the full-screen game.
    const std::uint32_t asked = windows.addWindow(kAccessibilityGame, QRectF(390, 190, 481, 260), 0, true);
    windows.window(asked)->title = QStringLiteral("Allow Usage Statistics Reporting");
    const auto question = EmulatorMenus::questionWindow(kAccessibilityGame, known);
    ASSERT_TRUE(question);
    EXPECT_EQ(question->number, asked);
    EXPECT_EQ(question->title, QStringLiteral("Allow Usage Statistics Reporting"));
    EXPECT_TRUE(EmulatorMenus::launchQuestionShowing(kAccessibilityGame, known));
    // Answered: gone.
    windows.windows.removeIf([&](const FakeWindowSystem::Window& w) { return w.number == asked; });
    EXPECT_FALSE(EmulatorMenus::launchQuestionShowing(kAccessibilityGame, known));
    // A dialog is a question whether or not the game covers the screen; another program's is not.
    windows.window(game)->bounds = QRectF(320, 120, 640, 480);
    // The game is windowed again, so this window is picked out as a question through the extra
    // flag passed to addWindow, not because the game covers the screen.
    const std::uint32_t dialog = windows.addWindow(kAccessibilityGame, QRectF(400, 280, 440, 86), 0, true, true);
    // `value_or(WindowListEntry{})` keeps the comparison well defined if no window is returned:
    // the default entry's number then fails to match `dialog` instead of an empty optional being
    // dereferenced.
    EXPECT_EQ(EmulatorMenus::questionWindow(kAccessibilityGame, known).value_or(WindowListEntry{}).number, dialog);
    // Giving the window the pid of a process that does not exist on this machine stops it counting
    // as the game's window.
    windows.window(dialog)->pid = 4000777; // no process of this machine
    EXPECT_FALSE(EmulatorMenus::launchQuestionShowing(kAccessibilityGame, known));
}

// The tree holds a save item, a full-screen item, a settings item and a dialog with "OK", so any
// failure below comes from the lack of trust, not from a missing target.
TEST_F(AccessibilityTest, WithoutTrustNothingIsFoundOrPressed) {
    auto target = item(QStringLiteral("Save State"));
    setMenuBar({menu(QStringLiteral("File"),
                     {target, item(QStringLiteral("Enter Full Screen")), item(QStringLiteral("Settings"))})});
    auto dialog = window(QStringLiteral("AXDialog"));
    dialog->add(button(QStringLiteral("OK")));
    setWindows({dialog});
    windows.displays = {QRectF(0, 0, 1000, 1000)};

    ax.trusted = false;
    EXPECT_FALSE(EmulatorMenus::pressStateMenuItem(kAccessibilityGame, true));
    EXPECT_FALSE(EmulatorMenus::pressFullScreenMenuItem(kAccessibilityGame));
    EXPECT_FALSE(EmulatorMenus::pressMenuItemWithPrefix(kAccessibilityGame, {QStringLiteral("settings")}));
    EXPECT_FALSE(EmulatorMenus::pressQuestionConfirm(kAccessibilityGame));
    EXPECT_FALSE(EmulatorMenus::launchQuestionShowing(kAccessibilityGame));
    EXPECT_FALSE(EmulatorMenus::questionShowing(kAccessibilityGame, {}));
    EXPECT_TRUE(target->performed.isEmpty());
    // The window list still shows a new small window.
    windows.addWindow(kAccessibilityGame, QRectF(0, 0, 300, 200));
    EXPECT_TRUE(EmulatorMenus::questionShowing(kAccessibilityGame, {}));

    // This system's own accessibility service: never trusted, no elements.
    UnavailableAccessibilityService unavailable;
    test::ScopedService<AccessibilityService> unavailableInPlace(unavailable);
    EXPECT_FALSE(unavailable.isProcessTrusted(true));
    EXPECT_EQ(unavailable.applicationElement(kAccessibilityGame), nullptr);
    EXPECT_FALSE(unavailable.setMessagingTimeout(unavailable.systemWideElement(), 0.5));
    EXPECT_FALSE(EmulatorMenus::pressStateMenuItem(kAccessibilityGame, true));
    EXPECT_FALSE(EmulatorMenus::pressQuestionConfirm(kAccessibilityGame));
}

TEST_F(AccessibilityTest, TitledButtonAndFullScreenSearchDepths) {
    auto root = FakeAXElement::make(QStringLiteral("AXWindow"));
    auto at = root;
    // The window is level 0 and the five groups are levels 1 to 5, so "Go" sits six levels down
    // and is still found.
    for (int i = 0; i < 5; ++i) at = at->add(FakeAXElement::make(QStringLiteral("AXGroup")));
    auto b = at->add(button(QStringLiteral("Go")));
    EXPECT_TRUE(EmulatorMenus::hasTitledButton(root, 0)); // six levels down
    at = at->add(FakeAXElement::make(QStringLiteral("AXGroup")));
    // Clearing "Go"'s title leaves only "Deeper", seven levels down, as a titled button, and that
    // is past the search's reach.
    b->set(QStringLiteral("AXTitle"), QString());
    at->add(button(QStringLiteral("Deeper")));
    EXPECT_FALSE(EmulatorMenus::hasTitledButton(root, 0)); // seven levels down

    auto bar = FakeAXElement::make(QStringLiteral("AXMenuBar"));
    at = bar;
    // The full-screen item sits six levels below the bar, out of findMenuItemContaining's reach,
    // so nothing is returned.
    for (int i = 0; i < 5; ++i) at = at->add(FakeAXElement::make(QStringLiteral("AXGroup")));
    at->add(item(QStringLiteral("Full Screen")));
    EXPECT_EQ(EmulatorMenus::findMenuItemContaining(bar, 0, EmulatorMenus::fullScreenTitles()), nullptr);
}

// Every list entry must already be lower case, because titles are compared after folding and a
// capital letter in a list could never match. The list sizes are pinned as well.
TEST_F(AccessibilityTest, TitleListsAreLowerCase) {
    for (const QStringList* list : {&EmulatorMenus::saveStateTitles(), &EmulatorMenus::loadStateTitles(),
                                    &EmulatorMenus::fullScreenTitles(), &EmulatorMenus::confirmWords()})
        for (const QString& s : *list) EXPECT_EQ(s, s.toLower());
    EXPECT_EQ(EmulatorMenus::confirmWords().size(), 14);
    EXPECT_EQ(EmulatorMenus::saveStateTitles().size(), 7);
    EXPECT_EQ(EmulatorMenus::loadStateTitles().size(), 7);
    EXPECT_EQ(EmulatorMenus::fullScreenTitles().size(), 5);
}

} // namespace
