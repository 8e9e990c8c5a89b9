// RetroArch as the emulator of the consoles OpenEmu serves on a Mac: its installs and their files, the
// core of each console (fake core files), what a console without a core says, the command line and the
// configuration appended to a start, its save states and its command interface.

#include "emulators/RetroArch.h"
#include "EmulatorFixture.h"
#include "emulators/Bios.h"
#include "emulators/Quality.h"
#include "l10n/Localization.h"
#include "platform/Scheduler.h"
#include "support/fakes/FakeSystemPlaces.h"

#include <QFileInfo>
#include <QImage>

using namespace quelm;
using namespace quelm::test;
namespace RA = quelm::Emulators::RetroArch;

namespace {

// Each test gets its own home and workspace from EmulatorTest. locate and core create the installs
// and core files inside that home, so every path the tests expect is built from home().
class RetroArchTest : public EmulatorTest {
protected:
    // The machine's own RetroArch and cores stay out: the system's libretro folder is one of ours.
    FakeSystemPlaces places{{home(QStringLiteral("usr/lib/libretro"))}, home(QStringLiteral("etc/retroarch.cfg"))};
    // Members are built in declaration order, so places already exists when this installs it as
    // the RA::SystemPlaces service for the test's lifetime.
    ScopedService<RA::SystemPlaces> placesInPlace{places};

    // RetroArch located as a program, a Flatpak install folder or an AppImage.
    EmulatorInstall locate(InstallKind kind) {
        // Each kind gets a path of a different shape, and foundInstall must tell them apart by
        // that shape alone: a script in bin, a folder with a current subfolder, a file ending in
        // .AppImage, or a bundle.
        QString path;
        switch (kind) {
        case InstallKind::program: path = writeFile(home(QStringLiteral("bin/retroarch")), "#!/bin/sh\n"); break;
        case InstallKind::flatpak:
            path = home(QStringLiteral("flatpak/app/org.libretro.RetroArch"));
            QDir().mkpath(path + QStringLiteral("/current"));
            break;
        case InstallKind::appImage:
            path = writeFile(home(QStringLiteral("Applications/RetroArch-Linux-x86_64.AppImage")), "elf");
            break;
        case InstallKind::bundle: path = makeBundle(home(QStringLiteral("Apps/RetroArch.app"))); break;
        }
        // The chosen path goes into user defaults under emulatorPath.retroarch. Clearing the app
        // cache makes the next lookup read that path again instead of an install found earlier in
        // the same test.
        UserDefaults::standard().set(QStringLiteral("emulatorPath.retroarch"), path);
        Emulators::clearAppCache();
        // The found kind must equal the requested one. Tests that call locate twice switch the
        // active install this way, and later calls to settings, launch or setupProblem follow the
        // newer one.
        const auto install = Emulators::foundInstall(*Emulators::find(QStringLiteral("retroarch")));
        EXPECT_TRUE(install);
        EXPECT_EQ(install->kind, kind);
        return *install;
    }
    // Cores are named "<name>_libretro.so". installedCore's expected paths are built the same way
    // through Core::fileName().
    QString core(const QString& folder, const QString& name) {
        return writeFile(folder + QLatin1Char('/') + name + QStringLiteral("_libretro.so"), "core");
    }
    // Dereferences the catalog lookup directly; every id these tests pass is one the catalog
    // holds.
    static Console catalogConsole(const QString& id) { return *Console::find(id); }
};

} // namespace

// For every catalog console: RetroArch sits right after OpenEmu wherever OpenEmu is listed, and is
// absent wherever OpenEmu is.
TEST_F(RetroArchTest, TakesOpenEmusPlaceOnEveryConsoleItServes) {
    QStringList served;
    for (const Console& console : Console::catalog()) {
        SCOPED_TRACE(console.id.toStdString());
        // indexOf returns -1 when the id is missing, so a negative openEmu means the console has
        // no OpenEmu.
        const qsizetype openEmu = console.emulators.indexOf(QStringLiteral("openemu"));
        const qsizetype retroArch = console.emulators.indexOf(QStringLiteral("retroarch"));
        if (openEmu < 0) {
            EXPECT_LT(retroArch, 0);
            continue;
        }
        // For example, OpenEmu at index 0 requires RetroArch at index 1, not merely somewhere
        // later.
        EXPECT_EQ(retroArch, openEmu + 1);
        EXPECT_FALSE(RA::cores(console.id).isEmpty());
        served << console.id;
    }
    // servedConsoles is compared with the sorted list, so it must itself return the ids sorted.
    served.sort();
    EXPECT_EQ(RA::servedConsoles(), served);
    EXPECT_EQ(served.size(), 23);
}

// The choice follows the console's core list order, not the order in which files appear.
TEST_F(RetroArchTest, TheFirstCoreOfAConsolesListThatIsInACoreFolderIsUsed) {
    const EmulatorInstall install = locate(InstallKind::program);
    const QString own = home(QStringLiteral(".config/retroarch/cores"));
    for (const QString& id : RA::servedConsoles()) {
        SCOPED_TRACE(id.toStdString());
        const QList<RA::Core> list = RA::cores(id);
        // The own cores folder is wiped for each console, so cores written for an earlier console
        // never answer for this one.
        QDir(own).removeRecursively();
        EXPECT_FALSE(RA::installedCore(id, install));
        // The last of the list alone, then also the first: the first wins.
        core(own, list.last().name);
        ASSERT_TRUE(RA::installedCore(id, install));
        EXPECT_EQ(RA::installedCore(id, install)->core, list.last());
        core(own, list.first().name);
        EXPECT_EQ(RA::installedCore(id, install)->core, list.first());
        // The reported path is the core folder plus the core's fileName(), the same name core()
        // writes.
        EXPECT_EQ(RA::installedCore(id, install)->path, own + QLatin1Char('/') + list.first().fileName());
    }
}

// Which folders count depends on the install kind. The folder named in the install's own
// configuration comes before all the others.
TEST_F(RetroArchTest, EachInstallLooksInItsOwnCoreFolders) {
    struct Case {
        InstallKind kind;
        QString cores; // where its own cores are
        bool systemFolder; // whether the system's libretro folder counts
    };
    // Only a program install also searches the system's libretro folder. An AppImage shares the
    // program's user folder, and a Flatpak uses its own folder under .var/app.
    const QList<Case> cases = {
        {InstallKind::program, home(QStringLiteral(".config/retroarch/cores")), true},
        {InstallKind::appImage, home(QStringLiteral(".config/retroarch/cores")), false},
        {InstallKind::flatpak, home(QStringLiteral(".var/app/org.libretro.RetroArch/config/retroarch/cores")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        // Each case starts from empty config, Flatpak data and system folders, so neither cores
        // nor a retroarch.cfg from the previous kind stay visible.
        QDir(home(QStringLiteral(".config"))).removeRecursively();
        QDir(home(QStringLiteral(".var"))).removeRecursively();
        QDir(home(QStringLiteral("usr"))).removeRecursively();
        const EmulatorInstall install = locate(c.kind);
        // A core in the system folder is found only when that folder counts for this kind.
        core(home(QStringLiteral("usr/lib/libretro")), QStringLiteral("nestopia"));
        EXPECT_EQ(RA::installedCore(QStringLiteral("nes"), install).has_value(), c.systemFolder);
        core(c.cores, QStringLiteral("fceumm"));
        ASSERT_TRUE(RA::installedCore(QStringLiteral("nes"), install));
        // The program sees both cores and picks nestopia, so nestopia must come before fceumm in
        // the NES core list. The other kinds see only fceumm.
        EXPECT_EQ(RA::installedCore(QStringLiteral("nes"), install)->core.name,
                  c.systemFolder ? u"nestopia" : u"fceumm");
        // The folder its own configuration names comes first.
        const QString named = home(QStringLiteral("MyCores"));
        // The configuration goes in the folder settings() reports for this install, and
        // "~/MyCores" must expand to the test home.
        writeFile(RA::settings(install).folder + QStringLiteral("/retroarch.cfg"),
                  "libretro_directory = \"~/MyCores\"\n");
        core(named, QStringLiteral("nestopia"));
        EXPECT_EQ(RA::coreFolders(install).value(0), named);
        // nestopia now exists in the named folder, and for the program in the system folder too.
        // The named folder's copy is the one chosen.
        EXPECT_EQ(RA::installedCore(QStringLiteral("nes"), install)->path,
                  named + QStringLiteral("/nestopia_libretro.so"));
    }
}

// The advice depends on the install kind: a program install names a Debian package, or the core
// file and folder when Debian has none. A Flatpak points to the Core Downloader.
TEST_F(RetroArchTest, AConsoleWithoutACoreSaysWhichOneToInstallAndHow) {
    const Console nes = catalogConsole(QStringLiteral("nes"));
    const Console genesis = catalogConsole(QStringLiteral("genesis"));
    const Console gba = catalogConsole(QStringLiteral("gba"));

    // A program install takes the Debian path of advice.
    locate(InstallKind::program);
    // Debian's RetroArch: the package of the first core Debian has, or where to put a core.
    EXPECT_EQ(Emulators::setupProblem(QStringLiteral("retroarch"), nes),
              u"RetroArch needs a core for Nintendo (NES) games: install the package “libretro-nestopia” (sudo apt "
              u"install libretro-nestopia), then play again.");
    // consoleProblem returns the same kind of text as setupProblem.
    EXPECT_EQ(Emulators::consoleProblem(QStringLiteral("retroarch"), gba).value_or(QString()),
              u"RetroArch needs a core for Game Boy Advance games: install the package “libretro-mgba” (sudo apt "
              u"install libretro-mgba), then play again.");
    // Without a Debian package, the message names the core's file and the install's own cores
    // folder, filled in through %1.
    EXPECT_EQ(Emulators::setupProblem(QStringLiteral("retroarch"), genesis).value_or(QString()),
              QStringLiteral("RetroArch needs a core for Genesis / Mega Drive games, and Debian has none: put "
                             "“genesis_plus_gx_libretro.so” in %1, or use RetroArch from Flathub, whose Core "
                             "Downloader has it.")
                  .arg(home(QStringLiteral(".config/retroarch/cores"))));
    // A Flatpak downloads its cores.
    locate(InstallKind::flatpak);
    // The Flatpak message names the core by its display name, not its file name.
    EXPECT_EQ(Emulators::setupProblem(QStringLiteral("retroarch"), genesis).value_or(QString()),
              u"RetroArch needs a core for Genesis / Mega Drive games: in RetroArch, open Online Updater → Core "
              u"Downloader and download “Genesis Plus GX”, then play again.");
    // With a core: ready; a console RetroArch does not serve has nothing to say.
    core(home(QStringLiteral(".var/app/org.libretro.RetroArch/config/retroarch/cores")),
         QStringLiteral("genesis_plus_gx"));
    // Once a listed core exists in the Flatpak's own cores folder, there is no problem to report.
    EXPECT_FALSE(Emulators::setupProblem(QStringLiteral("retroarch"), genesis));
    // ps2 is not among RetroArch's consoles, and nes is asked about under another emulator's id:
    // both give nullopt.
    EXPECT_FALSE(Emulators::setupProblem(QStringLiteral("retroarch"), catalogConsole(QStringLiteral("ps2"))));
    EXPECT_FALSE(Emulators::consoleProblem(QStringLiteral("pcsx2"), nes));
}

TEST_F(RetroArchTest, ReadsItsConfigurationAsRetroArchDoes) {
    const QString folder = home(QStringLiteral("cfg"));
    writeFile(folder + QStringLiteral("/more.cfg"), "screenshot_directory = \"/shots\"\nvideo_smooth = \"true\"\n");
    // The comment line adds nothing. The include is found relative to folder. A later assignment
    // overrides an earlier one, even one from the included file. Unquoted values are trimmed, and
    // a line with no key is dropped.
    const auto config = RA::parseConfig(QStringLiteral("# a comment\n"
                                                       "savestate_directory = \"~/states\"\n"
                                                       "#include \"more.cfg\"\n"
                                                       "video_smooth = \"false\"\n"
                                                       "  spaced   =   plain  \n"
                                                       "savestate_directory = \"default\"\n"
                                                       "=nokey\n"),
                                        folder);
    EXPECT_EQ(config.value(QStringLiteral("screenshot_directory")), u"/shots");
    EXPECT_EQ(config.value(QStringLiteral("video_smooth")), u"false"); // the later line wins
    EXPECT_EQ(config.value(QStringLiteral("spaced")), u"plain");
    EXPECT_EQ(config.value(QStringLiteral("savestate_directory")), u"default");
    // Four keys remain, screenshot_directory, video_smooth, spaced and savestate_directory, so
    // neither the comment, the include line nor "=nokey" adds a key.
    EXPECT_EQ(config.size(), 4);
    // "default" and an empty value both mean no path, while "~/" expands to the home folder.
    EXPECT_FALSE(RA::pathValue(QStringLiteral("default")));
    EXPECT_FALSE(RA::pathValue(QString()));
    EXPECT_EQ(RA::pathValue(QStringLiteral("~/x")), home(QStringLiteral("x")));

    // A program without a file of its own reads the skeleton; its folders default to its own folder's.
    const EmulatorInstall program = locate(InstallKind::program);
    // With no user file, the skeleton file the fixture placed under etc is read instead.
    writeFile(home(QStringLiteral("etc/retroarch.cfg")), "libretro_directory = \"/usr/lib/cores/\"\n");
    RA::Settings s = RA::settings(program);
    EXPECT_EQ(s.folder, home(QStringLiteral(".config/retroarch")));
    // The trailing slash of "/usr/lib/cores/" is dropped.
    EXPECT_EQ(s.coreFolder, u"/usr/lib/cores");
    EXPECT_EQ(s.stateFolder, home(QStringLiteral(".config/retroarch/states")));
    EXPECT_EQ(s.screenshotFolder, home(QStringLiteral(".config/retroarch/screenshots")));
    EXPECT_EQ(s.systemFolder, home(QStringLiteral(".config/retroarch/system")));
    // Its own file wins over the skeleton.
    writeFile(home(QStringLiteral(".config/retroarch/retroarch.cfg")),
              "savestate_directory = \"~/Saves\"\nsort_savestates_enable = \"true\"\n");
    s = RA::settings(program);
    // Once the user's own file exists, the skeleton is no longer read at all: its
    // libretro_directory disappears rather than being merged.
    EXPECT_TRUE(s.coreFolder.isEmpty());
    EXPECT_EQ(s.stateFolder, home(QStringLiteral("Saves")));
    // statesSorted comes from sort_savestates_enable.
    EXPECT_TRUE(s.statesSorted);
    // A Flatpak's files are in its own folder.
    EXPECT_EQ(RA::settings(locate(InstallKind::flatpak)).stateFolder,
              home(QStringLiteral(".var/app/org.libretro.RetroArch/config/retroarch/states")));
}

TEST_F(RetroArchTest, ReadsIncludesAsDeepAsRetroArchAndAFileBeingReadOnlyOnce) {
    const QString folder = home(QStringLiteral("cfg"));
    // Writes a named file into the cfg folder and returns its path.
    const auto file = [&](const char* name, const QByteArray& text) {
        return writeFile(folder + QLatin1Char('/') + QLatin1String(name), text);
    };
    // A file that includes itself, four times over, and a pair that include each other.
    const QString self = file("self.cfg", "a = \"1\"\n#include \"self.cfg\"\n#include \"self.cfg\"\n"
                                          "#include \"./self.cfg\"\n#include \"~/cfg/self.cfg\"\nb = \"2\"\n");
    // one and two include each other. The reading stops at the repeat, and the outer file's own
    // lines, which come after its include, set shared last.
    const QString one = file("one.cfg", "#include \"two.cfg\"\none = \"1\"\nshared = \"one\"\n");
    const QString two = file("two.cfg", "#include \"one.cfg\"\ntwo = \"2\"\nshared = \"two\"\n");
    // A chain of 18 files, each including the next: RetroArch reads 16 below the first.
    for (int i = 0; i < 18; ++i)
        file(QStringLiteral("chain%1.cfg").arg(i).toUtf8().constData(),
             QStringLiteral("#include \"chain%1.cfg\"\nlevel%2 = \"%2\"\n").arg(i + 1).arg(i).toUtf8());
    // chainN includes chainN+1 and sets levelN. Only level0 through level16 are expected, so
    // chain17 is never read.
    const QString chain = folder + QStringLiteral("/chain0.cfg");

    struct Case {
        QHash<QString, QString> read;
        QHash<QString, QString> expected;
    };
    const auto values = [](std::initializer_list<std::pair<const char*, const char*>> pairs) {
        QHash<QString, QString> out;
        for (const auto& [key, value] : pairs) out.insert(QString::fromLatin1(key), QString::fromLatin1(value));
        return out;
    };
    QHash<QString, QString> deep;
    for (int i = 0; i <= 16; ++i) deep.insert(QStringLiteral("level%1").arg(i), QString::number(i));
    // The extra home.path() argument is what "~" expands to, so "~/cfg/self.cfg" resolves to the
    // same file. parseConfig takes text, its folder for includes, and that home.
    const Case cases[] = {
        {RA::readConfig(self, home.path()), values({{"a", "1"}, {"b", "2"}})},
        {RA::parseConfig(QString::fromUtf8(readFile(self)), folder, home.path()), values({{"a", "1"}, {"b", "2"}})},
        {RA::readConfig(one), values({{"one", "1"}, {"two", "2"}, {"shared", "one"}})},
        {RA::readConfig(two), values({{"one", "1"}, {"two", "2"}, {"shared", "two"}})},
        {RA::readConfig(chain), deep},
    };
    for (const Case& c : cases) EXPECT_EQ(c.read, c.expected);
}

TEST_F(RetroArchTest, FindsTheStatesItWritesForAGame) {
    locate(InstallKind::program);
    const QString game = writeFile(home(QStringLiteral("Games/Loop Test.nes")), "nes");
    const QString states = home(QStringLiteral(".config/retroarch/states"));
    // A program install's default states folder, taken from its configuration folder.
    EXPECT_EQ(Emulators::saveStateFolders(QStringLiteral("retroarch"), game), QStringList{states});
    // The cutoff is five seconds back, so every file written below counts as new enough.
    const Date since = quelm::now().addingSeconds(-5);
    writeFile(states + QStringLiteral("/Other.state1"), "x");
    writeFile(states + QStringLiteral("/Loop Test.state1.png"), "thumbnail");
    // A state of another game and a thumbnail of this one are both skipped, so there is no answer
    // yet.
    EXPECT_FALSE(Emulators::newestStatePath(QStringLiteral("retroarch"), game, since));
    const QString state = writeFile(states + QStringLiteral("/Loop Test.state1"), "state");
    EXPECT_EQ(Emulators::newestStatePath(QStringLiteral("retroarch"), game, since), state);

    // Sorted into folders (by core, by the game's folder): their subfolders count.
    writeFile(home(QStringLiteral(".config/retroarch/retroarch.cfg")), "sort_savestates_enable = \"true\"\n");
    // The unsorted state is removed, so the only match left is the one in the subfolder.
    QFile::remove(state);
    const QString sorted = writeFile(states + QStringLiteral("/Nestopia/Loop Test.state"), "state");
    EXPECT_EQ(Emulators::newestStatePath(QStringLiteral("retroarch"), game, since), sorted);
    // Beside the game.
    writeFile(home(QStringLiteral(".config/retroarch/retroarch.cfg")), "savestates_in_content_dir = \"true\"\n");
    EXPECT_EQ(Emulators::saveStateFolders(QStringLiteral("retroarch"), game),
              QStringList{home(QStringLiteral("Games"))});

    struct Name {
        const char* file;
        bool state;
        std::optional<int> slot;
    };
    // ".state" is slot 0 and ".stateN" is slot N. Auto states, .srm files and thumbnails are not
    // states of the game. "Loop.state" belongs to another game, yet still reads as slot 0: the
    // slot is read from the suffix alone.
    for (const Name& n : {Name{"Loop Test.state", true, 0}, Name{"Loop Test.state12", true, 12},
                          Name{"Loop Test.state.auto", false, std::nullopt}, Name{"Loop Test.srm", false, std::nullopt},
                          Name{"Loop Test.state1.png", false, std::nullopt}, Name{"Loop.state", false, 0}}) {
        SCOPED_TRACE(n.file);
        EXPECT_EQ(RA::isStateOfGame(QString::fromUtf8(n.file), game), n.state);
        EXPECT_EQ(RA::stateSlot(QStringLiteral("/s/") + QString::fromUtf8(n.file)), n.slot);
    }
}

TEST_F(RetroArchTest, StartsTheGameWithItsCoreAndOurAppendedConfiguration) {
    locate(InstallKind::program);
    core(home(QStringLiteral("usr/lib/libretro")), QStringLiteral("nestopia"));
    // The game's name begins with a dash, and the expected arguments still pass it unchanged as
    // the last one, after "-f".
    const QString game = writeFile(home(QStringLiteral("Games/-Loop Test.nes")), "nes");
    // The state's ".state3" suffix is where the expected state_slot = "3" comes from.
    const QString state = writeFile(home(QStringLiteral(".config/retroarch/states/-Loop Test.state3")), "s");
    const Console nes = catalogConsole(QStringLiteral("nes"));

    struct Case {
        std::optional<QualityPreset> quality;
        bool resume;
        QStringList lines; // expected in the appended configuration
    };
    // No preset leaves integer scaling and smoothing off, minimum turns on integer scaling, and
    // maximum turns on smoothing. Only the resuming case carries a state slot.
    const QList<Case> cases = {
        {std::nullopt, false, {"video_scale_integer = \"false\"", "video_smooth = \"false\""}},
        {QualityPreset::minimum, false, {"video_scale_integer = \"true\"", "video_smooth = \"false\""}},
        {QualityPreset::maximum, true, {"video_smooth = \"true\"", "state_slot = \"3\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resume);
        // Each case checks that exactly one open was recorded, so the earlier ones are cleared.
        workspace.opens.clear();
        GameSettings settings;
        settings.quality = c.quality;
        bool loadAfter = false;
        RunningApp app;
        // launch returns nullopt when it starts. The callback receives the running app and whether
        // a state should load afterwards, possibly later, hence the wait.
        ASSERT_EQ(Emulators::launch(game, nes, settings, c.resume, state, std::nullopt,
                                    [&](RunningApp a, bool load) {
                                        app = std::move(a);
                                        loadAfter = load;
                                    }),
                  std::nullopt);
        ASSERT_TRUE(waitUntil([&] { return bool(app); }));
        ASSERT_EQ(workspace.opens.size(), 1);
        const QString cfg = home(QStringLiteral(".config/retroarch/quelm-launch.cfg"));
        EXPECT_EQ(workspace.opens[0].appPath, home(QStringLiteral("bin/retroarch")));
        // The core found in the system libretro folder comes after -L, and the appended
        // configuration, written in the configuration folder, after --appendconfig.
        EXPECT_EQ(workspace.opens[0].configuration.arguments,
                  (QStringList{QStringLiteral("-L"), home(QStringLiteral("usr/lib/libretro/nestopia_libretro.so")),
                               QStringLiteral("--appendconfig"), cfg, QStringLiteral("-f"), game}));
        EXPECT_EQ(workspace.opens[0].configuration.workingDirectory, home.path());
        // Its states load once it runs, through its commands.
        EXPECT_EQ(loadAfter, c.resume);
        const QString text = QString::fromUtf8(readFile(cfg));
        for (const QString& line : c.lines) EXPECT_TRUE(text.contains(line)) << text.toStdString();
        // state_slot is written only when resuming.
        EXPECT_EQ(text.contains(QStringLiteral("state_slot")), c.resume);
        // These lines are written on every start, whatever the preset.
        for (const char* fixed :
             {"stdin_cmd_enable = \"true\"", "network_cmd_enable = \"false\"", "quit_press_twice = \"false\"",
              "config_save_on_exit = \"false\"", "video_gpu_screenshot = \"false\""})
            EXPECT_TRUE(text.contains(QString::fromUtf8(fixed))) << fixed;
        // With network commands off, no port is written.
        EXPECT_FALSE(text.contains(QStringLiteral("network_cmd_port")));

        // Its commands are lines of its standard input, a channel of ours alone.
        EXPECT_TRUE(workspace.opens[0].configuration.commandInput);
        // takesCommands is false until the running process is registered as having an input
        // channel.
        EXPECT_FALSE(RA::takesCommands(app));
        running.withInput.insert(app->processIdentifier());
        ASSERT_TRUE(RA::takesCommands(app));
        EXPECT_TRUE(RA::sendCommand(app, "SAVE_STATE"));
        // The quit command goes through the same channel as raw commands.
        EXPECT_TRUE(Emulators::sendCommand(app, Emulators::EmulatorCommand::quit));
        // One command a line: a text that would make two is not sent.
        EXPECT_FALSE(RA::sendCommand(app, "SAVE_STATE\nQUIT"));
        // Each accepted command arrives followed by a newline: SAVE_STATE, then QUIT from the quit
        // command. The rejected text adds nothing.
        EXPECT_EQ(running.input.value(app->processIdentifier()), "SAVE_STATE\nQUIT\n");
    }
    // The user's own configuration is never written.
    EXPECT_FALSE(QFileInfo::exists(home(QStringLiteral(".config/retroarch/retroarch.cfg"))));
}

TEST_F(RetroArchTest, AGameWithoutACoreDoesNotStart) {
    locate(InstallKind::program);
    const QString game = writeFile(home(QStringLiteral("Games/Sonic.md")), "md");
    // With no core for genesis, launch returns the setup message and never calls back.
    const std::optional<QString> message =
        Emulators::launch(game, catalogConsole(QStringLiteral("genesis")), {}, false, std::nullopt, std::nullopt,
                          [](RunningApp, bool) { ADD_FAILURE() << "no start without a core"; });
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->contains(QStringLiteral("genesis_plus_gx_libretro.so")));
    // Nothing was opened.
    EXPECT_TRUE(workspace.opens.isEmpty());
}

TEST_F(RetroArchTest, OpenEmuIsNotOfferedWhereItCannotBeInstalled) {
    const Console nes = catalogConsole(QStringLiteral("nes"));
    const QString game = writeFile(home(QStringLiteral("Games/Mario.nes")), "nes");
    // On this host OpenEmu cannot be installed, so the message offers RetroArch alone.
    EXPECT_FALSE(Emulators::installableHere(*Emulators::find(QStringLiteral("openemu"))));
    EXPECT_TRUE(Emulators::installableHere(*Emulators::find(QStringLiteral("retroarch"))));
    EXPECT_EQ(Emulators::launch(game, nes, {}, false, std::nullopt, std::nullopt, {}),
              u"No emulator installed for Nintendo (NES). Install RetroArch (Essentials tab).");
    // On a Mac both are offered, OpenEmu first.
    Emulators::HostSystem mac = Emulators::defaultHostSystem();
    // A host reporting a macOS major version counts as a Mac, and then OpenEmu is offered before
    // RetroArch.
    mac.macOSMajorVersion = [] { return std::optional<int>(15); };
    ScopedService<Emulators::HostSystem> macInPlace{mac};
    EXPECT_EQ(Emulators::launch(game, nes, {}, false, std::nullopt, std::nullopt, {}),
              u"No emulator installed for Nintendo (NES). Install OpenEmu / RetroArch (Essentials tab).");
}

TEST_F(RetroArchTest, BiosFilesOfOpenEmusConsolesGoToRetroArchsSystemFolder) {
    locate(InstallKind::program);
    const Console segaCD = catalogConsole(QStringLiteral("segacd"));
    ASSERT_TRUE(segaCD.bios);
    const QString bios = writeFile(home(QStringLiteral("Downloads/bios_CD_U.bin")), "bios");
    EXPECT_FALSE(Emulators::isBiosInstalled(*segaCD.bios));
    // Success is reported by a message starting with "✓ ". The file lands, under its own name, in
    // the system folder of the program install's settings.
    EXPECT_TRUE(Emulators::installBIOS(bios, *segaCD.bios).startsWith(QStringLiteral("✓ ")));
    EXPECT_TRUE(QFileInfo::exists(home(QStringLiteral(".config/retroarch/system/bios_CD_U.bin"))));
    EXPECT_TRUE(Emulators::isBiosInstalled(*segaCD.bios));
}

TEST_F(RetroArchTest, ItsQualityPresetsSayWhatTheyDo) {
    EXPECT_TRUE(Emulators::hasQualityPresets(QStringLiteral("retroarch")));
    EXPECT_FALSE(Emulators::qualityNotHandledText(QStringLiteral("retroarch")));
    EXPECT_EQ(Emulators::qualityCaption(QStringLiteral("retroarch"), QualityPreset::minimum),
              u"Exact pixels, at whole multiples");
    EXPECT_EQ(Emulators::qualityCaption(QStringLiteral("retroarch"), QualityPreset::maximum),
              u"Smoothed and upscaled (2xBR)");
    // Nothing is written into its own files before a start.
    EXPECT_TRUE(Emulators::qualityTargets(QStringLiteral("retroarch"), QualityPreset::maximum).isEmpty());
    const QString filters = home(QStringLiteral("filters"));
    writeFile(filters + QStringLiteral("/2xBR.filt"), "filter");
    // video_filter is written only when 2xBR.filt exists in the filters folder given.
    EXPECT_TRUE(RA::launchConfig(QualityPreset::maximum, filters, std::nullopt)
                    .contains(QStringLiteral("video_filter = \"%1/2xBR.filt\"").arg(filters).toUtf8()));
    EXPECT_FALSE(
        RA::launchConfig(QualityPreset::maximum, home(QStringLiteral("none")), std::nullopt).contains("video_filter"));
}

TEST_F(RetroArchTest, AnAppImageKeepsItsFilesInItsPortableFoldersBesideIt) {
    const EmulatorInstall appImage = locate(InstallKind::appImage);
    const QString file = appImage.path;
    // With no portable folder beside it, an AppImage uses the user's configuration folder.
    EXPECT_EQ(RA::configFolder(appImage), home(QStringLiteral(".config/retroarch")));

    // "<file>.home" is its home: its configuration, its "~" and its old ".retroarch.cfg" are there.
    const QString portableHome = file + QStringLiteral(".home");
    QDir().mkpath(portableHome);
    EXPECT_EQ(appImage.homeFolder(), portableHome);
    EXPECT_EQ(RA::configFolder(appImage), portableHome + QStringLiteral("/.config/retroarch"));
    writeFile(portableHome + QStringLiteral("/.retroarch.cfg"), "savestate_directory = \"~/States\"\n");
    EXPECT_EQ(RA::configFile(appImage), portableHome + QStringLiteral("/.retroarch.cfg"));
    // "~" in that file expands to the portable home, not the user's.
    EXPECT_EQ(RA::settings(appImage).stateFolder, portableHome + QStringLiteral("/States"));
    // Once retroarch.cfg exists in the configuration folder, it is the one read. The screenshot
    // folder comes from it, and the state folder goes back to its default there.
    writeFile(portableHome + QStringLiteral("/.config/retroarch/retroarch.cfg"),
              "screenshot_directory = \"~/Shots\"\n");
    EXPECT_EQ(RA::settings(appImage).screenshotFolder, portableHome + QStringLiteral("/Shots"));
    EXPECT_EQ(RA::settings(appImage).stateFolder, portableHome + QStringLiteral("/.config/retroarch/states"));
    core(portableHome + QStringLiteral("/.config/retroarch/cores"), QStringLiteral("nestopia"));
    EXPECT_EQ(RA::installedCore(QStringLiteral("nes"), appImage)->path,
              portableHome + QStringLiteral("/.config/retroarch/cores/nestopia_libretro.so"));
    // The appended launch configuration follows the configuration folder.
    EXPECT_EQ(RA::launchConfigPath(appImage), portableHome + QStringLiteral("/.config/retroarch/quelm-launch.cfg"));
    // The states and BIOS folders of the found install follow.
    EXPECT_EQ(RA::foundSettings().systemFolder, portableHome + QStringLiteral("/.config/retroarch/system"));

    // "<file>.config" is its configuration folder, whatever its home.
    const QString portableConfig = file + QStringLiteral(".config");
    QDir().mkpath(portableConfig);
    EXPECT_EQ(RA::configFolder(appImage), portableConfig + QStringLiteral("/retroarch"));
    // configFile still names the .retroarch.cfg in the portable home.
    EXPECT_EQ(RA::configFile(appImage), portableHome + QStringLiteral("/.retroarch.cfg"));

    // Other installs have none: a program's home is the user's.
    const EmulatorInstall program = locate(InstallKind::program);
    // A ".home" folder beside a program is ignored.
    QDir().mkpath(program.path + QStringLiteral(".home"));
    EXPECT_EQ(program.homeFolder(), home.path());
    EXPECT_EQ(RA::configFolder(program), home(QStringLiteral(".config/retroarch")));
}

TEST_F(RetroArchTest, FindsTheScreenshotsItWritesOfAGame) {
    locate(InstallKind::program);
    const QString game = writeFile(home(QStringLiteral("Games/NES/Loop Test.v1.nes")), "nes");
    struct Name {
        const char* file;
        bool ofGame;
    };
    // Matches take the game's name without its last extension, "Loop Test.v1", then either ".png"
    // alone or a dash, six digits, a dash and six digits, then ".png". Four digits, a letter among
    // the digits, .jpg, the name cut at its first dot, or another name: all are refused.
    for (const Name& n : {Name{"Loop Test.v1-261214-090503.png", true}, Name{"Loop Test.v1.png", true},
                          Name{"Loop Test.v1-261214-0905.png", false}, Name{"Loop Test.v1-2612x4-090503.png", false},
                          Name{"Loop Test.v1-261214-090503.jpg", false}, Name{"Loop Test-261214-090503.png", false},
                          Name{"Other-261214-090503.png", false}}) {
        SCOPED_TRACE(n.file);
        EXPECT_EQ(RA::isScreenshotOfGame(QString::fromUtf8(n.file), game), n.ofGame);
    }

    // Where its configuration puts them: its folder, the folder of the game's folder's name in it when
    // sorted by content, or beside the game.
    const QString shots = home(QStringLiteral(".config/retroarch/screenshots"));
    EXPECT_EQ(RA::screenshotFolder(game), shots);
    writeFile(shots + QStringLiteral("/Loop Test.v1-261214-090503.png"), "png");
    writeFile(shots + QStringLiteral("/Other-261214-090503.png"), "png");
    // Only the game's screenshot is listed, keyed by its full path.
    EXPECT_EQ(RA::screenshotsOfGame(game).keys(),
              QStringList{shots + QStringLiteral("/Loop Test.v1-261214-090503.png")});
    const QString cfg = home(QStringLiteral(".config/retroarch/retroarch.cfg"));
    writeFile(cfg, "sort_screenshots_by_content_enable = \"true\"\n");
    // With sorting by content, the folder is a subfolder named after the game's folder, "NES".
    EXPECT_EQ(RA::screenshotFolder(game), shots + QStringLiteral("/NES"));
    // The earlier shots sit in the top folder, so none are found in the NES subfolder.
    EXPECT_TRUE(RA::screenshotsOfGame(game).isEmpty());
    writeFile(cfg, "sort_screenshots_by_content_enable = \"true\"\nscreenshots_in_content_dir = \"true\"\n");
    // Beside the game wins over sorting by content.
    EXPECT_EQ(RA::screenshotFolder(game), home(QStringLiteral("Games/NES")));

    // A picture counts once it is whole.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString whole = home(QStringLiteral("whole.png"));
    ASSERT_TRUE(image.save(whole, "PNG"));
    EXPECT_TRUE(RA::isCompletePNG(whole));
    const QByteArray bytes = readFile(whole);
    // The same PNG with its last six bytes cut, an empty file and a missing file all count as
    // incomplete.
    EXPECT_FALSE(RA::isCompletePNG(writeFile(home(QStringLiteral("cut.png")), bytes.chopped(6))));
    EXPECT_FALSE(RA::isCompletePNG(writeFile(home(QStringLiteral("empty.png")), "")));
    EXPECT_FALSE(RA::isCompletePNG(home(QStringLiteral("missing.png"))));
}
