// The start-up and closing screens: the logo splash, the controller banner, the top bar's badge and
// help button, the why-Xbox panel and the closing overlay.

#include "LaunchViewsFixture.h"
#include "app/StartupSequence.h"
#include "feedback/views/GuideCenterView.h"
#include "launch/views/LogoSplash.h"
#include "launch/views/QuitOverlay.h"
#include "launch/views/XboxBadge.h"
#include "launch/views/XboxBanner.h"
#include "library/AppState.h"
#include "platform/Browser.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/ViewSupport.h"
#include "support/fakes/FakeBrowser.h"
#include "ui/ControllerButtons.h"
#include "ui/views/ButtonBadge.h"
#include "ui/views/Sheet.h"
#include "ui/views/WhyXboxSheet.h"

#include <QLayout>
#include <QPushButton>
#include <QTest>
#include <algorithm>

using namespace quelm;

namespace {

// Each test starts from the store that makeStore builds. time() hands out the fixture clock's
// manual scheduler, so timers fire only inside advance calls and every timing below is exact.
class StartupViewsTest : public test::LaunchViewsTest {
protected:
    StartupViewsTest() { makeStore(); }
    ManualScheduler& time() { return clock.scheduler; }
    // Counts calls of the done callback handed to the view under test. Loops reset it at the top
    // of each pass, so a view that calls back twice shows up as 2.
    int done = 0;
};

// ---- Logo splash --------------------------------------------------------------------------------------

TEST_F(StartupViewsTest, LeftAloneTheSplashIsDoneOnceAt4Point6Seconds) {
    // The splash takes focus and installs the controller's overlay handler at once. While that
    // handler is set, pad input goes to the splash instead of the window.
    auto* splash = show(new LogoSplash(&controller, [this] { ++done; }));
    EXPECT_TRUE(splash->hasFocus());
    EXPECT_TRUE(controller.overlayHandler);
    // Leaving starts between 3.49 and 3.51 s, at 3.5 s. The backdrop is gone by 4.01 s. done fires
    // between 4.59 and 4.61 s, 1.1 s after leaving began. The later 10 s advance proves it fires
    // only once.
    time().advance(3.49);
    EXPECT_FALSE(splash->leaving());
    time().advance(0.02);
    EXPECT_TRUE(splash->leaving());
    EXPECT_FALSE(controller.overlayHandler); // pad events reach the window again during the fade
    time().advance(0.5);
    EXPECT_TRUE(splash->backdropGone());
    time().advance(0.58); // 4.59 s
    EXPECT_EQ(done, 0);
    time().advance(0.02);
    EXPECT_EQ(done, 1);
    time().advance(10);
    EXPECT_EQ(done, 1);
}

// Each ender runs on a fresh splash. done and reachedScreen are cleared first, and host.reset() at
// the end tears the splash down before the next pass.
TEST_F(StartupViewsTest, AClickAKeyOrAPadEventEndsTheSplashAndDoneFollows1Point1SecondsLater) {
    const QList<std::pair<const char*, std::function<void(LogoSplash*)>>> enders{
        {"click", [](LogoSplash* s) { QTest::mouseClick(s, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3)); }},
        {"key", [this](LogoSplash* s) { press(s, Qt::Key_K); }},
        {"pad", [this](LogoSplash*) { tap(PadElement::y); }},
    };
    for (const auto& [name, end] : enders) {
        SCOPED_TRACE(name);
        done = 0;
        reachedScreen.clear();
        auto* splash = show(new LogoSplash(&controller, [this] { ++done; }));
        // Ending at 1 s means done is due at 1 + 1.1 = 2.1 s. The checks at 2.09 and 2.11 s
        // bracket that moment.
        time().advance(1);
        end(splash);
        EXPECT_TRUE(splash->leaving());
        EXPECT_TRUE(reachedScreen.isEmpty()); // the event was used up by the splash
        // More requests during the fade change nothing; a pad event now reaches the window.
        QTest::mouseClick(splash, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        tap(PadElement::a);
        EXPECT_EQ(reachedScreen.size(), 1);
        time().advance(1.09);
        EXPECT_EQ(done, 0);
        time().advance(0.02);
        EXPECT_EQ(done, 1);
        // The automatic end at 3.5 s after showing comes at 3.5 s here. It finds the splash
        // already leaving and must not schedule a second done.
        time().advance(5); // the 3.5 s timer finds the splash leaving
        EXPECT_EQ(done, 1);
        host.reset();
    }
}

// Space must be accepted by the splash rather than passed up to its parent.
TEST_F(StartupViewsTest, TheSplashKeyIsHandled) {
    auto* splash = show(new LogoSplash(&controller, [] {}));
    press(splash, Qt::Key_Space);
    EXPECT_TRUE(lastKeyAccepted);
}

// Each size is shown on its own host and saved under a name carrying its width, 1000 or 1600.
TEST_F(StartupViewsTest, RendersTheSplash) {
    for (const QSize size : {QSize(1000, 700), QSize(1600, 1000)}) {
        show(new LogoSplash(&controller, [] {}), size);
        save(QStringLiteral("logo-splash-%1.png").arg(size.width()));
    }
}

// ---- Controller banner --------------------------------------------------------------------------------

class BannerTest : public StartupViewsTest {
protected:
    // makeHost(size) builds the host. The banner is created as its child and placed over the
    // host's whole rect before showing. settle() lets layout and first paint finish, so geometry
    // checks read final values.
    XboxBanner* showBanner(const QSize& size = {1000, 700}) {
        makeHost(size);
        auto* banner = new XboxBanner(
            &controller, [this] { ++done; }, host.get());
        banner->place(host->rect());
        host->show();
        settle();
        return banner;
    }
};

// This runs the real StartupSequence from splash to onboarding. The host is built by hand, not
// with showBanner, so the banner's callback can call sequence.closeXboxBanner().
TEST_F(BannerTest, LeftAloneItClosesAt10Point35AndTheNextStepFollowsAt10Point65) {
    StartupSequence sequence;
    int tours = 0;
    // onboardingDone is false, so closing the banner leads on to onboarding. tours counts the
    // onboardingChanged signals.
    UserDefaults::standard().set(QStringLiteral("onboardingDone"), false);
    AppState appState;
    sequence.attach(RootStores{.appState = &appState});
    QObject::connect(&appState, &AppState::onboardingChanged, [&] { ++tours; });
    host = std::make_unique<QWidget>();
    host->resize(1000, 700);
    auto* banner = new XboxBanner(
        &controller, [&] { sequence.closeXboxBanner(); }, host.get());
    banner->place(host->rect());
    sequence.splashDone(); // shows the banner
    ASSERT_TRUE(sequence.showXboxBanner());
    host->show();
    settle();
    // left() starts at 1.0 and reads 0.3 at 7 s. By 10 s the banner has hidden itself.
    EXPECT_DOUBLE_EQ(banner->left(), 1.0);
    time().advance(7);
    EXPECT_NEAR(banner->left(), 0.3, 1e-9);
    time().advance(3.0);
    EXPECT_FALSE(banner->shown());
    time().advance(0.34);
    // The sequence still reports the banner at 10.34 s and has dropped it by 10.36 s, about 0.35 s
    // after the 10 s close. Onboarding then starts between 10.64 and 10.66 s, 0.3 s after that.
    EXPECT_TRUE(sequence.showXboxBanner());
    time().advance(0.02); // 10.36 s
    EXPECT_FALSE(sequence.showXboxBanner());
    time().advance(0.28); // 10.64 s
    EXPECT_EQ(tours, 0);
    time().advance(0.02);
    EXPECT_EQ(tours, 1);
    EXPECT_TRUE(appState.onboarding());
}

// Got it at 3 s brings done by 3.36 s, 0.35 s later. The following 10 s passes the automatic
// close, and done must stay at 1.
TEST_F(BannerTest, GotItAtThreeSecondsClosesOnce) {
    auto* banner = showBanner();
    time().advance(3);
    banner->findChild<QPushButton*>(QStringLiteral("gotIt"))->click();
    time().advance(0.36);
    EXPECT_EQ(done, 1);
    time().advance(10);
    EXPECT_EQ(done, 1);
}

// Each pass uses a new banner. The six other elements, Menu among them, are swallowed: the banner
// stays up and nothing reaches the screen. Only the closer hides it, removes the overlay handler,
// and brings done 0.35 s later.
TEST_F(BannerTest, AAndBCloseItAndEveryOtherPadEventIsUsedUp) {
    for (PadElement closer : {PadElement::a, PadElement::b}) {
        done = 0;
        reachedScreen.clear();
        auto* banner = showBanner();
        for (PadElement other : {PadElement::x, PadElement::y, PadElement::leftShoulder, PadElement::rightTrigger,
                                 PadElement::dpadUp, PadElement::menu})
            tap(other);
        EXPECT_TRUE(banner->shown());
        EXPECT_TRUE(reachedScreen.isEmpty()); // Menu does not switch to Big Picture
        tap(closer);
        EXPECT_FALSE(banner->shown());
        EXPECT_FALSE(controller.overlayHandler);
        time().advance(0.35);
        EXPECT_EQ(done, 1);
        host.reset();
    }
}

// A FakeBrowser replaces the Browser service for this scope, so the click records exactly one URL
// instead of opening anything. The banner must remain shown.
TEST_F(BannerTest, SeeTheControllerOpensThePageAndTheBannerStays) {
    FakeBrowser browser;
    test::ScopedService<Browser> browserInPlace(browser);
    auto* banner = showBanner();
    banner->findChild<QPushButton*>(QStringLiteral("seeController"))->click();
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened.first().path(), QStringLiteral("/accessories/controllers/xbox-wireless-controller"));
    EXPECT_TRUE(banner->shown());
}

// With no pad plugged in, the status line asks for a connection. Plugging one in updates the text
// in place, without rebuilding the banner.
TEST_F(BannerTest, TheStatusLineFollowsTheControllerAndTheCardItsPlace) {
    pads.unplug(padID);
    auto* banner = showBanner();
    EXPECT_TRUE(banner->statusText().startsWith(QStringLiteral("Connect it over Bluetooth or USB")));
    // At least 270 high, higher where its texts need more lines at this width.
    EXPECT_EQ(banner->geometry().topLeft(), QPoint(40, 70));
    EXPECT_EQ(banner->width(), 920);
    EXPECT_EQ(banner->height(), std::max(270, banner->layout()->heightForWidth(920)));
    const int narrowHeight = banner->height();
    save(QStringLiteral("xbox-banner-no-controller-1000.png"));
    // plugIn returns a new id, which is kept in padID.
    padID = pads.plugIn(FakeControllerService::xboxPad(QStringLiteral("Xbox Series X Controller")));
    EXPECT_EQ(banner->statusText(), QStringLiteral("Connected: Xbox Series X Controller"));
    time().advance(3);
    save(QStringLiteral("xbox-banner-connected-1000.png"));
    host.reset();
    auto* wide = showBanner({1600, 1000});
    EXPECT_EQ(wide->geometry().topLeft(), QPoint(250, 70));
    EXPECT_EQ(wide->width(), 1100);
    EXPECT_LE(wide->height(), narrowHeight) << "no taller where it is wider";
    save(QStringLiteral("xbox-banner-connected-1600.png"));
    setCurrentLanguage(AppLanguage::german);
    host.reset();
    showBanner();
    save(QStringLiteral("xbox-banner-de-1000.png"));
}

// ---- Badge, help button, why-Xbox panel ----------------------------------------------------------------

TEST_F(StartupViewsTest, TheBadgeFullCompactAndHovered) {
    // Both badge forms are 38 high and use their tooltip as the accessible name. The compact width
    // is 4 + 44 + 6 = 54. A FakeBrowser stands in, so the final click on the hovered badge records
    // exactly one opened page.
    FakeBrowser browser;
    test::ScopedService<Browser> browserInPlace(browser);
    for (bool compact : {false, true}) {
        XboxBadge badge(compact);
        badge.resize(badge.sizeHint());
        EXPECT_EQ(badge.height(), 38);
        EXPECT_EQ(badge.accessibleName(), badge.toolTip());
        EXPECT_TRUE(
            test::renderOnDark(badge).save(test::outputDir() + (compact ? QStringLiteral("/xbox-badge-compact.png")
                                                                        : QStringLiteral("/xbox-badge.png"))));
        if (compact) EXPECT_EQ(badge.sizeHint().width(), 4 + 44 + 6);
    }
    XboxBadge hovered(false);
    hovered.resize(hovered.sizeHint());
    // The badge is never shown, so hover is driven by sending a QEnterEvent straight to it rather
    // than moving a mouse.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&hovered, &enter);
    EXPECT_TRUE(hovered.hover());
    EXPECT_TRUE(test::renderOnDark(hovered).save(test::outputDir() + QStringLiteral("/xbox-badge-hovered.png")));
    hovered.click();
    ASSERT_EQ(browser.opened.size(), 1);
}

TEST_F(StartupViewsTest, TheHelpButtonOpensTheGuideOnItsFirstArticleAndTheMenusNotificationClosesIt) {
    AppState appState;
    host = std::make_unique<QWidget>();
    // The host is given the object name RootView before the button is created as its child.
    host->setObjectName(QStringLiteral("RootView"));
    host->resize(1000, 700);
    auto* button = new WhyXboxButton(&appState, host.get());
    host->show();
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Guide: every feature explained"));
    // A click opens a sheet whose content is a GuideCenterView on the "start" article, with an
    // empty query and the why-Xbox panel closed.
    button->click();
    ASSERT_TRUE(button->isOpen());
    ASSERT_TRUE(button->sheet());
    auto* guide = qobject_cast<GuideCenterView*>(button->sheet()->content());
    ASSERT_TRUE(guide);
    EXPECT_EQ(guide->selected(), QStringLiteral("start"));
    EXPECT_TRUE(guide->query().isEmpty());
    EXPECT_FALSE(guide->whyXbox());
    settle();
    save(QStringLiteral("help-guide-sheet-1000.png"));
    // Posting the close-window-menus notification marks the button closed at once. The sheet
    // pointer clears only after settle(), so its teardown is deferred to the event loop.
    NotificationCenter::defaultCenter().post(closeWindowMenusName());
    EXPECT_FALSE(button->isOpen());
    settle();
    EXPECT_FALSE(button->sheet());
}

TEST_F(StartupViewsTest, FaceBadgesAndTheMenuGlyph) {
    // Y gets black text and A gets white, each filled with its buttonColor. Z has no entry and
    // falls back to the grey sRGB 0.56, 0.56, 0.58.
    EXPECT_EQ(faceButtonText(QStringLiteral("Y")), QColor(Qt::black));
    EXPECT_EQ(faceButtonFill(QStringLiteral("Y")), *buttonColor(QStringLiteral("Y")));
    EXPECT_EQ(faceButtonText(QStringLiteral("A")), QColor(Qt::white));
    EXPECT_EQ(faceButtonFill(QStringLiteral("A")), *buttonColor(QStringLiteral("A")));
    EXPECT_EQ(faceButtonFill(QStringLiteral("Z")), sRGBColor(0.56, 0.56, 0.58));
    MenuGlyph glyph(26);
    EXPECT_EQ(glyph.size(), QSize(26, 26));
    // Rendered onto black, the 26 px glyph must be bright at (3, 13) near its left edge and dark
    // at (13, 13), its centre.
    QImage image(26, 26, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    glyph.render(&image);
    EXPECT_GT(image.pixelColor(3, 13).lightness(), 200); // the white disc
    EXPECT_LT(image.pixelColor(13, 13).lightness(), 100); // the dark ≡ in its middle
}

TEST_F(StartupViewsTest, TheWhyXboxPanelIs560WideInEveryLanguage) {
    for (AppLanguage language : {AppLanguage::english, AppLanguage::german}) {
        setCurrentLanguage(language);
        WhyXboxSheet panel;
        // The width is checked after adjustSize in both English and German, so a longer
        // translation must not widen the panel past 560.
        panel.adjustSize();
        EXPECT_EQ(panel.width(), 560);
        QImage image = test::renderOnDark(panel, 0);
        EXPECT_TRUE(image.save(test::outputDir() + QStringLiteral("/why-xbox-%1.png").arg(rawValue(language))));
    }
}

TEST_F(StartupViewsTest, TheGuidesButtonShowsThePanelInAPopover) {
    AppState appState;
    host = std::make_unique<QWidget>();
    host->resize(700, 500);
    auto* guide = new GuideCenterView(&appState, GuideCenterView::startArticle(), host.get());
    guide->resize(700, 500);
    host->show();
    // Turning whyXbox on creates the popover holding a WhyXboxSheet. The same close-menus
    // notification that shuts the help sheet turns it off again.
    guide->setWhyXbox(true);
    ASSERT_TRUE(guide->whyXboxPopover());
    EXPECT_TRUE(guide->whyXboxPopover()->findChild<WhyXboxSheet*>());
    NotificationCenter::defaultCenter().post(closeWindowMenusName());
    EXPECT_FALSE(guide->whyXbox());
}

// ---- Closing overlay ----------------------------------------------------------------------------------

TEST_F(StartupViewsTest, TheClosingTitleCountsUpEveryQuarterSecond) {
    // The clock starts 0.01 s past a whole second, so each advance lands just after a
    // quarter-second step rather than on it. The title keeps three places after the word: no dots
    // at start, one after 0.25 s, three after 0.75 s, with spaces filling the rest.
    time().setNow(Date::fromSecondsSinceReference(800000000.01));
    auto* overlay = show(new QuitOverlay());
    const QString word = localized(QStringLiteral("Closing"));
    EXPECT_EQ(overlay->title(), word + QStringLiteral("   "));
    time().advance(0.25);
    EXPECT_EQ(overlay->title(), word + QStringLiteral(".  "));
    time().advance(0.5);
    EXPECT_EQ(overlay->title(), word + QStringLiteral("..."));
    save(QStringLiteral("quit-overlay-1000.png"));
    resize({1600, 1000});
    save(QStringLiteral("quit-overlay-1600.png"));
}

} // namespace
