// The Big Picture screen built offscreen: its renders at 1920 x 1080, 1280 x 720 and 1024 x 700, each
// checked as a user would look at it, its parts by state, keys, clicks, names and roles, and a language
// change that keeps the section and rows.

#include "bigpicture/views/BigPictureView.h"
#include "bigpicture/BigPictureFixture.h"
#include "bigpicture/views/BPGamesSection.h"
#include "bigpicture/views/BPTopBar.h"
#include "guide/views/ExitBigPictureChip.h"

#include "app/views/RootView.h"
#include "l10n/Localization.h"
#include "media/ArtworkStore.h"
#include "settings/DonationNudge.h"
#include "support/QStringPrinter.h"
#include "support/ScreenChecks.h"
#include "support/fakes/FakeCommandRunner.h"
#include "switchbuild/BuildStore.h"
#include "ui/views/ButtonBadge.h"
#include "ui/views/Theme.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace quelm;
using namespace quelm::test;

namespace {

// Builds a real BigPictureView over the fixture's stores and shows it offscreen, so tests can
// drive it with keys, clicks and pad presses and then read its widgets and its model's state.
class BigPictureViewTest : public BigPictureTest {
protected:
    // The view goes first, before the nudge and the base fixture's stores it was handed pointers
    // to.
    ~BigPictureViewTest() override { view.reset(); }

    // Each call makes a new view at the given size. Its quit hook counts into quits, and its
    // version hook returns offered, which tests set to bring up the update overlay.
    BigPictureView& show(const QSize& size) {
        // Any earlier view is destroyed before the new one is built, unless a test has moved it
        // out of view first.
        view.reset();
        view = std::make_unique<BigPictureView>(RootStores{
            .appState = appState.get(), .library = library.get(), .controller = controller.get(), .nudge = &nudge});
        BigPictureHooks hooks;
        hooks.quitApp = [this] { ++quits; };
        hooks.offeredVersion = [this] { return offered; };
        view->setHooks(hooks);
        view->resize(size);
        view->show();
        settle();
        return *view;
    }
    // Three rounds of event processing and deferred deletes, so layouts, repaints and widgets
    // deleted in one round are dealt with in the next.
    static void settle() {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Renders the view at each of three sizes into the output folder as a PNG named like
    // "bp-shell-games-1920x1080". Each render must fit the screen and leave no decoration cut. The
    // view stays at the last size, 1024 x 700.
    void save(const QString& name) {
        settle();
        for (const QSize size : {QSize(1920, 1080), QSize(1280, 720), QSize(1024, 700)}) {
            view->resize(size);
            settle();
            const QImage image = view->grab().toImage();
            ASSERT_FALSE(image.isNull());
            const QString file = QStringLiteral("%1-%2x%3").arg(name).arg(size.width()).arg(size.height());
            EXPECT_TRUE(image.save(outputDir() + QLatin1Char('/') + file + QStringLiteral(".png")));
            expectScreenFits(*view, file);
            EXPECT_EQ(cutDecorations(*view), QStringList()) << file.toStdString();
        }
    }
    // Finds a descendant by object name, cast to T (QWidget by default); null when none matches.
    template <typename T = QWidget>
    T* child(const QString& name) const {
        return view->findChild<T*>(name);
    }
    // Sends one key press, without modifiers, straight to the view; text carries the character for
    // keys that type one.
    void keyPress(int k, const QString& text = QString()) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(view.get(), &press);
    }
    // The state of the model that the shown view owns, not of a separate one.
    const BigPictureState& shown() const { return view->model().state(); }

    // Passed to the view through RootStores; a test sets thanks on it to bring up the thanks
    // banner.
    DonationNudge nudge;
    std::unique_ptr<BigPictureView> view;
};

TEST_F(BigPictureViewTest, RendersTheGamesSection) {
    // Eight games over four consoles, so the render shows several kinds of cover and console.
    addGames({{"Ico", "ps2"},
              {"Metroid Prime", "gc"},
              {"Wipeout", "psx"},
              {"Rez", "dc"},
              {"Okami", "ps2"},
              {"Shenmue", "dc"},
              {"Zelda: The Wind Waker", "gc"},
              {"Jet Set Radio", "dc"}});
    // A favourite and a game played once give the render their marks on the tiles.
    library->toggleFavorite(gameTitled(QStringLiteral("Okami")).id);
    play(gameTitled(QStringLiteral("Rez")), false);
    pads.unplug(pad);
    // The fixture's first pad is swapped for the xboxPad() description, so the render shows that
    // pad.
    pad = pads.plugIn(FakeControllerService::xboxPad());
    // The position is written after the view is shown, so notify() is needed before the view shows
    // the second game as selected.
    show({1920, 1080}).model().mutableState().itemIndex[QStringLiteral("games:all")] = 1;
    view->model().notify();
    EXPECT_EQ(view->contentName(), QStringLiteral("gamesSection"));
    EXPECT_TRUE(view->overlayNames().isEmpty());
    save(QStringLiteral("bp-shell-games"));
}

TEST_F(BigPictureViewTest, RendersTheEmptyNotices) {
    // With no games, the content is the empty-shelf notice for the library.
    show({1920, 1080});
    EXPECT_EQ(view->contentName(), QStringLiteral("emptyShelfMessage"));
    EXPECT_EQ(child("emptyShelfMessage")->accessibleName(), QStringLiteral("No games yet"));
    save(QStringLiteral("bp-shell-empty"));
    addGames({{"Ico", "ps2"}});
    // E with its "e" text moves to the next section, Favorites. With one game and no favourite,
    // the same notice widget reads "No favorites yet".
    keyPress(Qt::Key_E, QStringLiteral("e"));
    EXPECT_EQ(shown().section, BPSection::favorites);
    EXPECT_EQ(child("emptyShelfMessage")->accessibleName(), QStringLiteral("No favorites yet"));
    save(QStringLiteral("bp-shell-favorites-empty"));
}

TEST_F(BigPictureViewTest, RendersTheTopBarFocusAndThePowerQuestion) {
    addNumberedGames(30);
    show({1920, 1080});
    // Up leaves the grid for the top bar; ten Rights end on the power chip, which stays focused at
    // the end of the bar.
    keyPress(Qt::Key_Up);
    for (int i = 0; i < 10; ++i) keyPress(Qt::Key_Right);
    EXPECT_EQ(shown().topFocus, BPTopItem::power());
    save(QStringLiteral("bp-shell-topbar-power"));
    // Space confirms the focused power chip and opens its question.
    keyPress(Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(view->overlayNames(), QStringList{QStringLiteral("BPPowerConfirm")});
    // A click on the question answers nothing.
    QTest::mouseClick(child("BPPowerConfirm"), Qt::LeftButton, {}, QPoint(960, 540));
    // The click reaches the overlay yet leaves the question open.
    EXPECT_TRUE(shown().confirmPowerOff);
    save(QStringLiteral("bp-shell-power-confirm"));
    // Escape answers no: the overlay goes, and the focus is back on the power chip.
    keyPress(Qt::Key_Escape, QStringLiteral("\x1b"));
    settle();
    EXPECT_TRUE(view->overlayNames().isEmpty());
    EXPECT_EQ(shown().topFocus, BPTopItem::power());
    // The first Return asks again, and the second answers yes, so the quit hook runs once.
    keyPress(Qt::Key_Return, QStringLiteral("\r"));
    keyPress(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(quits, 1);
}

TEST_F(BigPictureViewTest, ClicksOnTabsChipsAndTiles) {
    addNumberedGames(12);
    show({1920, 1080});
    child<QAbstractButton>(QStringLiteral("tab.social"))->click();
    EXPECT_EQ(shown().section, BPSection::social);
    EXPECT_EQ(view->contentName(), QStringLiteral("BigPictureView.socialPage"));
    // The filter chip is only for Games, so it is hidden on Social.
    EXPECT_TRUE(child("filterChip")->isHidden());
    child<QAbstractButton>(QStringLiteral("tab.games"))->click();
    // Back on Games, the chip opens the console picker; Escape closes it before the grid is
    // clicked.
    child<QAbstractButton>(QStringLiteral("filterChip"))->click();
    EXPECT_TRUE(shown().picker);
    keyPress(Qt::Key_Escape, QStringLiteral("\x1b"));

    auto* grid = child<BPCoverGrid>(QStringLiteral("gamesGrid"));
    ASSERT_TRUE(grid);
    // The third tile's rectangle, in viewport coordinates, which is what a click on the viewport
    // needs.
    const QRect tile = grid->visualRect(grid->model()->index(2, 0));
    // A first click only selects the tile, at position 2; a second click on the same tile opens
    // its game page.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, tile.center());
    EXPECT_EQ(view->model().selection()->position, 2);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, tile.center());
    EXPECT_TRUE(shown().prelaunch);
    EXPECT_EQ(view->contentName(), QStringLiteral("BPGamePage"));
    keyPress(Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_FALSE(shown().prelaunch);

    // The power chip asks its question, and after Escape the exit chip leaves Big Picture
    // altogether.
    child<QAbstractButton>(QStringLiteral("PowerChip"))->click();
    EXPECT_TRUE(shown().confirmPowerOff);
    keyPress(Qt::Key_Escape, QStringLiteral("\x1b"));
    child<QAbstractButton>(QStringLiteral("ExitBigPictureChip"))->click();
    EXPECT_FALSE(appState->bigPicture());
}

TEST_F(BigPictureViewTest, EveryPartIsNamedNoneTakesFocusAndTilesAreNamedByTitle) {
    // Ten thousand games show that the grid's model holds every row, and that the last one has its
    // accessible text.
    addNumberedGames(10000);
    show({1920, 1080});
    EXPECT_EQ(view->focusPolicy(), Qt::StrongFocus); // the screen alone takes the keys
    // Every visible child refuses focus, so keys always reach the screen; scroll bars are left out
    // of the check.
    for (QWidget* w : view->findChildren<QWidget*>()) {
        if (!w->isVisible() || qobject_cast<QScrollBar*>(w)) continue;
        EXPECT_EQ(w->focusPolicy(), Qt::NoFocus) << w->metaObject()->className();
    }
    // Each named part has an accessibility interface with a non-empty name and a real role, not
    // the generic Client.
    for (const char* name : {"tab.games", "tab.favorites", "tab.profile", "tab.social", "tab.settings", "filterChip",
                             "ExitBigPictureChip", "PowerChip", "controllerStatus", "clock", "BPHintsRow"}) {
        QWidget* w = child(QString::fromLatin1(name));
        ASSERT_TRUE(w) << name;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_TRUE(a) << name;
        EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << name;
        EXPECT_NE(a->role(), QAccessible::Client) << name;
    }
    EXPECT_EQ(child("PowerChip")->toolTip(), QStringLiteral("Turn Quelm off"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(child("tab.games"))->role(), QAccessible::PageTab);

    auto* grid = child<BPCoverGrid>(QStringLiteral("gamesGrid"));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(grid);
    ASSERT_TRUE(list);
    ASSERT_GT(list->childCount(), 0);
    EXPECT_EQ(grid->model()->rowCount(), 10000);
    // The last row's accessible text joins its title and its console's name.
    EXPECT_EQ(grid->model()->index(9999, 0).data(Qt::AccessibleTextRole).toString(),
              QStringLiteral("Game 9999, PlayStation 2"));

    // Tab is left to the system: the screen does not keep it.
    keyPress(Qt::Key_Tab, QStringLiteral("\t"));
    // After Tab the section is still Games: the screen takes no action on it.
    EXPECT_EQ(shown().section, BPSection::games);
}

TEST_F(BigPictureViewTest, TheTopBarNarrowsTabsToSymbolsAndTheStatusShrinks) {
    show({1920, 1080});
    auto* bar = child<BPTopBar>(QStringLiteral("BPTopBar"));
    // At 1920 wide the tabs show their titles, and the status is in its full form, 0.
    EXPECT_FALSE(bar->compactTabs());
    EXPECT_EQ(bar->statusForm(), 0);
    view->resize(1100, 700);
    settle();
    // At 1100 x 700 the bar has either narrowed its tabs or shrunk its status.
    EXPECT_TRUE(bar->compactTabs() || bar->statusForm() > 0);
    view->resize(900, 600);
    settle();
    EXPECT_TRUE(bar->compactTabs());
    // At 900 x 600 the tabs are narrowed, yet the current tab, Games, stays wider than Favorites.
    EXPECT_GT(child("tab.games")->width(), child("tab.favorites")->width());
    save(QStringLiteral("bp-shell-narrow"));
}

// From 1024 points wide, in English and German, whatever the section and wherever the top bar's focus
// is: the bar's items never overlap nor leave it, and every tab that shows a title shows it whole.
TEST_F(BigPictureViewTest, TheTopBarFitsFrom1024PointsWhateverTheSectionAndFocus) {
    addNumberedGames(3);
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::german}) {
        setCurrentLanguage(language);
        for (const QSize size : {QSize(1024, 700), QSize(1280, 720), QSize(1920, 1080)}) {
            show(size);
            auto* bar = child<BPTopBar>(QStringLiteral("BPTopBar"));
            for (const BPSection section : kAllSections) {
                // Besides no focus at all, every item of the bar is tried: picker, exit, power and
                // each tab.
                QList<std::optional<BPTopItem>> focuses{std::nullopt, BPTopItem::picker(), BPTopItem::exit(),
                                                        BPTopItem::power()};
                for (const BPSection tab : kAllSections) focuses.append(BPTopItem::tab(tab));
                for (const std::optional<BPTopItem>& focus : focuses) {
                    // The picker is tried only on Games, the one section that shows the filter
                    // chip.
                    if (focus == BPTopItem::picker() && section != BPSection::games) continue;
                    const QString where = QStringLiteral("%1 at %2, section %3, focus %4")
                                              .arg(rawValue(language))
                                              .arg(size.width())
                                              .arg(int(section))
                                              .arg(focus ? int(focus->kind) * 10 + int(focus->section) : -1);
                    SCOPED_TRACE(where.toStdString());
                    // Section and focus are written into the state directly, then notified, so
                    // every pair is reached without walking the bar.
                    view->model().mutableState().section = section;
                    view->model().mutableState().topFocus = focus;
                    view->model().notify();
                    settle();
                    expectScreenFits(*bar, where);
                    EXPECT_EQ(cutDecorations(*view), QStringList()) << "the focus ring's glow is whole";
                    // No child of the bar runs past its right edge.
                    EXPECT_LE(bar->childrenRect().right(), bar->width() - 1);
                    for (const BPSection each : kAllSections) {
                        const QString title = localized(sectionTitleText(each));
                        const QString shown = bar->shownTabTitle(each);
                        // A tab shows its whole localized title or nothing at all, never a cut
                        // one.
                        EXPECT_TRUE(shown.isEmpty() || shown == title) << shown.toStdString();
                        if (each == section || focus == BPTopItem::tab(each))
                            EXPECT_EQ(shown, title) << "the current and the focused tab name themselves";
                    }
                }
            }
        }
    }
    // English is set back, so later tests do not start in German.
    setCurrentLanguage(AppLanguage::english);
}

TEST_F(BigPictureViewTest, AnOldScreenGoingLateLeavesTheNewOnesHooks) {
    addNumberedGames(3);
    show({1280, 720});
    // The first view is kept alive while a second is built. Its later destruction must leave the
    // second's hooks in place: the cursor is still hidden, and a D-pad press still moves the
    // second view's selection.
    auto old = std::move(view);
    show({1280, 720});
    old.reset();
    EXPECT_TRUE(controller->hidesCursor);
    press(PadElement::dpadRight);
    EXPECT_EQ(view->model().selection()->position, 1);
}

// Big Picture entered with a key (Ctrl+Shift+B) shows the keys beside the pad's buttons from its first
// frame, in the hints row and in every question it paints; a pad press takes them away again, and a key
// brings them back. The hints never cover one another, and nothing of the other form is left on screen.
TEST_F(BigPictureViewTest, HintsShowTheKeysWhileTheKeyboardWasUsedLast) {
    addGames({{"Ico", "ps2"}, {"Rez", "dc"}});
    play(gameTitled(QStringLiteral("Rez")), false);
    offered = QStringLiteral("2.0");
    // The keyboard is marked as the last input before the view exists, so its first frame already
    // pairs keys with the pad's buttons.
    controller->noteKeyboardInput();
    show({1920, 1080});

    // Matches words within the hints row's accessible name.
    const auto hintsRowReads = [&](const char* words) {
        return child(QStringLiteral("BPHintsRow"))->accessibleName().contains(QString::fromUtf8(words));
    };
    // True when no two visible hints overlap; a row with no visible hint fails.
    const auto hintsApart = [&] {
        QList<QRect> shown;
        for (QWidget* hint : child(QStringLiteral("BPHintsRow"))->findChildren<Hint*>())
            if (hint->isVisible()) shown << hint->geometry();
        for (qsizetype i = 0; i < shown.size(); ++i)
            for (qsizetype j = i + 1; j < shown.size(); ++j)
                if (shown[i].intersects(shown[j])) return false;
        return !shown.isEmpty();
    };
    EXPECT_TRUE(hintsRowReads("A / ⏎: Set up and play"))
        << child(QStringLiteral("BPHintsRow"))->accessibleName().toStdString();
    EXPECT_TRUE(hintsRowReads("B / Esc: Exit"));
    EXPECT_TRUE(hintsApart());
    // The exit chip names the key that leaves in the Menu button's place: Ctrl+Shift+B after a key, the
    // button's symbol after the pad; the bar is laid out for either width.
    auto* exitChip = view->findChild<BPTopBar*>()->findChild<ExitBigPictureChip*>();
    ASSERT_TRUE(exitChip);
    // True while the exit chip shows a key and names Ctrl+Shift+B.
    const auto chipNamesTheKey = [&] {
        return exitChip->showsKey() && exitChip->accessibleDescription() == QStringLiteral("Ctrl+Shift+B");
    };
    EXPECT_TRUE(chipNamesTheKey());

    // Each question on its own, as the keyboard, then the pad, then the keyboard leave it.
    const struct {
        const char* overlay;
        std::function<void(BigPictureState&)> open;
        const char* key; // a key badge it shows only after a key
    } questions[] = {
        {"BPPowerConfirm", [](BigPictureState& s) { s.confirmPowerOff = true; }, "Esc"},
        {"BPQuitConfirm", [&](BigPictureState& s) { s.confirmQuitID = gameTitled(QStringLiteral("Rez")).id; }, "⏎"},
        {"BPGuideOverlay", [](BigPictureState& s) { s.guideOpen = true; }, "↑"},
        {"BPUpdateOverlay", [](BigPictureState& s) { s.updateOpen = true; }, "Esc"},
    };
    // Every question flag is cleared before one is set, so exactly one overlay shows and its name
    // can be checked alone.
    for (const auto& question : questions) {
        const QString name = QString::fromUtf8(question.overlay);
        BigPictureState& s = view->model().mutableState();
        s.confirmPowerOff = s.guideOpen = s.updateOpen = false;
        s.confirmQuitID.reset();
        question.open(s);
        view->model().notify();
        settle();
        ASSERT_EQ(view->overlayNames(), QStringList{name});
        QWidget* overlay = child(name);
        const QString key = QString::fromUtf8(question.key);
        // After a key, the overlay draws its key badge, such as "Esc" or "⏎".
        EXPECT_TRUE(drawnTexts(*overlay).contains(key))
            << question.overlay << " " << drawnTexts(*overlay).join(u'|').toStdString();

        // Left trigger is a pad press: the question stays open, and only the hints change form.
        press(PadElement::leftTrigger); // no question answers it
        settle();
        ASSERT_EQ(view->overlayNames(), QStringList{name}) << question.overlay;
        // After the pad press the key badge is gone, the row reads "B: Exit" without Esc, and the
        // chip no longer names the key.
        EXPECT_FALSE(drawnTexts(*overlay).contains(key)) << question.overlay;
        EXPECT_TRUE(hintsRowReads("B: Exit")) << question.overlay;
        EXPECT_FALSE(hintsRowReads("Esc")) << question.overlay;
        EXPECT_FALSE(chipNamesTheKey()) << question.overlay;
        EXPECT_TRUE(hintsApart()) << question.overlay;
        expectScreenFits(*view, name + QStringLiteral(" after a pad press"));
        // An empty string means no pixel of the key form is left on screen.
        EXPECT_EQ(staleShownPixels(*view, QStringLiteral("bp-hints-pad-") + name), QString());

        // Shift changes nothing in the state, yet the hints turn back to keys.
        keyPress(Qt::Key_Shift); // a key that does nothing still counts
        settle();
        EXPECT_TRUE(drawnTexts(*overlay).contains(key)) << question.overlay;
        EXPECT_TRUE(hintsRowReads("B / Esc: Exit")) << question.overlay;
        EXPECT_TRUE(chipNamesTheKey()) << question.overlay;
        EXPECT_TRUE(hintsApart()) << question.overlay;
        expectScreenFits(*view, name + QStringLiteral(" after a key"));
        EXPECT_EQ(staleShownPixels(*view, QStringLiteral("bp-hints-keys-") + name), QString());
    }
    // On the smallest screen the bar makes room for the key too.
    view->resize(1024, 700);
    settle();
    // At 1024 x 700 the exit chip still names Ctrl+Shift+B, and the screen still fits.
    EXPECT_TRUE(chipNamesTheKey());
    expectScreenFits(*view, QStringLiteral("bp-hints-keys-1024x700"));
}

TEST_F(BigPictureViewTest, OverlaysStackInTheirOrder) {
    addGames({{"Ico", "ps2"}});
    // Thanks on the nudge and an offered version add the banner and the update overlay to the two
    // questions set below.
    nudge.setThanks(DonationNudge::Thanks{QStringLiteral("Ico"), 2000});
    offered = QStringLiteral("2.0");
    show({1920, 1080});
    BigPictureState& s = view->model().mutableState();
    s.confirmPowerOff = true;
    s.guideOpen = true;
    s.updateOpen = true;
    view->model().notify();
    // The overlays are listed in their stacking order, whatever order their flags were set in.
    EXPECT_EQ(view->overlayNames(),
              (QStringList{"BPPowerConfirm", "BPGuideOverlay", "BPUpdateOverlay", "thanksBanner"}));
    save(QStringLiteral("bp-shell-overlays"));
    // With no version offered and the release change sent to the model, the update overlay goes;
    // with the thanks cleared, the banner goes. The other two keep their order.
    offered.reset();
    view->model().releaseChanged(std::nullopt);
    nudge.setThanks(std::nullopt);
    settle();
    EXPECT_EQ(view->overlayNames(), (QStringList{"BPPowerConfirm", "BPGuideOverlay"}));
}

} // namespace
