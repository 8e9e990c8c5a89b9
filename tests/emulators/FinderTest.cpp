#include "EmulatorFixture.h"

#include "platform/ProgramFolders.h"

#include <QDir>
#include <QFileInfo>

using namespace quelm;
using namespace quelm::test;

namespace {

// Adds one helper to the fixture; every test here gets the temporary home, the fake workspace
// registry and the single screen.
class FinderTest : public EmulatorTest {
protected:
    // Calls `findApp` directly, so each call searches anew: the tests below change the disk or the
    // registry and call it again without emptying any cache.
    std::optional<QString> find(const QString& id) { return Emulators::findApp(*Emulators::find(id)); }
};

} // namespace

// Every row's arguments are built for the game path "P", so a row like Dolphin's reads as the
// exact list `-b -e P`.
TEST(EmulatorTable, EveryRowAsPublished) {
    const auto& all = Emulators::all();
    ASSERT_EQ(all.size(), 14);
    struct Row {
        const char* id;
        const char* name;
        QStringList appNames;
        std::optional<QString> cask;
        QStringList args; // for the game path "P"; empty: handed over as a document
    };
    const QList<Row> rows = {
        {"openemu", "OpenEmu", {"OpenEmu-Silicon", "OpenEmu"}, "openemu", {}},
        {"mgba", "mGBA", {"mGBA"}, "mgba", {}},
        {"duckstation", "DuckStation", {"DuckStation"}, std::nullopt, {"-batch", "--", "P"}},
        {"flycast", "Flycast", {"Flycast"}, std::nullopt, {"P"}},
        {"pcsx2", "PCSX2", {"PCSX2"}, "pcsx2", {"-batch", "--", "P"}},
        {"dolphin", "Dolphin", {"Dolphin"}, "dolphin", {"-b", "-e", "P"}},
        {"xemu", "xemu", {"xemu"}, std::nullopt, {"-dvd_path", "P"}},
        {"melonds", "melonDS", {"melonDS"}, std::nullopt, {"P"}},
        {"ppsspp", "PPSSPP", {"PPSSPP", "PPSSPPSDL"}, "ppsspp", {"P"}},
        {"rpcs3", "RPCS3", {"RPCS3"}, std::nullopt, {"--no-gui", "P"}},
        {"azahar", "Azahar", {"Azahar", "Lime3DS", "Citra"}, std::nullopt, {"P"}},
        {"cemu", "Cemu", {"Cemu"}, std::nullopt, {"-g", "P"}},
        {"shadps4", "shadPS4", {"shadPS4"}, std::nullopt, {"-g", "P"}},
        {"retroarch", "RetroArch", {"RetroArch"}, "retroarch", {"P"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        const auto def = Emulators::find(QString::fromLatin1(r.id));
        ASSERT_TRUE(def);
        EXPECT_EQ(def->name, QString::fromLatin1(r.name));
        EXPECT_EQ(def->appNames, r.appNames);
        EXPECT_EQ(def->cask, r.cask);
        EXPECT_EQ(def->bundleIDs.size(), 1);
        EXPECT_FALSE(def->website.isEmpty());
        // An empty list in the row means the descriptor has no `gameArguments` function at all,
        // not one that returns nothing.
        if (r.args.isEmpty())
            EXPECT_FALSE(def->gameArguments);
        else
            EXPECT_EQ(def->gameArguments(QStringLiteral("P")), r.args);
    }
    EXPECT_EQ(Emulators::find(QStringLiteral("shadps4"))->bundleIDs.first(), u"ver.erodevod.odored4");
    EXPECT_EQ(Emulators::find(QStringLiteral("flycast"))->website, u"https://github.com/flyinghead/flycast/releases");
    // An unknown ID gives an empty result rather than a descriptor.
    EXPECT_FALSE(Emulators::find(QStringLiteral("nope")));
}

TEST(EmulatorTable, EachIdConstantNamesItsDescriptor) {
    const QList<QLatin1StringView> ids = {
        EmulatorID::openemu, EmulatorID::mgba, EmulatorID::duckstation, EmulatorID::flycast,  EmulatorID::pcsx2,
        EmulatorID::dolphin, EmulatorID::xemu, EmulatorID::melonds,     EmulatorID::ppsspp,   EmulatorID::rpcs3,
        EmulatorID::azahar,  EmulatorID::cemu, EmulatorID::shadps4,     EmulatorID::retroarch};
    QSet<QString> seen;
    for (const QLatin1StringView id : ids) {
        const EmulatorDescriptor* descriptor = Emulators::find(id);
        ASSERT_TRUE(descriptor) << id.data();
        EXPECT_EQ(descriptor->id, id);
        seen.insert(descriptor->id);
    }
    // The set has as many entries as the table, so the constants are distinct and no row lacks
    // one.
    EXPECT_EQ(seen.size(), Emulators::all().size());
    // The constant exists for native builds, but no table row answers to it.
    EXPECT_FALSE(Emulators::find(EmulatorID::nxnative)) << "native builds have no emulator";
}

// Order of lookup: the saved location, then the registry, then the folder search. The registry
// path is never made as a bundle, yet it is accepted.
TEST_F(FinderTest, UserLocationComesFirstAndAVanishedOneIsPassedOver) {
    const QString located = makeBundle(home(QStringLiteral("Somewhere/My Dolphin build.app")));
    const QString inDownloads = makeBundle(home(QStringLiteral("Downloads/Dolphin.app")));
    workspace.registry.insert(QStringLiteral("org.dolphin-emu.dolphin"),
                              {home(QStringLiteral("Registered/Dolphin.app"))});
    UserDefaults::standard().set(QStringLiteral("emulatorPath.dolphin"), located);
    EXPECT_EQ(find(QStringLiteral("dolphin")), located);

    // Once the saved bundle is gone it is passed over, and the registry's answer is used without
    // the setting being cleared.
    QDir(located).removeRecursively();
    EXPECT_EQ(find(QStringLiteral("dolphin")), home(QStringLiteral("Registered/Dolphin.app")));
    workspace.registry.clear();
    EXPECT_EQ(find(QStringLiteral("dolphin")), inDownloads);
}

// A registry entry inside the home's ".Trash" counts as no entry, so the lookup falls through to
// the folder search.
TEST_F(FinderTest, RegistryOutsideTheTrashOnly) {
    const QString trashed = home(QStringLiteral(".Trash/PCSX2.app"));
    workspace.registry.insert(QStringLiteral("net.pcsx2.pcsx2"), {trashed});
    EXPECT_EQ(find(QStringLiteral("pcsx2")), std::nullopt);
    const QString desktop = makeBundle(home(QStringLiteral("Desktop/PCSX2 Nightly.app")));
    // "PCSX2 Nightly" begins with the application name "PCSX2", so the Desktop bundle matches.
    EXPECT_EQ(find(QStringLiteral("pcsx2")), desktop);
    // With a trashed and an untrashed entry, the untrashed one is used and beats the Desktop
    // bundle, since the registry comes first.
    workspace.registry.insert(QStringLiteral("net.pcsx2.pcsx2"),
                              {trashed, home(QStringLiteral("Elsewhere/PCSX2.app"))});
    EXPECT_EQ(find(QStringLiteral("pcsx2")), home(QStringLiteral("Elsewhere/PCSX2.app")));
}

TEST_F(FinderTest, FoldersOneLevelDeepWithFoldedNames) {
    makeBundle(home(QStringLiteral("Downloads/Emulators/More/Dolphin.app")));
    // Only one level below a searched folder is examined.
    EXPECT_EQ(find(QStringLiteral("dolphin")), std::nullopt) << "two levels down is not searched";
    const QString oneDown = makeBundle(home(QStringLiteral("Downloads/Emulators/dolphin-2506.app")));
    EXPECT_EQ(find(QStringLiteral("dolphin")), oneDown);
    // A folder with an extension is not descended into; hidden bundles are skipped.
    makeBundle(home(QStringLiteral("Applications/Tools.old/melonDS.app")));
    makeBundle(home(QStringLiteral("Applications/.melonDS.app")));
    EXPECT_EQ(find(QStringLiteral("melonds")), std::nullopt);
    // Folding: case, diacritics and punctuation do not matter, but the name must be a beginning.
    const QString folded = makeBundle(home(QStringLiteral("Applications/MÉLON-ds 1.0.app")));
    EXPECT_EQ(find(QStringLiteral("melonds")), folded);
    // "MyCemu" contains "cemu" but does not begin with it, so it is no match.
    makeBundle(home(QStringLiteral("Applications/MyCemu.app")));
    EXPECT_EQ(find(QStringLiteral("cemu")), std::nullopt);
    // "Applications" in the home folder is searched before "Downloads".
    const QString first = makeBundle(home(QStringLiteral("Applications/Dolphin.app")));
    EXPECT_EQ(find(QStringLiteral("dolphin")), first);
}

// Each case matches one of the descriptor's later `appNames`, not just its first.
TEST_F(FinderTest, AlternativeApplicationNames) {
    const struct {
        const char* bundle;
        const char* id;
    } cases[] = {{"OpenEmu.app", "openemu"},
                 {"Citra.app", "azahar"},
                 {"Lime3DS.app", "azahar"},
                 {"PPSSPPSDL.app", "ppsspp"},
                 {"OpenEmu-Silicon.app", "openemu"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bundle);
        // Emptying the folder each round leaves only the bundle under test, so an earlier case
        // cannot answer.
        QDir(home(QStringLiteral("Applications"))).removeRecursively();
        const QString path = makeBundle(home(QStringLiteral("Applications/") + QString::fromLatin1(c.bundle)));
        EXPECT_EQ(find(QString::fromLatin1(c.id)), path);
    }
}

// `appPath` keeps its first answer, hit or miss, and disk changes are seen only after
// `clearAppCache`.
TEST_F(FinderTest, CachedLookupRemembersAMissUntilEmptied) {
    const EmulatorDescriptor& mgba = *Emulators::find(QStringLiteral("mgba"));
    EXPECT_EQ(Emulators::appPath(mgba), std::nullopt);
    const QString path = makeBundle(home(QStringLiteral("Applications/mGBA.app")));
    EXPECT_EQ(Emulators::appPath(mgba), std::nullopt) << "a remembered miss";
    Emulators::clearAppCache();
    EXPECT_EQ(Emulators::appPath(mgba), path);
    QDir(path).removeRecursively();
    EXPECT_EQ(Emulators::appPath(mgba), path) << "a remembered hit";
}

// The background search of the missing emulators asks the "flatpak" program of the program folders,
// once at a time; there is no desktop-wide search of applications here.
TEST_F(FinderTest, BackgroundSearchOfTheMissingApplications) {
    // Every emulator but xemu is found by the ordinary search.
    for (const EmulatorDescriptor& def : Emulators::all())
        if (def.id != u"xemu") installByPath(def.id);
    // Laid out as a Flatpak install: "current" is a relative link to "x86_64/stable", whose
    // "1/files" folder exists.
    const QString folder = home(QStringLiteral("extra/app/app.xemu.xemu"));
    QDir().mkpath(folder + QStringLiteral("/x86_64/stable/1/files"));
    QFile::link(QStringLiteral("x86_64/stable"), folder + QStringLiteral("/current"));
    // The script appends its arguments to "asked" and prints the folder only when its third
    // argument is xemu's ID; any other query exits with status 1.
    const QString program = writeFile(home(QStringLiteral("bin/flatpak")),
                                      QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\n"
                                                     "[ \"$3\" = app.xemu.xemu ] && echo '%2' && exit 0\nexit 1\n")
                                          .arg(home(QStringLiteral("asked")), folder)
                                          .toUtf8());
    // Without the owner's execute bit the program folders would offer no runnable "flatpak".
    QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
    // The first list holds the program folder; the second list is left empty.
    ProgramFolders::Folders folders{{home(QStringLiteral("bin"))}, {}};
    ScopedService<ProgramFolders::Folders> foldersInPlace{folders};
    const EmulatorDescriptor& xemu = *Emulators::find(QStringLiteral("xemu"));
    EXPECT_EQ(Emulators::appPath(xemu), std::nullopt);

    QObject requester;
    int completions = 0;
    Emulators::findMissingApps(&requester, [&] { ++completions; });
    EXPECT_TRUE(Emulators::searchRunning());
    // A second request while a search runs neither starts a search nor ever calls its completion,
    // so the count ends at 1, not 101.
    Emulators::findMissingApps(&requester, [&] { completions += 100; }); // ignored while one runs
    ASSERT_TRUE(waitUntil([] { return !Emulators::searchRunning(); }));
    EXPECT_EQ(completions, 1);
    // Only xemu is asked about, because every other emulator was already found through its saved
    // location.
    EXPECT_EQ(readFile(home(QStringLiteral("asked"))), QByteArray("info --show-location app.xemu.xemu\n"));
    EXPECT_EQ(Emulators::appPath(xemu), folder) << "the cache was emptied and the hit is used";

    // The same answer again: the cache is emptied but nothing changed.
    Emulators::findMissingApps(&requester, [&] { ++completions; });
    ASSERT_TRUE(waitUntil([] { return !Emulators::searchRunning(); }));
    EXPECT_EQ(completions, 1);

    // A hit whose folder is gone is not used.
    QDir(folder).removeRecursively();
    // The cache is emptied so the lookup sees that the folder has been removed.
    Emulators::clearAppCache();
    EXPECT_EQ(Emulators::appPath(xemu), std::nullopt);

    // With everything found, nothing runs.
    QFile::remove(home(QStringLiteral("asked")));
    // A bundle in "Applications" makes xemu found by the ordinary search, so no emulator is
    // missing.
    makeBundle(home(QStringLiteral("Applications/xemu.app")));
    Emulators::findMissingApps(&requester, [&] { ++completions; });
    EXPECT_FALSE(Emulators::searchRunning());
    // No "asked" file means the script was never run.
    EXPECT_FALSE(QFile::exists(home(QStringLiteral("asked"))));
}

// The search for missing emulators looks each one up anew and remembers what it found: what asks next
// (the cards of a refresh) is answered from memory, also where a miss was remembered before.
TEST_F(FinderTest, WhatTheSearchForMissingEmulatorsFindsIsRemembered) {
    // The test program's folders are none: the background search asks no "flatpak" program.
    const EmulatorDescriptor& mgba = *Emulators::find(QStringLiteral("mgba"));
    // A first miss here is remembered.
    EXPECT_EQ(Emulators::appPath(mgba), std::nullopt);
    const QString bundle = makeBundle(home(QStringLiteral("Applications/mGBA.app")));
    EXPECT_EQ(Emulators::appPath(mgba), std::nullopt) << "a miss is remembered until looked up anew";

    QObject requester;
    Emulators::findMissingApps(&requester, [] {});
    // The answer is there straight after the call, before the background part ends, so the
    // ordinary lookup is done inside the call.
    EXPECT_EQ(Emulators::appPath(mgba), bundle);
    // Remembered: the bundle gone, the answer stays until the cache is emptied.
    QDir(bundle).removeRecursively();
    EXPECT_EQ(Emulators::appPath(mgba), bundle);
    // Waiting for the search to finish keeps its later cache emptying from landing after the next
    // check.
    ASSERT_TRUE(waitUntil([] { return !Emulators::searchRunning(); }));
    Emulators::clearAppCache();
    EXPECT_EQ(Emulators::appPath(mgba), std::nullopt);
}

TEST_F(FinderTest, InstalledEmulatorChosenThenFallback) {
    const Console gc =
        console(QStringLiteral("gc"), {QStringLiteral("nope"), QStringLiteral("dolphin"), QStringLiteral("openemu")});
    // "nope" has no descriptor and the other two are not installed, so there is no emulator.
    EXPECT_FALSE(Emulators::installedEmulator(gc));

    const QString openemu = installByPath(QStringLiteral("openemu"));
    auto installed = Emulators::installedEmulator(gc);
    ASSERT_TRUE(installed);
    EXPECT_EQ(installed->emulator.id, u"openemu");
    EXPECT_EQ(installed->appPath, openemu);

    const QString dolphin = installByPath(QStringLiteral("dolphin"));
    Emulators::clearAppCache();
    // With both installed, "dolphin" wins because it comes before "openemu" in the console's list.
    EXPECT_EQ(Emulators::installedEmulator(gc)->emulator.id, u"dolphin") << "the list's order";

    // A chosen emulator wins when installed, even when it is not in the console's list.
    installByPath(QStringLiteral("melonds"));
    // The choice is stored under "emulator." plus the console's ID.
    UserDefaults::standard().set(QStringLiteral("emulator.gc"), QStringLiteral("melonds"));
    EXPECT_EQ(Emulators::installedEmulator(gc)->emulator.id, u"melonds");
    // A chosen emulator that is not installed falls back to the list.
    UserDefaults::standard().set(QStringLiteral("emulator.gc"), QStringLiteral("cemu"));
    // "cemu" was never installed, so the list decides again and gives Dolphin at its saved
    // location.
    installed = Emulators::installedEmulator(gc);
    EXPECT_EQ(installed->emulator.id, u"dolphin");
    EXPECT_EQ(installed->appPath, dolphin);
}

// The bundle identifier decides first and the bundle's folded name second; the name must begin
// with an application name.
TEST_F(FinderTest, RunningApplicationToEmulator) {
    const struct {
        std::optional<QString> identifier;
        std::optional<QString> bundle;
        std::optional<QString> expected;
    } cases[] = {
        {QStringLiteral("net.rpcs3.rpcs3"), QStringLiteral("/x/Whatever.app"), QStringLiteral("rpcs3")},
        {QStringLiteral("com.example.other"), QStringLiteral("/x/RPCS3-0.0.35.app"), QStringLiteral("rpcs3")},
        {QStringLiteral("com.example.other"), QStringLiteral("/x/MyRPCS3.app"), std::nullopt},
        {QStringLiteral("NET.PCSX2.PCSX2"), QStringLiteral("/x/Game.app"), std::nullopt},
        {QStringLiteral("NET.PCSX2.PCSX2"), QStringLiteral("/x/PCSX2 Nightly.app"), QStringLiteral("pcsx2")},
        {std::nullopt, QStringLiteral("/x/PPSSPPSDL.app"), QStringLiteral("ppsspp")},
        {std::nullopt, QStringLiteral("/x/OpenEmu-Silicon.app"), QStringLiteral("openemu")},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bundle.value_or(QStringLiteral("-")).toStdString());
        // Process 1 with the display name "x", which matches no emulator, so only identifier and
        // bundle path can decide.
        const auto app = std::make_shared<RunningApplication>(1, c.identifier, c.bundle, QStringLiteral("x"));
        EXPECT_EQ(Emulators::emulatorID(app), c.expected);
    }
    // A null application maps to no emulator.
    EXPECT_EQ(Emulators::emulatorID(nullptr), std::nullopt);
}
