// Emulators installed the way of this system: programs in the program folders, Flatpaks and AppImages,
// how the finder chooses among them, how they are started and where each one's files are written.

#include "EmulatorFixture.h"

#include "emulators/Bios.h"
#include "emulators/ControllerSetup.h"
#include "emulators/FPSPatch.h"
#include "emulators/Quality.h"
#include "platform/ProgramFolders.h"

#include <QFile>

using namespace quelm;
using namespace quelm::test;

namespace {

// Fixture for installs on this system; every test writes its files under the fixture's `home`
// folder, and the finder searches only the folders listed below.
class LinuxInstallTest : public EmulatorTest {
protected:
    // The first list holds the program folders (`bin`, `games`) and the second the Flatpak
    // installations. The finder test below expects the first installation, the user's, to win over
    // the second when both hold the same id.
    ProgramFolders::Folders folders{
        {home(QStringLiteral("bin")), home(QStringLiteral("games"))},
        {home(QStringLiteral(".local/share/flatpak")), home(QStringLiteral("system/flatpak"))}};
    // Declared after `folders` so that it is built from an already constructed member, since
    // members are initialised in declaration order.
    ScopedService<ProgramFolders::Folders> foldersInPlace{folders};

    // An executable file (a shell script) at `path`.
    QString executable(const QString& path, const QByteArray& script = "#!/bin/sh\n") {
        // `writeFile` creates the file with its content; the permissions are set only afterwards.
        writeFile(path, script);
        // This replaces every permission with owner read, write and execute. The execute bit is
        // what makes a program: a file written without it is not found, as the `plainFile` case
        // shows.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // Defaults to `games`, one of the program folders in `folders`, so the result is found without
    // further setup.
    QString program(const QString& name, const QString& folder = QStringLiteral("games")) {
        return executable(home(folder + QLatin1Char('/') + name));
    }
    // Returns the `<installation>/app/<id>` folder, which is what the finder reports as the
    // Flatpak's path. No executable is written, so the folder layout alone is enough to be found.
    QString flatpak(const QString& id, const QString& installation = QStringLiteral(".local/share/flatpak")) {
        const QString folder = home(installation + QStringLiteral("/app/") + id);
        // `mkpath` also creates every parent folder, so the installation folder need not exist
        // beforehand.
        QDir().mkpath(folder + QStringLiteral("/current/active/files/bin"));
        return folder;
    }
    // Every AppImage here lives in `~/Applications`, the folder whose portable markers later tests
    // place beside it.
    QString appImage(const QString& fileName) { return executable(home(QStringLiteral("Applications/") + fileName)); }
    std::optional<EmulatorInstall> found(const QString& id) {
        // Cleared before each lookup so that files created since the previous call are taken into
        // account.
        Emulators::clearAppCache();
        // Dereferences `find` unchecked, so `id` must name a known emulator.
        return Emulators::foundInstall(*Emulators::find(id));
    }
    // Returns the path written, so callers can compare it with the launch arguments.
    QString game(const QString& name) { return writeFile(home(QStringLiteral("Games/") + name), "game"); }
    void launch(const QString& path, const Console& c, const GameSettings& s = {}) {
        // The callback drops the started app; tests that need it call `Emulators::launch`
        // directly. The launch must return an empty optional, and what it opened is then read from
        // `workspace.opens`.
        ASSERT_EQ(Emulators::launch(path, c, s, false, std::nullopt, std::nullopt, [](RunningApp, bool) {}),
                  std::nullopt);
    }
};

} // namespace

// Each step adds a form ranked higher than the ones already present and expects the new one to be
// chosen; a step that failed to outrank would leave the earlier answer in place.
TEST_F(LinuxInstallTest, TheFinderPrefersABundleThenAnAppImageThenAFlatpakThenAProgram) {
    // An empty home yields no install at all.
    EXPECT_FALSE(found(QStringLiteral("pcsx2")));

    const QString pcsx2 = program(QStringLiteral("pcsx2-qt"));
    // A program carries no Flatpak id, hence the empty third field.
    EXPECT_EQ(found(QStringLiteral("pcsx2")), (EmulatorInstall{InstallKind::program, pcsx2, {}}));

    // A Flatpak in the system installation already outranks the program, and its id is recorded as
    // the third field.
    const QString system = flatpak(QStringLiteral("net.pcsx2.PCSX2"), QStringLiteral("system/flatpak"));
    EXPECT_EQ(found(QStringLiteral("pcsx2")),
              (EmulatorInstall{InstallKind::flatpak, system, QStringLiteral("net.pcsx2.PCSX2")}));
    // Same id in the user installation: the path switches to it even though the system one still
    // exists.
    const QString user = flatpak(QStringLiteral("net.pcsx2.PCSX2"));
    EXPECT_EQ(found(QStringLiteral("pcsx2"))->path, user) << "the user's installation first";

    // The pcsx2 AppImage is matched by its long release-style file name.
    const QString image = appImage(QStringLiteral("pcsx2-v2.2.0-linux-appimage-x64-Qt.AppImage"));
    EXPECT_EQ(found(QStringLiteral("pcsx2")), (EmulatorInstall{InstallKind::appImage, image, {}}));

    // The bundle sits in the same `~/Applications` folder as the AppImage and still wins.
    const QString bundle = makeBundle(home(QStringLiteral("Applications/PCSX2.app")));
    EXPECT_EQ(found(QStringLiteral("pcsx2")), (EmulatorInstall{InstallKind::bundle, bundle, {}}));
    // `appPath` agrees with `foundInstall` on the chosen path.
    EXPECT_EQ(Emulators::appPath(*Emulators::find(QStringLiteral("pcsx2"))), bundle);
}

// Each case starts from an empty home holding one file in one form; `found` says whether the
// emulator named in the case should pick it up.
TEST_F(LinuxInstallTest, EachFormIsMatchedByItsOwnNames) {
    enum class Form { appImage, program, flatpak, plainFile };
    struct Case {
        const char* emulator;
        Form form;
        const char* name;
        bool found;
    };
    // The extension is matched in any case (`appimage`, `APPIMAGE`). `Duck.AppImage` shows that a
    // partial name is not accepted. `azahar` also answers to the `org.citra_emu.citra` Flatpak id.
    const QList<Case> cases = {
        {"mgba", Form::appImage, "mGBA-0.10.3-appimage-x64.appimage", true},
        {"duckstation", Form::appImage, "duckstation-x64.APPIMAGE", true},
        {"duckstation", Form::appImage, "Duck.AppImage", false},
        {"shadps4", Form::appImage, "Shadps4-sdl.AppImage", true},
        {"shadps4", Form::appImage, "shadPS4QtLauncher-qt.AppImage", false}, // other arguments: not the emulator
        {"mgba", Form::program, "mgba-qt", true},
        {"ppsspp", Form::program, "PPSSPPSDL", true},
        {"dolphin", Form::flatpak, "org.DolphinEmu.dolphin-emu", true},
        {"azahar", Form::flatpak, "org.citra_emu.citra", true},
        {"dolphin", Form::plainFile, "dolphin-emu", false}, // a file that cannot be run is no program
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Home is wiped and recreated for every case, so a file left by an earlier case cannot
        // make a later one pass.
        QDir(home.path()).removeRecursively();
        QDir().mkpath(home.path());
        // The names are ASCII, so `fromLatin1` converts them exactly.
        const QString name = QString::fromLatin1(c.name);
        QString path;
        switch (c.form) {
        case Form::appImage: path = appImage(name); break;
        case Form::program: path = program(name); break;
        case Form::flatpak: path = flatpak(name); break;
        // Written with `writeFile` alone, so the file lacks the execute bit that `executable`
        // sets.
        case Form::plainFile: path = writeFile(home(QStringLiteral("games/") + name), "x"); break;
        }
        // `found` clears the cache, so the wipe above is seen.
        const auto install = found(QString::fromLatin1(c.emulator));
        EXPECT_EQ(install.has_value(), c.found);
        // The path is compared only when both expected and found, which also keeps an empty
        // optional from being dereferenced.
        if (install && c.found) EXPECT_EQ(install->path, path);
    }
}

// A path chosen by the user outranks a program the finder would find, and the launch is shaped by
// the AppImage.
TEST_F(LinuxInstallTest, AnAppImageLocatedByHandStartsInItsFolderUnderTheEmulatorsName) {
    // The AppImage lies in `~/Emus`, outside every searched folder, so only the stored setting can
    // lead to it.
    const QString image = executable(home(QStringLiteral("Emus/DuckStation-x64.AppImage")));
    // The key is `emulatorPath.` followed by the emulator id.
    UserDefaults::standard().set(QStringLiteral("emulatorPath.duckstation"), image);
    // The result is discarded; this program exists only to show that the located file wins over
    // it.
    program(QStringLiteral("duckstation-qt")); // found only after the located one
    const QString P = game(QStringLiteral("Game.cue"));
    RunningApp started;
    // This call keeps the `RunningApp` that the callback hands over, unlike the fixture's
    // `launch`.
    ASSERT_EQ(Emulators::launch(P, console(QStringLiteral("ps1"), {QStringLiteral("duckstation")}), {}, false,
                                std::nullopt, std::nullopt, [&](RunningApp app, bool) { started = std::move(app); }),
              std::nullopt);
    ASSERT_EQ(workspace.opens.size(), 1);
    const auto& open = workspace.opens.first();
    EXPECT_EQ(open.appPath, image);
    // Expected order: the two flags, then `--`, then the game as the single last argument.
    EXPECT_EQ(open.configuration.arguments,
              (QStringList{QStringLiteral("-fullscreen"), QStringLiteral("-batch"), QStringLiteral("--"), P}));
    // The working directory is the folder holding the AppImage, not the home folder.
    EXPECT_EQ(open.configuration.workingDirectory, home(QStringLiteral("Emus")));
    // The callback fires after `launch` returns, so the test waits for `started` to be filled.
    ASSERT_TRUE(waitUntil([&] { return started != nullptr; }));
    // The app is identified as duckstation although its file name is `DuckStation-x64.AppImage`.
    EXPECT_EQ(Emulators::emulatorID(started), u"duckstation") << "followed as the emulator it is";
    EXPECT_EQ(started->localizedName(), u"DuckStation");
}

// Flatpaks are started by the `flatpak` program found in the program folders, with `run` and the
// id as arguments.
TEST_F(LinuxInstallTest, AFlatpakStartsThroughFlatpakRunFromTheHomeFolder) {
    // Placed in `bin`, the other program folder, so the launcher is found there.
    const QString flatpakProgram = program(QStringLiteral("flatpak"), QStringLiteral("bin"));
    flatpak(QStringLiteral("org.DolphinEmu.dolphin-emu"));
    // shadps4 sits in the system installation, so a Flatpak from either installation is started
    // the same way.
    flatpak(QStringLiteral("net.shadps4.shadPS4"), QStringLiteral("system/flatpak"));
    // The leading dash in the name checks that the game is passed as one argument and is not read
    // as an option.
    const QString iso = game(QStringLiteral("-Game.iso"));
    launch(iso, console(QStringLiteral("gc"), {QStringLiteral("dolphin")}));
    const QString pkg = game(QStringLiteral("Game.pkg"));
    launch(pkg, console(QStringLiteral("ps4"), {QStringLiteral("shadps4")}));
    ASSERT_EQ(workspace.opens.size(), 2);
    const auto& dolphin = workspace.opens[0];
    EXPECT_EQ(dolphin.appPath, flatpakProgram);
    const QStringList arguments = dolphin.configuration.arguments;
    // At least three arguments are needed before the first two and the last three can be sliced
    // out.
    ASSERT_GE(arguments.size(), 3);
    EXPECT_EQ(arguments.mid(0, 2), (QStringList{QStringLiteral("run"), QStringLiteral("org.DolphinEmu.dolphin-emu")}));
    // Only the tail is fixed; whatever Dolphin arguments come between the id and `-b` are not
    // checked.
    EXPECT_EQ(arguments.mid(arguments.size() - 3), (QStringList{QStringLiteral("-b"), QStringLiteral("-e"), iso}))
        << "the game is one argument after the id";
    // Unlike the AppImage case, a Flatpak starts in the home folder.
    EXPECT_EQ(dolphin.configuration.workingDirectory, home.path());
    // The app identifier is the emulator's first bundle id, not the Flatpak id.
    EXPECT_EQ(dolphin.configuration.identifier, Emulators::find(QStringLiteral("dolphin"))->bundleIDs.first());
    // shadps4 gets `--command=shadps4` before its id, and its arguments `-f true -g <game>` follow
    // the id.
    EXPECT_EQ(
        workspace.opens[1].configuration.arguments,
        (QStringList{QStringLiteral("run"), QStringLiteral("--command=shadps4"), QStringLiteral("net.shadps4.shadPS4"),
                     QStringLiteral("-f"), QStringLiteral("true"), QStringLiteral("-g"), pkg}));
}

// With two screens attached, mgba is still handed only the game path as its argument and gets no
// document to open.
TEST_F(LinuxInstallTest, MgbaOnTwoScreensIsHandedTheGameAsItsLastArgument) {
    const QString mgba = program(QStringLiteral("mgba-qt"));
    // Two 1920×1080 screens side by side, the second starting at x = 1920.
    screens.setScreens({QRectF(0, 0, 1920, 1080), QRectF(1920, 0, 1920, 1080)});
    const QString P = game(QStringLiteral("Zelda.gba"));
    launch(P, console(QStringLiteral("gba"), {QStringLiteral("mgba")}));
    ASSERT_EQ(workspace.opens.size(), 1);
    EXPECT_EQ(workspace.opens[0].appPath, mgba);
    // The game is passed through `arguments`, so `documentPath` stays empty.
    EXPECT_FALSE(workspace.opens[0].documentPath);
    EXPECT_EQ(workspace.opens[0].configuration.arguments, QStringList{P});
}

// Where each writer writes for each install kind.
TEST_F(LinuxInstallTest, FilesAtTheirPlacePerInstallKind) {
    // One writer's file expressed in each install's terms; the columns are paths relative to home
    // or to the Flatpak's data folder.
    struct Row {
        const char* emulator;
        const char* file; // as under the bundle's folder
        const char* program; // the program install's path, under home
        const char* flatpak; // the Flatpak's path, under ~/.var/app/<id>/
        const char* flatpakID;
    };
    // The mappings are not a simple prefix swap: azahar's `config/qt-config.ini` becomes
    // `.config/azahar-emu/qt-config.ini` with the `config/` dropped, and Dolphin's
    // `Config/GFX.ini` goes under `.config` while its `StateSaves` go under `.local/share`.
    const QList<Row> rows = {
        {"pcsx2", "inis/PCSX2.ini", ".config/PCSX2/inis/PCSX2.ini", "config/PCSX2/inis/PCSX2.ini", "net.pcsx2.PCSX2"},
        {"pcsx2", "sstates", ".config/PCSX2/sstates", "config/PCSX2/sstates", "net.pcsx2.PCSX2"},
        {"duckstation", "settings.ini", ".local/share/duckstation/settings.ini", "config/duckstation/settings.ini",
         "org.duckstation.DuckStation"},
        {"ppsspp", "PSP/SYSTEM/ppsspp.ini", ".config/ppsspp/PSP/SYSTEM/ppsspp.ini",
         "config/ppsspp/PSP/SYSTEM/ppsspp.ini", "org.ppsspp.PPSSPP"},
        {"xemu", "xemu/xemu.toml", ".local/share/xemu/xemu/xemu.toml", "data/xemu/xemu/xemu.toml", "app.xemu.xemu"},
        {"flycast", "emu.cfg", ".config/flycast/emu.cfg", "config/flycast/emu.cfg", "org.flycast.Flycast"},
        {"flycast", "data", ".local/share/flycast", "data/flycast", "org.flycast.Flycast"},
        {"azahar", "config/qt-config.ini", ".config/azahar-emu/qt-config.ini", "config/azahar-emu/qt-config.ini",
         "org.azahar_emu.Azahar"},
        {"rpcs3", "patch_config.yml", ".config/rpcs3/patch_config.yml", "config/rpcs3/patch_config.yml",
         "net.rpcs3.RPCS3"},
        {"rpcs3", "dev_flash/vsh", ".config/rpcs3/dev_flash/vsh", "config/rpcs3/dev_flash/vsh", "net.rpcs3.RPCS3"},
        {"cemu", "settings.xml", ".config/Cemu/settings.xml", "config/Cemu/settings.xml", "info.cemu.Cemu"},
        {"shadps4", "patches/VuzedEza", ".local/share/shadPS4/patches/VuzedEza", "data/shadPS4/patches/VuzedEza",
         "net.shadps4.shadPS4"},
        {"dolphin", "StateSaves", ".local/share/dolphin-emu/StateSaves", "data/dolphin-emu/StateSaves",
         "org.DolphinEmu.dolphin-emu"},
        {"dolphin", "Config/GFX.ini", ".config/dolphin-emu/GFX.ini", "config/dolphin-emu/GFX.ini",
         "org.DolphinEmu.dolphin-emu"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.emulator) + " " + r.file);
        const EmulatorDescriptor& d = *Emulators::find(QString::fromLatin1(r.emulator));
        const QString file = QString::fromLatin1(r.file);
        // The descriptor's first folder, taken relative to home, is the bundle-side location.
        const QString bundleFolder = d.folders.first();
        // The bundle path `/x.app` does not exist; only the kind chooses the answer.
        EXPECT_EQ(d.pathInFolder(file, EmulatorInstall{InstallKind::bundle, QStringLiteral("/x.app"), {}}),
                  home(bundleFolder + QLatin1Char('/') + file));
        // With no install known, the answer is the bundle's.
        EXPECT_EQ(d.pathInFolder(file, std::nullopt), home(bundleFolder + QLatin1Char('/') + file));
        // Nothing exists at `/usr/games/x`, so no portable marker beside it can change the answer.
        const EmulatorInstall native{InstallKind::program, QStringLiteral("/usr/games/x"), {}};
        EXPECT_EQ(d.pathInFolder(file, native), home(QString::fromLatin1(r.program)));
        // The AppImage sits in `~/Applications` and nothing lies beside it, so it resolves exactly
        // like the program.
        EXPECT_EQ(
            d.pathInFolder(file,
                           EmulatorInstall{InstallKind::appImage, home(QStringLiteral("Applications/x.AppImage")), {}}),
            home(QString::fromLatin1(r.program)));
        const QString id = QString::fromLatin1(r.flatpakID);
        // The Flatpak's own path `/f/app/<id>` lies outside home; only its id shapes the result
        // under `~/.var/app`.
        EXPECT_EQ(d.pathInFolder(file, EmulatorInstall{InstallKind::flatpak, QStringLiteral("/f/app/") + id, id}),
                  home(QStringLiteral(".var/app/") + id + QLatin1Char('/') + QString::fromLatin1(r.flatpak)));
    }
}

// An XDG folder variable is used only when its value is an absolute path.
TEST_F(LinuxInstallTest, TheXdgFoldersAreHonouredWhenAbsolute) {
    const EmulatorDescriptor& pcsx2 = *Emulators::find(QStringLiteral("pcsx2"));
    const EmulatorDescriptor& duckstation = *Emulators::find(QStringLiteral("duckstation"));
    const EmulatorDescriptor& xemu = *Emulators::find(QStringLiteral("xemu"));
    const EmulatorInstall native{InstallKind::program, QStringLiteral("/usr/bin/x"), {}};
    // Here pcsx2 still resolves to `~/.config`, as if the variable were unset.
    qputenv("XDG_CONFIG_HOME", "relative/config"); // not absolute: passed over
    EXPECT_EQ(pcsx2.pathInFolder(QStringLiteral("inis"), native), home(QStringLiteral(".config/PCSX2/inis")));
    // `encodeName` turns the path into the file-system encoding expected in an environment
    // variable.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home(QStringLiteral("cfg"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home(QStringLiteral("dat"))));
    EXPECT_EQ(pcsx2.pathInFolder(QStringLiteral("inis"), native), home(QStringLiteral("cfg/PCSX2/inis")));
    // With `XDG_CONFIG_HOME` set, DuckStation's settings move from `.local/share/duckstation` to
    // `<config>/duckstation`.
    EXPECT_EQ(duckstation.pathInFolder(QStringLiteral("settings.ini"), native),
              home(QStringLiteral("cfg/duckstation/settings.ini")))
        << "DuckStation keeps its files under the config folder once it is set";
    // xemu follows `XDG_DATA_HOME`, so its file lands under `dat`.
    EXPECT_EQ(xemu.pathInFolder(QStringLiteral("xemu/xemu.toml"), native),
              home(QStringLiteral("dat/xemu/xemu/xemu.toml")));
}

// A marker beside the program moves the files next to it.
TEST_F(LinuxInstallTest, PortableModeFilesMoveTheFilesBesideTheProgramOrIntoTheWorkingDirectory) {
    const EmulatorInstall duck{InstallKind::appImage, appImage(QStringLiteral("DuckStation-x64.AppImage")), {}};
    const EmulatorDescriptor& duckstation = *Emulators::find(QStringLiteral("duckstation"));
    // Before any marker the AppImage uses the ordinary DuckStation location.
    EXPECT_EQ(duckstation.pathInFolder(QStringLiteral("settings.ini"), duck),
              home(QStringLiteral(".local/share/duckstation/settings.ini")));
    // An empty `portable.txt` beside the AppImage is enough; DuckStation's files then sit directly
    // in `~/Applications`.
    writeFile(home(QStringLiteral("Applications/portable.txt")), "");
    EXPECT_EQ(duckstation.pathInFolder(QStringLiteral("settings.ini"), duck),
              home(QStringLiteral("Applications/settings.ini")));

    // An rpcs3 AppImage in the same folder with a `portable` folder beside it keeps its files
    // inside that folder.
    const EmulatorInstall rpcs3{InstallKind::appImage, appImage(QStringLiteral("rpcs3-v0.0.34_linux64.AppImage")), {}};
    QDir().mkpath(home(QStringLiteral("Applications/portable")));
    EXPECT_EQ(Emulators::find(QStringLiteral("rpcs3"))->pathInFolder(QStringLiteral("config.yml"), rpcs3),
              home(QStringLiteral("Applications/portable/config.yml")));

    // Dolphin started from the home folder reads a "user" folder there, else an old ~/.dolphin-emu.
    const EmulatorDescriptor& dolphin = *Emulators::find(QStringLiteral("dolphin"));
    // The program is in `~/games`, but the folders checked are in home, where Dolphin starts.
    const EmulatorInstall native{InstallKind::program, program(QStringLiteral("dolphin-emu")), {}};
    // With only `.dolphin-emu` present, that folder holds the files.
    QDir().mkpath(home(QStringLiteral(".dolphin-emu")));
    EXPECT_EQ(dolphin.pathInFolder(QStringLiteral("StateSaves"), native),
              home(QStringLiteral(".dolphin-emu/StateSaves")));
    // Once a `user` folder exists in home it wins over `.dolphin-emu`, although both are present.
    QDir().mkpath(home(QStringLiteral("user")));
    EXPECT_EQ(dolphin.pathInFolder(QStringLiteral("StateSaves"), native), home(QStringLiteral("user/StateSaves")));
    // A Flatpak does not look beside a program.
    EXPECT_EQ(
        dolphin.pathInFolder(QStringLiteral("StateSaves"),
                             EmulatorInstall{InstallKind::flatpak, QStringLiteral("/f/app/d"), QStringLiteral("d")}),
        home(QStringLiteral(".var/app/d/data/dolphin-emu/StateSaves")));
}

// Folders named after the AppImage file with `.home` or `.config` appended take over its home or
// config folder.
TEST_F(LinuxInstallTest, AnAppImagesPortableHomeAndConfigFoldersBesideItHoldItsFiles) {
    const EmulatorDescriptor& pcsx2 = *Emulators::find(QStringLiteral("pcsx2"));
    const EmulatorDescriptor& xemu = *Emulators::find(QStringLiteral("xemu"));
    const EmulatorDescriptor& dolphin = *Emulators::find(QStringLiteral("dolphin"));
    const QString file = appImage(QStringLiteral("emulator.AppImage"));
    const EmulatorInstall install{InstallKind::appImage, file, {}};
    // A file of that name is no folder: passed over.
    writeFile(file + QStringLiteral(".home"), "");
    EXPECT_EQ(install.homeFolder(), home.path());
    EXPECT_EQ(pcsx2.pathInFolder(QStringLiteral("inis"), install), home(QStringLiteral(".config/PCSX2/inis")));

    // "<file>.home": its home, its XDG folders under it, and the portable-mode folders kept there.
    QFile::remove(file + QStringLiteral(".home"));
    // The same name is now created as a folder, once the file is removed.
    const QString portableHome = file + QStringLiteral(".home");
    QDir().mkpath(portableHome);
    EXPECT_EQ(install.homeFolder(), portableHome);
    // The default XDG folders are derived from the portable home, so `.config` and `.local/share`
    // sit under it.
    EXPECT_EQ(pcsx2.pathInFolder(QStringLiteral("inis"), install),
              portableHome + QStringLiteral("/.config/PCSX2/inis"));
    EXPECT_EQ(xemu.pathInFolder(QStringLiteral("xemu/xemu.toml"), install),
              portableHome + QStringLiteral("/.local/share/xemu/xemu/xemu.toml"));
    // Dolphin's `.dolphin-emu` is also looked for inside the portable home.
    QDir().mkpath(portableHome + QStringLiteral("/.dolphin-emu"));
    EXPECT_EQ(dolphin.pathInFolder(QStringLiteral("StateSaves"), install),
              portableHome + QStringLiteral("/.dolphin-emu/StateSaves"));
    // The XDG folders of the program's environment reach it as they are.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home(QStringLiteral("dat"))));
    // A set `XDG_DATA_HOME` beats the portable home's `.local/share`.
    EXPECT_EQ(xemu.pathInFolder(QStringLiteral("xemu/xemu.toml"), install),
              home(QStringLiteral("dat/xemu/xemu/xemu.toml")));

    // "<file>.config": its config folder, whatever the environment says.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home(QStringLiteral("cfg"))));
    EXPECT_EQ(pcsx2.pathInFolder(QStringLiteral("inis"), install), home(QStringLiteral("cfg/PCSX2/inis")));
    QDir().mkpath(file + QStringLiteral(".config"));
    EXPECT_EQ(pcsx2.pathInFolder(QStringLiteral("inis"), install), file + QStringLiteral(".config/PCSX2/inis"));
    EXPECT_EQ(install.portableConfigFolder(), file + QStringLiteral(".config"));

    // A program has none of them.
    const EmulatorInstall native{InstallKind::program, program(QStringLiteral("emulator")), {}};
    // A `.config` beside a program is ignored: a program has no portable config folder, and the
    // environment's folder stays in force.
    QDir().mkpath(native.path + QStringLiteral(".config"));
    EXPECT_FALSE(native.portableConfigFolder());
    EXPECT_EQ(pcsx2.pathInFolder(QStringLiteral("inis"), native), home(QStringLiteral("cfg/PCSX2/inis")));
}

// Settings, firmware, save states and BIOS files go to the locations of the install the finder
// chose.
TEST_F(LinuxInstallTest, WritersFollowTheInstallFound) {
    program(QStringLiteral("pcsx2-qt"));
    flatpak(QStringLiteral("org.azahar_emu.Azahar"));
    program(QStringLiteral("rpcs3"));
    program(QStringLiteral("duckstation-qt"));
    // Cleared after the installs are made, so the writers below see all of them.
    Emulators::clearAppCache();

    // Quality goes into the settings file the emulator has made.
    writeFile(home(QStringLiteral(".config/PCSX2/inis/PCSX2.ini")), "[EmuCore/GS]\n");
    // The maximum preset writes `upscale_multiplier = 4` into the existing program-location ini.
    Emulators::applyQuality(QStringLiteral("pcsx2"), QualityPreset::maximum);
    EXPECT_TRUE(readFile(home(QStringLiteral(".config/PCSX2/inis/PCSX2.ini"))).contains("upscale_multiplier = 4"));
    // Nothing is written at the bundle location when a program install is found.
    EXPECT_FALSE(QFile::exists(home(QStringLiteral("Library/Application Support/PCSX2/inis/PCSX2.ini"))));

    // Every folder name of Azahar, inside its Flatpak's own folder.
    const auto targets = Emulators::qualityTargets(QStringLiteral("azahar"), QualityPreset::medium);
    // The three quality targets come in the order azahar-emu, lime3ds-emu, citra-emu, all under
    // the Flatpak's config folder.
    QStringList paths;
    for (const auto& t : targets) paths << t.path;
    const QString base = home(QStringLiteral(".var/app/org.azahar_emu.Azahar/config/"));
    EXPECT_EQ(paths, (QStringList{base + QStringLiteral("azahar-emu/qt-config.ini"),
                                  base + QStringLiteral("lime3ds-emu/qt-config.ini"),
                                  base + QStringLiteral("citra-emu/qt-config.ini")}));

    // rpcs3 is a program install, so its firmware folder is under `~/.config/rpcs3`.
    EXPECT_EQ(Emulators::ps3FirmwareFolder(), home(QStringLiteral(".config/rpcs3/dev_flash/vsh")));
    // DuckStation's save states go to `~/.local/share/duckstation/savestates` for its program
    // install.
    EXPECT_EQ(Emulators::saveStateFolders(QStringLiteral("duckstation"), QString()),
              QStringList{home(QStringLiteral(".local/share/duckstation/savestates"))});

    // A BIOS goes where the install reads it.
    BiosReq ps1;
    // The destination is given in bundle form and is mapped to the program install's `bios`
    // folder.
    ps1.dest = BiosDest::folder(QStringLiteral("Library/Application Support/DuckStation/bios"));
    const QString dropped = writeFile(home(QStringLiteral("Downloads/scph5501.bin")), "bios");
    // A successful install returns a message starting with `✓ `.
    EXPECT_TRUE(Emulators::installBIOS(dropped, ps1).startsWith(QStringLiteral("✓ ")));
    EXPECT_TRUE(QFile::exists(home(QStringLiteral(".local/share/duckstation/bios/scph5501.bin"))));
    // The same mapping is used to check for the BIOS, so it is reported as present.
    EXPECT_TRUE(Emulators::isBiosInstalled(ps1));
}

// With both a bundle and a program, the launch and the settings written use the same install, the
// bundle.
TEST_F(LinuxInstallTest, ABundleAndALinuxInstallGetOneAnswerForStartAndFiles) {
    const QString bundle = installByPath(QStringLiteral("pcsx2"));
    program(QStringLiteral("pcsx2-qt"));
    // An ini is written at both locations, so writing to the wrong one would show.
    const QString bundleFile = writeFile(home(QStringLiteral("Library/Application Support/PCSX2/inis/PCSX2.ini")), "");
    const QString linuxFile = writeFile(home(QStringLiteral(".config/PCSX2/inis/PCSX2.ini")), "");
    Emulators::clearAppCache();
    // Starting the game writes the quality settings, which is why the bundle ini gains
    // `upscale_multiplier`.
    launch(game(QStringLiteral("G.iso")), console(QStringLiteral("ps2"), {QStringLiteral("pcsx2")}));
    ASSERT_EQ(workspace.opens.size(), 1);
    EXPECT_EQ(workspace.opens[0].appPath, bundle);
    EXPECT_TRUE(readFile(bundleFile).contains("upscale_multiplier"));
    EXPECT_TRUE(readFile(linuxFile).isEmpty()) << "nothing is written for the install that is not started";
}

// The program sits in `~/opt/pcsx2`, outside the searched folders, and is handed to `pathInFolder`
// directly.
TEST_F(LinuxInstallTest, Pcsx2IsPortableBesideItsProgramButNotBesideItsAppImage) {
    const EmulatorDescriptor& pcsx2 = *Emulators::find(QStringLiteral("pcsx2"));
    const EmulatorInstall native{
        InstallKind::program, program(QStringLiteral("pcsx2-qt"), QStringLiteral("opt/pcsx2")), {}};
    const QString ini = QStringLiteral("inis/PCSX2.ini");
    // With no marker beside the program, pcsx2 uses `~/.config/PCSX2`.
    EXPECT_EQ(pcsx2.pathInFolder(ini, native), home(QStringLiteral(".config/PCSX2/inis/PCSX2.ini")));

    struct Case {
        const char* marker;
        QByteArray content;
        const char* expected; // under home
    };
    // Either marker makes the program's folder hold the files; a `portable.txt` whose first line
    // is `  data  ` is trimmed to `data` and moves them into that subfolder, and the later lines
    // are ignored.
    const Case cases[] = {
        {"portable.ini", "", "opt/pcsx2/inis/PCSX2.ini"},
        {"portable.txt", "", "opt/pcsx2/inis/PCSX2.ini"},
        {"portable.txt", "  data  \nignored\n", "opt/pcsx2/data/inis/PCSX2.ini"}, // its line names the folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        // An empty content is written as a single newline.
        const QString marker = writeFile(home(QStringLiteral("opt/pcsx2/") + QString::fromLatin1(c.marker)),
                                         c.content.isEmpty() ? QByteArray("\n") : c.content);
        EXPECT_EQ(pcsx2.pathInFolder(ini, native), home(QString::fromLatin1(c.expected)));
        // The marker is removed so the next case starts from a folder without markers.
        QFile::remove(marker);
    }

    // Beside an AppImage the marker is not seen (only its "-portable" argument would do).
    const EmulatorInstall image{
        InstallKind::appImage, appImage(QStringLiteral("pcsx2-v2.2.0-linux-x64-Qt.AppImage")), {}};
    // The same marker beside the AppImage changes nothing.
    writeFile(home(QStringLiteral("Applications/portable.ini")), "\n");
    EXPECT_EQ(pcsx2.pathInFolder(ini, image), home(QStringLiteral(".config/PCSX2/inis/PCSX2.ini")));
}

// The order checked is: a `user` folder where Dolphin starts, then `DOLPHIN_EMU_USERPATH`, then
// `.dolphin-emu`.
TEST_F(LinuxInstallTest, DolphinsUserPathVariableComesAfterItsPortableFolders) {
    const EmulatorDescriptor& dolphin = *Emulators::find(QStringLiteral("dolphin"));
    const EmulatorInstall native{InstallKind::program, program(QStringLiteral("dolphin-emu")), {}};
    // Kept so that the variable can be put back as it was when the test ends.
    const QByteArray old = qgetenv("DOLPHIN_EMU_USERPATH");
    QDir().mkpath(home(QStringLiteral(".dolphin-emu")));

    // An absolute path in the variable wins over the existing `.dolphin-emu`, for both the state
    // and the config files.
    qputenv("DOLPHIN_EMU_USERPATH", QFile::encodeName(home(QStringLiteral("DolphinUser"))));
    EXPECT_EQ(dolphin.pathInFolder(QStringLiteral("StateSaves"), native),
              home(QStringLiteral("DolphinUser/StateSaves")))
        << "before an old ~/.dolphin-emu";
    // `Config/GFX.ini` keeps its `Config/` part under the user path, unlike its XDG location in
    // the table above.
    EXPECT_EQ(dolphin.pathInFolder(QStringLiteral("Config/GFX.ini"), native),
              home(QStringLiteral("DolphinUser/Config/GFX.ini")));
    // A relative value is resolved against the folder Dolphin starts in, here home.
    qputenv("DOLPHIN_EMU_USERPATH", "Relative/User"); // taken from the folder Dolphin starts in
    EXPECT_EQ(dolphin.pathInFolder(QStringLiteral("StateSaves"), native),
              home(QStringLiteral("Relative/User/StateSaves")));
    // An empty value counts as unset, so `.dolphin-emu` is used again.
    qputenv("DOLPHIN_EMU_USERPATH", "");
    EXPECT_EQ(dolphin.pathInFolder(QStringLiteral("StateSaves"), native),
              home(QStringLiteral(".dolphin-emu/StateSaves")))
        << "an empty variable is none";

    qputenv("DOLPHIN_EMU_USERPATH", QFile::encodeName(home(QStringLiteral("DolphinUser"))));
    // Even with the variable set again, a `user` folder in home comes first.
    QDir().mkpath(home(QStringLiteral("user")));
    EXPECT_EQ(dolphin.pathInFolder(QStringLiteral("StateSaves"), native), home(QStringLiteral("user/StateSaves")))
        << "a \"user\" folder where it starts comes first";

    // `qgetenv` returns a null array when the variable was unset, so unsetting restores that state
    // rather than leaving it set and empty.
    if (old.isNull())
        qunsetenv("DOLPHIN_EMU_USERPATH");
    else
        qputenv("DOLPHIN_EMU_USERPATH", old);
}

// A Flatpak in an installation of its own, which only the "flatpak" program knows.
TEST_F(LinuxInstallTest, TheFlatpakProgramFindsAnApplicationInAnotherInstallation) {
    // `extra` is not among the Flatpak installations in `folders`, so a folder search cannot find
    // this app.
    const QString folder = home(QStringLiteral("extra/app/net.pcsx2.PCSX2"));
    // A Flatpak-style deployment folder is created, with `current` as a relative link to
    // `x86_64/stable`.
    QDir().mkpath(folder + QStringLiteral("/x86_64/stable/0123abcd/files"));
    QFile::link(QStringLiteral("x86_64/stable"), folder + QStringLiteral("/current"));
    const QString flatpakProgram =
        executable(home(QStringLiteral("bin/flatpak")),
                   QStringLiteral("#!/bin/sh\n"
                                  "echo \"$@\" >> '%1'\n"
                                  "if [ \"$1 $2 $3\" = 'info --show-location net.pcsx2.PCSX2' ]; then\n"
                                  "  echo '%2/x86_64/stable/0123abcd'; exit 0\n"
                                  "fi\n"
                                  "echo \"error: $3 not installed\" >&2; exit 1\n")
                       .arg(home(QStringLiteral("asked")), folder)
                       .toUtf8());
    // The ordinary search reads folders only, so the script is never run and `asked` stays absent.
    EXPECT_FALSE(found(QStringLiteral("pcsx2"))) << "the ordinary search does not run the program";
    EXPECT_FALSE(QFile::exists(home(QStringLiteral("asked"))));

    // `context` is passed to `findMissingApps` along with the callback that records a change.
    QObject context;
    bool changed = false;
    Emulators::findMissingApps(&context, [&] { changed = true; });
    // The search runs in the background; waiting for it to finish makes the checks below see its
    // result.
    ASSERT_TRUE(waitUntil([] { return !Emulators::searchRunning(); }));
    EXPECT_TRUE(changed);
    const QString asked = QString::fromUtf8(readFile(home(QStringLiteral("asked"))));
    // Each Flatpak id is queried on its own call, the failing dolphin query as well as pcsx2.
    EXPECT_TRUE(asked.contains(QStringLiteral("info --show-location net.pcsx2.PCSX2\n")));
    EXPECT_TRUE(asked.contains(QStringLiteral("info --show-location org.DolphinEmu.dolphin-emu\n")));

    const EmulatorDescriptor& pcsx2 = *Emulators::find(QStringLiteral("pcsx2"));
    // The script prints `<folder>/x86_64/stable/0123abcd`, yet the install path recorded is the
    // app folder itself, two levels up.
    EXPECT_EQ(Emulators::foundInstall(pcsx2),
              (EmulatorInstall{InstallKind::flatpak, folder, QStringLiteral("net.pcsx2.PCSX2")}));
    // The failed query leaves dolphin without an install.
    EXPECT_FALSE(Emulators::foundInstall(*Emulators::find(QStringLiteral("dolphin"))));
    // Without an install argument, the found Flatpak is used and the file lands under
    // `~/.var/app/net.pcsx2.PCSX2`.
    EXPECT_EQ(pcsx2.pathInFolder(QStringLiteral("inis/PCSX2.ini")),
              home(QStringLiteral(".var/app/net.pcsx2.PCSX2/config/PCSX2/inis/PCSX2.ini")));

    launch(game(QStringLiteral("G.iso")), console(QStringLiteral("ps2"), {QStringLiteral("pcsx2")}));
    ASSERT_EQ(workspace.opens.size(), 1);
    // The launch goes through the same script, with `run` and the id first.
    EXPECT_EQ(workspace.opens[0].appPath, flatpakProgram);
    EXPECT_EQ(workspace.opens[0].configuration.arguments.mid(0, 2),
              (QStringList{QStringLiteral("run"), QStringLiteral("net.pcsx2.PCSX2")}));
}
