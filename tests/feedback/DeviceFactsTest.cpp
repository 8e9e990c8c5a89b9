/*
 * Tests the facts a bug report gathers about the machine and the emulator: the install identity
 * kept in user defaults, version texts, trimmed control strings, the device line, the graphics
 * processor read from a sysfs-style tree, and emulator versions from package, Flatpak and AppImage
 * installs. The fixture installs the program's emulator lookup as a scoped service so a test can
 * replace installedEmulator, and HomeTest gives a temporary home for written files. One test uses
 * the system's installed emulator package and a helper process on a virtual X display, and skips
 * when either is missing.
 */
#include "emulators/EmulatorLookup.h"
#include "emulators/InstalledVersion.h"
#include "feedback/BugReport.h"
#include "l10n/Localization.h"
#include "platform/ProgramFolders.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/XvfbServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

class DeviceFactsTest : public test::HomeTest {
protected:
    // Declared before emulatorsInPlace, which refers to it; members initialise in declaration
    // order, so the lookup exists before the scoped service takes it.
    Emulators::Lookup emulators = Emulators::programLookup();
    test::ScopedService<Emulators::Lookup> emulatorsInPlace{emulators};
};

// The first call makes an identity and stores it under installID; later calls, and a fresh
// UserDefaults on the same identifier, return it. A stored empty string is returned as it is and
// not replaced.
TEST_F(DeviceFactsTest, TheInstallIdentityIsMadeOnceAndAnEmptyOneIsKept) {
    UserDefaults& defaults = UserDefaults::standard();
    ASSERT_FALSE(defaults.contains(QStringLiteral("installID")));
    const QString made = BugReport::installID();
    // Upper-case hex in 8-4-4-4-12 groups.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(made)
                    .hasMatch())
        << made.toStdString();
    EXPECT_EQ(defaults.string(QStringLiteral("installID")), made);
    EXPECT_EQ(BugReport::installID(), made);
    // A later run reads the same file.
    UserDefaults laterRun(QString::fromLatin1(UserDefaults::kIdentifier));
    test::ScopedService<UserDefaults> laterRunInPlace{laterRun};
    EXPECT_EQ(BugReport::installID(), made);

    UserDefaults::standard().set(QStringLiteral("installID"), QString());
    EXPECT_EQ(BugReport::installID(), QString());
    EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("installID")), QString());
}

TEST(DeviceFacts, TheVersionTextsFallBackToQuestionMarks) {
    const QString short_ = QStringLiteral("CFBundleShortVersionString");
    const QString build = QStringLiteral("CFBundleVersion");
    struct Case {
        QVariantMap info;
        const char* expected;
    };
    // A build value that is a number, not a string, counts as missing: {1.4, 212} gives "1.4 (?)".
    // An empty map gives "? (?)".
    const Case cases[] = {
        {{{short_, QStringLiteral("1.4")}, {build, QStringLiteral("212")}}, "1.4 (212)"},
        {{{short_, QStringLiteral("1.4")}}, "1.4 (?)"},
        {{{short_, QStringLiteral("1.4")}, {build, 212}}, "1.4 (?)"},
        {{}, "? (?)"},
    };
    for (const Case& c : cases) EXPECT_EQ(BugReport::appVersion(c.info), QString::fromUtf8(c.expected));
    // The program's own dictionary carries both.
    EXPECT_FALSE(BugReport::appVersion().contains(QLatin1Char('?'))) << BugReport::appVersion().toStdString();

    const std::pair<const char*, const char*> versions[] = {
        {"12", "12.0.0"},        {"15.0", "15.0.0"}, {"14.5", "14.5.0"},      {"13.1.2", "13.1.2"},
        {"24.04.1.7", "24.4.1"}, {"", "0.0.0"},      {"trixie/sid", "0.0.0"},
    };
    for (const auto& [product, expected] : versions)
        EXPECT_EQ(BugReport::versionText(QString::fromUtf8(product)), QString::fromUtf8(expected)) << product;
    EXPECT_EQ(BugReport::macOSVersion().count(QLatin1Char('.')), 2);
}

TEST(DeviceFacts, ControlTextsAreTrimmedAndBlankOnesAreNone) {
    // Outer whitespace is trimmed and inner newlines are kept; text stops at the first NUL, so the
    // 15-byte input gives "Mac14,2".
    EXPECT_EQ(BugReport::controlText("  Apple M2\t"), QStringLiteral("Apple M2"));
    EXPECT_EQ(BugReport::controlText(QByteArray("Mac14,2\0garbage", 15)), QStringLiteral("Mac14,2"));
    EXPECT_EQ(BugReport::controlText(" two\nlines "), QStringLiteral("two\nlines"));
    EXPECT_EQ(BugReport::controlText("   \t "), std::nullopt);
    EXPECT_EQ(BugReport::controlText(QByteArray("\0x", 2)), std::nullopt);
    // The literal is split so "ab" is not read as more hex digits of the \xff escape; the invalid
    // byte becomes U+FFFD.
    EXPECT_EQ(BugReport::controlText("\xff"
                                     "ab"),
              QStringLiteral("\uFFFDab"));
    // On the system the tests run on, these give none rather than an empty text or 0.
    EXPECT_EQ(BugReport::sysctlString(QStringLiteral("hw.ncpu")), std::nullopt);
    EXPECT_EQ(BugReport::gpuCoreCount(), std::nullopt) << "not known on this system: none, not 0";
}

// 17179869184 bytes is exactly 16 x 2^30 and gives 16 GB; one byte less gives 15, so the count
// rounds down.
TEST(DeviceFacts, TheDescriptionLineCountsWholeGibibytes) {
    EXPECT_EQ(BugReport::deviceDescription(QStringLiteral("Mac14,2"), QStringLiteral("Apple M2"), 17179869184ULL),
              QStringLiteral("Mac14,2 \u00B7 Apple M2 \u00B7 16 GB"));
    EXPECT_EQ(BugReport::deviceDescription(QStringLiteral("Mac14,2"), QStringLiteral("Apple M2"), 17179869183ULL),
              QStringLiteral("Mac14,2 \u00B7 Apple M2 \u00B7 15 GB"));
    // Unknown model and chip read "Computer" and "?"; only the start of the line is fixed.
    EXPECT_TRUE(BugReport::deviceDescription(std::nullopt, std::nullopt, 0)
                    .startsWith(QStringLiteral("Computer \u00B7 ? \u00B7 0 GB")));
    // The graphics processor, when known, stands before the memory.
    EXPECT_EQ(BugReport::deviceDescription(QStringLiteral("ThinkPad"), QStringLiteral("i7"), 17179869184ULL,
                                           QStringLiteral("Mesa Intel(R) Xe Graphics (TGL GT2)")),
              QStringLiteral("ThinkPad \u00B7 i7 \u00B7 Mesa Intel(R) Xe Graphics (TGL GT2) \u00B7 16 GB"));
    // This machine's line has its three pieces, and a fourth when its GPU is known.
    EXPECT_EQ(BugReport::deviceDescription().split(QStringLiteral(" \u00B7 ")).size(), BugReport::gpuName() ? 4 : 3);
    EXPECT_GT(BugReport::physicalMemory(), 0u);
}

// An empty tree names no graphics processor.
TEST_F(DeviceFactsTest, TheGraphicsProcessorComesFromTheDisplayDeviceOfSys) {
    const QString sys = home(QStringLiteral("sys"));
    EXPECT_EQ(BugReport::gpuFromSys(sys, {}), std::nullopt);
    // A connector comes first in the listing and is passed over; the card's device has its ids.
    test::writeFile(sys + QStringLiteral("/class/drm/card0-HDMI-A-1/status"), "connected\n");
    test::writeFile(sys + QStringLiteral("/class/drm/card0/device/vendor"), "0x8086\n");
    test::writeFile(sys + QStringLiteral("/class/drm/card0/device/device"), "0x9A49\n");
    ASSERT_TRUE(QDir().mkpath(sys + QStringLiteral("/bus/pci/drivers/i915")));
    // The driver's name is taken from this link's target folder.
    ASSERT_TRUE(QFile::link(sys + QStringLiteral("/bus/pci/drivers/i915"),
                            sys + QStringLiteral("/class/drm/card0/device/driver")));
    // Device 9a49 also appears under another vendor and must be matched under 8086; the two-tab
    // subsystem line is passed over, and the file's 0x9A49 matches 9a49 regardless of case. The
    // result is vendor name then device name.
    const QByteArray pciIDs = "# comment\n"
                              "1002  Advanced Micro Devices, Inc. [AMD/ATI]\n"
                              "\t9a49  Not this one\n"
                              "8086  Intel Corporation\n"
                              "\t9a40  Other\n"
                              "\t\t1028 0a1b  A subsystem\n"
                              "\t9a49  TigerLake-LP GT2 [Iris Xe Graphics]\n";
    EXPECT_EQ(BugReport::gpuFromSys(sys, pciIDs),
              QStringLiteral("Intel Corporation TigerLake-LP GT2 [Iris Xe Graphics]"));
    // Without the list: the driver and the ids.
    EXPECT_EQ(BugReport::gpuFromSys(sys, {}), QStringLiteral("i915 (8086:9a49)"));
}

TEST(DeviceFacts, VersionsInAppImageNamesAndFlatpakMetadata) {
    // A "v" before the version is dropped and text after it ignored, so "v0.0.32-17075-..." gives
    // "0.0.32"; a lower-case .appimage suffix still works, and names with no version segment give
    // none.
    const QList<std::pair<const char*, std::optional<QString>>> names{
        {"Cemu-2.4-x86_64.AppImage", QStringLiteral("2.4")},
        {"Dolphin_Emulator-2409-x86_64.AppImage", QStringLiteral("2409")},
        {"rpcs3-v0.0.32-17075-b0f5a4cd_linux64.AppImage", QStringLiteral("0.0.32")},
        {"PCSX2-v2.2.0-linux-appimage-x64-Qt.AppImage", QStringLiteral("2.2.0")},
        {"mGBA-0.10.3-appimage-x64.appimage", QStringLiteral("0.10.3")},
        {"RetroArch-Linux-x86_64.AppImage", std::nullopt},
        {"xemu.AppImage", std::nullopt},
    };
    for (const auto& [name, version] : names)
        EXPECT_EQ(Emulators::versionInAppImageName(QString::fromLatin1(name)), version) << name;
    // The first release's version is used; no releases or text that is not XML gives none.
    EXPECT_EQ(Emulators::versionInAppStream("<component><name>Dolphin</name><releases>"
                                            "<release version=\"2412\" date=\"2024-12-20\"/>"
                                            "<release version=\"2409\"/></releases></component>"),
              QStringLiteral("2412"));
    EXPECT_EQ(Emulators::versionInAppStream("<component><releases/></component>"), std::nullopt);
    EXPECT_EQ(Emulators::versionInAppStream("not xml"), std::nullopt);
}

namespace {

// A package manager that owns one file.
class OnePackage final : public Emulators::PackageManager {
public:
    OnePackage(QString path, QString version)
        : path_(std::move(path)),
          version_(std::move(version)) {}
    // Only the one path it was made with has an owner; any other path gives none.
    std::optional<QString> versionOfOwner(const QString& path) override {
        if (path == path_) return version_;
        return std::nullopt;
    }

private:
    QString path_;
    QString version_;
};

} // namespace

// Debian's package, a Flatpak and an AppImage each say which version of the emulator runs a game.
TEST_F(DeviceFactsTest, TheEmulatorDescriptionReadsTheVersionOfEachKindOfInstall) {
    const QString program = home(QStringLiteral("usr/games/dolphin-emu"));
    test::writeFile(program, "#!/bin/sh\n");
    // The package version carries an epoch "1:", which the description leaves out.
    OnePackage dpkg(program, QStringLiteral("1:5.0-17995-1"));
    test::ScopedService<Emulators::PackageManager> scopedPackages(dpkg);
    const QString flatpak = home(QStringLiteral(".local/share/flatpak/app/org.DolphinEmu.dolphin-emu"));
    test::writeFile(flatpak + QStringLiteral("/current/active/files/share/metainfo/"
                                             "org.DolphinEmu.dolphin-emu.metainfo.xml"),
                    "<component><releases><release version=\"2412\"/></releases></component>");
    const QString appImage = home(QStringLiteral("Applications/Dolphin_Emulator-2409-x86_64.AppImage"));
    test::writeFile(appImage, "AI");
    const QString unowned = home(QStringLiteral("bin/dolphin-emu"));
    test::writeFile(unowned, "#!/bin/sh\n");
    QString found;
    // Returns whatever path found holds when called, so the loop below sets found before each
    // description.
    emulators.installedEmulator = [&](const Console&) -> std::optional<FoundEmulator> {
        return FoundEmulator{QStringLiteral("dolphin"), QStringLiteral("Dolphin"), found};
    };
    const std::optional<GameEntry> game =
        GameEntry::make(QStringLiteral("Game"), QStringLiteral("gc"), QStringLiteral("/g/x.iso"));
    const QList<std::pair<QString, QString>> cases{
        {program, QStringLiteral("Dolphin 5.0-17995-1")},
        {flatpak, QStringLiteral("Dolphin 2412")},
        {appImage, QStringLiteral("Dolphin 2409")},
        {unowned, QStringLiteral("Dolphin")},
    };
    for (const auto& [path, expected] : cases) {
        found = path;
        EXPECT_EQ(BugReport::emulatorDescription(game), expected) << path.toStdString();
    }
}

// A report from a machine with Debian's Dolphin, on a display: the emulator's line carries the version of
// its package, and the computer's line the graphics processor the display's OpenGL names.
TEST_F(DeviceFactsTest, AReportNamesDebiansDolphinWithItsVersionAndTheGraphicsProcessor) {
    // Looks only in /usr/games.
    const QString program =
        QStandardPaths::findExecutable(QStringLiteral("dolphin-emu"), {QStringLiteral("/usr/games")});
    if (program.isEmpty()) GTEST_SKIP() << "dolphin-emu is not installed (scripts/setup.sh --with-test-emulators)";
    QProcess query;
    query.start(QStringLiteral("dpkg-query"),
                {QStringLiteral("-W"), QStringLiteral("-f=${Version}"), QStringLiteral("dolphin-emu")});
    ASSERT_TRUE(query.waitForFinished(30000));
    QString version = QString::fromUtf8(query.readAllStandardOutput()).trimmed();
    if (query.exitCode() != 0 || version.isEmpty()) GTEST_SKIP() << "dolphin-emu is not Debian's package";
    // Drops the epoch "N:" so the version matches the description's form.
    version.remove(QRegularExpression(QStringLiteral("^\\d+:")));

    // In this process, with the system's program folders: the emulator of a GameCube game, found where
    // Debian puts it, and its package's version.
    const QString gamePath = test::writeFile(home(QStringLiteral("Games/Game.iso")), "iso");
    const GameEntry game = GameEntry::make(QStringLiteral("Game"), QStringLiteral("gc"), gamePath);
    {
        // The system's program folders for this block only, with an empty second list.
        ProgramFolders::Folders debians{
            {QStringLiteral("/usr/games"), QStringLiteral("/usr/bin"), QStringLiteral("/bin")}, {}};
        test::ScopedService<ProgramFolders::Folders> debiansInPlace{debians};
        EXPECT_EQ(BugReport::emulatorDescription(game), QStringLiteral("Dolphin ") + version);
    }

    // In a process of its own on an X display, as the program runs.
    test::XvfbServer server("1024x768x24");
    if (server.name().isEmpty()) GTEST_SKIP() << server.why();
    QProcessEnvironment environment = server.environment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess facts;
    facts.setProcessEnvironment(environment);
    // The helper prints a computer line, then an emulator line, for console "gc" and the game's
    // path.
    facts.start(test::reportFactsProgram(), {QStringLiteral("gc"), gamePath});
    ASSERT_TRUE(facts.waitForFinished(60000));
    const QStringList lines =
        QString::fromUtf8(facts.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << facts.readAllStandardError().toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("emulator: Dolphin ") + version);
    // Model · processor · graphics processor · memory.
    const QStringList pieces = lines[0].mid(QStringLiteral("computer: ").size()).split(QStringLiteral(" \u00B7 "));
    // With a display the line has four pieces, the graphics processor third.
    ASSERT_EQ(pieces.size(), 4) << lines[0].toStdString();
    EXPECT_FALSE(pieces[2].trimmed().isEmpty());
}

TEST_F(DeviceFactsTest, TheEmulatorDescriptionNamesWhatRunsTheGame) {
    // PCSX2 found at a bundle of the temporary home that carries a version; nothing else found.
    const QString bundle = home(QStringLiteral("Applications/PCSX2.app"));
    test::writeFile(
        bundle + QStringLiteral("/Contents/Info.plist"),
        Plist::serialize(QVariantMap{{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("2.2.0")}}));
    const QString bare = home(QStringLiteral("Applications/DuckStation.app"));
    test::writeFile(bare + QStringLiteral("/Contents/Info.plist"), Plist::serialize(QVariantMap{}));
    // ps2 finds the bundle with a version, ps1 the bundle without; any other console finds
    // nothing.
    emulators.installedEmulator = [&](const Console& console) -> std::optional<FoundEmulator> {
        if (console.id == QLatin1String("ps2"))
            return FoundEmulator{QStringLiteral("pcsx2"), QStringLiteral("PCSX2"), bundle};
        if (console.id == QLatin1String("ps1"))
            return FoundEmulator{QStringLiteral("duckstation"), QStringLiteral("DuckStation"), bare};
        return std::nullopt;
    };
    auto game = [](const char* console, const char* path) {
        return GameEntry::make(QStringLiteral("Game"), QString::fromLatin1(console), QString::fromLatin1(path));
    };
    // Takes a console whose engine is nxnative from the catalog; the last such console wins.
    std::optional<QString> nxConsole;
    for (const Console& console : Console::catalog())
        if (console.engine == Engine::nxnative) nxConsole = console.id;
    ASSERT_TRUE(nxConsole);
    struct Case {
        const char* name;
        std::optional<GameEntry> game;
        std::optional<QString> expected;
    };
    // A path ending in ".app" means a native app, but ".APP" is treated as a file; a bundle
    // without a version gives the name alone; no emulator gives a fixed text.
    const Case cases[] = {
        {"no game", std::nullopt, std::nullopt},
        {"unknown console", game("no-such-console", "/g/x.iso"), std::nullopt},
        {"native console", GameEntry::make(QStringLiteral("G"), *nxConsole, QStringLiteral("/g/x.nsp")),
         QStringLiteral("Native app")},
        {"an application", game("ps2", "/Applications/Game.app"), QStringLiteral("Native app")},
        {"upper-case APP is a file", game("ps2", "/g/Game.APP"), QStringLiteral("PCSX2 2.2.0")},
        {"no version in the bundle", game("ps1", "/g/x.cue"), QStringLiteral("DuckStation")},
        {"no emulator", game("gba", "/g/x.gba"), QStringLiteral("No emulator installed")},
    };
    for (const Case& c : cases) EXPECT_EQ(BugReport::emulatorDescription(c.game), c.expected) << c.name;

    // The language is put back before the check so a failure cannot leave French in place.
    const AppLanguage before = currentLanguage();
    setCurrentLanguage(AppLanguage::french);
    const std::optional<QString> french = BugReport::emulatorDescription(game("gba", "/g/x.gba"));
    setCurrentLanguage(before);
    EXPECT_EQ(french, QStringLiteral("Aucun émulateur installé")) << french.value_or(QString()).toStdString();
}

} // namespace
