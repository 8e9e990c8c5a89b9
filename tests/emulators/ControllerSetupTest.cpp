/*
 * Tests ControllerSetup in several areas: writing pad bindings into the pcsx2 and duckstation INI
 * files, the conditions that gate that write, and pad detection through the controller service. It
 * also covers the per-emulator tables of files, steps and hints, guides for games, opening
 * emulators and clearing reminder settings. The ControllerTest fixture installs a copy of the real
 * emulator lookup and a fake controller service, sets English and plugs in one Xbox pad. With that
 * setup, the config file's presence decides whether an automatic apply can write. Golden cases
 * compare the edited file with a stored after file and check the backup.
 */
#include "Golden.h"

#include "emulators/ControllerSetup.h"
#include "emulators/EmulatorLookup.h"
#include "l10n/Localization.h"
#include "platform/Controllers.h"
#include "platform/UserDefaults.h"
#include "support/ScopedService.h"
#include "support/fakes/FakeControllers.h"

#include <QDirIterator>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace quelm {
namespace {

using namespace test;

class ControllerTest : public test::HomeTest {
protected:
    // Tests change members of this copy, such as installedEmulator or appPath, after construction
    // and expect ControllerSetup to see the change through the scoped service.
    Emulators::Lookup emulators = Emulators::programLookup();
    ScopedService<Emulators::Lookup> emulatorsInPlace{emulators};
    // Fake pads that the tests plug in and unplug; padsInPlace puts it in place of the controller
    // service.
    FakeControllerService pads;
    ScopedService<ControllerService> padsInPlace{pads};

    void SetUp() override {
        setCurrentLanguage(AppLanguage::english);
        // One Xbox pad by default; tests that need other pads call connectPads again.
        connectPads({s("Xbox Wireless Controller")});
    }
    // Unplugs every pad, then plugs in one of each vendor name, in order.
    void connectPads(const QStringList& names) {
        for (const ControllerInfo& pad : pads.controllers()) pads.unplug(pad.id);
        for (const QString& name : names) {
            ControllerInfo pad;
            pad.vendorName = name;
            pads.plugIn(pad);
        }
    }
    // Dereferencing without a check relies on configFile returning a path for these two ids, as
    // the table test confirms.
    QString pcsx2() const { return *ControllerSetup::configFile(s("pcsx2")); }
    QString duckstation() const { return *ControllerSetup::configFile(s("duckstation")); }
};

// ---- Bindings written into PCSX2 and DuckStation, as golden files ----

struct BindingCase {
    // Golden folder under bindings/ and the emulator id whose config file is edited.
    const char* folder;
    const char* emulator;
};

class BindingsGolden : public ControllerTest, public ::testing::WithParamInterface<BindingCase> {};

TEST_P(BindingsGolden, FirstLaunchBacksUpAndMergesSecondWritesNothing) {
    const BindingCase& c = GetParam();
    const QString dir = s("bindings/") + s(c.folder);
    const QByteArray before = golden(dir + s("/before.ini"));
    const QString path = *ControllerSetup::configFile(s(c.emulator));
    writeFile(path, before);

    // The first call merges the pad bindings and saves the untouched original text as the backup.
    EXPECT_TRUE(ControllerSetup::applyXboxBindings(s(c.emulator)));
    expectGolden(readFile(path), dir + s("/after.ini"));
    EXPECT_EQ(readFile(path + s(".vuzedeza-backup")), before);

    // Second launch: nothing to change, nothing written, the backup stays the text of the first edit.
    const QDateTime modified = QFileInfo(path).lastModified();
    // The backup is overwritten with marker text. This shows that the second call rewrites neither
    // the backup nor the config file, whose time must stay the same.
    writeFile(path + s(".vuzedeza-backup"), "kept");
    EXPECT_TRUE(ControllerSetup::applyXboxBindings(s(c.emulator)));
    EXPECT_EQ(QFileInfo(path).lastModified(), modified);
    EXPECT_EQ(readFile(path + s(".vuzedeza-backup")), QByteArray("kept"));
}

INSTANTIATE_TEST_SUITE_P(Files, BindingsGolden,
                         ::testing::Values(BindingCase{"present", "pcsx2"},
                                           BindingCase{"missing-section", "duckstation"},
                                           BindingCase{"duplicate-keys", "pcsx2"}, BindingCase{"crlf", "duckstation"}),
                         [](const ::testing::TestParamInfo<BindingCase>& info) {
                             // Same renaming as the other suites: duplicate-keys becomes
                             // duplicatekeys.
                             QString n = s(info.param.folder);
                             n.remove(QLatin1Char('-'));
                             return n.toStdString();
                         });

QStringList filesUnder(const QString& folder) {
    QStringList out;
    // Lists every file in all subfolders, hidden ones included, so a stray write anywhere is
    // caught.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) out << it.next();
    return out;
}

TEST_F(ControllerTest, AMissingFileIsNeverCreated) {
    // With no config file present, the call returns false for both automatic emulators.
    EXPECT_FALSE(ControllerSetup::applyXboxBindings(s("pcsx2")));
    EXPECT_FALSE(ControllerSetup::applyXboxBindings(s("duckstation")));
    // Other settings of the user defaults aside, nothing is written under the home folder.
    for (const QString& f : filesUnder(home.path()))
        EXPECT_TRUE(f.contains(s("/Library/Preferences/"))) << f.toStdString();
}

TEST_F(ControllerTest, NothingIsTouchedUnlessEveryConditionHolds) {
    const QByteArray before = golden(s("bindings/present/before.ini"));
    writeFile(pcsx2(), before);
    struct Case {
        const char* why;
        QStringList pads;
        QVariant setting;
        const char* emulator;
    };
    // Each row breaks one condition while the pcsx2 file exists: no pad, only non-Xbox names, the
    // setting stored as false, an emulator without automatic setup, and a manual one. None may
    // change the file or create a backup.
    const Case cases[] = {
        {"no controller", {}, QVariant(), "pcsx2"},
        {"not an Xbox controller", {s("Wireless Controller"), s("")}, QVariant(), "pcsx2"},
        {"setting off", {s("Xbox Wireless Controller")}, QVariant(false), "pcsx2"},
        {"not an automatic emulator", {s("Xbox Wireless Controller")}, QVariant(), "flycast"},
        {"manual emulator", {s("Xbox Wireless Controller")}, QVariant(), "dolphin"},
    };
    for (const Case& c : cases) {
        connectPads(c.pads);
        UserDefaults::standard().set(s("autoXboxSetup"), c.setting);
        EXPECT_FALSE(ControllerSetup::applyXboxBindings(s(c.emulator))) << c.why;
        EXPECT_EQ(readFile(pcsx2()), before) << c.why;
        EXPECT_FALSE(QFileInfo::exists(pcsx2() + s(".vuzedeza-backup"))) << c.why;
    }
}

TEST_F(ControllerTest, TheSettingCountsAsOnUnlessStoredAsFalse) {
    // Only a stored boolean false turns the setting off: no value, any text and the integer zero
    // all count as on.
    EXPECT_TRUE(ControllerSetup::autoXboxSetup());
    UserDefaults::standard().set(s("autoXboxSetup"), s("no"));
    EXPECT_TRUE(ControllerSetup::autoXboxSetup());
    UserDefaults::standard().set(s("autoXboxSetup"), qint64(0));
    EXPECT_TRUE(ControllerSetup::autoXboxSetup());
    UserDefaults::standard().set(s("autoXboxSetup"), false);
    EXPECT_FALSE(ControllerSetup::autoXboxSetup());
    UserDefaults::standard().set(s("autoXboxSetup"), true);
    EXPECT_TRUE(ControllerSetup::autoXboxSetup());

    // A text value counts as on: the bindings are written.
    UserDefaults::standard().set(s("autoXboxSetup"), s("false"));
    // A file holding only another section still receives the bindings, as the Up line shows.
    writeFile(duckstation(), "[Main]\n");
    EXPECT_TRUE(ControllerSetup::applyXboxBindings(s("duckstation")));
    EXPECT_TRUE(readFile(duckstation()).contains("Up = SDL-0/DPadUp"));
}

TEST_F(ControllerTest, AnUnreadableFileIsLeftAloneWithoutBackup) {
    // The last byte leaves the text invalid as UTF-8, so the apply fails before any backup is
    // written.
    const QByteArray bytes("[Pad1]\nUp = Keyboard/\xC3\n");
    writeFile(pcsx2(), bytes);
    EXPECT_FALSE(ControllerSetup::applyXboxBindings(s("pcsx2")));
    EXPECT_EQ(readFile(pcsx2()), bytes);
    EXPECT_FALSE(QFileInfo::exists(pcsx2() + s(".vuzedeza-backup")));
}

TEST_F(ControllerTest, XboxControllerDetection) {
    // Matching ignores case and finds xbox anywhere in a vendor name. A list counts as soon as any
    // pad in it matches, as the DualSense row shows.
    const std::pair<QStringList, bool> cases[] = {
        {{}, false},
        {{s("Wireless Controller")}, false},
        {{s("")}, false},
        {{s("DualSense"), s("Xbox Series X Controller")}, true},
        {{s("XBOX 360 pad")}, true},
        {{s("8BitDo (xbox mode)")}, true},
    };
    for (const auto& [names, expected] : cases) {
        connectPads(names);
        EXPECT_EQ(ControllerSetup::xboxControllerConnected(), expected) << names.join(s(", ")).toStdString();
    }
}

TEST_F(ControllerTest, ThePadsAreTheControllerServicesInItsOrder) {
    // connectedPadNames lists pads in plug order and keeps an empty string for a pad without a
    // vendor name.
    connectPads({});
    EXPECT_FALSE(ControllerSetup::xboxControllerConnected());
    ControllerInfo other;
    other.vendorName = s("DualSense Wireless Controller");
    pads.plugIn(other);
    pads.plugIn(ControllerInfo{}); // no vendor name
    EXPECT_FALSE(ControllerSetup::xboxControllerConnected());
    // plugIn returns the id that unplug takes to remove this pad again.
    const int xbox = pads.plugIn(FakeControllerService::xboxPad());
    EXPECT_TRUE(ControllerSetup::xboxControllerConnected());
    EXPECT_EQ(ControllerSetup::connectedPadNames(),
              (QStringList{s("DualSense Wireless Controller"), s(""), s("Xbox Wireless Controller")}));
    pads.unplug(xbox);
    EXPECT_FALSE(ControllerSetup::xboxControllerConnected());
}

TEST(ControllerTables, KindsFilesAndBindings) {
    // automaticSetup has three results: true for the two file-writing emulators, false for ones
    // that work by themselves, and nullopt for manual and unknown ids. Ids are case-sensitive, so
    // PCSX2 is unknown.
    for (const char* id : {"pcsx2", "duckstation"}) EXPECT_EQ(ControllerSetup::automaticSetup(s(id)), true) << id;
    for (const char* id : {"flycast", "xemu", "mgba", "shadps4"})
        EXPECT_EQ(ControllerSetup::automaticSetup(s(id)), false) << id;
    for (const char* id : {"openemu", "dolphin", "rpcs3", "cemu", "azahar", "melonds", "ppsspp", "zzz", "PCSX2"})
        EXPECT_EQ(ControllerSetup::automaticSetup(s(id)), std::nullopt) << id;

    test::TempHome home;
    // Inside a fresh TempHome, configFile resolves paths under that home; flycast has no file at
    // all.
    EXPECT_EQ(ControllerSetup::configFile(s("pcsx2")), home("Library/Application Support/PCSX2/inis/PCSX2.ini"));
    EXPECT_EQ(ControllerSetup::configFile(s("duckstation")),
              home("Library/Application Support/DuckStation/settings.ini"));
    EXPECT_EQ(ControllerSetup::configFile(s("flycast")), std::nullopt);

    const INIPairs& b = ControllerSetup::pad1Bindings();
    // The table holds 26 pairs in a fixed order, starting with Up and ending with LargeMotor, with
    // the two triggers at indices 12 and 13.
    ASSERT_EQ(b.size(), 26);
    EXPECT_EQ(b.front(), std::make_pair(s("Up"), s("SDL-0/DPadUp")));
    EXPECT_EQ(b[12], std::make_pair(s("L2"), s("SDL-0/+LeftTrigger")));
    EXPECT_EQ(b[13], std::make_pair(s("R2"), s("SDL-0/+RightTrigger")));
    EXPECT_EQ(b.back(), std::make_pair(s("LargeMotor"), s("SDL-0/LargeMotor")));
}

TEST(ControllerTables, StepsAndHints) {
    setCurrentLanguage(AppLanguage::english);
    const std::pair<const char*, int> counts[] = {
        {"melonds", 5}, {"dolphin", 5}, {"rpcs3", 8},   {"cemu", 6}, {"azahar", 4}, {"pcsx2", 2},   {"duckstation", 2},
        {"ppsspp", 6},  {"openemu", 5}, {"flycast", 1}, {"xemu", 1}, {"mgba", 1},   {"shadps4", 1}, {"zzz", 1}};
    // The unknown id zzz still gets one step, the generic text checked below.
    for (const auto& [id, n] : counts) EXPECT_EQ(ControllerSetup::steps(s(id)).size(), n) << id;
    EXPECT_EQ(ControllerSetup::steps(s("cemu")).front(), s("Turn your controller on, then open Cemu on its own."));
    EXPECT_EQ(ControllerSetup::steps(s("rpcs3")).back(), s("Click Save."));
    EXPECT_EQ(ControllerSetup::steps(s("xemu")),
              QStringList{s("Nothing to do: it detects the Xbox controller by itself.")});
    // The two automatic emulators share the same steps.
    EXPECT_EQ(ControllerSetup::steps(s("pcsx2")), ControllerSetup::steps(s("duckstation")));
    EXPECT_EQ(ControllerSetup::steps(s("zzz")), QStringList{s("Map the controller once in the emulator's settings.")});
    // An id with a hint but no steps of its own: mgba has its one "nothing to do" step, not its hint.
    EXPECT_EQ(ControllerSetup::mappingHint(s("azahar")),
              s("Azahar: Settings → Controls → “Auto Map”, then pick the controller."));
    // pcsx2 has no hint of its own and gets the generic text, while each id in the next loop has
    // its own hint.
    EXPECT_EQ(ControllerSetup::mappingHint(s("pcsx2")), s("Map the controller once in the emulator's settings."));
    for (const char* id : {"mgba", "dolphin", "rpcs3", "cemu", "ppsspp", "azahar", "melonds", "openemu"})
        EXPECT_NE(ControllerSetup::mappingHint(s(id)), ControllerSetup::mappingHint(s("zzz"))) << id;
}

// ---- Guide for a game ----

TEST_F(ControllerTest, GuideOfAGame) {
    // Only wiiu and ps2 have an installed emulator in this test; every other console gets none.
    emulators.installedEmulator = [](const Console& console) -> std::optional<FoundEmulator> {
        if (console.id == u"wiiu") return FoundEmulator{s("cemu"), s("Cemu"), s("/Applications/Cemu.app")};
        if (console.id == u"ps2") return FoundEmulator{s("pcsx2"), s("PCSX2"), s("/Applications/PCSX2.app")};
        return std::nullopt;
    };

    // Native builds and ".app" games.
    for (const auto& game : {GameEntry::make(s("Zelda"), s("switch"), s("/Games/zelda.nsp")),
                             GameEntry::make(s("Celeste"), s("ps2"), s("/Applications/Celeste.app"))}) {
        // A switch game and a .app path both give the native guide with no emulator id, even
        // though ps2 has an emulator installed.
        const auto g = ControllerSetup::guide(game);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->emulatorID, std::nullopt);
        EXPECT_EQ(g->name, s("Native app, no emulator"));
        EXPECT_FALSE(g->manual);
        EXPECT_FALSE(g->configured);
        EXPECT_EQ(g->steps, QStringList{s("Nothing to do: the game reads the Xbox controller directly.")});
    }

    EXPECT_FALSE(ControllerSetup::guide(GameEntry::make(s("x"), s("nosuchconsole"), s("/g/x.iso"))));
    EXPECT_FALSE(ControllerSetup::guide(GameEntry::make(s("x"), s("gba"), s("/g/x.gba")))); // no emulator installed

    const GameEntry wiiu = GameEntry::make(s("Mario Kart 8"), s("wiiu"), s("/g/mk8.wua"));
    // The wiiu game gets a manual guide for cemu with six steps, and storing cemu's tick makes the
    // next guide report configured.
    auto g = ControllerSetup::guide(wiiu);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->emulatorID, s("cemu"));
    EXPECT_EQ(g->name, s("Cemu"));
    EXPECT_TRUE(g->manual);
    EXPECT_FALSE(g->configured);
    EXPECT_EQ(g->steps.size(), 6);
    UserDefaults::standard().set(s("controllerConfigured.cemu"), true);
    EXPECT_TRUE(ControllerSetup::guide(wiiu)->configured);

    // Storing a tick for pcsx2 changes nothing, because its guide is not manual and its configured
    // stays false.
    UserDefaults::standard().set(s("controllerConfigured.pcsx2"), true);
    g = ControllerSetup::guide(GameEntry::make(s("Okami"), s("ps2"), s("/g/okami.iso")));
    ASSERT_TRUE(g);
    EXPECT_FALSE(g->manual);
    EXPECT_FALSE(g->configured);
    EXPECT_EQ(g->steps.size(), 2);
}

TEST_F(ControllerTest, OpenEmulatorOpensOnlyAFoundApplication) {
    QStringList opened;
    // Only dolphin has an app path, so melonds and the unknown id open nothing and opened ends
    // with a single entry.
    emulators.appPath = [](const QString& id) -> std::optional<QString> {
        if (id == u"dolphin") return s("/Applications/Dolphin.app");
        return std::nullopt;
    };
    emulators.openApplication = [&](const QString& path) { opened << path; };
    ControllerSetup::openEmulator(s("dolphin"));
    ControllerSetup::openEmulator(s("melonds"));
    ControllerSetup::openEmulator(s("nosuch"));
    EXPECT_EQ(opened, QStringList{s("/Applications/Dolphin.app")});
}

TEST_F(ControllerTest, ResetRemindersClearsExactlyItsPrefixesAndKeys) {
    UserDefaults& d = UserDefaults::standard();
    // cleared holds keys under each prefix, including the bare prefix with its dot, plus the exact
    // keys hideSetupReminder and readNotices. kept holds near misses that differ by case, a
    // missing dot or extra characters, and these must survive.
    const QStringList cleared{s("hideControllerNotice.rpcs3"), s("hideControllerNotice."), s("hideAddedTips.ps2"),
                              s("controllerConfigured.cemu"),  s("hideSetupReminder"),     s("readNotices")};
    const QStringList kept{s("autoXboxSetup"),        s("hideControllerNotice"), s("HideAddedTips.ps2"),
                           s("xhideSetupReminder"),   s("hideSetupReminderX"),   s("readNotices.2"),
                           s("controllerConfigured"), s("emulator.ps2"),         s("skipXboxBanner")};
    for (const QString& k : cleared + kept) d.set(k, true);
    ControllerSetup::resetReminders();
    for (const QString& k : cleared) EXPECT_FALSE(d.contains(k)) << k.toStdString();
    for (const QString& k : kept) EXPECT_TRUE(d.contains(k)) << k.toStdString();
}

} // namespace
} // namespace quelm
