// The help screens offscreen: the guide centre and its article pages, the Big Picture guide overlay,
// the getting-started card and the welcome tour. Renders go to the output folder.

#include "app/StartupSequence.h"
#include "feedback/GuideArticles.h"
#include "feedback/views/BPGuideOverlay.h"
#include "feedback/views/GettingStartedCard.h"
#include "feedback/views/GuideArticleView.h"
#include "feedback/views/GuideCenterView.h"
#include "feedback/views/GuideParts.h"
#include "feedback/views/OnboardingView.h"
#include "input/ControllerInput.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "library/LibraryStore.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/ScopedFoundEmulators.h"
#include "support/ScopedService.h"
#include "support/ScreenChecks.h"
#include "support/TestSupport.h"
#include "support/ViewSupport.h"
#include "support/fakes/FakeAppActivation.h"
#include "support/fakes/FakeControllers.h"
#include "support/fakes/FakePrivacyAccess.h"
#include "support/fakes/ManualScheduler.h"
#include "ui/views/ButtonBadge.h"
#include "ui/views/Sheet.h"
#include "ui/views/Theme.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace quelm;

namespace {

// Base for the help view tests: English to start, a manual scheduler so delayed actions happen
// only when a test advances time, and one AppState the views write to.
class HelpViewsTest : public test::HomeTest {
protected:
    // Tests change the language and set it back; each fixture starts from English, so a test that
    // stops early does not leave its language to the next.
    HelpViewsTest() { setCurrentLanguage(AppLanguage::english); }
    // Three rounds of event processing, so events posted while earlier ones were handled, such as
    // layout requests, run as well.
    static void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    // Settles first so the render shows the layout the test just checked; the margin goes to
    // renderOnDark, 16 unless a caller passes 0.
    static void save(QWidget& widget, const QString& name, int margin = 16) {
        settle();
        ASSERT_TRUE(test::renderOnDark(widget, margin)
                        .save(test::outputDir() + QLatin1Char('/') + name + QStringLiteral(".png")));
    }
    ScopedManualScheduler time;
    AppState appState;
};

// ---- Guide centre -------------------------------------------------------------------------------------------

class GuideCenterTest : public HelpViewsTest {
protected:
    // Builds a fresh host, guide and sheet on each call; a host made earlier is deleted with its
    // children when the unique_ptr takes the new one.
    GuideCenterView* open() {
        host = std::make_unique<QWidget>();
        host->setObjectName(QStringLiteral("RootView"));
        host->resize(1000, 700);
        // The guide opens on startArticle(), and the panel's close callback counts closes so tests
        // can check that exactly one happened.
        guide = new GuideCenterView(&appState, GuideCenterView::startArticle());
        sheet = new SheetPanel(
            guide, [this] { ++closed; }, host.get());
        host->show();
        settle();
        return guide;
    }
    // The display text of each row now in the list model, top to bottom: what the search left.
    QStringList listed() const {
        QStringList titles;
        for (int i = 0; i < guide->listModel()->rowCount(); ++i)
            titles << guide->listModel()->index(i).data().toString();
        return titles;
    }
    // The title of the row the model marks current through CurrentRole, or an empty string when no
    // row is.
    QString marked() const {
        for (int i = 0; i < guide->listModel()->rowCount(); ++i) {
            const QModelIndex index = guide->listModel()->index(i);
            if (index.data(GuideArticleListModel::CurrentRole).toBool()) return index.data().toString();
        }
        return {};
    }
    std::unique_ptr<QWidget> host;
    GuideCenterView* guide = nullptr;
    // A QPointer, so it becomes null once the panel is deleted rather than dangling.
    QPointer<SheetPanel> sheet;
    int closed = 0;
};

// The sidebar's button keeps its whole label in every language.
TEST_F(GuideCenterTest, TheReplayButtonsLabelIsWholeInEveryLanguage) {
    // Every language in turn: a new guide each time so its labels are built in that language, then
    // the host is dropped before the next.
    for (AppLanguage language : allAppLanguages()) {
        setCurrentLanguage(language);
        open();
        auto* replay = guide->findChild<QPushButton*>(QStringLiteral("replayTour"));
        ASSERT_TRUE(replay);
        // The button's width must reach its size hint so the label is not cut; the failure message
        // names the language and the label.
        EXPECT_GE(replay->width(), replay->sizeHint().width())
            << rawValue(language).toStdString() << ": " << replay->text().toStdString();
        host.reset();
    }
    setCurrentLanguage(AppLanguage::english);
}

TEST_F(GuideCenterTest, OpensOnTheFirstArticleAndSearchesAsTheUserTypes) {
    open();
    // The guide sheet is 900 x 620 inside the 1000 x 700 host and lists 13 articles, with the
    // start article current.
    EXPECT_EQ(guide->size(), QSize(900, 620));
    EXPECT_EQ(guide->list()->model()->rowCount(), 13);
    EXPECT_EQ(marked(), QStringLiteral("Quelm in one minute"));
    ASSERT_TRUE(guide->page());
    EXPECT_EQ(guide->page()->article().id, QStringLiteral("start"));
    // The start article's page has no open button.
    EXPECT_FALSE(guide->page()->openButton());
    EXPECT_FALSE(guide->nothingFound()->isVisible());
    // Row 2's accessible text carries its plain title.
    EXPECT_EQ(guide->list()->model()->index(2, 0).data(Qt::AccessibleTextRole).toString(),
              QStringLiteral("Emulators and BIOS"));
    save(*host, QStringLiteral("guide-centre"), 0);

    // Searching never changes the choice: the first match is shown and marked, and clearing brings it back.
    QTest::keyClicks(guide->searchField(), QStringLiteral("bluetooth"));
    // keyClicks types the word letter by letter, and the query follows the field.
    EXPECT_EQ(guide->query(), QStringLiteral("bluetooth"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("Your controller")});
    EXPECT_EQ(marked(), QStringLiteral("Your controller"));
    EXPECT_EQ(guide->page()->article().id, QStringLiteral("controller"));
    EXPECT_EQ(guide->selected(), QStringLiteral("start"));
    save(*host, QStringLiteral("guide-centre-bluetooth"), 0);

    // A query with no match empties the list, shows the nothing-found label and leaves no page at
    // all.
    guide->searchField()->setText(QStringLiteral("zzz"));
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_TRUE(guide->nothingFound()->isVisible());
    EXPECT_FALSE(guide->page());
    save(*host, QStringLiteral("guide-centre-nothing-found"), 0);

    // Clearing the field restores all 13 rows and the page of the still-selected start article.
    guide->searchField()->clear();
    EXPECT_EQ(listed().size(), 13);
    EXPECT_EQ(guide->page()->article().id, QStringLiteral("start"));
}

TEST_F(GuideCenterTest, AClickedRowShowsItsArticleFromTheTop) {
    open();
    // Row 10 is the dlc article; the click lands at the centre of that row's rectangle in the
    // viewport.
    const QModelIndex dlc = guide->listModel()->index(10);
    QTest::mouseClick(guide->list()->viewport(), Qt::LeftButton, {}, guide->list()->visualRect(dlc).center());
    EXPECT_EQ(guide->selected(), QStringLiteral("dlc"));
    EXPECT_EQ(guide->page()->article().id, QStringLiteral("dlc"));
    // The dlc page has two points, and its scroll area opens at the top.
    EXPECT_EQ(guide->page()->findChildren<QLabel*>(QStringLiteral("pointText")).size(), 2);
    auto* scroll = guide->findChild<QScrollArea*>(QStringLiteral("guidePageScroll"));
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
    // The keyboard walks the list too.
    guide->list()->setFocus();
    // Down moves from dlc to the next row, folder, and the new page again starts scrolled to the
    // top.
    QTest::keyClick(guide->list(), Qt::Key_Down);
    EXPECT_EQ(guide->selected(), QStringLiteral("folder"));
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
}

TEST_F(GuideCenterTest, TheOpenButtonClosesTheGuideAndAnyGamePageAndShowsTheTab) {
    open();
    // A game page is open on the games tab before the button is used, so the test can see it
    // closed.
    appState.setTab(AppTab::games);
    appState.setDetailGame(QUuid::createUuid());
    // The add article's page has an open button labelled for its tab.
    guide->setSelected(QStringLiteral("add"));
    QPushButton* button = guide->page()->openButton();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), QStringLiteral("Open Games"));
    button->click();
    // One click closes the guide sheet once, leaves the games tab chosen and clears the detail
    // game.
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(appState.tab(), AppTab::games);
    EXPECT_FALSE(appState.detailGame());
}

TEST_F(GuideCenterTest, ReplayingTheTourClosesTheGuideAndShowsTheTourLater) {
    open();
    // The replay button closes the guide at once; the tour flag comes later.
    guide->replayButton()->click();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(appState.onboarding());
    // In scheduler time the flag is still off at 0.29 s and on by 0.31 s, so the tour waits
    // between those two.
    time.scheduler.advance(0.29);
    EXPECT_FALSE(appState.onboarding());
    time.scheduler.advance(0.02);
    EXPECT_TRUE(appState.onboarding());
}

TEST_F(GuideCenterTest, EscapeCloses) {
    open();
    // Escape goes to the focused, empty search field and still closes the sheet exactly once.
    guide->searchField()->setFocus();
    QTest::keyClick(guide->searchField(), Qt::Key_Escape);
    EXPECT_EQ(closed, 1);
}

TEST_F(GuideCenterTest, TheWhyXboxPopoverClosesWithTheWindowsMenus) {
    open();
    // The button sets whyXbox and opens its popover, which is rendered on its own.
    guide->whyXboxButton()->click();
    ASSERT_TRUE(guide->whyXbox());
    ASSERT_TRUE(guide->whyXboxPopover());
    save(*guide->whyXboxPopover(), QStringLiteral("guide-centre-why-xbox"));
    // Posting closeWindowMenusName through the default NotificationCenter, then settling, closes
    // the popover and clears whyXbox.
    NotificationCenter::defaultCenter().post(closeWindowMenusName());
    settle();
    EXPECT_FALSE(guide->whyXbox());
}

// On a 1024 x 700 window the why-Xbox panel is taller than the room below its button: its popover stays
// within the window and the screen, the panel scrolling inside it, and nothing in it is cut or under the
// scroll bar, in English and German; on a 1920 x 1080 window as well, and on a window too short for the
// panel, where it scrolls. The panel keeps its 560 points where the bounds have them.
TEST_F(GuideCenterTest, TheWhyXboxPopoverStaysWithinTheWindowAndTheScreen) {
    // Three window sizes, the last shorter than the panel, each in English and German.
    for (const QSize size : {QSize(1024, 700), QSize(1920, 1080), QSize(1024, 480)}) {
        for (const AppLanguage language : {AppLanguage::english, AppLanguage::german}) {
            const std::string name = rawValue(language).toStdString() + " " + std::to_string(size.width()) + "x" +
                                     std::to_string(size.height());
            setCurrentLanguage(language);
            open();
            // The host is resized after open and settled before the click, so the popover is
            // placed against the final window.
            host->resize(size);
            settle();
            guide->whyXboxButton()->click();
            settle();
            QWidget* popover = guide->whyXboxPopover();
            ASSERT_TRUE(popover);
            // The window's rectangle in global coordinates; bounds is its overlap with the
            // screen's available area, the room the popover may use.
            const QRect window(host->mapToGlobal(QPoint(0, 0)), host->size());
            const QRect bounds = window & popover->screen()->availableGeometry();
            EXPECT_TRUE(window.contains(popover->geometry())) << name;
            EXPECT_TRUE(popover->screen()->availableGeometry().contains(popover->geometry())) << name;
            // The panel scrolls up and down only: nothing in it reaches past the width the popover shows.
            auto* scroll = popover->findChild<QScrollArea*>();
            ASSERT_TRUE(scroll);
            QWidget* panel = scroll->widget();
            // Where the bounds are at least 590 points wide (560 + 16 + 14) the panel must keep
            // its full 560; narrower bounds may shrink it.
            if (bounds.width() >= 560 + 16 + 14) EXPECT_EQ(panel->width(), 560) << name;
            // In every pass the panel is no wider than the viewport, so nothing needs sideways
            // scrolling.
            EXPECT_LE(panel->width(), scroll->viewport()->width()) << name;
            // It scrolls only where the bounds are shorter than the panel.
            EXPECT_EQ(scroll->verticalScrollBar()->isVisible(), panel->height() > scroll->viewport()->height()) << name;
            // The 480-point window is the one too short for the panel, and there the scroll bar
            // must show.
            if (size.height() < 500) EXPECT_TRUE(scroll->verticalScrollBar()->isVisible()) << name;
            // Each visible child with a width must end at or before the viewport's last column;
            // QRect::right() is inclusive, hence width - 1.
            for (QWidget* w : panel->findChildren<QWidget*>()) {
                if (!w->isVisibleTo(panel) || w->width() <= 0) continue;
                const QRect at(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
                EXPECT_LE(at.right(), scroll->viewport()->width() - 1) << w->metaObject()->className() << " " << name;
            }
            test::expectScreenFits(*popover, QStringLiteral("why-xbox popover ") + QString::fromStdString(name));
            save(*popover, QStringLiteral("guide-centre-why-xbox-") + rawValue(language) +
                               QStringLiteral("-%1").arg(size.width()));
            // Closing the popover and dropping the host leave nothing from this pass for the next.
            popover->close();
            settle();
            host.reset();
        }
    }
    setCurrentLanguage(AppLanguage::english);
}

// ---- Article pages --------------------------------------------------------------------------------------------

TEST_F(HelpViewsTest, TheOpenButtonOnlyInTheRegularFormWithATabAndAnAction) {
    const QList<GuideArticle> articles = guideArticles();
    // Looks an article up by id; an id not in the list gives a default-constructed article.
    const auto byID = [&](const char* id) {
        for (const GuideArticle& a : articles)
            if (a.id == QLatin1String(id)) return a;
        return GuideArticle{};
    };
    // A tab action that does nothing: only whether one is given matters for the button.
    const auto open = [](AppTab) {};
    struct Case {
        const char* id;
        bool large;
        bool withAction;
        bool button;
        int points;
    };
    // Each case gives the article id, large form or not, whether an action is given, whether an
    // open button is expected and how many pointText labels show. Only the regular add and dlc
    // pages given an action get the button; start given an action, add without one and the large
    // screenshots page get none.
    const Case cases[] = {
        {"add", false, true, true, 4},   {"start", false, true, false, 4}, {"screenshots", true, false, false, 3},
        {"add", false, false, false, 4}, {"dlc", false, true, true, 2},
    };
    for (const Case& c : cases) {
        // A null pointer makes an empty std::function, the no-action case.
        GuideArticleView page(byID(c.id), c.large, c.withAction ? std::function<void(AppTab)>(open) : nullptr);
        EXPECT_EQ(page.openButton() != nullptr, c.button) << c.id;
        EXPECT_EQ(page.findChildren<QLabel*>(QStringLiteral("pointText")).size(), c.points) << c.id;
    }
    // Renders of both forms: the regular page at 560 points and the large one at 820.
    GuideArticleView add(byID("add"), false, open);
    add.setFixedWidth(560);
    add.adjustSize();
    save(add, QStringLiteral("guide-article-add-regular"));
    GuideArticleView shots(byID("screenshots"), true);
    shots.setFixedWidth(820);
    shots.adjustSize();
    save(shots, QStringLiteral("guide-article-screenshots-large"));
}

// ---- Big Picture overlay ----------------------------------------------------------------------------------------

TEST_F(HelpViewsTest, TheOverlayClampsItsIndexWhenItDraws) {
    // index is kept as given; chosen is the index clamped to the article range 0..12, so -3 shows
    // start and 40 shows permissions, the last article.
    struct Case {
        int index;
        int chosen;
        const char* id;
    };
    const Case cases[] = {{0, 0, "start"}, {12, 12, "permissions"}, {-3, 0, "start"}, {40, 12, "permissions"}};
    for (const Case& c : cases) {
        BPGuideOverlay overlay(c.index);
        overlay.resize(1440, 900);
        EXPECT_EQ(overlay.index(), c.index);
        EXPECT_EQ(overlay.chosen(), c.chosen);
        EXPECT_EQ(overlay.page()->article().id, QLatin1String(c.id));
        EXPECT_TRUE(overlay.page()->large());
        EXPECT_FALSE(overlay.page()->openButton());
        // The 40 case is not rendered: it shows the same article as index 12.
        if (c.index != 40) save(overlay, QStringLiteral("bp-guide-overlay-%1").arg(c.index), 0);
    }
    BPGuideOverlay overlay(0);
    // setIndex switches the page: index 8 is the screenshots article, shown without an open
    // button.
    overlay.setIndex(8);
    EXPECT_EQ(overlay.page()->article().id, QStringLiteral("screenshots"));
    EXPECT_FALSE(overlay.page()->openButton());
    // Neither the overlay nor its page scroll takes keyboard focus.
    EXPECT_EQ(overlay.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(overlay.pageScroll()->focusPolicy(), Qt::NoFocus);
}

// ---- Getting started ----------------------------------------------------------------------------------------------

class GettingStartedCardTest : public HelpViewsTest {
protected:
    GettingStartedCardTest() {
        // Controller access starts denied, so the controller step begins undone; the library's own
        // loading is waited out before any test runs.
        pads.setAccess(InputAccess::denied);
        test::waitUntil([&] { return !library.loading(); });
    }
    GettingStartedCard& show() {
        card = std::make_unique<GettingStartedCard>(&library, &appState);
        // Sized once, then again after showing and settling, since the size hint read before the
        // first layout can differ from the one after.
        card->resize(960, card->sizeHint().height());
        card->show();
        settle();
        card->resize(960, card->sizeHint().height());
        settle();
        return *card;
    }
    void saveCard(const QString& name) {
        // The height follows the current size hint, as rows and texts change between renders.
        card->resize(960, card->sizeHint().height());
        save(*card, name);
    }
    FakeControllerService pads;
    test::ScopedService<ControllerService> padsInPlace{pads};
    test::ScopedFoundEmulators found;
    LibraryStore library{LibraryStore::Environment{}};
    std::unique_ptr<GettingStartedCard> card;
};

TEST_F(GettingStartedCardTest, NothingDoneFiveDoneAndAllDone) {
    show();
    EXPECT_EQ(card->titleText(), QStringLiteral("Get started"));
    EXPECT_EQ(card->subtitleText(), QStringLiteral("0 of 6 done"));
    EXPECT_EQ(card->barFraction(), 0);
    ASSERT_EQ(card->rows().size(), 6);
    for (GettingStartedStepRow* row : card->rows()) {
        EXPECT_FALSE(row->done());
        // Every step row shows a chevron except the menu step's.
        EXPECT_EQ(row->showsChevron(), row->step() != GettingStarted::Step::menu);
    }
    EXPECT_EQ(card->hideButton()->toolTip(), QStringLiteral("Hide"));
    saveCard(QStringLiteral("getting-started-none"));

    // Five done: the controller's access, an emulator, a played game, the in-game menu.
    pads.setAccess(InputAccess::granted);
    found.found = {QStringLiteral("pcsx2")};
    GameEntry game = GameEntry::make(QStringLiteral("Okami"), QStringLiteral("ps2"), QStringLiteral("/g/okami.iso"));
    game.playSeconds = 12.5;
    UserDefaults::standard().set(QStringLiteral("gettingStarted.menu"), true);
    library.setGames({game});
    // The card refreshes on the app-did-become-active notification; settling lets it rebuild
    // before the checks.
    NotificationCenter::defaultCenter().post(appDidBecomeActiveName());
    settle();
    EXPECT_EQ(card->subtitleText(), QStringLiteral("5 of 6 done"));
    // Five of six steps: the bar is 5/6, about 0.833.
    EXPECT_DOUBLE_EQ(card->barFraction(), 5.0 / 6);
    ASSERT_EQ(card->rows().size(), 6); // done steps keep their place
    EXPECT_TRUE(card->row(GettingStarted::Step::menu)->done());
    EXPECT_FALSE(card->row(GettingStarted::Step::bigPicture)->done());
    saveCard(QStringLiteral("getting-started-five"));

    // The last flag, big picture, completes the list.
    UserDefaults::standard().set(QStringLiteral("gettingStarted.bigPicture"), true);
    NotificationCenter::defaultCenter().post(appDidBecomeActiveName());
    settle();
    EXPECT_EQ(card->titleText(), QStringLiteral("You're all set"));
    EXPECT_EQ(card->subtitleText(), QStringLiteral("You've tried everything that matters. Have fun!"));
    // With every step done the rows are removed, the bar is full and the hide button stays
    // visible.
    EXPECT_TRUE(card->rows().isEmpty());
    EXPECT_DOUBLE_EQ(card->barFraction(), 1);
    EXPECT_TRUE(card->hideButton()->isVisible());
    saveCard(QStringLiteral("getting-started-all"));
}

TEST_F(GettingStartedCardTest, RowsLeadToTheirPlaceAndHideIsForGood) {
    show();
    appState.setTab(AppTab::home);
    // The menu step's row leads to the games tab; the controller row opens settings on the
    // permissions section.
    QTest::mouseClick(card->row(GettingStarted::Step::menu), Qt::LeftButton);
    EXPECT_EQ(appState.tab(), AppTab::games);
    QTest::mouseClick(card->row(GettingStarted::Step::controller), Qt::LeftButton);
    EXPECT_EQ(appState.settings(), SettingsSection::permissions);
    // The emulator answer comes after the card appeared.
    found.found = {QStringLiteral("dolphin")};
    // A second card made after the finder reports another emulator: right after showing, the
    // emulator step is still open, and it completes only once events run.
    GettingStartedCard later(&library, &appState);
    later.show();
    EXPECT_FALSE(later.checklist().isComplete(GettingStarted::Step::emulator));
    settle();
    EXPECT_TRUE(later.checklist().isComplete(GettingStarted::Step::emulator));

    // Hiding is stored under kHideKey, not just applied to this card.
    card->hideButton()->click();
    EXPECT_FALSE(card->isVisible());
    EXPECT_TRUE(UserDefaults::standard().boolValue(QString::fromLatin1(GettingStartedCard::kHideKey)));
    // A later run reads the stored flag again from the file.
    UserDefaults laterRun(QString::fromLatin1(UserDefaults::kIdentifier));
    test::ScopedService<UserDefaults> laterRunInPlace{laterRun};
    QWidget home;
    auto* next = new GettingStartedCard(&library, &appState, &home);
    home.show();
    // A card created under that service stays hidden when its parent is shown.
    EXPECT_FALSE(next->isVisible());
}

// ---- Welcome tour ---------------------------------------------------------------------------------------------------

class TourViewTest : public HelpViewsTest {
protected:
    TourViewTest() {
        // Input monitoring starts granted, so the permissions page shows one of three granted.
        privacy.set(PrivacyKind::inputMonitoring, true);
        // The startup sequence is attached with only AppState and the controller input set; the
        // other two stores are null.
        sequence.attach(RootStores{&appState, nullptr, nullptr, &controller});
        appState.setOnboarding(true);
    }
    OnboardingView& show(QSize size = {1200, 800}) {
        host = std::make_unique<QWidget>();
        host->resize(size);
        // The tour's finish callback hands over to the sequence's tourFinished(); the tour is a
        // child of the host and sized to it.
        tour = new OnboardingView([this] { sequence.tourFinished(); }, &appState, &controller, host.get());
        tour->resize(host->size());
        host->show();
        settle();
        return *tour;
    }
    // Moves forward one step at a time until the target is reached; it never goes back, so a
    // target below the current step does nothing.
    void goTo(int step) {
        while (tour->step() < step) tour->tour().move(+1);
        settle();
    }
    void saveTour(const QString& name) { save(*tour, name, 0); }
    // A QLabel's text when the page has a label by that name, else the accessible name of a widget
    // by that name, else an empty string.
    QString text(const char* name) const {
        auto* label = tour->page()->findChild<QLabel*>(QLatin1String(name));
        if (label) return label->text();
        QWidget* w = tour->page()->findChild<QWidget*>(QLatin1String(name));
        return w ? w->accessibleName() : QString();
    }
    // Whether onboardingDone is stored as true.
    bool finished() const { return UserDefaults::standard().boolValue(QStringLiteral("onboardingDone")); }

    FakeControllerService pads;
    test::ScopedService<ControllerService> padsInPlace{pads};
    FakePrivacyAccess privacy;
    test::ScopedService<PrivacyAccess> privacyInPlace{privacy};
    FakeAppActivation activation;
    test::ScopedFoundEmulators found;
    // Built from the fake pads and the fake activation, and declared after both so they exist
    // first.
    ControllerInput controller{pads, activation};
    StartupSequence sequence;
    std::unique_ptr<QWidget> host;
    OnboardingView* tour = nullptr;
};

TEST_F(TourViewTest, TheSixPages) {
    show();
    // While the tour shows, it holds the controller input.
    EXPECT_TRUE(tour->tour().holdsController());
    EXPECT_FALSE(tour->backButton()->isVisible());
    EXPECT_EQ(tour->forwardButton()->text(), QStringLiteral("Let's go"));
    saveTour(QStringLiteral("tour-0"));
    goTo(1);
    // Page 1 has a live area that is visible and already has content.
    EXPECT_TRUE(tour->page()->findChild<QWidget*>(QStringLiteral("tourLive"))->isVisibleTo(tour->page()));
    EXPECT_FALSE(tour->page()->findChild<QWidget*>(QStringLiteral("tourLive"))->children().isEmpty());
    EXPECT_TRUE(tour->backButton()->isVisible());
    EXPECT_EQ(tour->forwardButton()->text(), QStringLiteral("Next"));
    saveTour(QStringLiteral("tour-1"));
    goTo(2);
    EXPECT_EQ(text("emulatorStatus"), QStringLiteral("No emulator found yet: Essentials will help"));
    saveTour(QStringLiteral("tour-2-none"));
    goTo(3);
    // Three permissions with only the first shown as granted, matching input monitoring set in the
    // constructor; each of the other two gets a howToGrant label.
    ASSERT_EQ(tour->shownGranted(), (QList<bool>{true, false, false}));
    EXPECT_EQ(tour->page()->findChildren<QLabel*>(QStringLiteral("howToGrant")).size(), 2);
    saveTour(QStringLiteral("tour-3-one-granted"));
    goTo(4);
    EXPECT_EQ(text("controllerLine"), QStringLiteral("No controller connected yet"));
    // No pad is plugged in, so there is no test button.
    EXPECT_FALSE(tour->testButton());
    saveTour(QStringLiteral("tour-4-no-controller"));
    goTo(5);
    EXPECT_EQ(tour->forwardButton()->text(), QStringLiteral("Start playing"));
    QStringList badges;
    for (ButtonBadge* badge : tour->page()->findChildren<ButtonBadge*>()) badges << badge->text();
    // The last page names the controller buttons in three badges, in this order.
    EXPECT_EQ(badges, (QStringList{"Menu ≡", "Share", "View ⧉ + Menu ≡"}));
    saveTour(QStringLiteral("tour-5"));
    // The forward button on the last page finishes: onboardingDone is stored and the onboarding
    // flag in AppState is cleared.
    tour->forwardButton()->click();
    EXPECT_TRUE(finished());
    EXPECT_FALSE(appState.onboarding());
}

TEST_F(TourViewTest, TheLongestLanguageFitsThePages) {
    // German is the longest of the translations: its pages are rendered to be looked at, and its
    // buttons keep their whole labels.
    setCurrentLanguage(AppLanguage::german);
    show();
    saveTour(QStringLiteral("tour-0-de"));
    // Pages 3 and 5: the back and forward buttons must each be at least as wide as their size
    // hint, so no label is cut.
    for (const int step : {3, 5}) {
        goTo(step);
        for (QPushButton* button : {tour->backButton(), tour->forwardButton()})
            EXPECT_GE(button->width(), button->sizeHint().width()) << step << " " << button->text().toStdString();
        saveTour(QStringLiteral("tour-%1-de").arg(step));
    }
    // The controller's buttons are named in German too.
    QStringList badges;
    for (ButtonBadge* badge : tour->page()->findChildren<ButtonBadge*>()) badges << badge->text();
    EXPECT_EQ(badges, (QStringList{"Menü ≡", "Teilen", "Ansicht ⧉ + Menü ≡"}));
    EXPECT_EQ(test::untranslatedTexts(*tour), QStringList{});
    setCurrentLanguage(AppLanguage::english);
}

TEST_F(TourViewTest, EachPicturesLiesOnTheToursBackgroundWithTheSideMargin) {
    // The page is 40 points in from the window's sides, as the header and the footer are; its picture
    // keeps that margin, lies whole within the page, and around it the tour's own background shows
    // (no box of another colour behind the page).
    struct Look {
        QSize size;
        AppLanguage language;
    };
    const Look looks[] = {{{1024, 700}, AppLanguage::english},
                          {{1024, 700}, AppLanguage::german},
                          {{1920, 1080}, AppLanguage::english},
                          {{1920, 1080}, AppLanguage::german}};
    // The margin from the tour's left and right edges, in points.
    constexpr int kSide = 40;
    for (const Look& look : looks) {
        setCurrentLanguage(look.language);
        show(look.size);
        // Pages from 1 to the last; page 0 is left out of these checks.
        for (int step = 1; step < WelcomeTour::kCount; ++step) {
            goTo(step);
            const std::string where = QStringLiteral("%1x%2 %3 page %4")
                                          .arg(look.size.width())
                                          .arg(look.size.height())
                                          .arg(rawValue(look.language))
                                          .arg(step)
                                          .toStdString();
            QWidget* page = tour->page();
            auto* picture = page->findChild<QWidget*>(QStringLiteral("tourPicture"));
            ASSERT_TRUE(picture && picture->isVisible()) << where;
            auto* scroller = page->findChild<QScrollArea*>(QStringLiteral("tourScroll"));
            ASSERT_TRUE(scroller) << where;
            // All three rectangles are mapped into the tour's own coordinates so they can be
            // compared.
            const QRect pageFrame(page->mapTo(tour, QPoint(0, 0)), page->size());
            const QRect shown(scroller->viewport()->mapTo(tour, QPoint(0, 0)), scroller->viewport()->size());
            const QRect drawn(picture->mapTo(tour, QPoint(0, 0)), picture->size());
            EXPECT_TRUE(shown.contains(drawn)) << where << ": the picture is cut by the page's edge";
            EXPECT_GE(drawn.left(), kSide) << where;
            // QRect::right() is inclusive, so on a 1024-wide tour the picture and the page must
            // end at column 983 or before.
            EXPECT_LE(drawn.right(), tour->width() - 1 - kSide) << where << ": the picture reaches into the margin";
            EXPECT_LE(pageFrame.right(), tour->width() - 1 - kSide) << where;

            // Just inside the page's top right corner (empty: the picture is centred lower) the tour's
            // background is the same as just outside it.
            settle();
            // Sampled 6 points inside and 6 outside the page's top right corner; the summed
            // difference of red, green and blue may be at most 9.
            const QImage image = test::renderOnDark(*tour, 0);
            const QColor inside = image.pixelColor(pageFrame.right() - 6, pageFrame.top() + 6);
            const QColor outside = image.pixelColor(pageFrame.right() + 6, pageFrame.top() + 6);
            EXPECT_LE(std::abs(inside.red() - outside.red()) + std::abs(inside.green() - outside.green()) +
                          std::abs(inside.blue() - outside.blue()),
                      9)
                << where << ": " << inside.name().toStdString() << " inside the page, " << outside.name().toStdString()
                << " beside it";
            // Only page 3 is saved, once per look.
            if (step == 3)
                EXPECT_TRUE(image.save(test::outputDir() + QStringLiteral("/tour-3-%1x%2-%3.png")
                                                               .arg(look.size.width())
                                                               .arg(look.size.height())
                                                               .arg(rawValue(look.language))));
        }
        // The tour was the host's child, so it goes with the host; the pointer is nulled to match.
        host.reset();
        tour = nullptr;
    }
    setCurrentLanguage(AppLanguage::english);
}

TEST_F(TourViewTest, LivePagesFollowTheEmulatorsThePermissionsAndTheController) {
    // With one emulator reported found, page 2 counts one.
    found.found = {QStringLiteral("pcsx2")};
    show();
    goTo(2);
    EXPECT_EQ(text("emulatorStatus"), QStringLiteral("1 emulator found on your computer"));
    saveTour(QStringLiteral("tour-2-one"));

    goTo(3);
    privacy.set(PrivacyKind::screenRecording, true);
    // A grant made after the page opened shows once a second of scheduler time has passed: the
    // third entry turns true.
    time.scheduler.advance(1.0); // asked again every second
    EXPECT_EQ(tour->shownGranted(), (QList<bool>{true, false, true}));

    goTo(4);
    // Plugging the pad puts its name in the line and shows the test button; unplugging brings back
    // the empty line and removes the button.
    const int pad = pads.plugIn(FakeControllerService::xboxPad(QStringLiteral("Xbox Wireless Controller")));
    settle();
    EXPECT_EQ(text("controllerLine"), QStringLiteral("Connected: Xbox Wireless Controller"));
    ASSERT_TRUE(tour->testButton());
    saveTour(QStringLiteral("tour-4-controller"));
    // The test button sets controllerTest in AppState; it is reset by hand before the unplug.
    tour->testButton()->click();
    EXPECT_TRUE(appState.controllerTest());
    appState.setControllerTest(false);
    pads.unplug(pad);
    settle();
    EXPECT_EQ(text("controllerLine"), QStringLiteral("No controller connected yet"));
    EXPECT_FALSE(tour->testButton());
}

TEST_F(TourViewTest, KeysDriveTheTourAndHeldKeysRepeat) {
    show();
    // Left on the first page stays there; Right and Return both move forward, and Left and the
    // back button both move back.
    QTest::keyClick(tour, Qt::Key_Left);
    EXPECT_EQ(tour->step(), 0);
    QTest::keyClick(tour, Qt::Key_Right);
    QTest::keyClick(tour, Qt::Key_Return);
    EXPECT_EQ(tour->step(), 2);
    QTest::keyClick(tour, Qt::Key_Left);
    EXPECT_EQ(tour->step(), 1);
    tour->backButton()->click();
    EXPECT_EQ(tour->step(), 0);
    // A held right arrow: the first press and then its repeats.
    QTest::keyPress(tour, Qt::Key_Right);
    for (int i = 0; i < 4; ++i) {
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(tour, &repeat);
    }
    EXPECT_EQ(tour->step(), 5);
    EXPECT_FALSE(finished());
    // One more autorepeat on the last page finishes the tour.
    QKeyEvent last(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(tour, &last);
    EXPECT_TRUE(finished());
}

// A keyboard user sees which of the tour's buttons has the keys: a ring around the pill that has them
// (a light glow on the dark tour beside its edge), gone from it once the keys move to the other.
TEST_F(TourViewTest, TheButtonWithTheKeysShowsItsRing) {
    show();
    goTo(1);
    // Qt gives focus only within the active window, so the host is made active before focus moves
    // between the buttons.
    QApplication::setActiveWindow(host.get());
    settle();
    QPushButton* forward = tour->forwardButton();
    QPushButton* back = tour->backButton();
    // The band just outside a button's edge, 6 points wide, as the tour draws it.
    const auto band = [&](const QPushButton* button) {
        settle();
        const QRect frame = button->geometry();
        // The grab covers the button plus 6 points on each side, converted to RGB32 so every pixel
        // is read the same way.
        const QImage shot = tour->grab(frame.adjusted(-6, -6, 6, 6)).toImage().convertToFormat(QImage::Format_RGB32);
        QList<int> grey;
        // Pixels inside the button's own area are skipped, leaving only the surrounding band.
        const QRect inner(QPoint(6, 6), frame.size() * shot.devicePixelRatio());
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (!inner.contains(x, y)) grey << qGray(shot.pixel(x, y));
        return grey;
    };
    for (QPushButton* button : {forward, back}) {
        SCOPED_TRACE(button->objectName().toStdString());
        QPushButton* other = button == forward ? back : forward;
        // The reference band is taken while the other button has the focus.
        other->setFocus(Qt::TabFocusReason);
        const QList<int> without = band(button);
        button->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(button->hasFocus());
        const QList<int> with = band(button);
        // Both grabs cover the same area, so the bands line up pixel for pixel.
        ASSERT_EQ(with.size(), without.size());
        qsizetype lighter = 0;
        // A pixel counts as lit when it is at least 24 grey levels lighter with the focus.
        for (qsizetype i = 0; i < with.size(); ++i)
            if (with[i] >= without[i] + 24) ++lighter;
        // A good part of the band lights up around the pill (its rounded ends leave the corners dark).
        EXPECT_GT(lighter * 3, with.size()) << lighter << " of " << with.size();
        other->setFocus(Qt::TabFocusReason);
        // With the focus moved away, the band must match the unfocused one exactly.
        EXPECT_EQ(band(button), without) << "the ring stayed after the keys went";
    }
}

TEST_F(TourViewTest, EscapeAndSkipFinishOnAnyPage) {
    show();
    goTo(3);
    // Escape on page 3 finishes the tour, and the controller's overlayHandler is empty afterwards.
    QTest::keyClick(tour, Qt::Key_Escape);
    EXPECT_TRUE(finished());
    EXPECT_FALSE(controller.overlayHandler);
    // With the flag removed, the skip button finishes again from the same page.
    UserDefaults::standard().remove(QStringLiteral("onboardingDone"));
    tour->skipButton()->click();
    EXPECT_TRUE(finished());
}

} // namespace
