/*
 * Tests for the settings helpers: the section list and its raw names, switches stored as inverted
 * flags, the tile size read from defaults, the default quality and 60 FPS values, and the version
 * texts built from an info dictionary. The tests read and write UserDefaults::standard(), and all
 * but the section test run under a HomeTest fixture.
 */
#include "settings/SettingsValues.h"
#include "library/GameEntry.h"
#include "platform/UserDefaults.h"
#include "settings/AppVersion.h"
#include "settings/SettingsSections.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace quelm;

namespace {

class SettingsValuesTest : public test::HomeTest {};

TEST(SettingsSectionsTest, RawNamesInSheetOrderAndExactParsing) {
    // The raw names must follow the order of allSettingsSections(). Parsing is exact, so "General"
    // with a capital letter gives nullopt.
    const QStringList raws{"general",   "games",   "folder",     "controller", "permissions",
                           "reminders", "notices", "appearance", "storage",    "about"};
    ASSERT_EQ(allSettingsSections().size(), raws.size());
    for (int i = 0; i < raws.size(); ++i) {
        EXPECT_EQ(rawValue(allSettingsSections()[i]), raws[i]);
        EXPECT_EQ(settingsSectionFromRaw(raws[i]), allSettingsSections()[i]);
    }
    EXPECT_EQ(settingsSectionFromRaw("General"), std::nullopt);
}

TEST_F(SettingsValuesTest, StartUpSwitchesShowTheOppositeOfTheirStoredFlags) {
    // Each key stores a "skip" or "hide" flag, and the switch shows its opposite. An absent key
    // reads as on, and switching back on writes false rather than removing the key.
    for (const QString key :
         {QStringLiteral("skipLogoIntro"), QStringLiteral("skipXboxBanner"), QStringLiteral("hideSetupReminder")}) {
        EXPECT_TRUE(invertedSwitch(key)) << key.toStdString(); // absent: on
        setInvertedSwitch(key, false);
        EXPECT_EQ(UserDefaults::standard().object(key), QVariant(true)) << key.toStdString();
        EXPECT_FALSE(invertedSwitch(key));
        setInvertedSwitch(key, true);
        EXPECT_EQ(UserDefaults::standard().object(key), QVariant(false)) << key.toStdString(); // stays present
        EXPECT_TRUE(invertedSwitch(key));
    }
}

TEST_F(SettingsValuesTest, TheTileSizeIsReadAsStoredWhenItIsAnInteger) {
    struct Case {
        const char* name;
        std::optional<QVariant> stored;
        qint64 expected;
    };
    // Only a stored integer is used, and it is used as is: 0, 7 and -3 are not clamped. An absent
    // key, text, a real number or a flag all give 1, so "2" as text does not count.
    const Case cases[] = {
        {"absent", std::nullopt, 1},
        {"0", qint64(0), 0},
        {"7, not clamped", qint64(7), 7},
        {"-3", qint64(-3), -3},
        {"a text", QStringLiteral("2"), 1},
        {"a real number", 2.5, 1},
        {"a flag", true, 1},
    };
    for (const Case& c : cases) {
        if (c.stored)
            UserDefaults::standard().set(QStringLiteral("bpTileSize"), *c.stored);
        else
            UserDefaults::standard().remove(QStringLiteral("bpTileSize"));
        EXPECT_EQ(bigPictureTileSize(), c.expected) << c.name;
    }
}

TEST_F(SettingsValuesTest, TheDefaultQualityIsStoredAsItsRawValue) {
    // Each preset is written as its raw value under "defaultQuality" and must read back as the
    // same preset.
    for (QualityPreset preset : allQualityPresets()) {
        setDefaultQualityPreset(preset);
        EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("defaultQuality")), rawValue(preset));
        EXPECT_EQ(defaultQualityPreset(), preset);
    }
    EXPECT_FALSE(default60FPS());
    setDefault60FPS(true);
    EXPECT_EQ(UserDefaults::standard().object(QStringLiteral("default60FPS")), QVariant(true));
}

TEST_F(SettingsValuesTest, TheVersionTextsJoinWhatTheInfoDictionaryHolds) {
    const QString shortKey = QStringLiteral("CFBundleShortVersionString");
    const QString buildKey = QStringLiteral("CFBundleVersion");
    // The short version and the build join as "short (build)". A build alone keeps its
    // parentheses, and a short version that is not text gives an empty string. shortVersionText
    // shows a dash when the key is missing.
    EXPECT_EQ(appVersionText({{shortKey, QStringLiteral("1.4")}, {buildKey, QStringLiteral("812")}}),
              QStringLiteral("1.4 (812)"));
    EXPECT_EQ(appVersionText({{shortKey, QStringLiteral("1.4")}}), QStringLiteral("1.4"));
    EXPECT_EQ(appVersionText({{buildKey, QStringLiteral("812")}}), QStringLiteral("(812)"));
    EXPECT_EQ(appVersionText({{shortKey, 14}}), QString());
    EXPECT_EQ(shortVersionText({}), QStringLiteral("—"));
    EXPECT_EQ(shortVersionText({{shortKey, QStringLiteral("1.4")}}), QStringLiteral("1.4"));
}

} // namespace
