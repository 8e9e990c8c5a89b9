// BIOS and firmware drops, licences, the add-on modes and help lines, PS4 titles and application names.

#include "AddOnFixtures.h"

#include "emulators/AddOns.h"
#include "emulators/AppFinder.h"
#include "emulators/Bios.h"
#include "emulators/Emulators.h"
#include "platform/Workspace.h"
#include "support/ScopedService.h"
#include "support/fakes/FakeWorkspace.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace quelm {
namespace {

// The path is relative to the temporary home. The success line reports it in this relative form,
// while the file lands under home().
const QString kPCSX2 = QStringLiteral("Library/Application Support/PCSX2/bios");

// Builds a request whose destination is a plain folder. The path defaults to kPCSX2, and
// WhetherABiosIsInstalled passes another.
BiosReq folderReq(const QString& path = kPCSX2) {
    return BiosReq{QStringLiteral("BIOS"), QString(), true, BiosDest::folder(path)};
}
// A request whose destination is the ps3 firmware. WhetherABiosIsInstalled shows it counts as
// installed once rpcs3's dev_flash/vsh folder exists.
BiosReq firmwareReq() { return BiosReq{QStringLiteral("Firmware"), QString(), true, BiosDest::ps3Firmware()}; }

class BiosTest : public test::AddOnTest {
protected:
    // Each TEST_F body runs on its own fixture object, so this finder is rebuilt for every test.
    Emulators::AppFinder finder; // the finder's memory, fresh for each test
    // An application bundle in the home folder's Applications.
    QString bundle(const QString& name) {
        const QString app = home(QStringLiteral("Applications/") + name + QStringLiteral(".app"));
        // Contents/MacOS is created so the folder has a bundle's layout. The .app path returned is
        // what installed emulators report as appPath.
        QDir().mkpath(app + QStringLiteral("/Contents/MacOS"));
        return app;
    }
};

TEST_F(BiosTest, InstalledEmulatorsKeepTheConsolesOrder) {
    Console console;
    console.id = QStringLiteral("ps2");
    console.emulators = {QStringLiteral("pcsx2")};
    // No bundle exists yet, so the console's only emulator is not installed and the list is empty.
    EXPECT_TRUE(Emulators::installedEmulators(console).isEmpty());

    const QString duck = bundle(QStringLiteral("DuckStation"));
    const QString pcsx2 = bundle(QStringLiteral("PCSX2"));
    // The lookup above ran before the bundles existed. Clearing the cache keeps a remembered empty
    // answer from being reused.
    Emulators::clearAppCache();
    // The result follows this list's order, pcsx2 before duckstation. It skips an unknown id and
    // mgba, whose app is absent.
    console.emulators = {QStringLiteral("pcsx2"), QStringLiteral("nosuch"), QStringLiteral("mgba"),
                         QStringLiteral("duckstation")};
    QStringList got;
    // Each entry is folded into "id=appPath" so one comparison checks ids, paths and order
    // together.
    for (const auto& e : Emulators::installedEmulators(console)) got << e.emulator.id + QLatin1Char('=') + e.appPath;
    EXPECT_EQ(got, (QStringList{QStringLiteral("pcsx2=") + pcsx2, QStringLiteral("duckstation=") + duck}));
}

TEST_F(BiosTest, ABiosFileIsCopiedAndReplacesAnOlderOne) {
    const QString drop = test::writeFile(home(QStringLiteral("Downloads/SCPH-39001.bin")), "new bios");
    // Before the first copy, the destination folder does not exist, so nothing counts as
    // installed.
    EXPECT_FALSE(Emulators::isBiosInstalled(folderReq()));
    EXPECT_EQ(Emulators::installBIOS(drop, folderReq()), QStringLiteral("✓ SCPH-39001.bin copied to ") + kPCSX2);
    EXPECT_EQ(test::readFile(home(kPCSX2 + QStringLiteral("/SCPH-39001.bin"))), QByteArray("new bios"));
    EXPECT_TRUE(Emulators::isBiosInstalled(folderReq()));

    // Dropping the same name again overwrites the installed copy. The listing, which includes
    // hidden entries, shows no temporary or backup file is left beside it.
    test::writeFile(drop, "newer bios");
    EXPECT_EQ(Emulators::installBIOS(drop, folderReq()), QStringLiteral("✓ SCPH-39001.bin copied to ") + kPCSX2);
    EXPECT_EQ(test::readFile(home(kPCSX2 + QStringLiteral("/SCPH-39001.bin"))), QByteArray("newer bios"));
    EXPECT_EQ(QDir(home(kPCSX2)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("SCPH-39001.bin")});
}

TEST_F(BiosTest, DroppingTheInstalledBiosKeepsIt) {
    const QString installed = test::writeFile(home(kPCSX2 + QStringLiteral("/SCPH-39001.bin")), "bios");
    // The installed file itself, and the same file reached through "..", are both recognised as
    // the installed BIOS. The answer is "✓ Installed" and the contents are untouched.
    for (const QString& drop : {installed, home(kPCSX2 + QStringLiteral("/../bios/SCPH-39001.bin"))}) {
        EXPECT_EQ(Emulators::installBIOS(drop, folderReq()), QStringLiteral("✓ Installed"));
        EXPECT_EQ(test::readFile(installed), QByteArray("bios"));
    }
    // Also through a link to it.
    const QString link = home(QStringLiteral("Desktop/SCPH-39001.bin"));
    QDir().mkpath(home(QStringLiteral("Desktop")));
    // The symlink must be created for the test to mean anything, hence ASSERT. A drop through a
    // link to the installed file is recognised the same way.
    ASSERT_TRUE(QFile::link(installed, link));
    EXPECT_EQ(Emulators::installBIOS(link, folderReq()), QStringLiteral("✓ Installed"));
    EXPECT_EQ(test::readFile(installed), QByteArray("bios"));
}

TEST_F(BiosTest, AFailedCopyKeepsTheInstalledBios) {
    const QString installed = test::writeFile(home(kPCSX2 + QStringLiteral("/bios.bin")), "good");
    const QString drop = home(QStringLiteral("Downloads/bios.bin"));
    // The helper prepares a source that cannot be copied. ASSERT stops the test if it could not.
    ASSERT_TRUE(test::makeUncopyable(drop));
    const QString answer = Emulators::installBIOS(drop, folderReq());
    EXPECT_TRUE(answer.startsWith(QStringLiteral("Could not copy the BIOS: "))) << answer.toStdString();
    EXPECT_EQ(test::readFile(installed), QByteArray("good"));
    // After the failure, the old BIOS keeps its contents and no partial file is left in the
    // folder.
    EXPECT_EQ(QDir(home(kPCSX2)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("bios.bin")});
}

TEST_F(BiosTest, AFolderTakenByAFileGivesTheSystemsReason) {
    // A regular file sits where the BIOS folder would be created, so making the folder fails.
    test::writeFile(home(kPCSX2), "a file where the folder goes");
    const QString drop = test::writeFile(home(QStringLiteral("Downloads/SCPH-39001.bin")), "bios");
    const QString answer = Emulators::installBIOS(drop, folderReq());
    EXPECT_TRUE(answer.startsWith(QStringLiteral("Could not copy the BIOS: "))) << answer.toStdString();
    // The answer is longer than its prefix, meaning the system's reason is appended.
    EXPECT_GT(answer.size(), QStringLiteral("Could not copy the BIOS: ").size());
}

TEST_F(BiosTest, WhetherABiosIsInstalled) {
    const QString rel = QStringLiteral("Library/Application Support/duckstation/bios");
    // Four steps: a missing folder, an empty one, one with only hidden entries (a .DS_Store file
    // and a hidden folder), and then one visible subfolder, which alone is enough.
    EXPECT_FALSE(Emulators::isBiosInstalled(folderReq(rel))); // no folder
    QDir().mkpath(home(rel));
    EXPECT_FALSE(Emulators::isBiosInstalled(folderReq(rel))); // empty
    test::writeFile(home(rel + QStringLiteral("/.DS_Store")), "x");
    QDir().mkpath(home(rel + QStringLiteral("/.hidden")));
    EXPECT_FALSE(Emulators::isBiosInstalled(folderReq(rel))); // hidden only
    QDir().mkpath(home(rel + QStringLiteral("/sub")));
    EXPECT_TRUE(Emulators::isBiosInstalled(folderReq(rel))); // a single subfolder

    // The firmware check looks at rpcs3's dev_flash/vsh under Application Support rather than at a
    // BIOS folder.
    EXPECT_FALSE(Emulators::isBiosInstalled(firmwareReq()));
    QDir().mkpath(home(QStringLiteral("Library/Application Support/rpcs3/dev_flash/vsh")));
    EXPECT_TRUE(Emulators::isBiosInstalled(firmwareReq()));
}

TEST_F(BiosTest, PS3FirmwareNeedsRPCS3) {
    const QString drop = test::writeFile(home(QStringLiteral("Downloads/PS3UPDAT.PUP")), "pup");
    // No RPCS3 bundle exists in this test's home, so the firmware install is refused with this
    // line and nothing is launched.
    EXPECT_EQ(Emulators::installBIOS(drop, firmwareReq()), QStringLiteral("Install RPCS3 first."));
}

TEST_F(BiosTest, PS3FirmwareStartsANewRPCS3WithInstallfw) {
    // A stand-in RPCS3 whose program records its arguments, one a line.
    const QString app = home(QStringLiteral("Applications/RPCS3.app"));
    // The Info.plist names the executable rpcs3, which is how the launch finds the script at
    // Contents/MacOS/rpcs3.
    test::writeFile(app + QStringLiteral("/Contents/Info.plist"),
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                    "<key>CFBundleExecutable</key><string>rpcs3</string></dict></plist>\n");
    const QString record = home(QStringLiteral("rpcs3-args"));
    // The script writes its arguments to record.part and then renames the file. waitUntil
    // therefore never sees a half-written record.
    const QString program =
        test::writeFile(app + QStringLiteral("/Contents/MacOS/rpcs3"),
                        "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + record.toUtf8() +
                            ".part\"\nmv \"" + record.toUtf8() + ".part\" \"" + record.toUtf8() + "\"\n");
    // The script must be executable by its owner or the launch fails.
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // The drop path holds a space, double quotes and $( ), so the check shows the path reaches the
    // program as one argument with no shell expansion.
    const QString drop = test::writeFile(home(QStringLiteral("Downloads/PS3 \"firm\" $(ware)/PS3UPDAT.PUP")), "pup");
    EXPECT_EQ(Emulators::installBIOS(drop, firmwareReq()),
              QStringLiteral("✓ RPCS3 is installing the firmware… follow its window."));
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(record); }));
    // Exactly two arguments arrive: --installfw, then the drop's full path.
    EXPECT_EQ(test::readFile(record), "--installfw\n" + drop.toUtf8() + "\n");
}

TEST_F(BiosTest, PS3FirmwareAsksTheWorkspaceForANewInstance) {
    FakeWorkspace workspace;
    // For this scope, Workspace is served by the local workspace, which records each open request
    // instead of launching anything.
    test::ScopedService<Workspace> workspaceInPlace(workspace);
    const QString app = bundle(QStringLiteral("RPCS3"));
    const QString drop = test::writeFile(home(QStringLiteral("Downloads/PS3UPDAT.PUP")), "pup");
    EXPECT_EQ(Emulators::installBIOS(drop, firmwareReq()),
              QStringLiteral("✓ RPCS3 is installing the firmware… follow its window."));
    ASSERT_EQ(workspace.opens.size(), 1);
    EXPECT_EQ(workspace.opens.first().appPath, app);
    EXPECT_EQ(workspace.opens.first().configuration.arguments, (QStringList{QStringLiteral("--installfw"), drop}));
    // createsNewInstance is set, so the firmware install gets its own RPCS3 process rather than
    // going to one already running.
    EXPECT_TRUE(workspace.opens.first().configuration.createsNewInstance);
}

TEST_F(BiosTest, ALicenceGoesIntoRPCS3sLicenceFolder) {
    const QString folder = AddOns::rapFolder();
    const QString drop = test::writeFile(home(QStringLiteral("Downloads/EP0001-GAME_00-LICENSE.rap")), "licence 1");
    // copyRAP returns nullopt on success and a message on failure.
    EXPECT_EQ(AddOns::copyRAP(drop), std::nullopt);
    EXPECT_EQ(test::readFile(folder + QStringLiteral("/EP0001-GAME_00-LICENSE.rap")), QByteArray("licence 1"));

    test::writeFile(drop, "licence 2");
    // A second copy under the same name replaces the licence's contents.
    EXPECT_EQ(AddOns::copyRAP(drop), std::nullopt);
    EXPECT_EQ(test::readFile(folder + QStringLiteral("/EP0001-GAME_00-LICENSE.rap")), QByteArray("licence 2"));

    // The installed licence dropped again stays as it is.
    EXPECT_EQ(AddOns::copyRAP(folder + QStringLiteral("/EP0001-GAME_00-LICENSE.rap")), std::nullopt);
    EXPECT_EQ(test::readFile(folder + QStringLiteral("/EP0001-GAME_00-LICENSE.rap")), QByteArray("licence 2"));
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 1);

    // A licence that cannot be copied leaves the installed one in place.
    for (const QString& bad : {home(QStringLiteral("Downloads/none/EP0001-GAME_00-LICENSE.rap")),
                               home(QStringLiteral("Pipes/EP0001-GAME_00-LICENSE.rap"))}) {
        // Only the Pipes source needs preparing; the other path is meant to be absent.
        if (bad.contains(QLatin1String("Pipes"))) {
            ASSERT_TRUE(test::makeUncopyable(bad));
        }
        const std::optional<QString> failed = AddOns::copyRAP(bad);
        ASSERT_TRUE(failed);
        // Each failure is reported with the "Copy failed: " prefix. The installed licence and the
        // entry count are checked again after it.
        EXPECT_TRUE(failed->startsWith(QStringLiteral("Copy failed: "))) << failed->toStdString();
        EXPECT_EQ(test::readFile(folder + QStringLiteral("/EP0001-GAME_00-LICENSE.rap")), QByteArray("licence 2"));
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 1);
    }
}

TEST(AddOnModeTest, ModesAndHelpLines) {
    using AddOns::Mode;
    // Ids that are not mapped fall back to included. Examples are the empty id and the upper-case
    // "SHADPS4", so the lookup is case-sensitive.
    const QList<std::pair<QString, Mode>> modes = {
        {"shadps4", Mode::automatic}, {"rpcs3", Mode::inEmulator}, {"cemu", Mode::inEmulator},
        {"azahar", Mode::inEmulator}, {"mgba", Mode::included},    {"nxnative", Mode::included},
        {"", Mode::included},         {"SHADPS4", Mode::included},
    };
    for (const auto& [id, mode] : modes) EXPECT_EQ(AddOns::mode(id), mode) << id.toStdString();

    EXPECT_EQ(AddOns::steps(QStringLiteral("nxnative")),
              QStringList{QStringLiteral(
                  "Switch updates and DLC aren't handled yet: the game is built from its base version.")});
    EXPECT_EQ(AddOns::steps(QStringLiteral("mgba")),
              QStringList{QStringLiteral(
                  "Games for this console have no separate updates or DLC: the game file is all you need.")});
    // Each of the four emulators with an automatic or in-emulator mode gets three help lines.
    for (const char* id : {"shadps4", "rpcs3", "cemu", "azahar"})
        EXPECT_EQ(AddOns::steps(QString::fromLatin1(id)).size(), 3) << id;
    // The second of rpcs3's lines describes the drop this card accepts.
    EXPECT_EQ(AddOns::steps(QStringLiteral("rpcs3")).at(1),
              QStringLiteral("Drop the .rap files here: Quelm puts them in RPCS3's license folder."));
}

TEST(PS4TitleTest, ReadsTheTitleNearTheDroppedPath) {
    test::TempHome home;
    // The title has leading blanks, an inner newline and a trailing tab.
    const QString game =
        test::makePS4Folder(home(QStringLiteral("PS4/Game")), {{"CATEGORY", "gd"}, {"TITLE", "  Blood\nborne\t"}});
    test::writeFile(game + QStringLiteral("/a/b/file.bin"), "x");
    test::writeFile(game + QStringLiteral("/a/b/c/file.bin"), "x");
    // Runs of whitespace collapse to a single space and the ends are trimmed.
    EXPECT_EQ(Emulators::ps4Title(game), QStringLiteral("Blood borne"));
    // The folder, the folder with a trailing slash and its eboot all lead to the same metadata.
    EXPECT_EQ(Emulators::ps4Title(game + QLatin1Char('/')), QStringLiteral("Blood borne"));
    EXPECT_EQ(Emulators::ps4Title(game + QStringLiteral("/eboot.bin")), QStringLiteral("Blood borne"));
    // Metadata three folders above a file is still found. Four folders above, as on the next line,
    // is not, so the upward search has a limited reach.
    EXPECT_EQ(Emulators::ps4Title(game + QStringLiteral("/a/b/file.bin")), QStringLiteral("Blood borne"));
    EXPECT_EQ(Emulators::ps4Title(game + QStringLiteral("/a/b/c/file.bin")), std::nullopt);

    const QString blanks = test::makePS4Folder(home(QStringLiteral("PS4/Blanks")), {{"TITLE", "   "}});
    // A title of blanks only gives an empty string, which is present, while an empty title value
    // gives nullopt.
    EXPECT_EQ(Emulators::ps4Title(blanks), QString());
    const QString empty = test::makePS4Folder(home(QStringLiteral("PS4/Empty")), {{"TITLE", ""}});
    EXPECT_EQ(Emulators::ps4Title(empty), std::nullopt);

    QList<std::pair<QByteArray, QByteArray>> many;
    // 200 filler keys come before TITLE, which makes it the 201st entry.
    for (int i = 0; i < 200; ++i) many.append(std::pair<QByteArray, QByteArray>("K" + QByteArray::number(i), "v"));
    many.append(std::pair<QByteArray, QByteArray>("TITLE", "Late"));
    const QString late = test::makePS4Folder(home(QStringLiteral("PS4/Late")), many);
    // At that position TITLE is not read.
    EXPECT_EQ(Emulators::ps4Title(late), std::nullopt);
    many.removeAt(0);
    // One filler key fewer is written over the same folder's metadata, and TITLE is then found.
    test::makePS4Folder(late, many);
    EXPECT_EQ(Emulators::ps4Title(late), QStringLiteral("Late"));
}

TEST(MatchesAppFileTest, FoldedNamePrefix) {
    ASSERT_TRUE(Emulators::find(QStringLiteral("pcsx2")));
    // The folded app name must begin with one of the emulator's names. A trailing suffix such as "
    // Nightly" is allowed.
    EXPECT_TRUE(Emulators::matchesAppFile(QStringLiteral("/Apps/PCSX2 Nightly.app"),
                                          *Emulators::find(QStringLiteral("pcsx2"))));
    EXPECT_FALSE(
        Emulators::matchesAppFile(QStringLiteral("/Apps/MyPCSX2.app"), *Emulators::find(QStringLiteral("pcsx2"))));
    EXPECT_TRUE(
        Emulators::matchesAppFile(QStringLiteral("/Apps/PPSSPPSDL.app"), *Emulators::find(QStringLiteral("ppsspp"))));
    const QStringList pcsx2{QStringLiteral("PCSX2")};
    EXPECT_TRUE(Emulators::matchesAppFile(QStringLiteral("/Apps/PCSX2 Nightly.app"), pcsx2));
    // Case is folded, and separators or versions after the name do not matter.
    EXPECT_TRUE(Emulators::matchesAppFile(QStringLiteral("/Apps/pcsx2-v2.0.app"), pcsx2));
    EXPECT_FALSE(Emulators::matchesAppFile(QStringLiteral("/Apps/MyPCSX2.app"), pcsx2));
    // The azahar descriptor also accepts an app named Citra.
    EXPECT_TRUE(
        Emulators::matchesAppFile(QStringLiteral("/Apps/Citra.app"), *Emulators::find(QStringLiteral("azahar"))));
    // Accents are folded away, so "mélonDS" matches "melonDS".
    EXPECT_TRUE(Emulators::matchesAppFile(QStringLiteral("/Apps/mélonDS.app"), QStringList{QStringLiteral("melonDS")}));
    // An empty name in the list matches nothing, although every string starts with an empty
    // prefix.
    EXPECT_FALSE(Emulators::matchesAppFile(QStringLiteral("/Apps/Dolphin.app"), QStringList{QString()}));
}

} // namespace
} // namespace quelm
