/*
 * Tests ConsoleGuide's tips and extraTips against a fixture that swaps the system facts for
 * lambdas over small local tables. Each test sets which emulators are installed, whether the BIOS
 * is present and which set-up problems exist. It then checks the icon, text, action and order of
 * the tips built for a minimal game entry. Controller tips are silenced through per-emulator
 * UserDefaults flags. A second fixture checks WindowReactions' ready-to-play gate against its own
 * facts and the per-console added-tips setting.
 */
#include "launch/ConsoleGuide.h"

#include "app/AppFixture.h"
#include "app/WindowReactions.h"
#include "l10n/Localization.h"
#include "library/GameEntry.h"
#include "platform/TextFormat.h"
#include "support/ScopedService.h"

#include <QHash>
#include <QSet>
#include <gtest/gtest.h>

using namespace quelm;
using ConsoleGuide::Tip;

namespace {

// The emulator integration as the tips see it: a table of names, the emulators "installed", the BIOS
// state and set-up problems; what was opened is recorded.
class ConsoleGuideTest : public test::HomeTest {
protected:
    // f starts from the real systemFacts, so any fact the constructor does not replace keeps its
    // system behaviour. Members are initialised in declaration order, so f exists before
    // factsInPlace is built from it.
    ConsoleGuide::Facts f = ConsoleGuide::systemFacts();
    test::ScopedService<ConsoleGuide::Facts> factsInPlace{f};

    ConsoleGuideTest() {
        // Walks the console's emulators in their listed order and returns the first one present in
        // installed. Its path is built from the display name, so xemu gives
        // "/Applications/xemu.app", the path the set-up problem test expects to be opened.
        f.installedEmulator = [this](const Console& console) -> std::optional<FoundEmulator> {
            for (const QString& id : console.emulators) {
                if (installed.contains(id))
                    return FoundEmulator{id, names.value(id),
                                         QStringLiteral("/Applications/") + names.value(id) + QStringLiteral(".app")};
            }
            // No listed emulator is installed: the guide then falls back to the install tip alone,
            // as the second test shows.
            return std::nullopt;
        };
        // Answers only for ids present in names, so removing an entry from names makes that
        // emulator's name unknown to the guide.
        f.emulatorName = [this](const QString& id) -> std::optional<QString> {
            if (names.contains(id)) return names.value(id);
            return std::nullopt;
        };
        // Every BIOS requirement gets the same answer, so this one flag decides them all, optional
        // ones included.
        f.isBiosInstalled = [this](const BiosReq&) { return biosInstalled; };
        // A problem is keyed by emulator id and returned verbatim, which is why the tip text
        // equals the inserted string.
        f.setupProblem = [this](const QString& id, const Console&) -> std::optional<QString> {
            if (problems.contains(id)) return problems.value(id);
            return std::nullopt;
        };
        // Records the path instead of launching anything, so a test can run a tip's action and
        // inspect what it would open.
        f.openApplication = [this](const QString& path) { opened << path; };
    }

    // Builds an entry with a fresh UUID on each call; the console id and path are the parts the
    // tests vary.
    static GameEntry game(const char* console, const char* path) {
        GameEntry g;
        g.id = QUuid::createUuid();
        g.title = QStringLiteral("Game");
        g.consoleID = QString::fromLatin1(console);
        g.path = QString::fromLatin1(path);
        return g;
    }
    // Reduces a tip list to its icon names, which identify the kind of each tip and make whole
    // lists easy to compare.
    static QStringList icons(const QList<Tip>& tips) {
        QStringList list;
        for (const Tip& t : tips) list << t.icon;
        return list;
    }

    // Display names for the emulator ids, used both in tip texts and in the fake application
    // paths.
    QHash<QString, QString> names{{QStringLiteral("pcsx2"), QStringLiteral("PCSX2")},
                                  {QStringLiteral("cemu"), QStringLiteral("Cemu")},
                                  {QStringLiteral("azahar"), QStringLiteral("Azahar")},
                                  {QStringLiteral("shadps4"), QStringLiteral("shadPS4")},
                                  {QStringLiteral("duckstation"), QStringLiteral("DuckStation")},
                                  {QStringLiteral("dolphin"), QStringLiteral("Dolphin")},
                                  {QStringLiteral("xemu"), QStringLiteral("xemu")},
                                  {QStringLiteral("rpcs3"), QStringLiteral("RPCS3")}};
    // Starts empty, so every emulator counts as absent until a test adds its id.
    QSet<QString> installed;
    // Defaults to present, so only tests that clear it see BIOS tips.
    bool biosInstalled = true;
    QHash<QString, QString> problems;
    QStringList opened;
};

// The list mixes a native console, two consoles with no emulator flow and an unknown id; each must
// yield an empty list.
TEST_F(ConsoleGuideTest, ConsolesNotPlayedInAnEmulatorGiveNoTips) {
    for (const char* console : {"native", "switch", "x360", "nonsense"}) {
        EXPECT_TRUE(ConsoleGuide::tips(game(console, "/g/a.app")).isEmpty()) << console;
    }
}

// The BIOS is cleared on purpose: a missing emulator must hide the BIOS tip, leaving one
// actionless install tip.
TEST_F(ConsoleGuideTest, WithoutAnEmulatorOnlyTheInstallTipEvenWithTheBiosMissing) {
    biosInstalled = false;
    const QList<Tip> tips = ConsoleGuide::tips(game("ps2", "/g/ico.iso"));
    ASSERT_EQ(tips.size(), 1);
    EXPECT_EQ(tips[0].icon, QStringLiteral("arrow.down.app.fill"));
    EXPECT_EQ(tips[0].text, QStringLiteral("Install PCSX2 first: its button is in the Essentials tab."));
    EXPECT_FALSE(tips[0].action);

    names.remove(QStringLiteral("pcsx2")); // not in the table: an empty name
    EXPECT_EQ(ConsoleGuide::tips(game("ps2", "/g/ico.iso"))[0].text,
              QStringLiteral("Install  first: its button is in the Essentials tab."));
}

// PCSX2 is installed and the BIOS is missing, so the BIOS tip is the only one; once the BIOS is
// back, the list is empty.
TEST_F(ConsoleGuideTest, APCSX2GameWithTheBiosMissingGetsExactlyTheBiosTip) {
    installed << QStringLiteral("pcsx2");
    biosInstalled = false;
    const QList<Tip> tips = ConsoleGuide::tips(game("ps2", "/g/ico.iso"));
    ASSERT_EQ(tips.size(), 1); // set up automatically: no controller tip
    EXPECT_EQ(tips[0].icon, QStringLiteral("cpu.fill"));
    EXPECT_EQ(
        tips[0].text,
        QStringLiteral(
            "PS2 BIOS is missing: drop it on the PlayStation 2 page (Consoles tab). Without it, no game starts."));
    biosInstalled = true;
    EXPECT_TRUE(ConsoleGuide::tips(game("ps2", "/g/ico.iso")).isEmpty());
}

// ps4 is served by shadPS4, whose BIOS is optional, so the cpu tip stays out even with the BIOS
// flag false.
TEST_F(ConsoleGuideTest, AnOptionalBiosIsNeverAsked) {
    installed << QStringLiteral("shadps4");
    biosInstalled = false;
    EXPECT_FALSE(icons(ConsoleGuide::tips(game("ps4", "/g/eboot.bin"))).contains(QStringLiteral("cpu.fill")));
}

// The problem tip carries an "Open xemu" action; running it must reach openApplication with the
// fake install path.
TEST_F(ConsoleGuideTest, ASetupProblemComesAsItIsWithAnOpenAction) {
    installed << QStringLiteral("xemu");
    problems.insert(QStringLiteral("xemu"), QStringLiteral("xemu needs its BIOS."));
    const QList<Tip> tips = ConsoleGuide::tips(game("xbox", "/g/halo.iso"));
    ASSERT_EQ(tips.size(), 1); // xemu finds the controller itself; its BIOS is there
    EXPECT_EQ(tips[0].icon, QStringLiteral("wrench.and.screwdriver.fill"));
    EXPECT_EQ(tips[0].text, QStringLiteral("xemu needs its BIOS."));
    ASSERT_TRUE(tips[0].action);
    EXPECT_EQ(tips[0].action->title, QStringLiteral("Open xemu"));
    tips[0].action->run();
    EXPECT_EQ(opened, QStringList{QStringLiteral("/Applications/xemu.app")});
}

// Dolphin needs manual controller set-up, so a GameCube game gets exactly one controller tip, with
// an action to open Dolphin.
TEST_F(ConsoleGuideTest, TheControllerTipFollowsTheSetupKindAndTheTwoFlags) {
    installed << QStringLiteral("dolphin");
    const GameEntry gc = game("gc", "/g/zelda.rvz");
    QList<Tip> tips = ConsoleGuide::tips(gc);
    ASSERT_EQ(icons(tips), QStringList{QStringLiteral("gamecontroller.fill")});
    EXPECT_EQ(tips[0].text,
              QStringLiteral("Dolphin doesn't find your controller by itself: set it up once (about 2 minutes). "
                             "Quelm shows you how when you press Play."));
    ASSERT_TRUE(tips[0].action);
    EXPECT_EQ(tips[0].action->title, QStringLiteral("Open Dolphin"));

    // Either flag alone suppresses the tip. Both are keyed by emulator id, so the Wii game is
    // covered too. Each flag is removed before the next one is tried.
    for (const char* flag : {"controllerConfigured.dolphin", "hideControllerNotice.dolphin"}) {
        UserDefaults::standard().set(QString::fromLatin1(flag), true);
        EXPECT_TRUE(ConsoleGuide::tips(gc).isEmpty()) << flag;
        EXPECT_TRUE(ConsoleGuide::tips(game("wii", "/g/other.wbfs")).isEmpty()) << flag; // every game of Dolphin
        UserDefaults::standard().remove(QString::fromLatin1(flag));
    }
    // With both flags gone, the tip comes back, so neither flag leaked out of the loop.
    EXPECT_EQ(ConsoleGuide::tips(gc).size(), 1);
}

// Marking Cemu's controller as configured leaves the key tip as the only one that can appear.
TEST_F(ConsoleGuideTest, TheWiiUKeyTipOnlyForWudAndWuxInAnyCase) {
    installed << QStringLiteral("cemu");
    UserDefaults::standard().set(QStringLiteral("controllerConfigured.cemu"), true);
    // A .wua file gets no tip at all.
    EXPECT_TRUE(ConsoleGuide::tips(game("wiiu", "/g/mk8.wua")).isEmpty());
    // The extension check ignores case: .wud, .WUD and .Wux all get the key tip.
    for (const char* path : {"/g/mk8.wud", "/g/MK8.WUD", "/g/mk8.Wux"}) {
        const QList<Tip> tips = ConsoleGuide::tips(game("wiiu", path));
        ASSERT_EQ(icons(tips), QStringList{QStringLiteral("key.fill")}) << path;
        EXPECT_EQ(
            tips[0].text,
            QStringLiteral(
                "This game is in .wud / .wux: Cemu also needs its key in keys.txt. A .wua file doesn't need any."));
    }
}

// The controller flag removes Azahar's controller tip, so the decryption tip is left alone; it has
// no action.
TEST_F(ConsoleGuideTest, A3DSGameAlwaysCarriesTheDecryptedCopyTip) {
    installed << QStringLiteral("azahar");
    UserDefaults::standard().set(QStringLiteral("controllerConfigured.azahar"), true);
    const QList<Tip> tips = ConsoleGuide::tips(game("3ds", "/g/pokemon.3ds"));
    ASSERT_EQ(icons(tips), QStringList{QStringLiteral("lock.open.fill")});
    EXPECT_EQ(tips[0].text,
              QStringLiteral("3DS games must be decrypted copies of your own cartridges, or Azahar won't start them."));
    EXPECT_FALSE(tips[0].action);
}

// All three conditions hold at once, and the tips must come in the order BIOS, set-up problem,
// controller.
TEST_F(ConsoleGuideTest, TheChecklistKeepsItsOrder) {
    installed << QStringLiteral("rpcs3");
    biosInstalled = false;
    problems.insert(QStringLiteral("rpcs3"), QStringLiteral("Not ready."));
    EXPECT_EQ(icons(ConsoleGuide::tips(game("ps3", "/g/EBOOT.BIN"))),
              (QStringList{QStringLiteral("cpu.fill"), QStringLiteral("wrench.and.screwdriver.fill"),
                           QStringLiteral("gamecontroller.fill")}));
}

// In French the template containing %@ is translated first and then filled with "Dolphin". The
// EXPECT_NE proves the translation differs from English, so the equality is not met trivially.
TEST_F(ConsoleGuideTest, TipsAreTranslatedBeforeTheyAreFilled) {
    installed << QStringLiteral("dolphin");
    setCurrentLanguage(AppLanguage::french);
    const QList<Tip> tips = ConsoleGuide::tips(game("gc", "/g/zelda.rvz"));
    ASSERT_EQ(tips.size(), 1);
    EXPECT_TRUE(tips[0].text.startsWith(QStringLiteral("Dolphin ")));
    EXPECT_EQ(tips[0].text,
              format(localized(QStringLiteral("%@ doesn't find your controller by itself: set it up once (about 2 "
                                              "minutes). Quelm shows you how when you press Play.")),
                     QStringLiteral("Dolphin")));
    EXPECT_NE(localized(QStringLiteral("%@ doesn't find your controller by itself: set it up once (about 2 minutes). "
                                       "Quelm shows you how when you press Play.")),
              QStringLiteral("%@ doesn't find your controller by itself: set it up once (about 2 minutes). Quelm shows "
                             "you how when you press Play."));
    // Restores English so later tests compare against English texts.
    setCurrentLanguage(AppLanguage::english);
}

// extraTips depends on the installed emulator. shadPS4 and Cemu each give an update/DLC tip and a
// no-save-states tip. RPCS3 gives only the DLC tip. DuckStation gives none, and neither does an
// emulator that is not installed or an unknown console. None of these tips has an action.
TEST_F(ConsoleGuideTest, ExtraTipsByEmulator) {
    installed << QStringLiteral("shadps4") << QStringLiteral("cemu") << QStringLiteral("duckstation")
              << QStringLiteral("rpcs3");
    const QList<Tip> ps4 = ConsoleGuide::extraTips(game("ps4", "/g/eboot.bin"));
    ASSERT_EQ(ps4.size(), 2);
    EXPECT_EQ(ps4[0].icon, QStringLiteral("shippingbox.fill"));
    EXPECT_EQ(ps4[0].text, QStringLiteral("Got its update or DLC? Drop them on the game's page (“Updates & DLC”) or on "
                                          "the console's page: Quelm installs them."));
    EXPECT_EQ(ps4[1].icon, QStringLiteral("square.and.arrow.down"));
    EXPECT_EQ(ps4[1].text, QStringLiteral("shadPS4 has no save states: save in the game, like on the console."));

    const QList<Tip> wiiu = ConsoleGuide::extraTips(game("wiiu", "/g/mk8.wua"));
    ASSERT_EQ(wiiu.size(), 2);
    EXPECT_EQ(
        wiiu[0].text,
        QStringLiteral("Got its update or DLC? The game's page (“Updates & DLC”) shows how to add them in Cemu."));
    EXPECT_EQ(wiiu[1].text, QStringLiteral("Cemu has no save states: save in the game, like on the console."));

    const QList<Tip> ps3 = ConsoleGuide::extraTips(game("ps3", "/g/EBOOT.BIN"));
    ASSERT_EQ(ps3.size(), 1);
    EXPECT_TRUE(ps3[0].text.endsWith(QStringLiteral("add them in RPCS3.")));

    EXPECT_TRUE(ConsoleGuide::extraTips(game("psx", "/g/ff7.cue")).isEmpty());
    for (const Tip& t : ps4 + wiiu + ps3) EXPECT_FALSE(t.action);
    EXPECT_TRUE(ConsoleGuide::extraTips(game("gc", "/g/zelda.rvz")).isEmpty()); // Dolphin is not installed
    EXPECT_TRUE(ConsoleGuide::extraTips(game("nonsense", "/g/x")).isEmpty());
}

// Two calls for the same game must give different tip ids, so tips are not cached between calls.
TEST_F(ConsoleGuideTest, EveryListIsBuiltAfreshWithNewIds) {
    installed << QStringLiteral("azahar");
    const QUuid first = ConsoleGuide::tips(game("3ds", "/g/a.3ds"))[0].id;
    EXPECT_NE(ConsoleGuide::tips(game("3ds", "/g/a.3ds"))[0].id, first);
}

// The ready-to-play gate over the real tips, with the added-tips setting.
class ReadyToPlayTipsTest : public test::AppTest {};

// No emulator is installed, so the ps2 game gets the install tip and the gate opens. Setting
// hideAddedTips.ps2 closes it. A native game has no tips, so the gate stays closed.
TEST_F(ReadyToPlayTipsTest, TheSheetOpensOnlyWithTipsAndWithoutTheAddedTipsSetting) {
    makeStores();
    ConsoleGuide::Facts facts = ConsoleGuide::systemFacts();
    facts.installedEmulator = [](const Console&) { return std::nullopt; };
    facts.emulatorName = [](const QString&) { return std::optional<QString>(QStringLiteral("PCSX2")); };
    test::ScopedService<ConsoleGuide::Facts> factsInPlace{facts};
    StartupSequence sequence;
    WindowReactions reactions(stores(), &sequence);
    GameEntry ps2;
    ps2.id = QUuid::createUuid();
    ps2.consoleID = QStringLiteral("ps2");
    ps2.path = QStringLiteral("/g/ico.iso");
    library->setJustAdded(ps2);
    EXPECT_TRUE(reactions.readyToPlayGame()); // the install tip
    UserDefaults::standard().set(QStringLiteral("hideAddedTips.ps2"), true);
    EXPECT_FALSE(reactions.readyToPlayGame());

    GameEntry app;
    app.id = QUuid::createUuid();
    app.consoleID = QStringLiteral("native");
    app.path = QStringLiteral("/Applications/Game.app");
    library->setJustAdded(app);
    EXPECT_FALSE(reactions.readyToPlayGame()); // a native game has no tips
}

} // namespace
