/*
 * Tests the Social tab and the donation, supporters-wall and community views against fakes: a
 * local HTTP server answers the feeds, a fake browser records every URL it is asked to open, and
 * the fixture's clock scheduler supplies the dates the views compare against. Each test builds a
 * view, shows it on its own or inside a Backdrop through showInBackdrop, and calls settle so
 * background work and queued events finish before it checks any state. save then renders the
 * widget to a PNG after the screen-fit and cut-decoration checks. The fixture constructor sets the
 * dark scheme, English and a home library, and points the stats endpoint and the supporters feed
 * at the local server. The destructor drops the shown widget before the stores are released.
 */
#include "app/views/MainWindow.h"
#include "feedback/QuelmStats.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "library/LibraryStore.h"
#include "media/ArtworkStore.h"
#include "platform/Background.h"
#include "platform/Browser.h"
#include "platform/Http.h"
#include "platform/UserDefaults.h"
#include "settings/CommunityLinks.h"
#include "settings/DonationNudge.h"
#include "settings/SupportersStore.h"
#include "settings/views/CommunityRows.h"
#include "settings/views/DonationAfterBuildCard.h"
#include "settings/views/DonationCard.h"
#include "settings/views/DonationHomeCard.h"
#include "settings/views/DonationParts.h"
#include "settings/views/DonationThanksBanner.h"
#include "settings/views/SettingsButton.h"
#include "settings/views/SocialHero.h"
#include "settings/views/SocialView.h"
#include "support/LocalServer.h"
#include "support/QStringPrinter.h"
#include "support/ScopedService.h"
#include "support/ScreenChecks.h"
#include "support/StoresFixture.h"
#include "support/TestSupport.h"
#include "support/fakes/FakeBrowser.h"
#include "support/fakes/FakeHttp.h"
#include "support/fakes/ManualScheduler.h"
#include "ui/Palette.h"
#include "ui/RootStores.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace quelm;
using namespace quelm::test;

namespace {

// The window's dark background with its glow, holding what a test shows 32 points in from its sides.
class Backdrop : public QWidget {
public:
    // The subject sits at the top of a column with equal margins, and the trailing stretch keeps
    // it at its natural height. The window height is the subject's height for the inner width when
    // it has height-for-width, else its size hint, plus both margins: at width 900 and margin 32
    // the subject is measured at 836 wide. The layout reparents the subject, so the Backdrop owns
    // it.
    explicit Backdrop(QWidget* subject, int width, int margin = 32) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(margin, margin, margin, margin);
        column->addWidget(subject);
        column->addStretch(1);
        const int height =
            subject->hasHeightForWidth() ? subject->heightForWidth(width - 2 * margin) : subject->sizeHint().height();
        resize(width, height + 2 * margin);
    }

protected:
    // Paints near-black, then a blue glow centred 78% across and 5% down, passing 820 and 0.3 to
    // paintGlow, so screenshots show the subject over the window's own background.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Palette::nearBlack());
        paintGlow(p, rect(), QPointF(width() * 0.78, height() * 0.05), 820, Palette::blue(), 0.3);
    }
};

// Builds a 300×400 cover: a diagonal gradient from the given hue to a darker hue 70 further on,
// wrapped at 360, so hue 330 ends at 40. A translucent white band across the lower part is the
// same on every cover, so covers differ only by hue.
QImage cover(int hue) {
    QImage image(300, 400, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient g(0, 0, 300, 400);
    g.setColorAt(0, QColor::fromHsv(hue, 200, 235));
    g.setColorAt(1, QColor::fromHsv((hue + 70) % 360, 220, 80));
    p.fillRect(image.rect(), g);
    p.fillRect(QRect(30, 250, 240, 40), QColor(255, 255, 255, 150));
    return image;
}

// Fixture for these tests; library, clock and the helpers home, makeLibrary and releaseStores come
// from StoresTest.
class SocialViewsTest : public StoresTest {
protected:
    SocialViewsTest() {
        applyDarkScheme();
        setCurrentLanguage(AppLanguage::english);
        libraryFile = LibraryFileIn::home;
        makeLibrary();
        appState = std::make_unique<AppState>();
        artwork = std::make_unique<ArtworkStore>();
        // Stats pings go to the local server's /ping route, so no request leaves the machine.
        UserDefaults::standard().set(QString::fromLatin1(QuelmStats::kEndpointKey),
                                     server.base() + QStringLiteral("/ping"));
        // Lets the supporters store use plain HTTP addresses, so it can reach the local server.
        UserDefaults::standard().set(QString::fromLatin1(SupportersStore::kAllowsPlainHttpKey), true);
    }
    ~SocialViewsTest() override {
        // The shown widget goes first, because its views hold raw pointers into the stores that
        // releaseStores frees.
        shown.reset();
        releaseStores();
    }

    // The feed address is captured by value, so the lambda stays valid after this call returns and
    // can be asked again on each refresh.
    std::unique_ptr<SupportersStore> makeSupporters() {
        const QString feed = server.base() + QStringLiteral("/feed.xml");
        return std::make_unique<SupportersStore>([feed] { return feed; });
    }
    // A bundle of raw, non-owning pointers to the fixture's stores; supporters is null until a
    // test assigns it, so the Social tab tests call makeSupporters first.
    RootStores stores() {
        RootStores s;
        s.appState = appState.get();
        s.library = library.get();
        s.artwork = artwork.get();
        s.nudge = &nudge;
        s.supporters = supporters.get();
        return s;
    }
    // A library of `count` played games with covers, one a minute apart, the newest first in no order.
    void addPlayedGames(int count) {
        QList<GameEntry> games;
        const char* titles[] = {"Okami",
                                "Ico",
                                "Rez",
                                "Jet Set Radio",
                                "Shenmue",
                                "Metroid Prime",
                                "Golden Sun",
                                "Wipeout 2097",
                                "Crazy Taxi",
                                "Vib-Ribbon",
                                "Gitaroo Man",
                                "Katamari Damacy",
                                "Beyond Good & Evil",
                                "Skies of Arcadia",
                                "Chulip",
                                "Rule of Rose"};
        for (int i = 0; i < count; ++i) {
            GameEntry g;
            g.id = QUuid::createUuid();
            // Titles repeat every 16 games, so larger counts give duplicate titles with distinct
            // ids.
            g.title = QString::fromUtf8(titles[i % 16]);
            g.consoleID = QStringLiteral("ps2");
            g.path = home(QStringLiteral("Games/%1.iso").arg(i));
            // Each game is (i*7) % count minutes in the past. Because 7 and 16 share no factor, 16
            // games get 16 different offsets: game 0 is at now, game 1 seven minutes back, game 3
            // five minutes back. The dates are distinct, but the list is not sorted by them.
            g.lastPlayed = clock.scheduler.now().addingSeconds(-60.0 * ((i * 7) % count));
            games << g;
        }
        library->setGames(games);
        // Cover hues step by 37 degrees, so game 10 gets hue 370 % 360 = 10. Each cover is stored
        // under its game's id.
        for (int i = 0; i < count; ++i) artwork->storeCover(cover(i * 37 % 360), games[i].id);
    }
    // Replacing shown destroys any earlier Backdrop and the subject it owns. The reference
    // returned is what save renders.
    QWidget& showInBackdrop(QWidget* subject, int width, int margin = 32) {
        shown = std::make_unique<Backdrop>(subject, width, margin);
        shown->show();
        settle();
        return *shown;
    }
    static void settle() {
        // Waits for background work, then processes events three times so results posted back to
        // the main thread, and the updates they trigger, are delivered.
        Background::waitUntilIdle();
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    void save(QWidget& widget, const QString& name) {
        settle();
        // The image is pre-filled near-black so transparent areas match the backdrop colour.
        QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Palette::nearBlack());
        QPainter p(&image);
        widget.render(&p, QPoint(), QRegion(), QWidget::DrawChildren | QWidget::DrawWindowBackground);
        p.end();
        expectScreenFits(widget, name);
        // Cut decorations are reported by name, with the screenshot file name in the failure
        // message.
        EXPECT_EQ(cutDecorations(widget), QStringList()) << name.toStdString();
        EXPECT_TRUE(image.save(outputDir() + QLatin1Char('/') + name));
    }
    static void hover(QWidget* widget) {
        // Sends a synthesized enter event at (5, 5) for local, scene and global positions;
        // sendEvent is synchronous, so the widget is in its hover state once this returns.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(widget, &enter);
    }

    FakeBrowser browser;
    // Installs the fake browser as the Browser service for the fixture's lifetime; it is declared
    // after browser, so it is destroyed before browser.
    ScopedService<Browser> browserInPlace{browser};
    LocalServer server;
    DonationNudge nudge;
    std::unique_ptr<SupportersStore> supporters;
    // Declared last, so it is also destroyed first if a test leaves it set.
    std::unique_ptr<QWidget> shown;
};

// ---- Social tab

TEST_F(SocialViewsTest, TheSocialTabWithAnEmptyLibraryShowsFourteenPlaceholdersAndTurnsTheGlowGold) {
    // The feed answers four names, which the wait below expects.
    server.route(QStringLiteral("/supporters.json"), 200, R"({"names": ["Ana", "Bo", "Cyrielle", "Dario"]})");
    supporters = makeSupporters();
    // Starting from blue makes the gold check prove that showing the view changed the glow.
    appState->setGlow(Palette::blue());
    auto* view = new SocialView(stores());
    view->resize(1280, 2000);
    view->show();
    settle();
    EXPECT_EQ(appState->glow(), sRGBColor(1.0, 0.7, 0.3));
    SocialHero* hero = view->hero();
    EXPECT_TRUE(hero->games().isEmpty());
    EXPECT_TRUE(hero->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(hero->height(), 280);
    EXPECT_EQ(hero->geometry().steps, 7);
    EXPECT_FALSE(hero->ticking()); // motion is off in tests: the clock does not run
    // The supporters fetch runs asynchronously, so the test polls until it has finished with four
    // names.
    ASSERT_TRUE(waitUntil([&] { return supporters->fetched() && supporters->names().size() == 4; }));
    EXPECT_EQ(view->featureCards().size(), 4);
    EXPECT_EQ(view->featureCards()[2]->accessibleName(), QStringLiteral("Likes and comments"));
    // Leaving the tab does not turn the glow back.
    view->hide();
    EXPECT_EQ(appState->glow(), sRGBColor(1.0, 0.7, 0.3));
    view->show();
    settle();
    QWidget* content = view->scrollArea()->widget();
    // Grows the view to the full content height plus 4, so the screenshot holds the whole
    // scrolling page.
    view->resize(1280, content->sizeHint().height() + 4);
    settle();
    save(*view, QStringLiteral("social-empty.png"));
    // The view has no parent and no Backdrop, so the test deletes it itself.
    delete view;
}

TEST_F(SocialViewsTest, TheHeroShowsTheMostRecentlyPlayedCoversAndTheSameFrameForTheSameMoment) {
    // Sixteen games give more than the 14 covers the hero holds, so the check below shows the list
    // is cut.
    addPlayedGames(16);
    supporters = makeSupporters();
    auto* view = new SocialView(stores());
    view->resize(1280, 1900);
    view->show();
    settle();
    SocialHero* hero = view->hero();
    ASSERT_EQ(hero->games().size(), 14);
    // Game 0 has offset zero, so the newest of the 14 is exactly now.
    EXPECT_EQ(hero->games().first().lastPlayed, clock.scheduler.now());
    ASSERT_TRUE(waitUntil([&] { return hero->stripReady(); }));
    // The strip's place is a function of the clock: the same moment draws the same frame, one period later
    // too.
    const auto frame = [&](double at) {
        QImage image(hero->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter p(&image);
        hero->paintFrame(p, Date::fromSecondsSinceReference(at));
        return image;
    };
    const double period = hero->geometry().period;
    EXPECT_EQ(frame(1000), frame(1000));
    // A shift of one twenty-eighth of the period draws an identical image, while a 3-second shift
    // does not.
    EXPECT_EQ(frame(100), frame(100 + period / 28));
    EXPECT_NE(frame(100), frame(103));
    // A game played now comes first.
    QList<GameEntry> games = library->games();
    // Game 15 was 105 % 16 = 9 minutes back; setting it one second after now makes it the newest,
    // so the hero must re-sort when the library changes.
    games[15].lastPlayed = clock.scheduler.now().addingSeconds(1);
    library->setGames(games);
    settle();
    EXPECT_EQ(hero->games().first().id, games[15].id);
    save(*view, QStringLiteral("social-covers.png"));
    delete view;
}

// ---- Social pill

TEST_F(SocialViewsTest, TheSocialPillIsGoldAndItsHeartGlowsOnlyWhenNotSelected) {
    int clicks = 0;
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(28);
    // Only the plain pill gets a click callback; the other two get an empty function.
    auto* plain = new SocialPill(false, [&clicks] { ++clicks; });
    auto* hovered = new SocialPill(false, {});
    auto* selected = new SocialPill(true, {});
    for (SocialPill* pill : {plain, hovered, selected}) layout->addWidget(pill);
    layout->addStretch(1);
    row->resize(520, 90);
    showInBackdrop(row, 560, 0);
    // Only the middle pill is hovered, so the three pills show the plain, hovered and selected
    // states.
    hover(hovered);
    settle();
    EXPECT_EQ(plain->toolTip(), QStringLiteral("Coming with the final release"));
    EXPECT_EQ(plain->accessibleName(), QStringLiteral("Social"));
    // An unselected pill glows at 0.15; hovering or selecting raises it to 0.45.
    EXPECT_DOUBLE_EQ(plain->glowOpacity(), 0.15);
    EXPECT_DOUBLE_EQ(hovered->glowOpacity(), 0.45);
    EXPECT_DOUBLE_EQ(selected->glowOpacity(), 0.45);
    EXPECT_EQ(plain->height(), 38);
    plain->click();
    EXPECT_EQ(clicks, 1);
    save(*shown, QStringLiteral("social-pill.png"));
}

// ---- Donation card

TEST_F(SocialViewsTest, TheCompactCardStartsAtFiveEurosAndAnyChoiceOpensTheSamePage) {
    // Compact card with no controller focus, so mouse clicks choose the amount.
    auto* card = new DonationCard(false, std::nullopt);
    showInBackdrop(card, 1180);
    const QList<DonationAmountPill*>& pills = card->pills();
    ASSERT_EQ(pills.size(), 4);
    QStringList labels;
    for (DonationAmountPill* pill : pills) labels << pill->text();
    EXPECT_EQ(labels, (QStringList{"3 €", "5 €", "10 €", "Other"}));
    for (DonationAmountPill* pill : pills) {
        // The second pill, 5 €, is selected by default, and no pill is ringed without focus.
        EXPECT_EQ(pill->isSelected(), pill->index() == 1);
        EXPECT_FALSE(pill->isRinged());
    }
    save(*shown, QStringLiteral("donation-card-compact.png"));
    // Choosing Other, then 3 €, and donating each time opens the same page twice; the empty query
    // shows that the amount never reaches the URL.
    pills[3]->click();
    EXPECT_TRUE(pills[3]->isSelected());
    EXPECT_FALSE(pills[1]->isSelected());
    card->donateButton()->click();
    pills[0]->click();
    card->donateButton()->click();
    EXPECT_EQ(browser.opened, (QList<QUrl>{donationPageURL(), donationPageURL()}));
    EXPECT_TRUE(donationPageURL().query().isEmpty());
}

// Every amount reads whole in both forms of the card and in every language: "Other" shrinks a little
// where it must, measured in the capsule it is drawn in.
TEST_F(SocialViewsTest, EveryAmountReadsWholeInEveryLanguage) {
    for (const AppLanguage language : allAppLanguages()) {
        setCurrentLanguage(language);
        for (const bool large : {false, true}) {
            auto* card = new DonationCard(large, std::nullopt);
            showInBackdrop(card, large ? 1500 : 1180);
            for (const DonationAmountPill* pill : card->pills())
                EXPECT_EQ(pill->shownText(), pill->text()) << rawValue(language).toStdString() << " large " << large;
            if (language == AppLanguage::german)
                save(*shown, QStringLiteral("donation-card-%1-de.png").arg(large ? "large" : "compact"));
            // Destroys this card before the next language or size is shown.
            shown.reset();
        }
    }
    // Restores English after the loop over every language.
    setCurrentLanguage(AppLanguage::english);
}

TEST_F(SocialViewsTest, TheLargeCardFollowsTheControllersFocusAndIgnoresClicks) {
    // A large card with controller focus on index 2, the 10 € pill.
    auto* card = new DonationCard(true, 2);
    showInBackdrop(card, 1500);
    const QList<DonationAmountPill*>& pills = card->pills();
    for (DonationAmountPill* pill : pills) {
        EXPECT_EQ(pill->isSelected(), pill->index() == 2);
        EXPECT_EQ(pill->isRinged(), pill->index() == 2);
    }
    // While focus is set, a click neither moves the ring nor changes the selection.
    pills[0]->click();
    EXPECT_TRUE(pills[2]->isRinged());
    EXPECT_FALSE(pills[0]->isSelected());
    save(*shown, QStringLiteral("donation-card-large-focus2.png"));
    // Index 7 matches none of the four pills, so no pill is selected or ringed.
    card->setFocusIndex(7);
    for (DonationAmountPill* pill : pills) EXPECT_FALSE(pill->isSelected() || pill->isRinged());
    card->setFocusIndex(std::nullopt);
    EXPECT_TRUE(pills[1]->isSelected()); // back to the mouse's choice, never changed by the clicks
}

// ---- Home card

TEST_F(SocialViewsTest, TheHomeCardComesAtThreeHoursAndEachAnswerSendsItAway) {
    GameEntry game;
    game.id = QUuid::createUuid();
    game.title = QStringLiteral("Okami");
    game.path = home(QStringLiteral("Games/okami.iso"));
    // 10799 seconds is one second under three hours, so the card stays hidden.
    game.playSeconds = 10799;
    library->setGames({game});
    auto* card = new DonationHomeCard(library.get(), &nudge);
    showInBackdrop(card, 1100);
    EXPECT_FALSE(card->body()->isVisible());

    // 10800 seconds is exactly three hours, which is the point where the card body appears and
    // reads 3 h 00.
    game.playSeconds = 10800;
    library->setGames({game});
    settle();
    EXPECT_TRUE(card->body()->isVisible());
    EXPECT_EQ(card->findChild<WrappedText*>(QStringLiteral("homeCardText"))->text(),
              QStringLiteral("You've played 3 h 00 with Quelm. It's built by one student, at night: every donation "
                             "helps it keep going."));
    // Grows the backdrop to the card's height plus the two 32-point margins.
    shown->resize(1100, card->sizeHint().height() + 64);
    save(*shown, QStringLiteral("donation-home-card.png"));

    // "Later": gone at once, back in exactly 30 days.
    card->laterButton()->click();
    EXPECT_FALSE(card->body()->isVisible());
    // 2592000 seconds is 30 days; Later stores that date under donationCardNext.
    EXPECT_EQ(Date::fromDateTime(*UserDefaults::standard().date(QStringLiteral("donationCardNext"))),
              clock.scheduler.now().addingSeconds(2592000));
    clock.scheduler.setNow(clock.scheduler.now().addingSeconds(2592000));
    // The card does not notice the clock moving, so refresh has to be called for it to re-check.
    card->refresh();
    EXPECT_TRUE(card->body()->isVisible());

    // The donate button opens the page, then postpones.
    card->donateButton()->click();
    EXPECT_EQ(browser.opened, QList<QUrl>{donationPageURL()});
    EXPECT_FALSE(card->body()->isVisible());

    // "I already donated" ends it for good and removes a banner being shown.
    clock.scheduler.setNow(clock.scheduler.now().addingSeconds(2592000));
    card->refresh();
    ASSERT_TRUE(card->body()->isVisible());
    // A 2700-second session ending sets a thanks banner on the nudge, which the button below must
    // clear.
    nudge.sessionEnded(QStringLiteral("Okami"), 2700);
    ASSERT_TRUE(nudge.thanks());
    card->alreadyDonatedButton()->click();
    EXPECT_FALSE(nudge.thanks());
    EXPECT_FALSE(card->body()->isVisible());
    // 1e8 seconds, about three years later, the card still stays hidden, so this answer is
    // permanent.
    clock.scheduler.setNow(clock.scheduler.now().addingSeconds(1e8));
    card->refresh();
    EXPECT_FALSE(card->body()->isVisible());
}

// ---- After-build card

TEST_F(SocialViewsTest, TheAfterBuildCardIsDecidedOnceAndStoresWhenItShows) {
    auto* card = new DonationAfterBuildCard(&nudge);
    // Whether the card shows is decided in the constructor, but the date is only stored once it is
    // shown on screen.
    EXPECT_TRUE(card->shown());
    EXPECT_FALSE(UserDefaults::standard().date(QStringLiteral("donationBuildLast")));
    showInBackdrop(card, 900);
    EXPECT_EQ(Date::fromDateTime(*UserDefaults::standard().date(QStringLiteral("donationBuildLast"))),
              clock.scheduler.now());
    save(*shown, QStringLiteral("donation-after-build-card.png"));
    card->laterButton()->click();
    EXPECT_FALSE(card->shown());
    EXPECT_FALSE(card->isVisible());
    // A repaint and event pass do not bring a dismissed card back.
    card->update();
    settle();
    EXPECT_FALSE(card->isVisible());

    // Made again within 14 days: not shown. 14 days later: shown; its donate button opens the page.
    clock.scheduler.setNow(clock.scheduler.now().addingSeconds(1209599));
    EXPECT_FALSE(DonationAfterBuildCard(&nudge).shown());
    // One more second reaches exactly 14 days, the first moment a new card shows.
    clock.scheduler.setNow(clock.scheduler.now().addingSeconds(1));
    auto* again = new DonationAfterBuildCard(&nudge);
    ASSERT_TRUE(again->shown());
    showInBackdrop(again, 900);
    again->donateButton()->click();
    EXPECT_EQ(browser.opened, QList<QUrl>{donationPageURL()});
    EXPECT_FALSE(again->isVisible());
}

// ---- Thanks banner

TEST_F(SocialViewsTest, TheBannerCutsALongTitleInTheMiddleAndItsButtonsClearIt) {
    // A long title containing HTML tags, played for 5400 seconds.
    const DonationNudge::Thanks thanks{
        QStringLiteral("The Legend of Heroes: Trails in the Sky the 3rd, Evolution, Director's Extended Cut <b>HD</b>"),
        5400};
    nudge.setThanks(thanks);
    auto* banner = new DonationThanksBanner(thanks, nudge);
    // 5400 seconds reads as 1 h 30 and 2700 as 45 min; the title goes into the text as given, tags
    // included.
    EXPECT_EQ(thanksBannerTitle(thanks),
              QStringLiteral("1 h 30 of ") + thanks.title + QStringLiteral(": thanks for playing with Quelm!"));
    EXPECT_EQ(thanksBannerTitle({QStringLiteral("Ico"), 2700}),
              QStringLiteral("45 min of Ico: thanks for playing with Quelm!"));
    showInBackdrop(banner, 980, 40);
    EXPECT_LE(banner->width(), DonationThanksBanner::kMaxWidth);
    const QString shownTitle = banner->titleLabel()->shownText();
    EXPECT_TRUE(shownTitle.startsWith(QStringLiteral("1 h 30 of The Legend")));
    EXPECT_TRUE(shownTitle.endsWith(QStringLiteral("playing with Quelm!")));
    // U+2026 inside the shown text, with both ends intact, shows the cut is in the middle of the
    // title.
    EXPECT_TRUE(shownTitle.contains(QChar(0x2026)));
    EXPECT_EQ(banner->closeButton()->toolTip(), QStringLiteral("Close"));
    save(*shown, QStringLiteral("donation-thanks-banner.png"));

    // At most 900 wide, 40 from the window's sides, 70 below its top.
    EXPECT_EQ(banner->placement(QSize(1400, 900)).topLeft(), QPoint(250, 70));
    EXPECT_EQ(banner->placement(QSize(1400, 900)).width(), 900);
    // At width 800 the cap of 900 does not apply: 800 − 80 = 720 wide at x = 40, with the height
    // measured for that width.
    EXPECT_EQ(banner->placement(QSize(800, 900)), QRect(40, 70, 720, banner->heightForWidth(720)));

    banner->closeButton()->click();
    EXPECT_FALSE(nudge.thanks());
    // The thanks is set again before each button, so each one shows it clears the banner on its
    // own.
    nudge.setThanks(thanks);
    banner->donateButton()->click();
    EXPECT_FALSE(nudge.thanks());
    EXPECT_EQ(browser.opened, QList<QUrl>{donationPageURL()});
    // Donating does not count as having donated; only the button below sets donationAlreadyGiven.
    EXPECT_FALSE(UserDefaults::standard().boolValue(QStringLiteral("donationAlreadyGiven")));
    nudge.setThanks(thanks);
    banner->alreadyDonatedButton()->click();
    EXPECT_FALSE(nudge.thanks());
    EXPECT_TRUE(UserDefaults::standard().boolValue(QStringLiteral("donationAlreadyGiven")));
}

// ---- Supporters' wall

TEST_F(SocialViewsTest, TheWallInvitesThenShowsAChipPerNameCutAtItsEnd) {
    // The feed fails with status 500, so the wall has no names to show.
    server.route(QStringLiteral("/supporters.json"), 500, "down");
    supporters = makeSupporters();
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(40);
    auto* empty = new SupportersWall(false, supporters.get());
    layout->addWidget(empty);
    showInBackdrop(column, 900);
    // One failed refresh reaches the route twice, per the comment on the counts below.
    ASSERT_TRUE(waitUntil([&] { return server.count(QStringLiteral("/supporters.json")) == 2; }));
    settle();
    // With no names the invitation shows in place of the grid.
    EXPECT_TRUE(empty->invitation()->isVisible());
    EXPECT_FALSE(empty->grid()->isVisible());
    save(*shown, QStringLiteral("supporters-wall-empty.png"));
    shown.reset();

    // With names from the cache: two equal names are two chips; a long name ends with an ellipsis and
    // its tooltip shows it whole, as text.
    const QStringList names = {
        QStringLiteral("Ana"),   QStringLiteral("Bo"),
        QStringLiteral("Bo"),    QStringLiteral("<i>Marguerite-Alexandrine de la Tour d'Auvergne-Lauraguais</i>"),
        QStringLiteral("Dario"), QStringLiteral("Élodie"),
        QStringLiteral("Kenji")};
    // Seeds the cache with seven names: a duplicate Bo, a long name wrapped in tags, and a
    // non-ASCII name.
    UserDefaults::standard().set(QString::fromLatin1(SupportersStore::kCacheKey), names);
    supporters = makeSupporters();
    bool finished = false;
    // Records when the refresh started by the new store ends, so the test can check no requests
    // follow it.
    QObject::connect(supporters.get(), &SupportersStore::refreshFinished, [&finished] { finished = true; });
    auto* small = new SupportersWall(false, supporters.get());
    auto* large = new SupportersWall(true, supporters.get());
    auto* both = new QWidget;
    auto* bothLayout = new QVBoxLayout(both);
    bothLayout->setContentsMargins(0, 0, 0, 0);
    bothLayout->setSpacing(40);
    bothLayout->addWidget(small);
    bothLayout->addWidget(large);
    showInBackdrop(both, 900);
    shown->resize(900, both->sizeHint().height() + 64);
    settle();
    EXPECT_FALSE(small->invitation()->isVisible());
    ASSERT_EQ(small->grid()->model()->rowCount(), 7);
    EXPECT_EQ(small->grid()->model()->index(2, 0).data().toString(), QStringLiteral("Bo"));
    // The tooltip holds the name converted to plain text, while the accessible text keeps the raw
    // string.
    EXPECT_EQ(small->grid()->model()->index(3, 0).data(Qt::ToolTipRole).toString(), plainToolTipText(names[3]));
    EXPECT_EQ(small->grid()->model()->index(3, 0).data(Qt::AccessibleTextRole).toString(), names[3]);
    // Both walls sit in an 836-wide column; the small wall lays out five columns and the large one
    // four.
    EXPECT_EQ(small->grid()->columns(), 5);
    EXPECT_EQ(large->grid()->columns(), 4);
    save(*shown, QStringLiteral("supporters-wall-names.png"));
    // Both walls together asked the two hosts once (both failing, the cached names stay).
    EXPECT_TRUE(waitUntil([&] { return server.count(QStringLiteral("/supporters.json")) == 2 + 2; }));
    EXPECT_TRUE(waitUntil([&] { return finished; }));
    // Once the refresh has finished, the count stays at four, so neither wall asks again.
    EXPECT_EQ(server.count(QStringLiteral("/supporters.json")), 2 + 2);
    // The failed refresh leaves all seven cached names in place.
    EXPECT_EQ(small->grid()->model()->rowCount(), 7);
}

// Three walls share one store, and only the third is large.
TEST_F(SocialViewsTest, ThreeWallsInOneRunSendOneFetch) {
    server.route(QStringLiteral("/supporters.json"), 200, R"({"names": ["Ana"]})");
    supporters = makeSupporters();
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    for (int i = 0; i < 3; ++i) layout->addWidget(new SupportersWall(i == 2, supporters.get()));
    showInBackdrop(column, 700);
    ASSERT_TRUE(waitUntil([&] { return supporters->names() == QStringList{QStringLiteral("Ana")}; }));
    // Hiding and showing the walls again does not trigger another fetch.
    column->hide();
    column->show();
    settle();
    EXPECT_EQ(server.count(QStringLiteral("/supporters.json")), 1);
}

TEST_F(SocialViewsTest, TheCommunityRowsOpenTheirPages) {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    auto* support = new SupportQuelmRow;
    auto* discord = new DiscordRow;
    layout->addWidget(support);
    layout->addWidget(discord);
    showInBackdrop(column, 900);
    // Each row exposes its button through control(); the cast checks that it really is a push
    // button.
    auto* donate = qobject_cast<QPushButton*>(support->control());
    auto* join = qobject_cast<QPushButton*>(discord->control());
    ASSERT_TRUE(donate && join);
    EXPECT_EQ(donate->text(), QStringLiteral("Make a donation"));
    EXPECT_EQ(join->text(), QStringLiteral("Join"));
    donate->click();
    join->click();
    // The URLs are recorded in click order: the donation page, then the community invite.
    EXPECT_EQ(browser.opened, (QList<QUrl>{donationPageURL(), communityInviteURL()}));
}

} // namespace
