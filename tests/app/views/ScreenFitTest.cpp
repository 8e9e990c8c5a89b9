// Every desktop screen, sheet, overlay and popover, shown in the window at the smallest and a large size,
// in English and in German, is checked as a user would look at it: every text is whole or cut with "…"
// (no word broken, no line lost, nothing cut where its label could take another line), no text lies under
// another widget, nothing lies outside what holds it, no shadow or glow is cut, and a page scrolled with
// the wheel shows what a fresh paint at that place shows.
#include "app/views/RootView.h"

#include "app/QuelmUpdater.h"
#include "app/StartupSequence.h"
#include "desktop/views/GameSettingsSheet.h"
#include "desktop/views/HeroCarousel.h"
#include "emulators/views/AddOnsCard.h"
#include "feedback/GettingStarted.h"
#include "feedback/views/GettingStartedCard.h"
#include "feedback/views/OnboardingView.h"
#include "gamepage/views/GamePageViews.h"
#include "l10n/Localization.h"
#include "launch/views/XboxBanner.h"
#include "library/AppState.h"
#include "library/Console.h"
#include "library/LibraryLaunch.h"
#include "library/LibraryStore.h"
#include "library/LibraryWriter.h"
#include "platform/Background.h"
#include "platform/UserDefaults.h"
#include "settings/SettingsSections.h"
#include "support/RootViewFixture.h"
#include "support/ScopedFoundEmulators.h"
#include "support/ScreenChecks.h"
#include "support/TestSupport.h"
#include "ui/views/Sheet.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

struct Look {
    QSize size;
    AppLanguage language;
};

std::string lookName(const ::testing::TestParamInfo<Look>& info) {
    return QStringLiteral("%1x%2_%3")
        .arg(info.param.size.width())
        .arg(info.param.size.height())
        .arg(rawValue(info.param.language))
        .replace(QLatin1Char('-'), QLatin1Char('_'))
        .toStdString();
}

class ScreenFitTest : public test::RootViewFixture, public ::testing::WithParamInterface<Look> {
protected:
    test::ScopedFoundEmulators emulators{
        {QStringLiteral("pcsx2"), QStringLiteral("dolphin"), QStringLiteral("duckstation"), QStringLiteral("rpcs3")}};

    ScreenFitTest() {
        setCurrentLanguage(GetParam().language);
        makeStores();
        // Names as they come from dumps: long ones, discs of one game, a native Switch build.
        const QList<std::pair<const char*, const char*>> games{
            {"Bob the Builder - Can We Fix It (USA).chd", "ps1"},
            {"Alone in the Dark (Disc 1).chd", "ps1"},
            {"Alone in the Dark (Disc 2).chd", "ps1"},
            {"Metroid Prime (USA).iso", "gc"},
            {"The Legend of Zelda - The Wind Waker (USA, Canada).rvz", "gc"},
            {"Ico (Europe).iso", "ps2"},
            {"Shadow of the Colossus (USA).iso", "ps2"},
            {"Final Fantasy XII - International Zodiac Job System.iso", "ps2"},
            {"Wipeout 2097.cue", "ps1"},
            {"Celeste.app", "switch"},
            {"Demon's Souls (USA).iso", "ps3"},
        };
        for (const auto& [file, console] : games) {
            const QString path = home(QStringLiteral("Games/%1").arg(QString::fromUtf8(file)));
            test::writeFile(path, "game");
            const QString name = QString::fromUtf8(file);
            library->add(name.left(name.lastIndexOf(QLatin1Char('.'))).remove(QStringLiteral(" (USA)")),
                         QString::fromLatin1(console), path);
        }
        appState->setLanguage(GetParam().language);
    }
    ~ScreenFitTest() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(w)) menu->close();
        root.reset(); // while the found emulators are still in place
    }

    RootView& show() { return RootViewFixture::show(GetParam().size); }
    QString look() const {
        return QStringLiteral("%1x%2-%3")
            .arg(GetParam().size.width())
            .arg(GetParam().size.height())
            .arg(rawValue(GetParam().language));
    }
    GameEntry game(const QString& consoleID) const {
        for (const GameEntry& g : library->games())
            if (g.consoleID == consoleID) return g;
        ADD_FAILURE() << "no game of " << consoleID.toStdString();
        return library->games().first();
    }

    // Checks what `widget` shows (the whole window when none is given) and keeps its picture.
    void check(const QString& name, QWidget* widget = nullptr) {
        settle();
        QWidget& shown = widget ? *widget : static_cast<QWidget&>(*root);
        // The window's overlays (banners, cards) lie over the page on purpose.
        const auto overlay = [this](const QWidget& w) {
            return w.parentWidget() == root->contentLayer() && root->overlayNames().contains(w.objectName());
        };
        const QStringList problems = test::screenProblems(shown) + test::elidedWithRoom(shown) +
                                     test::coveredTexts(shown, {}, overlay) + test::cutDecorations(shown);
        const QString picture = QStringLiteral("fit-%1-%2.png").arg(look(), name);
        if (!problems.isEmpty() || qEnvironmentVariableIsSet("QUELM_SAVE_RENDERS"))
            root->grab().save(test::outputDir() + QLatin1Char('/') + picture);
        EXPECT_TRUE(problems.isEmpty()) << name.toStdString() << " (" << look().toStdString() << "):\n  "
                                        << problems.join(QStringLiteral("\n  ")).toStdString();
    }
    // Scrolls the page three wheel steps and compares what the window shows with a fresh paint.
    void checkScrolling(const QString& name, QAbstractScrollArea* area) {
        ASSERT_TRUE(area) << name.toStdString();
        const QString problem = test::staleAfterScrolling(*area, QStringLiteral("fit-%1-%2").arg(look(), name));
        EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        check(name + QStringLiteral("-scrolled"));
    }
    // The scrolling page of the tab shown now.
    QAbstractScrollArea* tabPage() const {
        QWidget* screen = root->tabScreen();
        if (auto* area = qobject_cast<QAbstractScrollArea*>(screen)) return area;
        // The page's own scroll area: the tallest one.
        QAbstractScrollArea* best = nullptr;
        for (auto* area : screen->findChildren<QAbstractScrollArea*>()) {
            if (!area->isVisible() || area->verticalScrollBar()->maximum() == 0) continue;
            if (!best || area->height() > best->height()) best = area;
        }
        return best;
    }
    // The Info & files page of the desktop's game page.
    BPInfoPage* desktopInfoPage() const {
        auto* tab = root->findChild<QWidget*>(QStringLiteral("GameDetailView.infoTab"));
        return tab ? tab->findChild<BPInfoPage*>() : nullptr;
    }
    // The game settings sheet's frame hugs its content: as wide as the content (and its scroll bar, where
    // it scrolls), and as high as the content needs at that width where it does not scroll.
    void expectFrameHugsContent(SheetPanel& sheet, const QString& what) {
        QWidget* content = sheet.content();
        const QRect frame = sheet.card()->geometry();
        auto* area = sheet.findChild<QScrollArea*>(QStringLiteral("sheetScroll"));
        ASSERT_TRUE(area);
        const int border = 2 * SheetPanel::kBorder;
        const QScrollBar* bar = area->verticalScrollBar();
        const int barWidth = bar->isVisible() ? bar->width() : 0;
        EXPECT_EQ(frame.width(), content->width() + border + barWidth)
            << what.toStdString() << ": a band beside the content";
        EXPECT_LE(content->width(), content->maximumWidth()) << what.toStdString();
        if (!bar->isVisible()) {
            EXPECT_EQ(frame.height(), content->height() + border) << what.toStdString();
            if (content->hasHeightForWidth())
                EXPECT_EQ(content->height(), content->heightForWidth(content->width()))
                    << what.toStdString() << ": a band below the content";
        }
    }
    SheetPanel* openSheet(QWidget* content) {
        auto* sheet = new SheetPanel(content, {}, root->contentLayer());
        settle();
        return sheet;
    }
};

TEST_P(ScreenFitTest, EveryTabFitsAndScrollsClean) {
    show();
    for (AppTab tab : allAppTabs()) {
        appState->setTab(tab);
        settle();
        check(rawValue(tab));
        if (QAbstractScrollArea* page = tabPage()) checkScrolling(rawValue(tab), page);
    }
}

// Home with the getting-started steps and a long title in the hero, the pointer over it: each step's
// title and hint are whole (on the lines they need), the hero's title takes the two lines that hold it
// whole, and the page arrows the pointer brings up lie beside it, not over it.
TEST_P(ScreenFitTest, HomeShowsItsStepsAndALongHeroTitleWhole) {
    const QString title = QStringLiteral("Daikaijuu Monogatari - The Miracle of the Zone II");
    const QString path = home(QStringLiteral("Games/%1.sfc").arg(title));
    test::writeFile(path, "game");
    library->toggleFavorite(library->add(title, QStringLiteral("snes"), path).id);
    show();
    appState->setTab(AppTab::home);
    settle();
    auto* carousel = root->findChild<HeroCarousel*>();
    ASSERT_TRUE(carousel);
    ASSERT_TRUE(carousel->slide());
    ASSERT_EQ(carousel->slide()->game().title.toString(), title);
    carousel->model().setHover(true);
    check(QStringLiteral("home-hero"));
    auto* shown = carousel->slide()->findChild<FittingLabel*>(QStringLiteral("title"));
    ASSERT_TRUE(shown);
    const QStringList lines = shown->shownLines();
    EXPECT_LE(lines.size(), 2) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines.join(QLatin1Char(' ')), title);
    EXPECT_TRUE(carousel->previousButton()->isVisible());
    const auto steps = root->findChildren<GettingStartedStepRow*>();
    EXPECT_EQ(steps.size(), 6);
    for (const GettingStartedStepRow* step : steps) {
        const QString whole =
            GettingStarted::title(step->step()) + QLatin1Char(' ') + GettingStarted::hint(step->step());
        EXPECT_EQ(step->shownLines().join(QLatin1Char(' ')), whole);
    }
}

TEST_P(ScreenFitTest, EssentialsReachedFromHomeShowsOnlyItself) {
    show();
    appState->setTab(AppTab::home);
    settle();
    appState->setTab(AppTab::essentials);
    settle();
    const QString problem = test::staleShownPixels(*root, QStringLiteral("fit-%1-essentials-from-home").arg(look()));
    EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    checkScrolling(QStringLiteral("essentials-from-home"), tabPage());
}

TEST_P(ScreenFitTest, ConsolePagesFit) {
    show();
    for (const char* console : {"ps2", "switch"}) {
        const std::optional<Console> found = Console::find(QString::fromLatin1(console));
        ASSERT_TRUE(found);
        appState->openConsole(*found);
        settle();
        check(QStringLiteral("console-") + QString::fromLatin1(console));
        if (QAbstractScrollArea* page = tabPage())
            checkScrolling(QStringLiteral("console-") + QString::fromLatin1(console), page);
    }
}

TEST_P(ScreenFitTest, GamePagesFitOnEveryTab) {
    show();
    for (const char* console : {"ps2", "gc", "switch", "ps1"}) {
        appState->setDetailGame(game(QString::fromLatin1(console)).id);
        settle();
        for (const char* tab : {"play", "controller", "stats", "info"}) {
            UserDefaults::standard().set(QStringLiteral("gamePageTab"), QString::fromLatin1(tab));
            appState->setDetailGame(std::nullopt);
            appState->setDetailGame(game(QString::fromLatin1(console)).id);
            settle();
            check(QStringLiteral("game-%1-%2").arg(QString::fromLatin1(console), QString::fromLatin1(tab)));
        }
    }
    if (QAbstractScrollArea* page = tabPage()) checkScrolling(QStringLiteral("game-page"), page);
}

// A game with a long file name: Info & files shows each fact whole, its row as tall as the lines need.
TEST_P(ScreenFitTest, TheInfoTabShowsALongFileNameWhole) {
    show();
    std::optional<GameEntry> longest;
    for (const GameEntry& g : library->games())
        if (g.title.toString().startsWith(QStringLiteral("Final Fantasy XII"))) longest = g;
    ASSERT_TRUE(longest);
    UserDefaults::standard().set(QStringLiteral("gamePageTab"), QStringLiteral("info"));
    appState->setDetailGame(longest->id);
    settle();
    check(QStringLiteral("game-info-long-name"));
    // The desktop's page (Big Picture's page of the same game is another one).
    auto* info = desktopInfoPage();
    ASSERT_TRUE(info);
    for (const QStringList& lines : info->factLines())
        EXPECT_FALSE(lines.join(QLatin1Char(' ')).contains(QChar(0x2026)))
            << lines.join(QLatin1Char('|')).toStdString();
}

TEST_P(ScreenFitTest, TheGameSettingsSheetHoldsItsContentForEveryKindOfGame) {
    show();
    RootStores stores = root->stores();
    for (const char* console : {"gc", "ps2", "switch"}) {
        SheetPanel* sheet = openSheet(gameSettingsSheetContent(game(QString::fromLatin1(console)), stores));
        // The content lies inside the sheet's frame, and the frame inside the window.
        QWidget* content = sheet->content();
        const QRect frame = content->parentWidget()->rect();
        EXPECT_TRUE(frame.contains(QRect(content->mapTo(content->parentWidget(), QPoint(0, 0)), content->size())) ||
                    qobject_cast<QAbstractScrollArea*>(content->parentWidget()->parentWidget()))
            << console;
        expectFrameHugsContent(*sheet, QString::fromLatin1(console));
        check(QStringLiteral("game-settings-") + QString::fromLatin1(console));
        sheet->closeSheet();
        settle();
    }
}

TEST_P(ScreenFitTest, EverySettingsPageFits) {
    show();
    for (SettingsSection section : allSettingsSections()) {
        appState->setSettings(section);
        settle();
        check(QStringLiteral("settings-") + rawValue(section));
    }
}

TEST_P(ScreenFitTest, TheOtherSheetsFit) {
    show();
    appState->setReport(ReportRequest::make(library->games().first().id, BugReport::Category::other));
    check(QStringLiteral("report"));
    // The report sheet holds its form whole, without scrolling, in the smallest window too.
    if (auto* report = root->findChild<QScrollArea*>(QStringLiteral("sheetScroll")))
        EXPECT_EQ(report->verticalScrollBar()->maximum(), 0) << "the report sheet scrolls";
    appState->setReport(std::nullopt);
    settle();
    root->sequence().setShowSetupReminder(true);
    check(QStringLiteral("setup-reminder"));
    root->sequence().setShowSetupReminder(false);
    settle();
    library->setJustAdded(game(QStringLiteral("ps2")));
    check(QStringLiteral("ready-to-play"));
    library->setJustAdded(std::nullopt);
    settle();
    // The help guide, from the top bar's "?" button.
    auto* help = root->findChild<QAbstractButton*>(QStringLiteral("WhyXboxButton"));
    ASSERT_TRUE(help);
    help->click();
    check(QStringLiteral("help"));
}

TEST_P(ScreenFitTest, TheWelcomeTourFitsOnEveryPage) {
    show();
    appState->setOnboarding(true);
    settle();
    auto* tour = qobject_cast<OnboardingView*>(root->overlay(QStringLiteral("OnboardingView")));
    ASSERT_TRUE(tour);
    for (int page = 0; page < 6; ++page) {
        check(QStringLiteral("tour-%1").arg(page));
        // The buttons that move on are on the screen.
        for (QPushButton* button : {tour->skipButton(), tour->forwardButton()}) {
            const QRect inWindow(button->mapTo(root.get(), QPoint(0, 0)), button->size());
            EXPECT_TRUE(root->rect().contains(inWindow)) << page;
        }
        tour->tour().move(1);
        settle();
    }
}

TEST_P(ScreenFitTest, TheLaunchOverlaysFit) {
    show();
    const GameEntry ps2 = game(QStringLiteral("ps2"));
    library->launches().setPendingLaunch(ps2);
    check(QStringLiteral("launch-choice"));
    library->launches().setPendingLaunch(std::nullopt);
    library->launches().setControllerNotice(
        LibraryLaunch::ControllerNotice{game(QStringLiteral("gc")), QStringLiteral("dolphin")});
    check(QStringLiteral("controller-notice"));
    library->launches().setControllerNotice(std::nullopt);
    LibraryLaunch::Launching launching;
    launching.gameID = ps2.id;
    library->launches().setLaunching(launching);
    check(QStringLiteral("launching"));
    library->launches().setLaunching(std::nullopt);
    settle();
}

// The banners across the top (the library could not be saved; games let run again) on the desktop and
// in Big Picture.
TEST_P(ScreenFitTest, TheBannersFit) {
    show();
    const QString folder = QFileInfo(library->writer().path()).path();
    QDir(folder).removeRecursively();
    test::writeFile(folder, "not a folder");
    library->toggleFavorite(library->games().first().id);
    clock.scheduler.advance(LibraryWriter::kGatherDelay);
    ASSERT_TRUE(Background::waitUntilIdle());
    root->showResumedAtStart(3);
    settle();
    ASSERT_TRUE(root->overlay(QStringLiteral("LibrarySaveBanner")));
    ASSERT_TRUE(root->overlay(QStringLiteral("ResumedGamesBanner")));
    check(QStringLiteral("banners"));
    setBigPicture(*appState, true);
    check(QStringLiteral("banners-bigpicture"));
    setBigPicture(*appState, false);
    settle();
}

TEST_P(ScreenFitTest, TheGamesPopoversFit) {
    show();
    appState->setTab(AppTab::games);
    settle();
    for (const char* name : {"addGamesButton", "sortButton"}) {
        auto* button = root->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        // The button's own label is whole at this width.
        check(QStringLiteral("games-") + QString::fromLatin1(name), button);
        button->click();
        settle();
        QWidget* popover = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->inherits("quelm::Popover")) popover = w;
        ASSERT_TRUE(popover) << name;
        check(QStringLiteral("popover-") + QString::fromLatin1(name), popover);
        // It opens within the window's screen.
        EXPECT_TRUE(popover->screen()->availableGeometry().contains(popover->frameGeometry())) << name;
        popover->close();
        settle();
    }
}

// The Games tab while a search is on: the heading stays whole beside the search's chip, and a search
// that finds nothing says so in one message, the grid's and the sidebar's.
TEST_P(ScreenFitTest, TheGamesTabWithASearchFits) {
    show();
    appState->setTab(AppTab::games);
    appState->setSearch(QStringLiteral("Alone in the Dark"));
    settle();
    check(QStringLiteral("games-search"));
    QLabel* heading = nullptr;
    for (auto* label : root->tabScreen()->findChildren<QLabel*>())
        if (label->isVisible() && label->text() == localized(QStringLiteral("Games"))) heading = label;
    ASSERT_TRUE(heading);
    EXPECT_GE(heading->width(), heading->sizeHint().width());
    // The buttons beside it or under it keep their whole labels.
    for (const char* name : {"addGamesButton", "sortButton"}) {
        auto* button = root->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        EXPECT_GE(button->width(), button->sizeHint().width()) << name;
    }
    appState->setSearch(QStringLiteral("Zzyzx"));
    settle();
    check(QStringLiteral("games-search-none"));
    auto* nothing = root->tabScreen()->findChild<QLabel*>(QStringLiteral("nothingHere"));
    ASSERT_TRUE(nothing);
    EXPECT_TRUE(nothing->isVisible());
    EXPECT_EQ(nothing->text(), localized(QStringLiteral("No game found")));
    appState->setSearch(QString());
    settle();
}

// The start-up card about the controller, with its tip on Big Picture whole (on two lines where one
// is too short for it).
TEST_P(ScreenFitTest, TheControllerBannerFitsWithItsTipWhole) {
    // The start-up chain: the logo, then the card.
    UserDefaults::standard().remove(QStringLiteral("skipLogoIntro"));
    UserDefaults::standard().remove(QStringLiteral("skipXboxBanner"));
    UserDefaults::standard().set(QStringLiteral("onboardingDone"), true);
    show();
    clock.scheduler.advance(3.5 + 1.1);
    settle();
    QWidget* banner = root->overlay(QStringLiteral("XboxBanner"));
    ASSERT_TRUE(banner);
    check(QStringLiteral("controller-banner"));
    const QString tail = localized(QStringLiteral("(Menu) and Quelm is played like a console, from the couch."));
    QWidget* tip = nullptr;
    for (QWidget* w : banner->findChildren<QWidget*>())
        if (w->accessibleName().endsWith(tail)) tip = w;
    ASSERT_TRUE(tip);
    const QString drawn = test::drawnTexts(*tip).join(QLatin1Char(' '));
    EXPECT_FALSE(drawn.contains(QChar(0x2026))) << drawn.toStdString();
    EXPECT_TRUE(QString(drawn).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified().contains(tail.simplified()))
        << drawn.toStdString();
    EXPECT_TRUE(root->rect().contains(banner->geometry()));
    // The Menu button's glyph stays on the line of the word after it, at this width and narrower ones.
    const QString whole = localized(QStringLiteral("Big Picture mode: press")) + QStringLiteral(" \u2261 ") + tail;
    for (int width : {tip->width(), 600, 480, 360, 300}) {
        const QStringList lines = XboxBanner::tipLines(width);
        EXPECT_EQ(lines.join(QLatin1Char(' ')), whole) << width;
        for (const QString& line : lines)
            EXPECT_FALSE(line.endsWith(QChar(0x2261))) << width << ": " << line.toStdString();
    }
}

TEST_P(ScreenFitTest, TheTopBarsMenuOffersTheGuide) {
    updater = std::make_unique<QuelmUpdater>(); // the menu holds the update commands too
    show();
    QWidget* bar = root->findChild<QWidget*>(QStringLiteral("TopBar"));
    ASSERT_TRUE(bar);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(400, 10), bar->mapToGlobal(QPoint(400, 10)));
    QApplication::sendEvent(bar, &event);
    settle();
    QMenu* menu = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("commandMenu") && w->isVisible()) menu = qobject_cast<QMenu*>(w);
    ASSERT_TRUE(menu);
    ASSERT_FALSE(menu->actions().isEmpty());
    QAction* guideEntry = menu->actions().first();
    EXPECT_EQ(guideEntry->text(), localized(QStringLiteral("Guide")));
    guideEntry->trigger();
    menu->close();
    settle();
    EXPECT_TRUE(root->findChild<SheetPanel*>(QStringLiteral("GuideSheet")));
    // The "?" button stays in the bar at every width.
    auto* help = root->findChild<QAbstractButton*>(QStringLiteral("WhyXboxButton"));
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(bar->rect().contains(QRect(help->mapTo(bar, QPoint(0, 0)), help->size())));
}

// What must show whole at the smallest and the largest window: the game settings sheet's frame around a
// long title and a short one, the Info & files page with a long file name and its "Updates & DLC" card, and
// RetroArch's list of consoles on Essentials.
class WholeAtEverySizeTest : public ScreenFitTest {};

TEST_P(WholeAtEverySizeTest, TheSettingsSheetFrameHugsItsContent) {
    const QString longTitle = QStringLiteral(
        "Mobile Suit Gundam - Giren's Greed - Blood of Zeon - Universal Collection Deluxe Edition (Japan)");
    const QString path = home(QStringLiteral("Games/%1.iso").arg(longTitle));
    test::writeFile(path, "game");
    const GameEntry long_ = library->add(longTitle, QStringLiteral("ps2"), path);
    show();
    RootStores stores = root->stores();
    for (const GameEntry& g : {long_, game(QStringLiteral("ps2")), game(QStringLiteral("gc"))}) {
        SheetPanel* sheet = openSheet(gameSettingsSheetContent(g, stores));
        expectFrameHugsContent(*sheet, g.title.toString());
        check(QStringLiteral("game-settings-frame-") + g.consoleID.toString());
        sheet->closeSheet();
        settle();
    }
}

TEST_P(WholeAtEverySizeTest, InfoAndFilesShowsALongFileNameWholeAndItsCardsAtTheirHeight) {
    const QString name = QStringLiteral(
        "Capcom Classics Collection Remixed - Street Fighter Alpha Anthology Universal Collection (USA, Europe).iso");
    const QString path = home(QStringLiteral("Games/%1").arg(name));
    test::writeFile(path, "game");
    const GameEntry long_ = library->add(QStringLiteral("Capcom Classics Collection"), QStringLiteral("ps4"), path);
    show();
    UserDefaults::standard().set(QStringLiteral("gamePageTab"), QStringLiteral("info"));
    appState->setDetailGame(long_.id);
    settle();
    check(QStringLiteral("game-info-whole"));
    BPInfoPage* info = desktopInfoPage();
    ASSERT_TRUE(info);
    const QList<QStringList> lines = info->factLines();
    ASSERT_FALSE(lines.isEmpty());
    // Its lines, spaces left out where they break, give the whole name.
    EXPECT_EQ(lines.first().join(QString()).remove(QLatin1Char(' ')), QString(name).remove(QLatin1Char(' ')))
        << lines.first().join(u'|').toStdString();
    for (const QStringList& fact : lines)
        EXPECT_FALSE(fact.join(QLatin1Char(' ')).contains(QChar(0x2026))) << fact.join(u'|').toStdString();
    // The "Updates & DLC" card is as tall as what it shows, whatever the window's height.
    auto* card = root->findChild<QWidget*>(QStringLiteral("GameDetailView.infoTab"))->findChild<AddOnsCard*>();
    ASSERT_TRUE(card);
    ASSERT_TRUE(card->isVisible());
    const int wanted = card->hasHeightForWidth() ? card->heightForWidth(card->width()) : card->sizeHint().height();
    EXPECT_LE(card->height(), wanted + 1) << "stretched to " << card->height() << " for " << wanted;
}

TEST_P(WholeAtEverySizeTest, TheRetroArchCardListsEveryConsole) {
    test::ScopedFoundEmulators retroArch{{QStringLiteral("retroarch")}};
    show();
    appState->setTab(AppTab::essentials);
    settle();
    auto* card = root->findChild<QWidget*>(QStringLiteral("EmulatorCard.retroarch"));
    ASSERT_TRUE(card);
    auto* consoles = card->findChild<QLabel*>(QStringLiteral("consoles"));
    ASSERT_TRUE(consoles);
    EXPECT_EQ(test::cutTexts(*card) + test::elidedWithRoom(*card), QStringList());
    QString shown = test::drawnTexts(*consoles).join(QLatin1Char(' '));
    shown.replace(QChar(0x00A0), QLatin1Char(' ')).replace(QChar(0x2011), QLatin1Char('-'));
    EXPECT_EQ(shown.simplified(), consoles->accessibleName().simplified());
    check(QStringLiteral("essentials-retroarch"));
}

INSTANTIATE_TEST_SUITE_P(Looks, WholeAtEverySizeTest,
                         ::testing::Values(Look{QSize(1024, 700), AppLanguage::english},
                                           Look{QSize(1024, 700), AppLanguage::french},
                                           Look{QSize(3840, 2160), AppLanguage::english},
                                           Look{QSize(3840, 2160), AppLanguage::german}),
                         lookName);

INSTANTIATE_TEST_SUITE_P(
    Looks, ScreenFitTest,
    ::testing::Values(Look{QSize(1024, 700), AppLanguage::english}, Look{QSize(1024, 700), AppLanguage::german},
                      Look{QSize(1600, 1000), AppLanguage::english}, Look{QSize(1600, 1000), AppLanguage::german},
                      Look{QSize(1920, 1080), AppLanguage::english}, Look{QSize(1920, 1080), AppLanguage::german}),
    lookName);

} // namespace
