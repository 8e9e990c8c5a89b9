// The guide menu's pad table, its items, going back to the program and the settings-menu search.

#include "guide/EmulatorMenus.h"
#include "guide/GameProcess.h"
#include "guide/GuideModelFixture.h"
#include "platform/UserDefaults.h"
#include "support/fakes/ScopedWaitRecorder.h"

using namespace quelm;
using namespace quelm::test;

namespace {

// An AppWindows whose program never becomes active, counting its attempts.
class StubbornAppWindows final : public AppWindows {
public:
    Window* mainWindow() override { return nullptr; }
    bool anyPopoverVisible() const override { return false; }
    bool isActive() const override { return false; }
    // Each activation is counted. Because isActive stays false, the guide never sees its attempt
    // succeed and keeps retrying until its limit.
    void activateIgnoringOtherApps() override { ++attempts; }
    int presentationOptions() const override { return 0; }
    void setPresentationOptions(int) override {}
    int attempts = 0;
};

class GuideMenuTest : public GuideModelTest {
protected:
    // Starts the PCSX2 game and presses the chord, so the guide's panel is open over it before the
    // test begins.
    RunningGame openOverPCSX2() {
        RunningGame ico = playPCSX2();
        chord();
        return ico;
    }
};

// The menu has rows 0 to 7. Up from 0 wraps to 7 and down from 7 wraps to 0, while left and right
// leave the selection unchanged.
TEST_F(GuideMenuTest, UpAndDownWrapAroundTheEightRows) {
    openOverPCSX2();
    guide.handlePad(PadEvent::up);
    EXPECT_EQ(guide.selection(), 7);
    guide.handlePad(PadEvent::down);
    EXPECT_EQ(guide.selection(), 0);
    guide.handlePad(PadEvent::left);
    guide.handlePad(PadEvent::right);
    EXPECT_EQ(guide.selection(), 0);
}

// Four presses of down from Resume (row 0) reach row 4, Game info.
TEST_F(GuideMenuTest, PagesAnswerTheirEvents) {
    openOverPCSX2();
    guide.handlePad(PadEvent::down);
    guide.handlePad(PadEvent::down);
    guide.handlePad(PadEvent::down);
    guide.handlePad(PadEvent::down); // Game info
    guide.handlePad(PadEvent::confirm);
    EXPECT_EQ(guide.page(), GuidePage::info);
    guide.handlePad(PadEvent::confirm); // nothing on the info page
    EXPECT_EQ(guide.page(), GuidePage::info);
    guide.handlePad(PadEvent::back);
    EXPECT_EQ(guide.page(), GuidePage::menu);

    guide.activate(GuideItem::settings);
    EXPECT_EQ(guide.page(), GuidePage::settings);
    // On the settings page, repeated presses are gathered into one pulse with a count, here left
    // twice.
    guide.handlePad(PadEvent::left);
    guide.handlePad(PadEvent::left);
    EXPECT_EQ(guide.settingsPad(), (PadPulse{PadEvent::left, 2}));
    // The menu press returns to the menu page without closing the panel.
    guide.handlePad(PadEvent::menu);
    EXPECT_EQ(guide.page(), GuidePage::menu);
    EXPECT_TRUE(panelShown());
}

// Row 7 is the quit item. The first confirm only arms confirmQuit, and any other press (moving,
// going back) disarms it.
TEST_F(GuideMenuTest, QuitNeedsTwoPressesAndAnythingBetweenCancelsIt) {
    const RunningGame ico = openOverPCSX2();
    guide.setSelection(7);
    guide.handlePad(PadEvent::confirm);
    EXPECT_TRUE(guide.confirmQuit());
    guide.handlePad(PadEvent::down);
    guide.handlePad(PadEvent::up);
    EXPECT_FALSE(guide.confirmQuit());
    guide.handlePad(PadEvent::confirm);
    EXPECT_TRUE(guide.confirmQuit());
    guide.handlePad(PadEvent::back); // cancels, the panel stays
    EXPECT_FALSE(guide.confirmQuit());
    EXPECT_TRUE(panelShown());
    EXPECT_TRUE(apps.terminated.isEmpty());

    // The second confirm quits. The game is resumed at 0.05 s and termination is requested 0.8 s
    // after that. At 0.84 s nothing is terminated yet; 0.02 s more passes 0.85 s.
    guide.handlePad(PadEvent::confirm);
    guide.handlePad(PadEvent::confirm);
    clock.scheduler.advance(0.05 + 0.79); // resumed, then the request 0.8 s later
    EXPECT_TRUE(apps.terminated.isEmpty());
    EXPECT_TRUE(panelShown()) << "the panel shows the closing game meanwhile";
    clock.scheduler.advance(0.02);
    EXPECT_EQ(apps.terminated, QList<RunningApp>{ico.app});
    EXPECT_FALSE(panelShown());
}

// With no game open under the guide, an item does not change the page.
TEST_F(GuideMenuTest, ItemsDoNothingWithoutASession) {
    guide.activate(GuideItem::info);
    EXPECT_EQ(guide.page(), GuidePage::menu);
}

// Confirming stores a flag keyed by the emulator's name ("controllerConfigured.pcsx2") and closes
// the guide. After 0.2 s the panel is gone and the game is no longer paused.
TEST_F(GuideMenuTest, TheControllerPageRecordsTheSetUpAndResumes) {
    const RunningGame ico = openOverPCSX2();
    guide.setPage(GuidePage::controller);
    guide.handlePad(PadEvent::confirm);
    EXPECT_TRUE(UserDefaults::standard().boolValue(QStringLiteral("controllerConfigured.pcsx2")));
    clock.scheduler.advance(0.05 + 0.15);
    EXPECT_FALSE(panelShown());
    EXPECT_FALSE(pause.paused.contains(ico.pid()));
}

// The details press looks for a settings item in the emulator's menus. The fake application has
// none, so Command+comma is typed instead. waitUntilIdle lets the background menu search finish
// before the keystrokes are checked.
TEST_F(GuideMenuTest, TheControllerPageOpensTheEmulatorsSettingsWithItsShortcutWhenNoMenuMatches) {
    ScopedWaitRecorder waits;
    const RunningGame ico = openOverPCSX2();
    guide.setPage(GuidePage::controller);
    guide.handlePad(PadEvent::details);
    clock.scheduler.advance(0.05 + 0.15);
    Background::waitUntilIdle();
    EXPECT_EQ(keyboard.events, GameProcess::keyStrokes(Keys::comma, Keys::commandFlag));
}

// The first attempt comes at 0.15 s and later ones every 0.25 s: eight more by 2.15 s make 9. Ten
// more seconds add only one, because the attempts stop at ten.
TEST_F(GuideMenuTest, GoingBackToTheProgramTriesTenTimes) {
    StubbornAppWindows stubborn;
    ScopedService<AppWindows> inPlace{stubborn};
    guide.returnToApp();
    clock.scheduler.advance(0.15);
    EXPECT_EQ(stubborn.attempts, 1);
    clock.scheduler.advance(0.25 * 8);
    EXPECT_EQ(stubborn.attempts, 9);
    clock.scheduler.advance(10);
    EXPECT_EQ(stubborn.attempts, 10);
}

// A title matches only when it starts with a known prefix that includes its ellipsis. A bare
// "Settings" fails, and so does "Show Settings…", whose prefix is not at the start.
TEST_F(GuideMenuTest, SettingsMenuTitlesMatchByPrefix) {
    struct Case {
        QString title;
        bool found;
    } cases[] = {
        {QStringLiteral("Settings…"), true},       {QStringLiteral("Preferences..."), true},
        {QStringLiteral("Réglages…"), true},       {QStringLiteral("Configure Controllers"), true},
        {QStringLiteral("Configuration"), true},   {QStringLiteral("Settings"), false},
        {QStringLiteral("Show Settings…"), false},
    };
    for (const Case& c : cases) {
        // Builds a bar with one menu holding one item, so a match must return exactly that item
        // and anything else counts as not found.
        auto bar = FakeAXElement::make(QStringLiteral("AXMenuBar"));
        auto menu = bar->add(FakeAXElement::make(QStringLiteral("AXMenuBarItem"), QStringLiteral("App")));
        auto item = menu->add(FakeAXElement::make(QStringLiteral("AXMenuItem"), c.title));
        EXPECT_EQ(EmulatorMenus::findMenuItem(bar, 0, EmulatorMenus::settingsMenuPrefixes()) == item, c.found)
            << c.title.toStdString();
    }
    EXPECT_EQ(EmulatorMenus::settingsMenuPrefixes().size(), 9);
}

} // namespace
