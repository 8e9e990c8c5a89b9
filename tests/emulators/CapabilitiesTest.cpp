/*
 * Checks the per-emulator facts that Emulators keeps: title rules, full-screen arguments,
 * save-state handling, settings support, TOML values, setup problems and the newest state file
 * since a moment. Table-driven tests need no files and run as plain TESTs. The file-based ones use
 * the fixture's temporary home, its console builder and installByPath. Modification times are set
 * explicitly with touch, so the date ordering does not depend on how fast files were written.
 */
#include "EmulatorFixture.h"

#include <QDir>
#include <QFile>

using namespace quelm;
using namespace quelm::test;

namespace {

// An empty subclass, so the file-based tests have a fixture name of their own.
class CapabilitiesTest : public EmulatorTest {};

// Sets a file's modification time (seconds after `base`).
void touch(const QString& path, const QDateTime& when) {
    // setFileTime needs an open file, hence ReadWrite. An ASSERT failure here returns only from
    // this helper, and the calling test goes on.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

} // namespace

// What the title of an emulator's game window says (the titles are those Debian's emulators show): a
// game, or the emulator alone; and which of its windows is its report of a game it cannot load.
TEST(Capabilities, AGameWindowsTitleTellsWhetherItShowsAGame) {
    // Each emulator listed must have a title rule. The loop asserts that before calling it.
    const struct {
        const char* emulator;
        const char* title;
        bool game;
    } cases[] = {
        {"mgba", "mGBA - 0.10.1", false},
        {"mgba", "mGBA", false},
        {"mgba", "", false},
        {"mgba", "mGBA -  (308.8 fps) - 0.10.1", true},
        {"mgba", "mGBA - POKEMON EMER", true},
        {"mgba", "mGBA - POKEMON EMER (59.7 fps) - 0.10.1", true},
        {"dolphin", "Dolphin 5.0-17995-g8bad821019", false},
        {"dolphin", "Dolphin 5.0-17995-g8bad821019 | JIT64 DC | OpenGL | HLE | FPS: 0 - VPS: 60 - 100%", true},
    };
    for (const auto& c : cases) {
        const EmulatorDescriptor* emulator = Emulators::find(QString::fromLatin1(c.emulator));
        ASSERT_TRUE(emulator && emulator->titleShowsGame);
        EXPECT_EQ(emulator->titleShowsGame(QString::fromUtf8(c.title)), c.game) << c.emulator << ": " << c.title;
    }
    // RetroArch opens its window only with the game loaded: it has no rule.
    EXPECT_FALSE(Emulators::find(QStringLiteral("retroarch"))->titleShowsGame);
    // mgba's window with this title is its report of a game it could not load.
    EXPECT_EQ(Emulators::find(QStringLiteral("mgba"))->failureTitles, QStringList{QStringLiteral("An error occurred")});
}

TEST(Capabilities, FullScreenArgumentsAndStateSets) {
    // Arguments are a list because some emulators take a value, such as shadps4's "true" or
    // dolphin's config setting. The upper-case "DOLPHIN" shows the lookup is case-sensitive.
    const QList<std::pair<const char*, QStringList>> table = {
        {"melonds", {"-f"}},
        {"mgba", {"-f"}},
        {"cemu", {"-f"}},
        {"azahar", {"-f"}},
        {"shadps4", {"-f", "true"}},
        {"pcsx2", {"-fullscreen"}},
        {"duckstation", {"-fullscreen"}},
        {"ppsspp", {"--fullscreen"}},
        {"dolphin", {"-C", "Dolphin.Display.Fullscreen=True"}},
        {"xemu", {"-full-screen"}},
        {"openemu", {}},
        {"rpcs3", {}},
        {"flycast", {}},
        {"DOLPHIN", {}},
    };
    // Emulators with no full-screen flag, and unknown ids, get an empty list.
    for (const auto& [id, args] : table) EXPECT_EQ(Emulators::fullScreenArguments(QString::fromLatin1(id)), args) << id;

    EXPECT_EQ(Emulators::ownStateMenu(), (QSet<QString>{"xemu", "rpcs3", "ppsspp"}));
    EXPECT_EQ(Emulators::escapeStateMenu(), (QSet<QString>{"ppsspp"}));
    EXPECT_EQ(Emulators::noReachableStates(), (QSet<QString>{"cemu", "shadps4", "flycast"}));
    // guideHandlesStates is true for the emulators listed in neither set above.
    for (const char* id : {"pcsx2", "duckstation", "dolphin", "mgba", "melonds", "openemu", "azahar"})
        EXPECT_TRUE(Emulators::guideHandlesStates(QString::fromLatin1(id))) << id;
    // These six are exactly the union of ownStateMenu and noReachableStates, and
    // guideHandlesStates is false for each.
    for (const char* id : {"xemu", "rpcs3", "ppsspp", "cemu", "shadps4", "flycast"})
        EXPECT_FALSE(Emulators::guideHandlesStates(QString::fromLatin1(id))) << id;
}

TEST_F(CapabilitiesTest, SaveStateFolders) {
    const QString as = home(QStringLiteral("Library/Application Support"));
    // pcsx2, duckstation and dolphin keep states in a fixed folder under Application Support in
    // the home.
    EXPECT_EQ(Emulators::saveStateFolders(QStringLiteral("pcsx2"), QStringLiteral("/g/x.iso")),
              QStringList{as + "/PCSX2/sstates"});
    EXPECT_EQ(Emulators::saveStateFolders(QStringLiteral("duckstation"), QStringLiteral("/g/x.cue")),
              QStringList{as + "/DuckStation/savestates"});
    EXPECT_EQ(Emulators::saveStateFolders(QStringLiteral("dolphin"), QStringLiteral("/g/x.iso")),
              QStringList{as + "/Dolphin/StateSaves"});
    // mgba and melonds keep states beside the game, so the folder comes from the game's path.
    EXPECT_EQ(Emulators::saveStateFolders(QStringLiteral("mgba"), QStringLiteral("/g/roms/Zelda.gba")),
              QStringList{"/g/roms"});
    EXPECT_EQ(Emulators::saveStateFolders(QStringLiteral("melonds"), QStringLiteral("/g/ds/Mario.nds")),
              QStringList{"/g/ds"});
    // Emulators without a known folder, and unknown ids, give an empty list.
    for (const char* id : {"rpcs3", "ppsspp", "openemu", "cemu", "unknown"})
        EXPECT_TRUE(Emulators::saveStateFolders(QString::fromLatin1(id), QStringLiteral("/g/x")).isEmpty()) << id;
}

TEST_F(CapabilitiesTest, SettingsSupport) {
    using S = Emulators::SettingsSupport;
    // nxnative
    EXPECT_EQ(Emulators::settingsSupport(console(QStringLiteral("switch"), {}, Engine::nxnative)),
              (S{false, true, false, true, false, QStringLiteral("nxnative"), QString(), false}));
    // Nothing installed: the first emulator of the list answers.
    EXPECT_EQ(Emulators::settingsSupport(
                  console(QStringLiteral("ps2"), {QStringLiteral("pcsx2"), QStringLiteral("openemu")})),
              (S{false, false, false, true, true, QStringLiteral("PCSX2"), QStringLiteral("pcsx2"), true}));
    // An empty list (or only unknown ids first): the FPS counter only.
    EXPECT_EQ(Emulators::settingsSupport(console(QStringLiteral("x"), {})),
              (S{false, false, false, true, false, {}, {}, false}));
    // When nothing is installed, only the first id is looked at. An unknown first id gives the
    // empty answer even though pcsx2 follows.
    EXPECT_EQ(
        Emulators::settingsSupport(console(QStringLiteral("x"), {QStringLiteral("nope"), QStringLiteral("pcsx2")})),
        (S{false, false, false, true, false, {}, {}, false}));
    // The installed emulator answers.
    installByPath(QStringLiteral("openemu"));
    EXPECT_EQ(Emulators::settingsSupport(
                  console(QStringLiteral("ps2"), {QStringLiteral("pcsx2"), QStringLiteral("openemu")})),
              (S{false, false, false, true, false, QStringLiteral("OpenEmu"), QStringLiteral("openemu"), false}));
    EXPECT_EQ(Emulators::settingsSupport(console(QStringLiteral("ps3"), {QStringLiteral("rpcs3")})),
              (S{false, true, false, true, false, QStringLiteral("RPCS3"), QStringLiteral("rpcs3"), true}));
    EXPECT_EQ(Emulators::settingsSupport(console(QStringLiteral("gc"), {QStringLiteral("dolphin")})),
              (S{false, false, true, true, true, QStringLiteral("Dolphin"), QStringLiteral("dolphin"), true}));
    EXPECT_EQ(Emulators::settingsSupport(console(QStringLiteral("ps4"), {QStringLiteral("shadps4")})),
              (S{false, true, false, true, true, QStringLiteral("shadPS4"), QStringLiteral("shadps4"), false}));
}

TEST_F(CapabilitiesTest, TomlValues) {
    // Each line of the text probes one rule of the reader. bootrom_path appears in two sections,
    // and url's value contains an '='.
    const QString text = QStringLiteral("[sys.files]\n"
                                        "bootrom_path = '~/xemu/mcpx.bin'\n"
                                        "flashrom_path =\n"
                                        "hdd_path = \"\"\n"
                                        "=dvd_path = \"/x.iso\"\n"
                                        "\teeprom_path\t=  \"/e.bin\"  \n"
                                        "[other]\n"
                                        "bootrom_path = '/second'\n"
                                        "url = http://a=b\n");
    // A leading "~" expands to the home folder. The first bootrom_path wins over the one in
    // [other].
    EXPECT_EQ(Emulators::tomlValue(QStringLiteral("bootrom_path"), text), home(QStringLiteral("xemu/mcpx.bin")));
    EXPECT_EQ(Emulators::tomlValue(QStringLiteral("flashrom_path"), text), std::nullopt) << "nothing after '='";
    EXPECT_EQ(Emulators::tomlValue(QStringLiteral("hdd_path"), text), std::nullopt) << "only quotes";
    EXPECT_EQ(Emulators::tomlValue(QStringLiteral("dvd_path"), text), u"/x.iso") << "a leading '=' is an empty piece";
    // Tabs and spaces around the key and around the value are trimmed.
    EXPECT_EQ(Emulators::tomlValue(QStringLiteral("eeprom_path"), text), u"/e.bin");
    // Only the first '=' splits key from value, so the rest of the line stays in the value.
    EXPECT_EQ(Emulators::tomlValue(QStringLiteral("url"), text), u"http://a=b");
    EXPECT_EQ(Emulators::tomlValue(QStringLiteral("missing"), text), std::nullopt);
}

TEST_F(CapabilitiesTest, XemuReadiness) {
    const QString toml = home(QStringLiteral("Library/Application Support/xemu/xemu/xemu.toml"));
    // With no xemu.toml at all, there is no problem to report.
    EXPECT_EQ(Emulators::setupProblem(QStringLiteral("xemu")), std::nullopt) << "never opened: not a problem";

    writeFile(home(QStringLiteral("xemu/mcpx.bin")), "rom");
    // The boot ROM file exists, the flash ROM path points nowhere and no hdd_path is set. Two
    // files are therefore named as missing, in a fixed order.
    writeFile(toml, "[sys.files]\nbootrom_path = '~/xemu/mcpx.bin'\nflashrom_path = '/nowhere/flash.bin'\n");
    EXPECT_EQ(Emulators::setupProblem(QStringLiteral("xemu")),
              u"xemu isn't set up yet. Missing: Flash ROM (BIOS), Hard disk image. Open xemu → Machine → Settings → "
              u"System and choose these files, then play again.");

    writeFile(home(QStringLiteral("xemu/flash.bin")), "flash");
    QDir().mkpath(home(QStringLiteral("xemu/hdd")));
    // The first bootrom_path line is empty and wins, so the boot ROM counts as missing although
    // the second line points to a real file.
    writeFile(toml, "bootrom_path = ''\nbootrom_path = '~/xemu/mcpx.bin'\n");
    EXPECT_EQ(
        Emulators::setupProblem(QStringLiteral("xemu")),
        u"xemu isn't set up yet. Missing: MCPX Boot ROM, Flash ROM (BIOS), Hard disk image. Open xemu → Machine → "
        u"Settings → System and choose these files, then play again.")
        << "the first of two lines wins, even when empty";

    writeFile(toml,
              "bootrom_path = '~/xemu/mcpx.bin'\nflashrom_path = \"~/xemu/flash.bin\"\nhdd_path = '~/xemu/hdd'\n");
    EXPECT_EQ(Emulators::setupProblem(QStringLiteral("xemu")), std::nullopt) << "a folder counts as present";
    // Emulators without a setup check report no problem.
    EXPECT_EQ(Emulators::setupProblem(QStringLiteral("pcsx2")), std::nullopt);
}

TEST_F(CapabilitiesTest, ShadPS4Readiness) {
    // The macOS requirement, as this system shows it.
    const QString macOS = QStringLiteral(
        "shadPS4 can't start on this system. Install it again from its card in Essentials, then play again.");
    const QString rosetta =
        QStringLiteral("shadPS4 runs through Rosetta (the PS4 has an Intel-type processor, and its games "
                       "run on it directly). Install Rosetta from the shadPS4 card in Essentials, then "
                       "play again.");
    const struct {
        std::optional<int> version;
        bool rosetta;
        std::optional<QString> expected;
    } cases[] = {
        {25, true, macOS},
        {26, false, rosetta},
        {26, true, std::nullopt},
        {27, false, rosetta},
        {std::nullopt, false, std::nullopt}, // not macOS: the checks do not apply
    };
    for (const auto& c : cases) {
        // The host is built from two callbacks: the macOS major version, nullopt when not on
        // macOS, and whether Rosetta is present. Version 25 fails even with Rosetta, while 26 and
        // 27 need Rosetta.
        Emulators::HostSystem host{[v = c.version] { return v; }, [r = c.rosetta] { return r; }};
        // The scoped service is undone at the end of each iteration, so each case sees only its
        // own host.
        ScopedService<Emulators::HostSystem> hostInPlace{host};
        EXPECT_EQ(Emulators::setupProblem(QStringLiteral("shadps4")), c.expected) << c.version.value_or(0) << c.rosetta;
    }
    // With no scoped host left, the default host answers.
    EXPECT_EQ(Emulators::setupProblem(QStringLiteral("shadps4")), std::nullopt) << "this system is not macOS";
}

TEST_F(CapabilitiesTest, NewestStateFile) {
    const QDateTime since = QDateTime::fromString(QStringLiteral("2026-03-01T12:00:00.000Z"), Qt::ISODateWithMs);
    // The cutoff passed to the state lookups is this Date, built from the same moment the files
    // are timed against.
    const Date sinceDate = Date::fromDateTime(since);
    const QString folder = home(QStringLiteral("Games"));
    const QString game = writeFile(folder + "/Zelda.gba", "g");
    // Writes a state-like file beside the game and sets its modification time to secondsAfter
    // seconds after since. Negative values fall before it.
    auto file = [&](const QString& name, int secondsAfter) {
        const QString p = writeFile(folder + "/" + name, "s");
        touch(p, since.addMSecs(qint64(secondsAfter) * 1000));
        return p;
    };
    // The game itself is newer than every state. Picking it by mistake would show up as a wrong
    // answer.
    touch(game, since.addSecs(100));
    const QString slot1 = file(QStringLiteral("Zelda.ss1"), 10);
    file(QStringLiteral("Zelda.sav"), 20);
    file(QStringLiteral("Other.ss1"), 50);
    // This file is 5 seconds before since, so it falls outside the window anyway.
    file(QStringLiteral("Zelda (Europe).old"), -5);
    // mGBA's states of the game are its name, ".ss" and the slot: neither the game itself, nor its
    // battery save, nor the states of another game whose name begins the same.
    EXPECT_EQ(Emulators::newestStatePath(QStringLiteral("mgba"), game, sinceDate), slot1);
    // This file is newer than slot1, at 30 seconds, but "Zelda (Europe)" is another game whose
    // name begins the same, so slot1 stays.
    file(QStringLiteral("Zelda (Europe).ss1"), 30);
    EXPECT_EQ(Emulators::newestStatePath(QStringLiteral("mgba"), game, sinceDate), slot1);
    const QString slot2 = file(QStringLiteral("Zelda.ss2"), 40);
    // Zelda.ss2, at 40 seconds, is now the newest matching state.
    EXPECT_EQ(Emulators::newestStatePath(QStringLiteral("mgba"), game, sinceDate), slot2);
    // A cutoff 41 seconds after since is later than every matching state, so nothing is returned.
    EXPECT_EQ(Emulators::newestStatePath(QStringLiteral("mgba"), game, sinceDate.addingSeconds(41)), std::nullopt);

    // Exactly at since counts; a moment before does not. Equal dates: the first found stays.
    const QString states = home(QStringLiteral("Library/Application Support/PCSX2/sstates"));
    const QString a = writeFile(states + "/A.p2s", "s");
    const QString b = writeFile(states + "/B.p2s", "s");
    const QString hidden = writeFile(states + "/.hidden", "s");
    touch(a, since);
    touch(b, since);
    // The hidden file is 1 millisecond before since and does not count, so A and B tie at exactly
    // since and the first found, A, is returned.
    touch(hidden, since.addMSecs(-1));
    EXPECT_EQ(Emulators::newestStatePath(QStringLiteral("pcsx2"), QStringLiteral("/g/x.iso"), sinceDate), a);
    touch(hidden, since.addSecs(1));
    // Moved to 1 second after since, the hidden file becomes the newest.
    EXPECT_EQ(Emulators::newestStatePath(QStringLiteral("pcsx2"), QStringLiteral("/g/x.iso"), sinceDate), hidden)
        << "any file of the state folder counts, hidden ones too";
    // A state half written (its temporary file, as Dolphin and PCSX2 write one before they name it) or a
    // subfolder is no state; all that count, newest first.
    const QString half = writeFile(states + "/A.p2s.tmp", "s");
    touch(half, since.addSecs(5));
    // The subfolder's time is the present, after since, yet it is not taken as a state.
    QDir().mkpath(states + "/backup"); // made now, after since
    // The .tmp file at 5 seconds is the newest by date but is skipped, so the hidden file still
    // wins.
    EXPECT_EQ(Emulators::newestStatePath(QStringLiteral("pcsx2"), QStringLiteral("/g/x.iso"), sinceDate), hidden);
    // statePaths returns every qualifying file, newest first. The tie keeps A before B.
    EXPECT_EQ(Emulators::statePaths(QStringLiteral("pcsx2"), QStringLiteral("/g/x.iso"), sinceDate),
              (QStringList{hidden, a, b}));

    // rpcs3 has no state folders, so nothing is found.
    EXPECT_EQ(Emulators::newestStatePath(QStringLiteral("rpcs3"), game, sinceDate), std::nullopt);
    // duckstation's state folder does not exist in this home.
    EXPECT_EQ(Emulators::newestStatePath(QStringLiteral("duckstation"), game, sinceDate), std::nullopt) << "no folder";
}
