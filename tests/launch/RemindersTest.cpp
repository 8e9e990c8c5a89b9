/*
 * Tests Reminders against a scoped set of found emulator ids. foundEmulators lists display names
 * in code-point order with a manual flag. consolesWithEmulator gives the emulator consoles of
 * found emulators in catalogue order. The on/off switches are stored as inverted hide flags in
 * UserDefaults. resetAll clears only the reminder keys.
 */
#include "launch/Reminders.h"

#include "emulators/EmulatorLookup.h"
#include "emulators/Emulators.h"
#include "platform/UserDefaults.h"
#include "support/ScopedFoundEmulators.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace quelm;

namespace {

class RemindersTest : public test::HomeTest {
protected:
    test::ScopedFoundEmulators emulators;
    // A reference into the scoped set, so assigning to found changes what Reminders sees.
    QSet<QString>& found = emulators.found;
};

TEST_F(RemindersTest, EmulatorsInCodePointOrderWhateverTheTableOrder) {
    // Marks every emulator in the table as found.
    for (auto it = Emulators::all().cbegin(); it != Emulators::all().cend(); ++it) found.insert(it.key());
    QStringList names;
    QStringList manual;
    for (const Reminders::EmulatorRow& row : Reminders::foundEmulators()) {
        names << row.name;
        if (row.manual) manual << row.id;
    }
    // Code-point order puts uppercase before lowercase. "RPCS3" precedes "RetroArch" because 'P'
    // sorts before 'e'. "mGBA", "melonDS", "shadPS4" and "xemu" come last.
    EXPECT_EQ(names, (QStringList{"Azahar", "Cemu", "Dolphin", "DuckStation", "Flycast", "OpenEmu", "PCSX2", "PPSSPP",
                                  "RPCS3", "RetroArch", "mGBA", "melonDS", "shadPS4", "xemu"}));
    // These emulators set themselves up and must not be flagged manual, while rpcs3 must be.
    for (const char* automatic : {"pcsx2", "duckstation", "flycast", "xemu", "mgba", "shadps4", "retroarch"})
        EXPECT_FALSE(manual.contains(QString::fromLatin1(automatic))) << automatic;
    EXPECT_TRUE(manual.contains(QStringLiteral("rpcs3")));
}

TEST_F(RemindersTest, NothingFoundListsNoEmulatorAndNoConsole) {
    EXPECT_TRUE(Reminders::foundEmulators().isEmpty());
    EXPECT_TRUE(Reminders::consolesWithEmulator().isEmpty());
}

// With PCSX2 and Dolphin found, the listed consoles must all be emulator consoles. Filtering the
// catalogue by the same ids must give the same order.
TEST_F(RemindersTest, ConsolesOfFoundEmulatorsInCatalogueOrder) {
    found = {QStringLiteral("pcsx2"), QStringLiteral("dolphin")};
    QStringList ids;
    for (const Console& console : Reminders::consolesWithEmulator()) {
        EXPECT_EQ(console.engine, Engine::emulator);
        ids << console.id;
    }
    QStringList catalogueOrder;
    for (const Console& console : Console::catalog())
        if (ids.contains(console.id)) catalogueOrder << console.id;
    EXPECT_EQ(ids, catalogueOrder);
    EXPECT_TRUE(ids.contains(QStringLiteral("ps2")));
    EXPECT_TRUE(ids.contains(QStringLiteral("gc")));
}

TEST_F(RemindersTest, SwitchesShowThePositiveSenseAndStoreTheInvertedFlag) {
    auto& defaults = UserDefaults::standard();
    struct Case {
        std::function<bool()> read;
        std::function<void(bool)> write;
        QString key;
    };
    const QList<Case> cases{
        {[] { return Reminders::controllerReminderOn(QStringLiteral("rpcs3")); },
         [](bool on) { Reminders::setControllerReminder(QStringLiteral("rpcs3"), on); },
         QStringLiteral("hideControllerNotice.rpcs3")},
        {[] { return Reminders::addedTipsOn(QStringLiteral("ps2")); },
         [](bool on) { Reminders::setAddedTips(QStringLiteral("ps2"), on); }, QStringLiteral("hideAddedTips.ps2")},
        {[] { return Reminders::setupReminderOn(); }, [](bool on) { Reminders::setSetupReminder(on); },
         QStringLiteral("hideSetupReminder")},
    };
    // An absent key reads as on. Writing off stores the hide flag as true, and writing on stores
    // false rather than removing the key.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        EXPECT_TRUE(c.read()); // absent reads as on
        c.write(false);
        EXPECT_EQ(defaults.object(c.key), QVariant(true));
        EXPECT_FALSE(c.read());
        c.write(true);
        EXPECT_EQ(defaults.object(c.key), QVariant(false));
        EXPECT_TRUE(c.read());
    }
}

TEST_F(RemindersTest, ResetRemovesEveryReminderKeyAndNothingElse) {
    auto& defaults = UserDefaults::standard();
    // Reminder keys are mixed with skipLogoIntro, which resetAll must leave alone.
    for (const char* key : {"hideControllerNotice.rpcs3", "hideAddedTips.ps2", "controllerConfigured.dolphin",
                            "hideSetupReminder", "readNotices", "skipLogoIntro"})
        defaults.set(QString::fromLatin1(key), true);
    Reminders::resetAll();
    // controllerConfigured and readNotices count as reminder keys too and must end up absent, not
    // merely false.
    for (const char* key : {"hideControllerNotice.rpcs3", "hideAddedTips.ps2", "controllerConfigured.dolphin",
                            "hideSetupReminder", "readNotices"})
        EXPECT_FALSE(defaults.object(QString::fromLatin1(key)).isValid()) << key;
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("skipLogoIntro")));
}

} // namespace
