#include "FpsSupport.h"

#include "l10n/Localization.h"
#include "library/GameEntry.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace quelm;
using namespace quelm::test;
using FPSPatch::Status;

namespace {

const QByteArray kPatchList = R"(Version: 1.2

PPU-1234:
  "60 FPS":
    Games:
      "Demon's Souls":
        BLUS30443: [ 01.00, 01.02 ]
        BLES00932: [ 01.00 ]
    Author: Someone
    Notes: Set the Vblank Rate to 240 Hz.
    Patch Version: 1.0
    Patch:
      - [ be32, 0x001234, 0x60000000 ]
  Skip intro:
    Games:
      "Demon's Souls":
        BLUS30443: [ 01.00 ]
PPU-2222:
  Unlock FPS:
    Games:
      "Demon's Souls":
        BLUS30443: [ 01.00 ]
    Notes: Needs half the vblank frequency
PPU-3333:
  "60 FPS":
    Games:
      "Tokyo Jungle":
        NPUA80523: [ 01.00 ]
)";

const QString kListTarget = QStringLiteral("/compatibility?patch&api=v1&v=1.2");

QByteArray listAnswer(const QByteArray& list, int code = 0) {
    QJsonObject o{{QStringLiteral("return_code"), code}, {QStringLiteral("patch"), QString::fromUtf8(list)}};
    return QJsonDocument(o).toJson();
}

class PS3Patches : public PatchServiceTest {
protected:
    QString rpcs3(const QString& rel) const { return FPSPatch::rpcs3Folder() + QLatin1Char('/') + rel; }

    // A disc game folder "<name>/PS3_GAME" with its PARAM.SFO; returns the path of its EBOOT.BIN.
    QString writePS3Game(const QString& name, const QByteArray& serial, const QByteArray& version = "01.00") {
        const QString root = home(QStringLiteral("games/") + name);
        writeFile(root + QStringLiteral("/PS3_GAME/PARAM.SFO"),
                  sfo({{"TITLE_ID", serial}, {"APP_VER", version}, {"TITLE", "Game"}}));
        return writeFile(root + QStringLiteral("/PS3_GAME/USRDIR/EBOOT.BIN"), "SCE");
    }

    std::optional<bool> refresh() {
        std::optional<bool> result;
        FPSPatch::refreshRPCS3Patches(&requester, [&](bool ok) { result = ok; });
        waitUntil([&] { return result.has_value(); });
        return result;
    }

    Status lookup(const QString& title, const QString& path) {
        std::optional<Status> result;
        FPSPatch::status(&requester, GameEntry::make(title, QStringLiteral("ps3"), path), QStringLiteral("rpcs3"),
                         [&](Status s) { result = s; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(Status::checking());
    }
};

} // namespace

TEST_F(PS3Patches, SerialAndVersionFromParamSFO) {
    const QString eboot = writePS3Game(QStringLiteral("Souls"), "BLUS30443");
    auto ids = FPSPatch::ps3TitleIDAndVersion(eboot);
    ASSERT_TRUE(ids);
    EXPECT_EQ(ids->first, QStringLiteral("BLUS30443"));
    EXPECT_EQ(ids->second, QStringLiteral("01.00"));

    // A game file lying next to the PS3_GAME folder.
    const QString beside = writeFile(home(QStringLiteral("games/Souls/Souls.bin")), "x");
    EXPECT_EQ(FPSPatch::ps3TitleIDAndVersion(beside)->first, QStringLiteral("BLUS30443"));

    // An update installed in RPCS3 gives the version.
    writeFile(rpcs3(QStringLiteral("dev_hdd0/game/BLUS30443/PARAM.SFO")),
              sfo({{"TITLE_ID", "BLUS30443"}, {"APP_VER", "01.05"}}));
    EXPECT_EQ(FPSPatch::ps3TitleIDAndVersion(eboot)->second, QStringLiteral("01.05"));

    // A disc image alone, and a TITLE_ID that is not a serial, give nothing.
    EXPECT_FALSE(FPSPatch::ps3TitleIDAndVersion(writeFile(home(QStringLiteral("iso/Game.iso")), "x")));
    EXPECT_FALSE(FPSPatch::ps3TitleIDAndVersion(writePS3Game(QStringLiteral("Odd"), "../../../x")));
    // Four folders at most: USRDIR/a/b/c/file starts in c and stops at USRDIR's parent's parent.
    EXPECT_FALSE(
        FPSPatch::ps3TitleIDAndVersion(writeFile(home(QStringLiteral("games/Souls/PS3_GAME/USRDIR/a/b/c/d/f")), "x")));
    EXPECT_TRUE(
        FPSPatch::ps3TitleIDAndVersion(writeFile(home(QStringLiteral("games/Souls/PS3_GAME/USRDIR/a/b/f")), "x")));
}

TEST_F(PS3Patches, ListFreshStaleAndMissingWithoutNetwork) {
    const QString list = FPSPatch::rpcs3PatchListPath();
    writeFile(list, kPatchList);
    ageFile(list, 6);
    EXPECT_EQ(refresh(), true);
    EXPECT_TRUE(server.requests().isEmpty());

    endpoints = localEndpoints(QUrl(closed.base()));
    ageFile(list, 8);
    EXPECT_EQ(refresh(), true);
    EXPECT_EQ(readFile(list), kPatchList);

    QFile::remove(list);
    EXPECT_EQ(refresh(), false);
    EXPECT_EQ(
        lookup(QStringLiteral("Demon's Souls"), writePS3Game(QStringLiteral("Souls"), "BLUS30443")),
        Status::unavailable(QStringLiteral("Couldn't download RPCS3's patch list. Check your Internet connection.")));
}

TEST_F(PS3Patches, DownloadKeepsABackupAndRefusesUnusableAnswers) {
    const QString list = FPSPatch::rpcs3PatchListPath();
    writeFile(list, "old list\n");
    writeFile(list + QStringLiteral(".old"), "older list\n");
    ageFile(list, 8);

    for (const QByteArray& bad :
         {listAnswer(kPatchList, 1), listAnswer(""), QByteArray("[]"), QByteArray("{\"return_code\":0}")}) {
        server.route(kListTarget, 200, bad);
        server.clearRequests();
        EXPECT_EQ(refresh(), true) << bad.constData(); // the older list is there
        EXPECT_EQ(server.paths(), QStringList{kListTarget});
        EXPECT_EQ(readFile(list), QByteArray("old list\n"));
        EXPECT_EQ(readFile(list + QStringLiteral(".old")), QByteArray("older list\n"));
    }

    server.route(kListTarget, 200, listAnswer(kPatchList));
    server.clearRequests();
    EXPECT_EQ(refresh(), true);
    EXPECT_EQ(server.requests().value(0).userAgent, QByteArray("Quelm"));
    EXPECT_EQ(readFile(list), kPatchList);
    EXPECT_EQ(readFile(list + QStringLiteral(".old")), QByteArray("old list\n"));
    // Now fresh: no further request.
    EXPECT_EQ(refresh(), true);
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(PS3Patches, LookupBySerialOrTitle) {
    server.route(kListTarget, 200, listAnswer(kPatchList));
    EXPECT_EQ(lookup(QStringLiteral("Whatever"), writePS3Game(QStringLiteral("Souls"), "BLUS30443")),
              Status::available(QStringLiteral("60 FPS")));
    // No readable PARAM.SFO: found by the title, folded.
    EXPECT_EQ(lookup(QStringLiteral("DEMON’S SOULS"), writeFile(home(QStringLiteral("iso/Souls.iso")), "x")),
              Status::available(QStringLiteral("60 FPS")));
    EXPECT_EQ(lookup(QStringLiteral("Nothing"), writePS3Game(QStringLiteral("Other"), "BLUS00001")),
              Status::unavailable(QStringLiteral("No 60 FPS patch for this game yet.")));
    EXPECT_EQ(server.requests().size(), 1);
}

// ---- RPCS3's patch configuration and frame rate ---------------------------------------------------------

namespace {

const QByteArray kUserConfig = R"(# chosen in RPCS3
PPU-1234:
  Skip intro:
    Demon's Souls:
      BLUS30443:
        01.00: true
PPU-9999:
  Widescreen:
    Other game:
      BLUS00002:
        01.00: true

)";

const QByteArray kVideoConfig =
    "Core:\n  PPU Decoder: Recompiler (LLVM)\nVideo:\n  Renderer: Vulkan\n  Vblank Rate: 60\n";

} // namespace

TEST_F(PS3Patches, PatchConfigBeforeAndAfterKeepsUserEntries) {
    writeFile(FPSPatch::rpcs3PatchListPath(), kPatchList);
    writeFile(rpcs3(QStringLiteral("patch_config.yml")), kUserConfig);
    writeFile(rpcs3(QStringLiteral("config.yml")), kVideoConfig);
    const QString eboot = writePS3Game(QStringLiteral("Souls"), "BLUS30443");

    FPSPatch::syncRPCS3Patches(eboot, QStringLiteral("Demon's Souls"), true);
    const QByteArray on = readFile(rpcs3(QStringLiteral("patch_config.yml")));
    expectGolden(on, QStringLiteral("fps/patch_config-on.yml"));
    EXPECT_FALSE(QFileInfo::exists(rpcs3(QStringLiteral("config")))); // RPCS3 keeps no config folder here: none is made
    // 240 (PPU-1234) and 120 (PPU-2222): the larger wins.
    EXPECT_TRUE(readFile(rpcs3(QStringLiteral("config.yml"))).contains("  Vblank Rate: 240\n"));
    EXPECT_TRUE(UserDefaults::standard().boolValue(QStringLiteral("rpcs3VblankRaised")));

    // The same launch again: the same file.
    FPSPatch::syncRPCS3Patches(eboot, QStringLiteral("Demon's Souls"), true);
    EXPECT_EQ(readFile(rpcs3(QStringLiteral("patch_config.yml"))), on);

    // 60 FPS off: our entries go, the user's stay where they were, trailing empty lines go.
    FPSPatch::syncRPCS3Patches(eboot, QStringLiteral("Demon's Souls"), false);
    QByteArray expected = kUserConfig;
    expected.chop(1);
    EXPECT_EQ(readFile(rpcs3(QStringLiteral("patch_config.yml"))), expected);
    EXPECT_EQ(readFile(rpcs3(QStringLiteral("config.yml"))), kVideoConfig);
    EXPECT_FALSE(UserDefaults::standard().boolValue(QStringLiteral("rpcs3VblankRaised")));
}

TEST_F(PS3Patches, TheCopyRPCS3ReadsIsTheOneWritten) {
    writeFile(FPSPatch::rpcs3PatchListPath(), kPatchList);
    // RPCS3 keeps its configuration in "config": the root copy is a stale leftover.
    writeFile(rpcs3(QStringLiteral("config/patch_config.yml")), kUserConfig);
    writeFile(rpcs3(QStringLiteral("patch_config.yml")), "PPU-0000:\n  stale: {}\n");
    const QString eboot = writePS3Game(QStringLiteral("Souls"), "BLUS30443");
    FPSPatch::syncRPCS3Patches(eboot, QStringLiteral("Demon's Souls"), true);
    const QByteArray current = readFile(rpcs3(QStringLiteral("config/patch_config.yml")));
    EXPECT_EQ(current, golden(QStringLiteral("fps/patch_config-on.yml")));
    EXPECT_EQ(readFile(rpcs3(QStringLiteral("patch_config.yml"))), current);

    // With only the copy in "config", the text starts from it and both places are written.
    QFile::remove(rpcs3(QStringLiteral("patch_config.yml")));
    writeFile(rpcs3(QStringLiteral("config/patch_config.yml")), kUserConfig);
    FPSPatch::syncRPCS3Patches(eboot, QStringLiteral("Demon's Souls"), true);
    EXPECT_EQ(readFile(rpcs3(QStringLiteral("patch_config.yml"))), current);
    EXPECT_EQ(readFile(rpcs3(QStringLiteral("config/patch_config.yml"))), current);
}

TEST_F(PS3Patches, NothingChangesWithoutAChosenPatchOrAReadableFile) {
    writeFile(FPSPatch::rpcs3PatchListPath(), kPatchList);
    writeFile(rpcs3(QStringLiteral("patch_config.yml")), kUserConfig);
    writeFile(rpcs3(QStringLiteral("config.yml")), "Video:\n  Vblank Rate: 120\n");
    UserDefaults::standard().set(QStringLiteral("rpcs3VblankRaised"), true);

    // 60 FPS on and no patch for the game: every file and the flag stay.
    FPSPatch::syncRPCS3Patches(writePS3Game(QStringLiteral("Other"), "BLUS00001"), QStringLiteral("Nothing"), true);
    EXPECT_EQ(readFile(rpcs3(QStringLiteral("patch_config.yml"))), kUserConfig);
    EXPECT_EQ(readFile(rpcs3(QStringLiteral("config.yml"))), QByteArray("Video:\n  Vblank Rate: 120\n"));
    EXPECT_TRUE(UserDefaults::standard().boolValue(QStringLiteral("rpcs3VblankRaised")));

    // A patch configuration that is not UTF-8 is never overwritten.
    const QByteArray broken = "PPU-1234:\n  \xff\xfe broken\n";
    writeFile(rpcs3(QStringLiteral("patch_config.yml")), broken);
    FPSPatch::syncRPCS3Patches(writePS3Game(QStringLiteral("Souls"), "BLUS30443"), QStringLiteral("Demon's Souls"),
                               true);
    EXPECT_EQ(readFile(rpcs3(QStringLiteral("patch_config.yml"))), broken);
}

TEST_F(PS3Patches, VblankRateFollowsTheChosenPatches) {
    writeFile(FPSPatch::rpcs3PatchListPath(), kPatchList);
    writeFile(rpcs3(QStringLiteral("config.yml")), kVideoConfig);
    const QString souls = writePS3Game(QStringLiteral("Souls"), "BLUS30443");
    const QString tokyo = writePS3Game(QStringLiteral("Tokyo"), "NPUA80523");

    FPSPatch::syncRPCS3Patches(souls, QStringLiteral("Demon's Souls"), true);
    EXPECT_TRUE(readFile(rpcs3(QStringLiteral("config.yml"))).contains("Vblank Rate: 240"));
    // A following launch whose patch asks for nothing puts it back.
    FPSPatch::syncRPCS3Patches(tokyo, QStringLiteral("Tokyo Jungle"), true);
    EXPECT_EQ(readFile(rpcs3(QStringLiteral("config.yml"))), kVideoConfig);
    EXPECT_FALSE(UserDefaults::standard().boolValue(QStringLiteral("rpcs3VblankRaised")));

    // With the flag off, config.yml is not touched.
    writeFile(rpcs3(QStringLiteral("config.yml")), "Video:\n  Vblank Rate: 90\n");
    FPSPatch::syncRPCS3Patches(tokyo, QStringLiteral("Tokyo Jungle"), false);
    EXPECT_EQ(readFile(rpcs3(QStringLiteral("config.yml"))), QByteArray("Video:\n  Vblank Rate: 90\n"));

    // Without a "Video" section nothing can be written there: the rate is not recorded as raised.
    writeFile(rpcs3(QStringLiteral("config.yml")), "Core:\n  Threads: 8\n");
    EXPECT_FALSE(FPSPatch::setRPCS3VblankRate(240));
    EXPECT_EQ(readFile(rpcs3(QStringLiteral("config.yml"))), QByteArray("Core:\n  Threads: 8\n"));
    EXPECT_FALSE(UserDefaults::standard().boolValue(QStringLiteral("rpcs3VblankRaised")));
    // A raised rate whose putting back fails stays recorded, so the next end tries again.
    writeFile(rpcs3(QStringLiteral("config.yml")), kVideoConfig);
    EXPECT_TRUE(FPSPatch::setRPCS3VblankRate(240));
    EXPECT_TRUE(UserDefaults::standard().boolValue(QStringLiteral("rpcs3VblankRaised")));
    writeFile(rpcs3(QStringLiteral("config.yml")), "Core:\n  Threads: 8\n");
    EXPECT_FALSE(FPSPatch::setRPCS3VblankRate(60));
    EXPECT_TRUE(UserDefaults::standard().boolValue(QStringLiteral("rpcs3VblankRaised")));
    writeFile(rpcs3(QStringLiteral("config.yml")), kVideoConfig);
    EXPECT_TRUE(FPSPatch::setRPCS3VblankRate(60));
    EXPECT_FALSE(UserDefaults::standard().boolValue(QStringLiteral("rpcs3VblankRaised")));
}

// RPCS3's list writes comments after hash lines: the entry is written under the bare hash, the one
// RPCS3 matches, and the frame rate its notes ask for is set with it.
TEST_F(PS3Patches, CommentedHashLineGivesAnEntryRPCS3Matches) {
    writeFile(FPSPatch::rpcs3PatchListPath(), golden(QStringLiteral("fps/patch-real-forms.yml")));
    writeFile(rpcs3(QStringLiteral("config.yml")), kVideoConfig);
    FPSPatch::syncRPCS3Patches(writePS3Game(QStringLiteral("Resistance"), "BCES00001"),
                               QStringLiteral("Resistance: Fall of Man"), true);
    EXPECT_EQ(readFile(rpcs3(QStringLiteral("patch_config.yml"))),
              QByteArray("PPU-0cc2ddc637def2fe22b5e89563f773e4c0cae024:\n"
                         "  \"Unlock FPS\":\n"
                         "    \"Resistance: Fall of Man\":\n"
                         "      BCES00001:\n"
                         "        \"01.00\": true\n"));
    EXPECT_TRUE(readFile(rpcs3(QStringLiteral("config.yml"))).contains("  Vblank Rate: 120\n"));
    EXPECT_TRUE(UserDefaults::standard().boolValue(QStringLiteral("rpcs3VblankRaised")));
}

// The frame rate goes up only with an entry RPCS3 applies to the game: not when the patch
// configuration could not be written, nor for a patch chosen by the title for a serial it does not list.
TEST_F(PS3Patches, VblankStaysWithoutAnEntryForTheGame) {
    writeFile(FPSPatch::rpcs3PatchListPath(), golden(QStringLiteral("fps/patch-real-forms.yml")));
    writeFile(rpcs3(QStringLiteral("config.yml")), kVideoConfig);
    const QString resistance = writePS3Game(QStringLiteral("Resistance"), "BCES00001");

    // The file RPCS3 reads leads into a folder that is not there: nothing can be written.
    QDir().mkpath(FPSPatch::rpcs3Folder());
    ASSERT_TRUE(QFile::link(home(QStringLiteral("gone/patch_config.yml")), rpcs3(QStringLiteral("patch_config.yml"))));
    FPSPatch::syncRPCS3Patches(resistance, QStringLiteral("Resistance: Fall of Man"), true);
    EXPECT_FALSE(QFileInfo::exists(rpcs3(QStringLiteral("patch_config.yml"))));
    EXPECT_EQ(readFile(rpcs3(QStringLiteral("config.yml"))), kVideoConfig);
    EXPECT_FALSE(UserDefaults::standard().boolValue(QStringLiteral("rpcs3VblankRaised")));

    // Chosen by its title for another edition's serial: written for the listed serials, no raise.
    QFile::remove(rpcs3(QStringLiteral("patch_config.yml")));
    FPSPatch::syncRPCS3Patches(writePS3Game(QStringLiteral("Asia"), "BCAS20003"),
                               QStringLiteral("Resistance: Fall of Man"), true);
    EXPECT_TRUE(readFile(rpcs3(QStringLiteral("patch_config.yml"))).contains("      BCUS98107:\n"));
    EXPECT_EQ(readFile(rpcs3(QStringLiteral("config.yml"))), kVideoConfig);
    EXPECT_FALSE(UserDefaults::standard().boolValue(QStringLiteral("rpcs3VblankRaised")));
    // A raise left from an earlier launch is put back.
    UserDefaults::standard().set(QStringLiteral("rpcs3VblankRaised"), true);
    FPSPatch::syncRPCS3Patches(writePS3Game(QStringLiteral("Asia"), "BCAS20003"),
                               QStringLiteral("Resistance: Fall of Man"), true);
    EXPECT_FALSE(UserDefaults::standard().boolValue(QStringLiteral("rpcs3VblankRaised")));
}

TEST_F(PS3Patches, ParsedListFollowsTheFileOnDisk) {
    const QString list = FPSPatch::rpcs3PatchListPath();
    writeFile(list, kPatchList);
    ageFile(list, 2);
    EXPECT_EQ(FPSPatch::ps3Patches(QStringLiteral("NPUA80523"), QString()).size(), 1);
    EXPECT_EQ(FPSPatch::ps3Patches(QStringLiteral("NPUA80523"), QString()).size(), 1); // from the cache
    // A new list (another date) is read again.
    writeFile(list,
              "PPU-1:\n  60 FPS:\n    Games:\n      T:\n        NPUA80523: [ 01.00 ]\n        NPUA80524: [ 01.00 ]\n");
    ageFile(list, 1);
    const auto chosen = FPSPatch::ps3Patches(QStringLiteral("NPUA80523"), QString());
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0].hash, QStringLiteral("PPU-1"));
    QFile::remove(list);
    EXPECT_TRUE(FPSPatch::ps3Patches(QStringLiteral("NPUA80523"), QString()).isEmpty());
}
