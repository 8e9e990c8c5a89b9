/*
 * Checks how ControllerSetup::guide turns a game into a guide, and how guideLook turns that guide
 * into card and panel texts and flags. English is the language, and three emulator ids are
 * reported as found. The tick is stored in user defaults under one key per emulator, so the tests
 * set or read the controllerConfigured key directly. The file also covers toggleConfigured and the
 * step numbering shown in the card and the tiles.
 */
#include "emulators/ControllerGuideLook.h"

#include "l10n/Localization.h"
#include "platform/UserDefaults.h"
#include "support/ScopedFoundEmulators.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace quelm {
namespace {

using ControllerSetup::GameGuide;

// Builds a game with a fresh id and a fixed title, so only the console and the path vary between
// cases.
GameEntry gameOf(const char* console, const char* path = "/games/game.iso") {
    GameEntry game;
    game.id = QUuid::createUuid();
    game.title = QStringLiteral("Game");
    game.consoleID = QString::fromLatin1(console);
    game.path = QString::fromLatin1(path);
    return game;
}

class ControllerLookTest : public test::HomeTest {
protected:
    void SetUp() override { setCurrentLanguage(AppLanguage::english); }
    // Only these three ids count as found, so a console whose emulator is anything else gets no
    // guide.
    test::ScopedFoundEmulators found{{QStringLiteral("pcsx2"), QStringLiteral("shadps4"), QStringLiteral("rpcs3")}};
};

// Each kind of emulator, and the manual one before and after the tick, as the card and the panel say it.
TEST_F(ControllerLookTest, TextsAndPartsFollowTheKindOfSetUp) {
    struct Case {
        const char* name;
        const char* console;
        const char* path;
        bool ticked;
        bool ready;
        const char* subtitle;
        const char* chip;
        const char* title;
        bool cardOpen;
        bool trailing;
        bool panelOpen;
    };
    const Case cases[] = {
        {"written", "ps2", "/g/a.iso", false, true, "Works by itself with pcsx2", "Works by itself with pcsx2",
         "Your controller is ready", false, false, false},
        {"detected", "ps4", "/g/CUSA1/eboot.bin", false, true, "Works by itself with shadps4",
         "Works by itself with shadps4", "Your controller is ready", false, false, false},
        {"native", "switch", "/Applications/Game.app", false, true, "Works by itself with Native app, no emulator",
         "Works by itself with Native app, no emulator", "Your controller is ready", false, false, false},
        {"manual", "ps3", "/g/b.iso", false, false, "To set up once in rpcs3", "To set up once in rpcs3",
         "Set up your controller", true, true, true},
        {"ticked", "ps3", "/g/b.iso", true, true, "You've already set up your controller",
         "Your controller is already set up", "Your controller is ready", false, true, false},
    };
    for (const Case& c : cases) {
        // Each case stores the rpcs3 tick first. The manual and ticked rows share console and path
        // and differ only by it: ticking turns ready on, swaps the texts and hides both open
        // buttons.
        UserDefaults::standard().set(QStringLiteral("controllerConfigured.rpcs3"), c.ticked);
        const auto guide = ControllerSetup::guide(gameOf(c.console, c.path));
        ASSERT_TRUE(guide) << c.name;
        const auto look = ControllerSetup::guideLook(*guide);
        EXPECT_EQ(look.ready, c.ready) << c.name;
        EXPECT_EQ(look.cardSubtitle, QString::fromUtf8(c.subtitle)) << c.name;
        EXPECT_EQ(look.panelChip, QString::fromUtf8(c.chip)) << c.name;
        EXPECT_EQ(look.panelTitle, QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(look.cardOpenButton, c.cardOpen) << c.name;
        EXPECT_EQ(look.panelTrailing, c.trailing) << c.name;
        EXPECT_EQ(look.panelOpenButton, c.panelOpen) << c.name;
    }
}

TEST_F(ControllerLookTest, NoGuideForAnUnknownConsoleOrAMissingEmulator) {
    EXPECT_FALSE(ControllerSetup::guide(gameOf("nope")));
    EXPECT_FALSE(ControllerSetup::guide(gameOf("gc"))); // dolphin is not installed
}

TEST_F(ControllerLookTest, TheTickStoresTheOppositeOfWhatIsShownForTheWholeEmulator) {
    const GameEntry one = gameOf("ps3", "/g/one.iso");
    const GameEntry two = gameOf("ps3", "/g/two.iso");
    // The tick belongs to the emulator, not the game: toggling through game one's guide shows up
    // as configured in game two's guide.
    ControllerSetup::toggleConfigured(*ControllerSetup::guide(one));
    EXPECT_TRUE(UserDefaults::standard().boolValue(QStringLiteral("controllerConfigured.rpcs3")));
    EXPECT_TRUE(ControllerSetup::guide(two)->configured);
    // A view still showing the old state writes the opposite of what it shows, not a flip of the store.
    GameGuide stale = *ControllerSetup::guide(one);
    // This view shows unconfigured while the store says configured. Toggling it writes true, the
    // opposite of what it shows, so the store keeps true.
    stale.configured = false;
    ControllerSetup::toggleConfigured(stale);
    EXPECT_TRUE(ControllerSetup::guide(two)->configured);
    // A fresh guide shows configured, so its toggle stores false, which game one then reads.
    ControllerSetup::toggleConfigured(*ControllerSetup::guide(two));
    EXPECT_FALSE(ControllerSetup::guide(one)->configured);
    // A native guide has no emulator to mark.
    const auto before = UserDefaults::standard().dictionaryRepresentation();
    ControllerSetup::toggleConfigured(*ControllerSetup::guide(gameOf("switch2")));
    EXPECT_EQ(UserDefaults::standard().dictionaryRepresentation(), before);
}

TEST(ControllerStepNumberTest, PlainInTheCardPaddedInTheTiles) {
    // stepNumber takes a zero-based index and shows it plus one. The padded form adds a leading
    // zero only below ten: 0 gives 01, while 9 gives 10 either way.
    EXPECT_EQ(ControllerSetup::stepNumber(0, false), QStringLiteral("1"));
    EXPECT_EQ(ControllerSetup::stepNumber(0, true), QStringLiteral("01"));
    EXPECT_EQ(ControllerSetup::stepNumber(9, false), QStringLiteral("10"));
    EXPECT_EQ(ControllerSetup::stepNumber(9, true), QStringLiteral("10"));
}

} // namespace
} // namespace quelm
