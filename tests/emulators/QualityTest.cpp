/*
 * Tests the quality presets of Emulators against text files in the HomeTest home folder.
 * applyQuality must rewrite each emulator's config to match stored golden files, and a second call
 * must change nothing. It must never create absent files, and it reports one result per target in
 * order. Other tests pin each emulator's multipliers, native heights, height labels, English and
 * French captions, and the texts shown when quality isn't handled.
 */
#include "Golden.h"

#include "emulators/Quality.h"
#include "l10n/Localization.h"

#include <QDirIterator>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace quelm {
namespace {

using namespace test;

// The order matters: QualityTexts indexes this list, so indexes 0, 1 and 2 line up with the
// minimum, medium and maximum caption columns.
const QList<QualityPreset> kPresets{QualityPreset::minimum, QualityPreset::medium, QualityPreset::maximum};

// One golden case: the id given to applyQuality, the golden folder name, the file extension, and
// every config path that gets the same before text.
struct QualityCase {
    const char* emulator;
    const char* golden; // "quality/<emulator>/before.<ext>" and after-<preset>.<ext>
    const char* ext;
    QStringList places; // where the emulator keeps it, under the home folder
};

// Each instantiated case is named by its emulator id, through the lambda at the end of
// INSTANTIATE_TEST_SUITE_P.
class QualityGolden : public test::HomeTest, public ::testing::WithParamInterface<QualityCase> {};
class QualityFiles : public test::HomeTest {};

TEST_P(QualityGolden, EachPresetWritesTheGoldenTextAndWritingAgainChangesNothing) {
    const QualityCase& f = GetParam();
    const QString dir = s("quality/") + s(f.golden);
    const QByteArray before = golden(dir + s("/before.") + s(f.ext));
    for (QualityPreset preset : kPresets) {
        // Each place is reset to the before text for every preset. Without this, the second preset
        // would start from the first preset's output and no longer match its golden.
        for (const QString& place : f.places) writeFile(home(place), before);
        const QList<EditResult> first = Emulators::applyQuality(s(f.emulator), preset);
        for (const QString& place : f.places)
            expectGolden(readFile(home(place)), dir + s("/after-") + rawValue(preset) + s(".") + s(f.ext));
        // A problem outcome fails the test and prints its message.
        for (const EditResult& r : first) EXPECT_NE(r.outcome, EditResult::Outcome::problem) << r.problem.toStdString();

        const QList<EditResult> second = Emulators::applyQuality(s(f.emulator), preset);
        // The second pass proves the edit is idempotent. Missing is accepted for targets whose
        // file was never written, such as the Lime3DS file in the azahar case.
        for (const EditResult& r : second)
            EXPECT_TRUE(r.outcome == EditResult::Outcome::unchanged || r.outcome == EditResult::Outcome::missing);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Emulators, QualityGolden,
    ::testing::Values(
        QualityCase{"pcsx2", "pcsx2", "ini", {s("Library/Application Support/PCSX2/inis/PCSX2.ini")}},
        QualityCase{"duckstation", "duckstation", "ini", {s("Library/Application Support/DuckStation/settings.ini")}},
        QualityCase{"ppsspp", "ppsspp", "ini", {s(".config/ppsspp/PSP/SYSTEM/ppsspp.ini")}},
        QualityCase{"xemu", "xemu", "toml", {s("Library/Application Support/xemu/xemu/xemu.toml")}},
        QualityCase{"flycast", "flycast", "cfg", {s("Library/Application Support/Flycast/emu.cfg")}},
        // Lime3DS's file is absent here: it is skipped, not created.
        QualityCase{"azahar",
                    "azahar",
                    "ini",
                    {s("Library/Application Support/Azahar/config/qt-config.ini"),
                     s("Library/Application Support/Citra/config/qt-config.ini")}},
        QualityCase{"rpcs3", "rpcs3", "yml", {s("Library/Application Support/rpcs3/config.yml")}}),
    [](const ::testing::TestParamInfo<QualityCase>& info) { return std::string(info.param.emulator); });

// Collects every file under the folder, recursively and hidden ones included, so the test can show
// that nothing was created.
QStringList filesUnder(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) out << it.next();
    return out;
}

// The check relies on the home tree starting empty. Every preset is applied for the handled
// emulators, for dolphin and cemu, and for an unknown id, and afterwards no file may exist.
// Dolphin also yields no targets at all, even at maximum.
TEST_F(QualityFiles, NoFileIsCreatedForMissingFilesDolphinOrOtherEmulators) {
    for (const char* id :
         {"pcsx2", "duckstation", "ppsspp", "xemu", "flycast", "azahar", "rpcs3", "dolphin", "cemu", "zzz"})
        for (QualityPreset preset : kPresets) Emulators::applyQuality(s(id), preset);
    EXPECT_TRUE(filesUnder(home.path()).isEmpty()) << filesUnder(home.path()).join(s(", ")).toStdString();
    EXPECT_TRUE(Emulators::qualityTargets(s("dolphin"), QualityPreset::maximum).isEmpty());
}

// One target's failure does not stop the others. The Azahar file is not valid UTF-8, so it is
// reported as a problem and left byte for byte. Lime3DS is still written, and the third target,
// with no file, is reported missing. At maximum the factor 1 becomes 6, azahar's maximum
// multiplier, and a default=false line is appended after a blank line.
TEST_F(QualityFiles, AzaharFilesAreHandledOneByOne) {
    const QString azahar = home("Library/Application Support/Azahar/config/qt-config.ini");
    const QString lime = home("Library/Application Support/Lime3DS/config/qt-config.ini");
    writeFile(azahar, "[Renderer]\nresolution_factor=\xFF\n"); // not UTF-8: left alone
    writeFile(lime, "[Renderer]\nresolution_factor=1\n");
    const QList<EditResult> r = Emulators::applyQuality(s("azahar"), QualityPreset::maximum);
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0].outcome, EditResult::Outcome::problem);
    EXPECT_EQ(r[1].outcome, EditResult::Outcome::written);
    EXPECT_EQ(r[2].outcome, EditResult::Outcome::missing);
    EXPECT_EQ(readFile(azahar), QByteArray("[Renderer]\nresolution_factor=\xFF\n"));
    EXPECT_EQ(readFile(lime), QByteArray("[Renderer]\nresolution_factor=6\n\nresolution_factor\\default=false"));
}

// Ids are case-sensitive: "Dolphin", the empty id and cemu all get 1 for every preset and no
// native height.
TEST(Quality, MultipliersAndNativeHeights) {
    struct Row {
        const char* id;
        int minimum, medium, maximum;
        std::optional<int> height;
    };
    const Row rows[] = {
        {"dolphin", 1, 2, 4, 480},          {"pcsx2", 1, 2, 4, 448},          {"duckstation", 1, 4, 8, 240},
        {"ppsspp", 1, 4, 8, 272},           {"rpcs3", 100, 150, 300, 720},    {"xemu", 1, 2, 3, 480},
        {"azahar", 1, 3, 6, 240},           {"flycast", 480, 960, 1920, 480}, {"cemu", 1, 1, 1, std::nullopt},
        {"Dolphin", 1, 1, 1, std::nullopt}, {"", 1, 1, 1, std::nullopt},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Emulators::qualityMultiplier(s(r.id), QualityPreset::minimum), r.minimum) << r.id;
        EXPECT_EQ(Emulators::qualityMultiplier(s(r.id), QualityPreset::medium), r.medium) << r.id;
        EXPECT_EQ(Emulators::qualityMultiplier(s(r.id), QualityPreset::maximum), r.maximum) << r.id;
        EXPECT_EQ(Emulators::nativeHeight(s(r.id)), r.height) << r.id;
    }
}

// SetUp forces English, so captions compare against English text whatever language an earlier test
// left behind.
class QualityTexts : public test::HomeTest {
protected:
    void SetUp() override { setCurrentLanguage(AppLanguage::english); }
};

// The rows agree with heightLabel of native height times multiplier. For example, pcsx2's
// 448×2=896 falls in the 1080p band and 448×4=1792 reaches 4K, while azahar's 240×3=720 gives
// 720p. melonds and unknown ids fall back to generic texts.
TEST_F(QualityTexts, CaptionsOfTheEightEmulators) {
    const char* table[][4] = {
        {"dolphin", "Original resolution (480p)", "About 1080p", "About 4K"},
        {"pcsx2", "Original resolution (448p)", "About 1080p", "About 4K"},
        {"duckstation", "Original resolution (240p)", "About 1080p", "About 4K"},
        {"ppsspp", "Original resolution (272p)", "About 1080p", "About 4K"},
        {"rpcs3", "Original resolution (720p)", "About 1080p", "About 4K"},
        {"xemu", "Original resolution (480p)", "About 1080p", "About 1440p"},
        {"azahar", "Original resolution (240p)", "About 720p", "About 1440p"},
        {"flycast", "Original resolution (480p)", "About 1080p", "About 4K"},
        {"melonds", "Runs on any PC", "Sharp, for most PCs", "The best picture, for powerful PCs"},
        {"unknown", "Runs on any PC", "Sharp, for most PCs", "The best picture, for powerful PCs"},
    };
    for (const auto& row : table)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Emulators::qualityCaption(s(row[0]), kPresets[i]).toStdString(), std::string(row[i + 1]))
                << row[0];
}

// The assertion makes sure a French translation really exists, so the comparison can't pass on the
// untranslated key. The expected caption is built by filling %@ with 1080p.
TEST_F(QualityTexts, CaptionsAreTranslated) {
    setCurrentLanguage(AppLanguage::french);
    const QString about = localized(s("About %@"));
    ASSERT_NE(about, s("About %@"));
    EXPECT_EQ(Emulators::qualityCaption(s("pcsx2"), QualityPreset::medium),
              QString(about).replace(s("%@"), s("1080p")));
    // Switches back to English so later tests in this fixture don't inherit French.
    setCurrentLanguage(AppLanguage::english);
}

// Lower bounds are inclusive: heights below 600 print as themselves, 600–849 give 720p, 850–1249
// give 1080p, 1250–1699 give 1440p, and 1700 and above give 4K.
TEST(Quality, HeightLabelsAtTheirBoundaries) {
    const std::pair<int, const char*> cases[] = {{0, "0p"},       {240, "240p"},  {599, "599p"},   {600, "720p"},
                                                 {849, "720p"},   {850, "1080p"}, {1249, "1080p"}, {1250, "1440p"},
                                                 {1699, "1440p"}, {1700, "4K"},   {2160, "4K"},    {9999, "4K"}};
    for (const auto& [height, label] : cases) EXPECT_EQ(Emulators::heightLabel(height).toStdString(), label) << height;
}

// The eight handled emulators return no text. Every other id gets its own explanation, and unknown
// ids get a generic sentence.
TEST_F(QualityTexts, NotHandledTexts) {
    for (const char* id : {"dolphin", "pcsx2", "duckstation", "ppsspp", "rpcs3", "xemu", "azahar", "flycast"})
        EXPECT_FALSE(Emulators::qualityNotHandledText(s(id))) << id;
    const char* table[][2] = {
        {"shadps4", "shadPS4 shows PS4 games at their own resolution: there is no quality setting to change."},
        {"cemu",
         "Cemu's resolution is set with its graphic packs (Options → Graphic packs): not handled by Quelm yet."},
        {"mgba", "Retro consoles look the same on any computer: nothing to set."},
        {"openemu", "Retro consoles look the same on any computer: nothing to set."},
        {"melonds", "melonDS quality isn't handled by Quelm yet."},
        {"nxnative", "Native Switch games run at their own resolution."},
        {"zzz", "Quality isn't handled for this emulator yet."},
    };
    for (const auto& [id, text] : table)
        EXPECT_EQ(Emulators::qualityNotHandledText(s(id)).value_or(QString()), s(text)) << id;
}

} // namespace
} // namespace quelm
