#include "app/views/TopBar.h"
#include "app/views/WindowDrag.h"
#include "support/ScreenChecks.h"
#include "support/ViewSupport.h"

#include "app/AppFixture.h"
#include "app/MenuCommands.h"
#include "app/QuelmUpdater.h"
#include "app/views/AppMenu.h"
#include "app/views/MainWindow.h"
#include "app/views/QuitAppButton.h"
#include "feedback/Notices.h"
#include "l10n/Localization.h"
#include "launch/views/XboxBadge.h"
#include "settings/views/SettingsButton.h"
#include "ui/Palette.h"
#include "ui/views/GuideShortcutChip.h"
#include "ui/views/Pill.h"
#include "ui/views/Theme.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

// The desktop's background behind the bar, as the window root paints it.
class Backdrop : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Palette::nearBlack());
        paintGlow(p, rect(), QPointF(width() * 0.78, height() * 0.05), 820, Palette::blue(), 0.42);
    }
};

class TopBarViewTest : public test::AppTest {
protected:
    TopBarViewTest() {
        applyDarkScheme();
        appState = std::make_unique<AppState>();
    }

    TopBar& show(int width) {
        backdrop = std::make_unique<Backdrop>();
        auto* column = new QVBoxLayout(backdrop.get());
        column->setContentsMargins(0, 0, 0, 0);
        RootStores s;
        s.appState = appState.get();
        bar = new TopBar(s, backdrop.get());
        column->addWidget(bar);
        column->addStretch(1);
        backdrop->resize(width, 110);
        backdrop->show();
        QApplication::processEvents();
        return *bar;
    }
    void save(const QString& name) { EXPECT_TRUE(test::saveChecked(*backdrop, name)); }
    template <typename T>
    T* child(const char* name) const {
        return bar->findChild<T*>(QString::fromLatin1(name));
    }

    std::unique_ptr<Backdrop> backdrop;
    TopBar* bar = nullptr;
};

TEST_F(TopBarViewTest, RendersAtTheThreeWidthsWithTheirRules) {
    for (int width : {1000, 1300, 1600}) {
        TopBar& b = show(width);
        const TopBarMetrics& m = b.metrics();
        EXPECT_EQ(m, TopBarMetrics::forWidth(width)) << width;
        EXPECT_EQ(b.height(), 64);
        EXPECT_EQ(child<QLabel>("productName")->isVisible(), width >= 1300) << width;
        EXPECT_EQ(child<QWidget>("logo")->width(), width >= 1300 ? 46 : 40) << width;
        EXPECT_EQ(child<GuideShortcutChip>("GuideShortcutChip")->compact(), width < 1600) << width;
        EXPECT_EQ(child<GuideShortcutChip>("GuideShortcutChip")->height(), 38);
        // Below 1600 the row keeps the controller badge and the help button before the in-game menu chip.
        EXPECT_EQ(b.showsGuideChip(), width >= 1600) << width;
        EXPECT_TRUE(child<QWidget>("WhyXboxButton")->isVisible()) << width; // help at every width
        // Everything fits: the quit button ends 24 points before the edge.
        const QRect quit = child<QuitAppButton>("QuitAppButton")->geometry();
        EXPECT_LE(quit.right(), width - 24) << width;
        EXPECT_GE(b.searchField()->width(), TopBarMetrics::kSearchMinimumWidth) << width;
        EXPECT_LE(b.searchField()->width(), m.searchMaximumWidth) << width;
        save(QStringLiteral("topbar-%1.png").arg(width));
    }
}

TEST_F(TopBarViewTest, TheSearchFieldGivesUpWidthFirstThenTheControllerBadge) {
    show(2000);
    EXPECT_EQ(bar->searchField()->width(), 240);
    EXPECT_TRUE(bar->showsControllerBadge());
    EXPECT_FALSE(child<XboxBadge>("XboxBadge")->compact());
    show(1300);
    EXPECT_LE(bar->searchField()->width(), 190);
    show(1000);
    EXPECT_GE(bar->searchField()->width(), 120);
    EXPECT_LT(bar->searchField()->width(), 190);
    EXPECT_FALSE(bar->showsControllerBadge()); // no room left for it
    EXPECT_FALSE(bar->showsGuideChip());
    EXPECT_TRUE(child<QWidget>("WhyXboxButton")->isVisible()); // the help button stays
    // The tabs give up at most a little of their margins (their texts stay whole, Pill).
    for (QAbstractButton* tab : bar->tabButtons()) EXPECT_GE(tab->width(), tab->sizeHint().width() * 9 / 10);
    // Growing again brings the badge back.
    backdrop->resize(2000, 110);
    QApplication::processEvents();
    EXPECT_TRUE(bar->showsControllerBadge());
    EXPECT_TRUE(bar->showsGuideChip());
    EXPECT_EQ(bar->searchField()->width(), 240);
}

// The search field's placeholder is never cut short: "Search games" where the field holds it, "Search"
// where only that fits, else the magnifying glass alone; in every language, at every width of the bar.
TEST_F(TopBarViewTest, TheSearchFieldsPlaceholderIsWholeOrLeftOut) {
    for (AppLanguage language : {AppLanguage::english, AppLanguage::french, AppLanguage::german}) {
        setCurrentLanguage(language);
        for (int width : {1000, 1024, 1300, 1920}) {
            show(width);
            const QLineEdit* edit = bar->searchEdit();
            const QString shown = edit->placeholderText();
            const QString where = rawValue(language) + QLatin1Char(' ') + QString::number(width);
            EXPECT_TRUE(shown.isEmpty() || shown == localized(QStringLiteral("Search games")) ||
                        shown == localized(QStringLiteral("Search")))
                << where.toStdString();
            EXPECT_LE(edit->fontMetrics().horizontalAdvance(shown), edit->width() - 4) << where.toStdString();
            EXPECT_EQ(edit->accessibleName(), localized(QStringLiteral("Search games")));
            if (width >= 1920) EXPECT_EQ(shown, localized(QStringLiteral("Search games"))) << where.toStdString();
        }
    }
    setCurrentLanguage(AppLanguage::english);
}

TEST_F(TopBarViewTest, TypingAndReturnInTheFieldDriveTheTabs) {
    show(1300);
    appState->setTab(AppTab::home);
    appState->setDetailGame(QUuid::createUuid());
    QLineEdit* edit = bar->searchEdit();
    EXPECT_EQ(edit->placeholderText(), QStringLiteral("Search games"));
    QTest::keyClicks(edit, QStringLiteral("m"));
    EXPECT_EQ(appState->search(), QStringLiteral("m"));
    EXPECT_EQ(appState->tab(), AppTab::games);
    EXPECT_FALSE(appState->detailGame());

    appState->setTab(AppTab::profile);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_TRUE(appState->search().isEmpty());
    EXPECT_EQ(appState->tab(), AppTab::profile); // deleting the last letter does not switch back
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(appState->tab(), AppTab::games);

    appState->setSearch(QStringLiteral("from elsewhere"));
    EXPECT_EQ(edit->text(), QStringLiteral("from elsewhere"));
}

TEST_F(TopBarViewTest, HighlightsFollowTheTabAndAnOpenGamePage) {
    show(1300);
    appState->setTab(AppTab::consoles);
    appState->setDetailGame(QUuid::createUuid());
    QList<AppTab> lit;
    for (AppTab tab : allAppTabs()) {
        if (bar->isTabHighlighted(tab)) lit << tab;
    }
    EXPECT_EQ(lit, (QList<AppTab>{AppTab::games, AppTab::consoles}));
    save(QStringLiteral("topbar-game-page-on-consoles.png"));

    // The Social button is the Social pill, not a Pill.
    QAbstractButton* social = bar->tabButtons().last();
    EXPECT_TRUE(qobject_cast<SocialPill*>(social));
    EXPECT_FALSE(qobject_cast<Pill*>(social));
    social->click();
    EXPECT_EQ(appState->tab(), AppTab::social);
    EXPECT_TRUE(bar->isTabHighlighted(AppTab::social));
    EXPECT_FALSE(bar->isTabHighlighted(AppTab::games));

    child<Pill>("tab.Games")->click();
    EXPECT_EQ(appState->tab(), AppTab::games);
}

TEST_F(TopBarViewTest, TheBigPictureAndSettingsButtons) {
    show(1300);
    auto* settings = child<SettingsButton>("SettingsButton");
    settings->click();
    // Every notice is unread in a fresh home: the gear leads to them.
    EXPECT_EQ(appState->settings(), SettingsSection::notices);
    appState->setSettings(std::nullopt);
    markNoticesRead();
    settings->click();
    EXPECT_EQ(appState->settings(), SettingsSection::general);
    appState->setSettings(std::nullopt);
    auto* bigPicture = child<QAbstractButton>("bigPictureButton");
    EXPECT_EQ(bigPicture->toolTip(),
              QStringLiteral("TV mode, played with a controller (Ctrl+Shift+B, or the controller's Menu button)"));
    bigPicture->click();
    EXPECT_TRUE(appState->bigPicture());
}

TEST(QuitAppButtonView, HoverRaisesTheCircleAndAPressQuits) {
    AppQuit quit; // no window root: the quit terminates at once
    QuitAppButton button(&quit);
    button.show();
    EXPECT_EQ(button.size(), QSize(34, 34));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Quit Quelm"));
    EXPECT_DOUBLE_EQ(button.circleOpacity(), 0.75);
    const QImage rest = button.grab().toImage();
    QEnterEvent enter(QPointF(17, 17), QPointF(17, 17), QPointF(17, 17));
    QApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.hover());
    EXPECT_DOUBLE_EQ(button.circleOpacity(), 0.90);
    const QImage hovered = button.grab().toImage();
    // The red edge of the circle is stronger under the pointer.
    EXPECT_GT(hovered.pixelColor(17, 3).alphaF() + hovered.pixelColor(17, 3).redF(),
              rest.pixelColor(17, 3).alphaF() + rest.pixelColor(17, 3).redF() - 1e-6);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.hover());
    EXPECT_DOUBLE_EQ(button.circleOpacity(), 0.75);

    test::TempHome home;
    int terminated = 0;
    quit.setTerminateAction([&] { ++terminated; });
    button.click();
    EXPECT_EQ(terminated, 1);
}

TEST_F(TopBarViewTest, TheMenuCommandsAreWindowActionsWithTheirKeys) {
    QWidget window;
    QuelmUpdater updater;
    AppMenu menu(&window, *appState, updater, quit);
    ASSERT_EQ(menu.actions().size(), MenuCommands::items().size());
    QAction* quitItem = menu.action(MenuCommands::Command::quit);
    QAction* bigPicture = menu.action(MenuCommands::Command::bigPicture);
    ASSERT_TRUE(quitItem && bigPicture);
    EXPECT_EQ(quitItem->text(), QStringLiteral("Quit Quelm"));
    EXPECT_EQ(quitItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(bigPicture->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B));
    EXPECT_TRUE(window.actions().contains(bigPicture));
    bigPicture->trigger();
    EXPECT_TRUE(appState->bigPicture());
    bigPicture->trigger();
    EXPECT_FALSE(appState->bigPicture());

    appState->setLanguage(AppLanguage::french);
    EXPECT_NE(menu.action(MenuCommands::Command::checkForUpdates)->text(), QStringLiteral("Check for Updates…"));
    EXPECT_EQ(bigPicture->text(), QStringLiteral("Big Picture"));
    appState->setLanguage(AppLanguage::english);
}

} // namespace

namespace {

QMouseEvent mouseAt(QEvent::Type type, QPointF at, Qt::MouseButtons held) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    return QMouseEvent(type, at, at, at, button, held, Qt::NoModifier);
}

} // namespace

// A press on the window's drag area waits for the pointer to move with the button held before the window
// system takes the window: a tap (its release at once) hands nothing over, and nor does a later move.
TEST(WindowDragTest, ATapMovesNothingAndOnlyADragHandsTheWindowOver) {
    QWindow window;
    WindowDrag drag;
    drag.press(mouseAt(QEvent::MouseButtonPress, QPointF(100, 10), Qt::LeftButton));
    EXPECT_TRUE(drag.pending());
    drag.release();
    EXPECT_FALSE(drag.pending());
    EXPECT_FALSE(drag.move(mouseAt(QEvent::MouseMove, QPointF(160, 10), Qt::NoButton), &window));

    drag.press(mouseAt(QEvent::MouseButtonPress, QPointF(100, 10), Qt::LeftButton));
    drag.move(mouseAt(QEvent::MouseMove, QPointF(101, 10), Qt::LeftButton), &window);
    EXPECT_TRUE(drag.pending()); // a jitter of the hand is no drag yet
    drag.move(mouseAt(QEvent::MouseMove, QPointF(160, 10), Qt::LeftButton), &window);
    EXPECT_FALSE(drag.pending()); // the window system has it now
}
