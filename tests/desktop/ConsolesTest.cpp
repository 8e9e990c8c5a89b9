// The Consoles tab's model: eras, search, "With my games", sections, stepping between pages, the
// engine badges and status, the emulator choice, the controller help, and what a drop on a console's
// page does.

#include "desktop/Consoles.h"
#include "desktop/ConsolePage.h"
#include "emulators/AppFinder.h"
#include "emulators/Bios.h"
#include "emulators/Emulators.h"
#include "emulators/FlatpakInstall.h"
#include "emulators/RetroArch.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "shell/Shell.h"
#include "support/QuickAddFixture.h"
#include "support/ScopedFoundEmulators.h"
#include "support/ScopedService.h"
#include "support/SfoBytes.h"
#include "support/fakes/FakeBrowser.h"
#include "support/fakes/FakeSystemPlaces.h"
#include "support/fakes/FakeTerminalLauncher.h"
#include "ui/Palette.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace quelm {
namespace {

// Returns a copy of the catalogue entry that `Console::find` gives for the Latin-1 id. The result
// is dereferenced as it comes, so callers pass only ids the catalogue holds.
Console console(const char* id) { return *Console::find(QString::fromLatin1(id)); }

// Reduces consoles to their ids in the order given, so one comparison checks both which consoles
// came back and their order.
QStringList ids(const QList<Console>& consoles) {
    QStringList out;
    for (const Console& c : consoles) out << c.id;
    return out;
}

// `home`, `library` and `file()` used throughout come from `test::QuickAddFixture`. Each test
// therefore starts from its own temporary home and library.
class ConsolesTest : public test::QuickAddFixture {
protected:
    Emulators::AppFinder finder; // the finder's memory, fresh for each test
    // Wraps `visibleConsoles` with a `ConsoleFilter` built from era, query and the "With my games"
    // flag. `counts` defaults to empty, so with `onlyMine` true and no counts nothing is shown, as
    // the first check of `WithMyGamesKeepsConsolesThatHaveGames` expects.
    QList<Console> shown(Era era, const QString& query, bool onlyMine = false, const QHash<QString, int>& counts = {}) {
        return visibleConsoles(ConsoleFilter{era, query, onlyMine}, counts);
    }
};

// Years sit on both sides of each decade edge: 1989/1990, 1999/2000 and 2009/2010. The checks
// confirm each era starts on its decade's first year, and that 2026 still falls in `Era::tens`.
TEST_F(ConsolesTest, ErasHaveTheirBounds) {
    struct Case {
        int year;
        Era era;
    };
    // `Case` is two plain fields, so iterating by value over the braced list copies nothing
    // costly.
    for (const Case c :
         {Case{1989, Era::early}, Case{1990, Era::nineties}, Case{1999, Era::nineties}, Case{2000, Era::twoKs},
          Case{2009, Era::twoKs}, Case{2010, Era::tens}, Case{2017, Era::tens}, Case{2026, Era::tens}}) {
        // Checks inclusion and exclusion together. For a given year, `eraContains` must be true
        // for `Era::all` and the expected era, and false for every other era. The streamed year
        // and raw value name the failing pair.
        for (const Era era : allEras())
            EXPECT_EQ(eraContains(era, c.year), era == Era::all || era == c.era)
                << c.year << " " << rawValue(era).toStdString();
    }
    // The early era's label uses an en dash (U+2013) between the decades, not a hyphen.
    EXPECT_EQ(rawValue(Era::early), QStringLiteral("1970s\u201380s"));
    // The native Mac applications fall in the last era.
    EXPECT_TRUE(ids(shown(Era::tens, QString())).contains(QStringLiteral("native")));
}

TEST_F(ConsolesTest, SearchFoldsCaseAccentsAndFields) {
    // The plain query's result is the baseline that the spelled-out variants below must equal
    // exactly, in order too.
    const QStringList ps2 = ids(shown(Era::all, QStringLiteral("ps2")));
    EXPECT_TRUE(ps2.contains(QStringLiteral("ps2")));
    // Case is folded and the space between letter and digit is dropped, so "PS 2" finds what "ps2"
    // finds.
    EXPECT_EQ(ids(shown(Era::all, QStringLiteral("PS 2"))), ps2);
    // A hyphen inside the query is ignored like the space above.
    EXPECT_EQ(ids(shown(Era::all, QStringLiteral("Ps-2"))), ps2);
    // Each word may match a different field of a console. Together "Sony" and "2000" leave only
    // ps2.
    EXPECT_EQ(ids(shown(Era::all, QStringLiteral("Sony 2000"))), QStringList{QStringLiteral("ps2")});
    // Accents are folded before matching, so "á" matches as "a".
    EXPECT_EQ(ids(shown(Era::all, QStringLiteral("PlayStátion"))), ids(shown(Era::all, QStringLiteral("PlayStation"))));
    // A query of spaces or punctuation keeps the whole era.
    EXPECT_EQ(shown(Era::all, QStringLiteral("   ")).size(), Console::catalog().size());
    // A query with no letters or digits behaves like an empty one. The era filter alone decides
    // the list.
    EXPECT_EQ(shown(Era::nineties, QStringLiteral("-!")), shown(Era::nineties, QString()));
    // The empty-result text quotes the query in curly quotes (U+201C/U+201D).
    EXPECT_EQ(noConsoleMatchText(QStringLiteral("zz")), QStringLiteral("No console matches \u201czz\u201d"));
}

TEST_F(ConsolesTest, WithMyGamesKeepsConsolesThatHaveGames) {
    // With an empty library, and therefore no counts, "With my games" hides every console.
    EXPECT_TRUE(shown(Era::all, QString(), true).isEmpty());
    library->add(QStringLiteral("A"), QStringLiteral("ps1"), file(QStringLiteral("a.iso")));
    library->add(QStringLiteral("B"), QStringLiteral("ps1"), file(QStringLiteral("b.iso")));
    library->add(QStringLiteral("C"), QStringLiteral("gba"), file(QStringLiteral("c.gba")));
    // `consoleGameCounts` tallies games per console id. Here that gives ps1 → 2 and gba → 1, and
    // no entry for any other console.
    const QHash<QString, int> counts = consoleGameCounts(library->games());
    EXPECT_EQ(counts.value(QStringLiteral("ps1")), 2);
    // Only the two consoles with a count survive. The expected order is the one `visibleConsoles`
    // yields for them.
    EXPECT_EQ(ids(shown(Era::all, QString(), true, counts)), (QStringList{"ps1", "gba"}));
    // The count text picks the plural for 2 and the singular for 1.
    EXPECT_EQ(consolesCountText(2), QStringLiteral("2 consoles"));
    EXPECT_EQ(consolesCountText(1), QStringLiteral("1 console"));
}

TEST_F(ConsolesTest, SectionsFollowTheMakersWithMacLast) {
    const QList<Console> all = shown(Era::all, QString());
    // With grouping off, there is a single untitled section holding the whole list in its original
    // order.
    const QList<ConsoleSection> release = consoleSections(all, false);
    ASSERT_EQ(release.size(), 1);
    EXPECT_TRUE(release.first().title.isEmpty());
    EXPECT_EQ(release.first().consoles, all);

    QStringList titles;
    for (const ConsoleSection& s : consoleSections(all, true)) titles << s.title;
    // With grouping on, there are eight maker sections in this fixed order, with "Native" last.
    EXPECT_EQ(titles, (QStringList{"Nintendo", "Sony", "Sega", "Microsoft", "Atari", "NEC", "Philips", "Native"}));

    titles.clear();
    // Sections are built only from the consoles given. A maker with no console in the early era,
    // such as Sony, gets no section.
    for (const ConsoleSection& s : consoleSections(shown(Era::early, QString()), true)) titles << s.title;
    EXPECT_FALSE(titles.contains(QStringLiteral("Sony")));
    EXPECT_FALSE(titles.contains(QStringLiteral("Mac")));
    EXPECT_EQ(titles.first(), QStringLiteral("Nintendo"));
}

TEST_F(ConsolesTest, PreviousAndNextWrapOverTheCatalogue) {
    const QList<Console>& catalog = Console::catalog();
    // Stepping back from the first entry wraps to the last, and stepping forward from the last
    // wraps to the first.
    EXPECT_EQ(previousConsole(catalog.first()).id, catalog.last().id);
    EXPECT_EQ(nextConsole(catalog.last()).id, catalog.first().id);
    // Between the ends, next is simply the following index.
    EXPECT_EQ(nextConsole(catalog[3]).id, catalog[4].id);
    // A copy of a real entry with an id the catalogue lacks. Its fields other than `id` still
    // match `catalog[5]`.
    Console stranger = catalog[5];
    stranger.id = QStringLiteral("elsewhere");
    // Both results match a console with an unknown id being treated as the catalogue's first
    // entry. Previous is then the last, and next is index 1, not index 6.
    EXPECT_EQ(previousConsole(stranger).id, catalog.last().id);
    EXPECT_EQ(nextConsole(stranger).id, catalog[1].id);
}

TEST_F(ConsolesTest, ReturnOpensOnlyASingleMatch) {
    // Return opens a console only when exactly one matches. "sony 2000" leaves ps2 alone.
    EXPECT_EQ(soleConsole(shown(Era::all, QStringLiteral("sony 2000")))->id, QStringLiteral("ps2"));
    // "game boy" matches more than one console, so nothing opens.
    EXPECT_FALSE(soleConsole(shown(Era::all, QStringLiteral("game boy"))));
    // An empty list gives no console.
    EXPECT_FALSE(soleConsole({}));
}

TEST_F(ConsolesTest, EngineBadgesFollowTheFinder) {
    // Makes the finder report only DuckStation as installed while this object lives.
    test::ScopedFoundEmulators found({QStringLiteral("duckstation")});
    // ps1 has the found DuckStation, so its badge reads "Ready" in green.
    EXPECT_EQ(engineBadge(console("ps1")), (EngineBadge{"Ready", Palette::green()}));
    // No emulator was found for ps2, so the amber "Emulator needed" badge shows.
    EXPECT_EQ(engineBadge(console("ps2")), (EngineBadge{"Emulator needed", Palette::amber()}));
    // The second argument says whether the native tool chain is present. With it, switch is
    // "Native" in blue. Without it, switch2 is "Not on this system" in system grey.
    EXPECT_EQ(engineBadge(console("switch"), true), (EngineBadge{"Native", Palette::blue()}));
    EXPECT_EQ(engineBadge(console("switch2"), false), (EngineBadge{"Not on this system", Palette::systemGrey()}));
    // The default for that argument is `kNativeToolChainHere`, so the one-argument call matches
    // passing it explicitly.
    EXPECT_EQ(engineBadge(console("switch")), engineBadge(console("switch"), kNativeToolChainHere));
    EXPECT_EQ(engineBadge(console("cdi")), (EngineBadge{"Not available yet", Palette::systemGrey()}));
    EXPECT_EQ(engineBadge(console("native")), (EngineBadge{"Native apps", Palette::blue()}));
}

TEST_F(ConsolesTest, ChoosingAnEmulatorChangesWhatServesTheConsole) {
    test::ScopedFoundEmulators found({QStringLiteral("duckstation"), QStringLiteral("openemu")});
    const Console ps1 = console("ps1");
    // Both found emulators serve ps1.
    ASSERT_EQ(installedEmulators(ps1).size(), 2);
    // With no stored choice, the default pick is DuckStation.
    EXPECT_EQ(effectiveEmulator(ps1)->id, QStringLiteral("duckstation"));
    ConsolePageModel page(ps1, *library);
    int changes = 0;
    QObject::connect(&page, &ConsolePageModel::changed, [&] { ++changes; });
    // The choice is stored in user defaults under "emulator." followed by the console id.
    page.chooseEmulator(QStringLiteral("openemu"));
    EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("emulator.ps1")), QStringLiteral("openemu"));
    // `refresh` reports one change here, and across choose plus refresh `changed` fires exactly
    // once.
    EXPECT_EQ(page.refresh(), 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(page.emulator()->id, QStringLiteral("openemu"));
    EXPECT_EQ(page.helpEmulatorID(), QStringLiteral("openemu"));
    // The status line names the chosen emulator's display name with a check mark.
    EXPECT_EQ(engineStatus(ps1, page.emulator()).text, QStringLiteral("Emulator: OpenEmu ✓"));
    // A choice whose application has gone is passed over, and kept.
    found.found.remove(QStringLiteral("openemu"));
    // When the chosen emulator is no longer found, `effectiveEmulator` falls back to DuckStation.
    EXPECT_EQ(effectiveEmulator(ps1)->id, QStringLiteral("duckstation"));
    // The stored choice is left as it was, so it applies again once OpenEmu is found.
    EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("emulator.ps1")), QStringLiteral("openemu"));
}

TEST_F(ConsolesTest, EngineStatusOffersAnInstallWhereTheEmulatorHasAFlatpak) {
    // Starts with nothing found, so every console needs an emulator.
    test::ScopedFoundEmulators none;
    const Console ps2 = console("ps2");
    const EngineStatusLook look = engineStatus(ps2, std::nullopt);
    EXPECT_TRUE(look.needed);
    ASSERT_EQ(look.buttons.size(), 1);
    // The single button is an install button whose label names PCSX2's display name.
    EXPECT_TRUE(look.buttons.first().install);
    EXPECT_EQ(look.buttons.first().label, QStringLiteral("Install PCSX2"));
    // Dolphin, then OpenEmu, which this system cannot install: only Dolphin is offered.
    const EngineStatusLook gc = engineStatus(console("gc"), std::nullopt);
    ASSERT_EQ(gc.buttons.size(), 1);
    EXPECT_TRUE(gc.buttons[0].install);
    EXPECT_EQ(gc.buttons[0].label, QStringLiteral("Install Dolphin"));
    // Switch needs no emulator. Its status names native recompilation and its tool.
    EXPECT_EQ(engineStatus(console("switch"), std::nullopt).text, QStringLiteral("Native recompilation · nxnative"));
    EXPECT_EQ(engineStatus(console("native"), std::nullopt).text, QStringLiteral("Native apps"));
}

TEST_F(ConsolesTest, RetroArchIsReadyForAConsoleOnlyWithItsCore) {
    // Points the RetroArch system places at a libretro folder inside the temporary home, which
    // holds no core yet.
    test::FakeSystemPlaces places{{home(QStringLiteral("usr/lib/libretro"))}, QString()};
    // Installs those places as the service RetroArch consults for the rest of this test.
    test::ScopedService<Emulators::RetroArch::SystemPlaces> placesInPlace{places};
    const Console nes = console("nes");
    // Without RetroArch: only what this system can install is offered, OpenEmu is not.
    {
        // With RetroArch absent, the NES page offers a single install button, RetroArch.
        const EngineStatusLook look = engineStatus(nes, std::nullopt);
        ASSERT_EQ(look.buttons.size(), 1);
        EXPECT_EQ(look.buttons.first().label, QStringLiteral("Install RetroArch"));
    }
    // Debian's RetroArch without a NES core: the page says which package brings one.
    UserDefaults::standard().set(QStringLiteral("emulatorPath.retroarch"),
                                 test::writeFile(home(QStringLiteral("bin/retroarch")), "#!/bin/sh\n"));
    // Clears the cached application lookup so the path just stored in defaults is seen.
    Emulators::clearAppCache();
    const std::optional<ConsoleEmulator> retroArch = effectiveEmulator(nes);
    ASSERT_TRUE(retroArch);
    EXPECT_EQ(retroArch->id, QStringLiteral("retroarch"));
    // RetroArch is found but lacks a NES core. The page still says an emulator is needed and
    // offers no button.
    EngineStatusLook look = engineStatus(nes, retroArch);
    EXPECT_TRUE(look.needed);
    EXPECT_EQ(look.text, QStringLiteral("Emulator needed"));
    EXPECT_TRUE(look.buttons.isEmpty());
    // The detail shown is exactly `setupProblem` for RetroArch on NES, and per the next check it
    // names the package to install.
    EXPECT_EQ(look.detail, Emulators::setupProblem(QStringLiteral("retroarch"), nes).value_or(QString()));
    EXPECT_TRUE(look.detail.contains(QStringLiteral("sudo apt install libretro-nestopia")));
    // The badge agrees with the status, so a missing core keeps it amber.
    EXPECT_EQ(engineBadge(nes), (EngineBadge{"Emulator needed", Palette::amber()}));
    // With the core it is ready.
    test::writeFile(home(QStringLiteral(".config/retroarch/cores/nestopia_libretro.so")), "core");
    look = engineStatus(nes, retroArch);
    EXPECT_EQ(look.text, QStringLiteral("Emulator: RetroArch ✓"));
    // Once ready, the setup detail is empty.
    EXPECT_TRUE(look.detail.isEmpty());
    EXPECT_EQ(engineBadge(nes), (EngineBadge{"Ready", Palette::green()}));
}

TEST_F(ConsolesTest, InstallRunsTheEmulatorsFlatpakInstallInATerminal) {
    // A fake launcher records each script path it is asked to open, instead of opening a terminal.
    FakeTerminalLauncher terminal;
    test::ScopedService<TerminalLauncher> inPlace(terminal);
    installWithFlatpak(QStringLiteral("pcsx2"));
    // Exactly one script opens, at the path named "install-" plus the emulator id.
    ASSERT_EQ(terminal.opened, QStringList{terminalScriptPath(QStringLiteral("install-pcsx2"))});
    // The script's bytes equal the terminal wrapper around PCSX2's Flatpak install script.
    EXPECT_EQ(test::readFile(terminal.opened.first()),
              terminalScript(flatpakInstallScript({Emulators::find(QStringLiteral("pcsx2"))})).toUtf8());
    terminal.opened.clear();
    // An emulator without a Flatpak and an unknown id open no terminal at all.
    installWithFlatpak(QStringLiteral("openemu")); // no Flatpak
    installWithFlatpak(QStringLiteral("nothing"));
    EXPECT_TRUE(terminal.opened.isEmpty());
}

TEST_F(ConsolesTest, GetOpensTheEmulatorsWebsite) {
    FakeBrowser browser;
    test::ScopedService<Browser> inPlace(browser);
    // Opening a known emulator's site succeeds, and the fake browser receives exactly its
    // `website` URL.
    EXPECT_TRUE(openEmulatorWebsite(QStringLiteral("flycast")));
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened.first().toString(), Emulators::find(QStringLiteral("flycast"))->website);
    // An unknown id opens nothing and returns false.
    EXPECT_FALSE(openEmulatorWebsite(QStringLiteral("nothing")));
}

TEST_F(ConsolesTest, ControllerHelpPerEmulator) {
    struct Case {
        const char* id;
        bool manual;
        const char* header;
        bool pictures;
    };
    // An unknown id is treated as needing manual setup. Its header shows the raw id in place of a
    // display name.
    const Case cases[] = {
        {"duckstation", false, "Xbox controller: works by itself in DuckStation", false},
        {"mgba", false, "Xbox controller: works by itself in mGBA", false},
        {"dolphin", true, "Xbox controller: set it up once in Dolphin", false},
        {"rpcs3", true, "Xbox controller: set it up once in RPCS3", true},
        {"nothing", true, "Xbox controller: set it up once in nothing", false},
    };
    for (const Case& c : cases) {
        const ControllerHelp help = controllerHelp(QString::fromLatin1(c.id));
        EXPECT_EQ(help.manual, c.manual) << c.id;
        EXPECT_EQ(help.header, QString::fromUtf8(c.header)) << c.id;
        EXPECT_EQ(help.pictures, c.pictures) << c.id;
        // The accent follows `manual`: amber when setup is needed, green when the controller works
        // by itself.
        EXPECT_EQ(help.accent, c.manual ? Palette::amber() : Palette::green()) << c.id;
        EXPECT_FALSE(help.steps.isEmpty()) << c.id;
        // Steps collapsed stay visible only for manual setups. Expanded, they always show.
        EXPECT_EQ(controllerStepsShown(help, false), c.manual) << c.id;
        EXPECT_TRUE(controllerStepsShown(help, true)) << c.id;
    }
    // An emulator that needs no setup still has steps, here exactly one.
    EXPECT_EQ(controllerHelp(QStringLiteral("mgba")).steps.size(), 1);
}

TEST_F(ConsolesTest, DropZonesPerConsole) {
    // Formats are shown two spaces apart on the page and one space apart in messages.
    EXPECT_EQ(formatsShown(console("ps2")), QStringLiteral(".iso  .chd  .cso  .bin  .gz"));
    EXPECT_EQ(formatsInMessage(console("ps2")), QStringLiteral(".iso .chd .cso .bin .gz"));
    // Only consoles that take updates and DLC mention them in the zone title. ps4 does and ps3
    // does not.
    EXPECT_EQ(gameZoneTitle(console("ps4")), QStringLiteral("Drop your game, its update or a DLC"));
    EXPECT_EQ(gameZoneTitle(console("ps3")), QStringLiteral("Drop your game"));
    EXPECT_TRUE(gameZoneChoosesFolders(console("ps4")));
    EXPECT_FALSE(gameZoneChoosesFolders(console("ps1")));
    // The add-ons note exists only for some consoles. Its colour differs between ps4 (green) and
    // wiiu (grey).
    EXPECT_EQ(addOnsNote(console("ps4"))->color, Palette::green());
    EXPECT_EQ(addOnsNote(console("wiiu"))->color, Palette::grey());
    EXPECT_FALSE(addOnsNote(console("ps2")));
    EXPECT_FALSE(addOnsNote(console("native")));
    // switch and cdi get no games section, while native does.
    EXPECT_FALSE(hasGamesSection(console("switch")));
    EXPECT_FALSE(hasGamesSection(console("cdi")));
    EXPECT_TRUE(hasGamesSection(console("native")));
    // ps1 has a BIOS zone, not yet installed, that says the BIOS is required. nes has none.
    const std::optional<BiosZone> bios = biosZone(console("ps1"));
    ASSERT_TRUE(bios);
    EXPECT_FALSE(bios->installed);
    EXPECT_EQ(bios->state, QStringLiteral("Required to play."));
    EXPECT_FALSE(biosZone(console("nes")));
    // A report is green when it starts with the check mark and amber otherwise.
    EXPECT_EQ(reportColor(QStringLiteral("✓ Fine")), Palette::green());
    EXPECT_EQ(reportColor(QStringLiteral("Not fine")), Palette::amber());
}

// ---- Drops ----------------------------------------------------------------------------------------------

class ConsoleDropTest : public ConsolesTest {
protected:
    // Writes the given items as `sce_sys/param.sfo` inside `folder` and returns that file's path.
    QString sfo(const QString& folder, const QList<test::SfoItem>& items) {
        return test::writeFile(folder + QStringLiteral("/sce_sys/param.sfo"), test::sfoBytes(items));
    }
    // Writes an application bundle whose Info.plist carries the given identifier and the fixed
    // name "Built Game". Returns the bundle's path.
    QString bundle(const QString& relative, const QString& identifier) {
        const QString path = home(relative);
        test::writeFile(path + QStringLiteral("/Contents/Info.plist"),
                        QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>%1</string>
<key>CFBundleName</key><string>Built Game</string></dict></plist>)")
                            .arg(identifier)
                            .toUtf8());
        return path;
    }
};

TEST_F(ConsoleDropTest, PlansEachKindOfDrop) {
    file(QStringLiteral("psx/Final Fantasy VII [!]/Game.cue"));
    file(QStringLiteral("psx/Final Fantasy VII [!]/Game.bin"));
    file(QStringLiteral("loose/Track.bin"));
    file(QStringLiteral("loose/Track.cue"));
    file(QStringLiteral("loose/Mario (USA).sfc"));
    file(QStringLiteral("loose/Disc.iso"));
    file(QStringLiteral("loose/Pokemon (E).gbc"));
    file(QStringLiteral("loose/Tetris.gb"));
    file(QStringLiteral("loose/plain.app"));
    QDir().mkpath(home(QStringLiteral("empty")));
    // A bundle with this identifier is what the Mac page treats as a native Switch build in the
    // cases below.
    const QString built = bundle(QStringLiteral("apps/Zelda.app"), QStringLiteral("org.nxnative.0100abc"));

    // `title`, `consoleID` and `file` are checked only for `add` plans, and `message` only for
    // `report` plans.
    struct Case {
        const char* name;
        const char* console;
        QString path;
        DropPlan::Kind kind;
        QString title; // add
        QString consoleID; // add
        QString file; // add
        QString message; // report
    };
    const QString root = home.path() + QLatin1Char('/');
    // For example, dropping `Track.bin` on ps1 adds `Track.cue`, the sheet beside it, titled
    // "Track". Tags such as "[!]" and "(USA)" are stripped from titles. `.sfc` dropped on NES goes
    // to snes. `.iso` belongs to many consoles, so on NES it is refused with the NES formats.
    const Case cases[] = {
        {"folder of a cue and its track",
         "ps1",
         root + "psx/Final Fantasy VII [!]",
         DropPlan::Kind::add,
         "Final Fantasy VII",
         "ps1",
         root + "psx/Final Fantasy VII [!]/Game.cue",
         {}},
        {"track beside its sheet",
         "ps1",
         root + "loose/Track.bin",
         DropPlan::Kind::add,
         "Track",
         "ps1",
         root + "loose/Track.cue",
         {}},
        {"another console's format",
         "nes",
         root + "loose/Mario (USA).sfc",
         DropPlan::Kind::add,
         "Mario",
         "snes",
         root + "loose/Mario (USA).sfc",
         {}},
        {"a format many consoles take",
         "nes",
         root + "loose/Disc.iso",
         DropPlan::Kind::report,
         {},
         {},
         {},
         "\u201c.iso\u201d is not a Nintendo (NES) format. Accepted formats: .nes .fds .zip"},
        {"Game Boy Color from the Game Boy page",
         "gb",
         root + "loose/Pokemon (E).gbc",
         DropPlan::Kind::add,
         "Pokemon",
         "gbc",
         root + "loose/Pokemon (E).gbc",
         {}},
        {"Game Boy on the Game Boy Color page",
         "gbc",
         root + "loose/Tetris.gb",
         DropPlan::Kind::add,
         "Tetris",
         "gbc",
         root + "loose/Tetris.gb",
         {}},
        {"a native build on the Mac page", "native", built, DropPlan::Kind::add, "Built Game", "switch", built, {}},
        {"a plain .app on the 3DS page",
         "3ds",
         root + "loose/plain.app",
         DropPlan::Kind::add,
         "plain",
         "native",
         root + "loose/plain.app",
         {}},
        {"an .app elsewhere goes to the 3DS",
         "ps2",
         root + "loose/plain.app",
         DropPlan::Kind::add,
         "plain",
         "3ds",
         root + "loose/plain.app",
         {}},
        {"a folder without a game",
         "ps1",
         root + "empty",
         DropPlan::Kind::report,
         {},
         {},
         {},
         "No PlayStation game found in \u201c" + QStringLiteral("empty") +
             "\u201d. Accepted formats: .iso .chd .cue .bin .img .m3u .pbp"},
    };
    for (const Case& c : cases) {
        // No PS4 games are passed, so no drop here can become an add-on.
        const DropPlan plan = planDrop(c.path, console(c.console), {});
        EXPECT_EQ(plan.kind, c.kind) << c.name << ": " << plan.message.toStdString();
        if (c.kind == DropPlan::Kind::add) {
            EXPECT_EQ(plan.title, c.title) << c.name;
            EXPECT_EQ(plan.consoleID, c.consoleID) << c.name;
            EXPECT_EQ(plan.path, c.file) << c.name;
        } else {
            EXPECT_EQ(plan.message, c.message) << c.name;
        }
    }
    // A drop redirected to another console also carries that console's display name for the
    // message.
    EXPECT_EQ(planDrop(root + "loose/Mario (USA).sfc", console("nes"), {}).otherConsoleName,
              QStringLiteral("Super Nintendo"));
}

TEST_F(ConsoleDropTest, PS4GamesUpdatesAndDLC) {
    const QString game = home(QStringLiteral("ps4/CUSA00001"));
    // The SFO values are NUL-terminated strings, and each byte count includes the terminator: "gd"
    // plus NUL is 3 bytes. "gd" marks the game, while "gp" below marks the update.
    sfo(game, {{"CATEGORY", QByteArray("gd\0", 3)},
               {"TITLE", QByteArray("Bloodborne\0", 11)},
               {"TITLE_ID", QByteArray("CUSA00001\0", 10)}});
    file(QStringLiteral("ps4/CUSA00001/eboot.bin"));
    const QString update = home(QStringLiteral("ps4/CUSA00001-patch"));
    sfo(update, {{"CATEGORY", QByteArray("gp\0", 3)}, {"TITLE_ID", QByteArray("CUSA00001\0", 10)}});
    const QString stray = home(QStringLiteral("ps4/Other-update"));
    // An update whose title id matches no known game.
    sfo(stray, {{"CATEGORY", QByteArray("gp\0", 3)}, {"TITLE_ID", QByteArray("CUSA09999\0", 10)}});

    // The game folder: its eboot.bin, titled by its PARAM.SFO.
    const DropPlan added = planDrop(game, console("ps4"), {});
    // The game folder becomes an add of its eboot.bin, titled from the SFO's TITLE.
    ASSERT_EQ(added.kind, DropPlan::Kind::add);
    EXPECT_EQ(added.title, QStringLiteral("Bloodborne"));
    EXPECT_EQ(added.path, game + QStringLiteral("/eboot.bin"));

    const QUuid id = QUuid::createUuid();
    const QList<PS4GameRef> games{{id, game + QStringLiteral("/eboot.bin")}};
    // The update's title id matches the game at that eboot.bin, so the plan names that game's id
    // and the update folder.
    const DropPlan addOn = planDrop(update, console("ps4"), games);
    ASSERT_EQ(addOn.kind, DropPlan::Kind::addOn);
    EXPECT_EQ(addOn.gameID, id);
    EXPECT_EQ(addOn.addOnKind, ShadPS4::AddOnKind::update);
    EXPECT_EQ(addOn.addOnFolder, update);

    // Without a matching game, the add-on is refused with a message asking for the game first.
    const DropPlan orphan = planDrop(stray, console("ps4"), games);
    EXPECT_EQ(orphan.kind, DropPlan::Kind::report);
    EXPECT_EQ(orphan.message, QStringLiteral("This is an update or a DLC: add its game first, then drop it again."));
    // Elsewhere an update folder is an ordinary folder.
    EXPECT_EQ(planDrop(update, console("ps3"), games).kind, DropPlan::Kind::report);
}

TEST_F(ConsoleDropTest, ADropAddsTheGameAndReportsOnThePage) {
    file(QStringLiteral("psx/Crash/Crash.cue"));
    file(QStringLiteral("psx/Crash/Crash.bin"));
    // The add runs in the background. Right after the drop, one drop is pending and the message is
    // not yet set.
    ConsolePageModel page(console("ps1"), *library);
    page.handleDrop(home(QStringLiteral("psx/Crash")));
    EXPECT_EQ(page.pendingDrops(), 1);
    ASSERT_TRUE(Background::waitUntilIdle());
    EXPECT_EQ(page.message(), QStringLiteral("✓ Crash added to your library."));
    ASSERT_EQ(library->consoleGames(QStringLiteral("ps1")).size(), 1);
    // The folder's cue sheet, not its track, is what the library stores.
    EXPECT_EQ(library->justAdded()->path, home(QStringLiteral("psx/Crash/Crash.cue")));
    // The same file again updates its entry.
    page.handleDrop(home(QStringLiteral("psx/Crash/Crash.bin")));
    ASSERT_TRUE(Background::waitUntilIdle());
    EXPECT_EQ(library->games().size(), 1);
    EXPECT_EQ(page.message(), QStringLiteral("✓ Crash added to your library."));

    // Another console's game names that console.
    file(QStringLiteral("loose/Metroid.gba"));
    page.handleDrop(home(QStringLiteral("loose/Metroid.gba")));
    ASSERT_TRUE(Background::waitUntilIdle());
    // A game for another console is added under that console, and the message names it.
    EXPECT_EQ(page.message(), QStringLiteral("✓ Metroid is a Game Boy Advance game: added there."));
    EXPECT_EQ(library->consoleGames(QStringLiteral("gba")).size(), 1);
}

TEST_F(ConsoleDropTest, AReportLandsOnlyOnThePageItStartedFrom) {
    file(QStringLiteral("psx/Spyro/Spyro.iso"));
    auto page = std::make_unique<ConsolePageModel>(console("ps1"), *library);
    // The page is destroyed before the background work ends, so the drop adds nothing to the
    // library and sets no `justAdded`.
    page->handleDrop(home(QStringLiteral("psx/Spyro")));
    page.reset();
    ASSERT_TRUE(Background::waitUntilIdle());
    EXPECT_TRUE(library->games().isEmpty());
    EXPECT_FALSE(library->justAdded());
}

TEST_F(ConsoleDropTest, AnUpdateIsCopiedBesideItsGame) {
    const QString game = home(QStringLiteral("ps4/CUSA00001"));
    sfo(game, {{"CATEGORY", QByteArray("gd\0", 3)},
               {"TITLE", QByteArray("Bloodborne\0", 11)},
               {"TITLE_ID", QByteArray("CUSA00001\0", 10)}});
    file(QStringLiteral("ps4/CUSA00001/eboot.bin"));
    const QString update = home(QStringLiteral("drops/Bloodborne-update"));
    sfo(update, {{"CATEGORY", QByteArray("gp\0", 3)}, {"TITLE_ID", QByteArray("CUSA00001\0", 10)}});
    // The game must already be in the library, with its eboot.bin path, for the update to find it.
    library->add(QStringLiteral("Bloodborne"), QStringLiteral("ps4"), game + QStringLiteral("/eboot.bin"));

    ConsolePageModel page(console("ps4"), *library);
    QStringList messages;
    // Collects each new message once, skipping repeats from `changed` firing with an unchanged
    // message.
    QObject::connect(&page, &ConsolePageModel::changed, [&] {
        if (page.message() && (messages.isEmpty() || messages.last() != *page.message())) messages << *page.message();
    });
    page.handleDrop(update);
    // Waits for both the progress message and the final one, since the copy finishes
    // asynchronously.
    ASSERT_TRUE(test::waitUntil([&] { return messages.size() == 2; }));
    EXPECT_EQ(messages, (QStringList{"Copying to Bloodborne…", "✓ Update added to Bloodborne."}));
    // The update is copied beside the game folder, into the game folder's name plus "-UPDATE".
    EXPECT_TRUE(QFile::exists(home(QStringLiteral("ps4/CUSA00001-UPDATE/sce_sys/param.sfo"))));
}

TEST_F(ConsoleDropTest, ABiosDropInstallsAndRefreshes) {
    const Console ps1 = console("ps1");
    ConsolePageModel page(ps1, *library);
    const QString bios = file(QStringLiteral("scph5501.bin"));
    // `refresh` right after reports one change without waiting for background work.
    page.installBios(bios);
    EXPECT_EQ(page.refresh(), 1);
    ASSERT_TRUE(page.message());
    // The result message starts with a check mark, which `reportColor` shows in green.
    EXPECT_TRUE(page.message()->startsWith(QStringLiteral("✓ "))) << page.message()->toStdString();
    EXPECT_TRUE(biosZone(ps1)->installed);
    EXPECT_EQ(biosZone(ps1)->state, QStringLiteral("Installed ✓"));
}

TEST_F(ConsoleDropTest, TheCloseRequestClosesTheSettingsSheet) {
    ConsolePageModel page(console("ps1"), *library);
    const GameEntry game = library->add(QStringLiteral("A"), QStringLiteral("ps1"), file(QStringLiteral("a.iso")));
    // Opens the settings sheet for a game that is already in the library.
    page.openSettings(game);
    ASSERT_TRUE(page.settingsFor());
    // Posting the close-window-menus notification closes the open settings sheet.
    NotificationCenter::defaultCenter().post(closeWindowMenusName());
    EXPECT_FALSE(page.settingsFor());
}

} // namespace
} // namespace quelm
