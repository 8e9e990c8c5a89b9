/*
 * Tests the folder plan that the organizer builds from a library, using the fixture's helpers. The
 * plan lists which games and emulators would move into the Quelm folder and where each would go,
 * and it names every item that stays with its reason. Each test fills a fresh store with files
 * made by file, h or bundle and sets settings through UserDefaults. It then calls planNow and
 * checks the resulting FolderPlan. After planNow returns, planning() is false; the last test calls
 * makePlan directly and waits with settle.
 */
#include "OrganizerFixture.h"

#include "library/CompanionFiles.h"

using namespace quelm;
using namespace quelm::test;

namespace {

class FolderPlanTest : public OrganizerTest {};

// Collects the plan items' titles in plan order, so a whole ordering can be checked with one
// EXPECT_EQ.
QStringList titles(const QList<FolderPlanItem>& items) {
    QStringList out;
    for (const auto& item : items) out << item.title;
    return out;
}

} // namespace

// Gives one game for each stay reason, one game already inside the root, and movable games on
// several consoles. The expected stay list keeps the order in which these games were added.
TEST_F(FolderPlanTest, ReasonsFiltersAndOrder) {
    auto store = makeStore();
    QDir().mkpath(root());
    const GameEntry unknown =
        store->add(QStringLiteral("Mystery"), QStringLiteral("nope"), file(QStringLiteral("Roms/m.bin")));
    const GameEntry native =
        store->add(QStringLiteral("Port"), QStringLiteral("native"), h(QStringLiteral("Applications/Port.app")));
    const GameEntry icloud = store->add(QStringLiteral("Cloudy"), QStringLiteral("ps2"),
                                        file(QStringLiteral("Library/Mobile Documents/com~apple~CloudDocs/c.iso")));
    const GameEntry inside =
        store->add(QStringLiteral("Inside"), QStringLiteral("ps2"), file(QStringLiteral("Library/Emu/i.iso")));
    const GameEntry missing =
        store->add(QStringLiteral("Gone"), QStringLiteral("ps2"), h(QStringLiteral("Roms/gone.iso")));
    const GameEntry placed = store->add(QStringLiteral("Placed"), QStringLiteral("ps2"),
                                        file(QStringLiteral("Quelm/Games/PlayStation 2/p.iso")));
    // "beta" starts with a lower-case letter, so in plain text order it sorts after "Sibling", not
    // second as a case-blind order would put it.
    store->add(QStringLiteral("beta"), QStringLiteral("ps2"), file(QStringLiteral("Roms/b.iso")));
    store->add(QStringLiteral("Alpha"), QStringLiteral("ps2"), file(QStringLiteral("Roms/a.iso")));
    store->add(QStringLiteral("Sonic"), QStringLiteral("genesis"), file(QStringLiteral("Roms/s.md")));
    store->add(QStringLiteral("Crash"), QStringLiteral("ps1"), file(QStringLiteral("Disk/Roms/crash.chd")));
    // A sibling whose name only begins with the root's is not inside it.
    store->add(QStringLiteral("Sibling"), QStringLiteral("ps2"), file(QStringLiteral("Quelm Games/s.iso")));

    // Groups compare as text: "Genesis / Mega Drive" comes before "PlayStation", which comes
    // before "PlayStation 2". That gives Sonic, then Crash, then the PlayStation 2 games.
    const FolderPlan& plan = planNow(*store);
    EXPECT_EQ(plan.root, root());
    // By group, then title, in plain text order (upper case before lower case).
    EXPECT_EQ(titles(plan.games),
              (QStringList{QStringLiteral("Sonic"), QStringLiteral("Crash"), QStringLiteral("Alpha"),
                           QStringLiteral("Sibling"), QStringLiteral("beta")}));
    const QList<FolderPlan::Stay> expected{
        {unknown.title.toString(), QStringLiteral("Unknown console")},
        {native.title.toString(), QStringLiteral("Native app, not a game file")},
        {icloud.title.toString(), QStringLiteral("In iCloud Drive: moving it would download it")},
        {inside.title.toString(), QStringLiteral("Installed inside its emulator")},
        {missing.title.toString(), QStringLiteral("File not found")},
    };
    EXPECT_EQ(plan.stay, expected);
    // The game already under the root's PlayStation 2 folder is neither moved nor listed as
    // staying.
    for (const auto& item : plan.games) EXPECT_NE(item.kind.gameID, placed.id);

    const FolderPlanItem& sonic = plan.games[0];
    EXPECT_EQ(sonic.group, QStringLiteral("Genesis / Mega Drive"));
    // The group's " / " becomes " - " in the folder name, since a slash would split the path into
    // two folders.
    EXPECT_EQ(sonic.destDir, root() + QStringLiteral("/Games/Genesis - Mega Drive"));
    EXPECT_EQ(sonic.newPath, root() + QStringLiteral("/Games/Genesis - Mega Drive/s.md"));
    EXPECT_EQ(sonic.bytes, 4);
    EXPECT_FALSE(sonic.crossVolume);
    // plan.games[1] is Crash, whose file lies under Disk, the fixture's other volume.
    EXPECT_TRUE(plan.games[1].crossVolume); // on the other disk
    EXPECT_FALSE(organizer.planning());
}

TEST_F(FolderPlanTest, CueSheetGetsAContainerAndItsTracks) {
    auto store = makeStore();
    file(QStringLiteral("Roms/Game (Track 1).bin"));
    file(QStringLiteral("Roms/Game (Track 2).bin"));
    file(QStringLiteral("Roms/Loose.bin"));
    // The sheet names three files, two quoted and one not. The expected sources hold only the
    // sheet and the two quoted tracks, so Loose.bin is not moved with the game.
    const QString cue =
        file(QStringLiteral("Roms/Game.cue"),
             "FILE \"Game (Track 1).bin\" BINARY\n  TRACK 01 MODE2/2352\nFILE \"Game (Track 2).bin\" BINARY\n"
             "FILE Loose.bin BINARY\n");
    store->add(QStringLiteral("Game"), QStringLiteral("ps1"), cue);
    const FolderPlan& plan = planNow(*store);
    ASSERT_EQ(plan.games.size(), 1);
    const FolderPlanItem& item = plan.games[0];
    EXPECT_EQ(item.sources, (QStringList{cue, h(QStringLiteral("Roms/Game (Track 1).bin")),
                                         h(QStringLiteral("Roms/Game (Track 2).bin"))}));
    // A game with track files gets a container folder named after it, so destDir ends in "/Game"
    // and newPath is the sheet inside that folder.
    EXPECT_EQ(item.container, QStringLiteral("Game"));
    EXPECT_EQ(item.destDir, root() + QStringLiteral("/Games/PlayStation/Game"));
    EXPECT_EQ(item.newPath, root() + QStringLiteral("/Games/PlayStation/Game/Game.cue"));
}

// Dolphin's bundle already sits under Quelm/Emulators, so only DuckStation and PCSX2 are expected,
// in name order.
TEST_F(FolderPlanTest, EmulatorsInNameOrderWithTheirReasons) {
    auto store = makeStore();
    QDir().mkpath(root());
    const QString pcsx2 = bundle(QStringLiteral("Applications/PCSX2.app"), QStringLiteral("net.pcsx2.pcsx2"));
    const QString duck =
        bundle(QStringLiteral("Applications/DuckStation.app"), QStringLiteral("com.github.stenzek.duckstation"));
    const QString dolphin =
        bundle(QStringLiteral("Quelm/Emulators/Dolphin.app"), QStringLiteral("org.dolphin-emu.dolphin"));
    UserDefaults::standard().set(QStringLiteral("emulatorPath.pcsx2"), pcsx2);
    UserDefaults::standard().set(QStringLiteral("emulatorPath.duckstation"), duck);
    UserDefaults::standard().set(QStringLiteral("emulatorPath.dolphin"), dolphin);

    FolderPlan plan = planNow(*store);
    EXPECT_EQ(titles(plan.emulators), (QStringList{QStringLiteral("DuckStation"), QStringLiteral("PCSX2")}));
    EXPECT_EQ(plan.emulators[1].destDir, root() + QStringLiteral("/Emulators"));
    EXPECT_EQ(plan.emulators[1].newPath, root() + QStringLiteral("/Emulators/PCSX2.app"));
    EXPECT_EQ(plan.emulators[1].group, QStringLiteral("Emulators"));
    EXPECT_EQ(plan.emulators[1].kind, FolderPlanItem::Kind::emulator(QStringLiteral("pcsx2")));
    EXPECT_GT(plan.emulators[1].bytes, 0);

    // The running path carries a trailing slash and still matches the PCSX2 bundle, so PCSX2
    // leaves the emulators and stays with the open-right-now reason.
    running = {pcsx2 + QStringLiteral("/")};
    plan = planNow(*store);
    EXPECT_EQ(titles(plan.emulators), QStringList{QStringLiteral("DuckStation")});
    EXPECT_EQ(plan.stay,
              (QList<FolderPlan::Stay>{{QStringLiteral("PCSX2"), QStringLiteral("Open right now: quit it first")}}));

    // An application the user may not remove from its folder stays.
    running.clear();
    // Without write permission on Applications, the bundles there cannot be removed from it. The
    // permission is given back right after planning, before the checks.
    QFile::setPermissions(h(QStringLiteral("Applications")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    plan = planNow(*store);
    QFile::setPermissions(h(QStringLiteral("Applications")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The root user ignores these permissions, so the checks only hold for other users. Both
    // DuckStation and PCSX2 then stay, giving two records.
    if (::geteuid() != 0) {
        EXPECT_TRUE(plan.emulators.isEmpty());
        EXPECT_EQ(plan.stay.size(), 2);
        EXPECT_EQ(plan.stay[0].reason, QStringLiteral("Protected by the system (installed for every user)"));
    }
}

// The root on the other disk does not exist yet, so its nearest existing parent, disk(), stands
// for its volume. "There" is then on the same volume and "Here" is across.
TEST_F(FolderPlanTest, CrossVolumeUsesTheNearestExistingParentOfTheRoot) {
    auto store = makeStore();
    // The root on the other disk, not made yet: a game on that disk is not across volumes.
    UserDefaults::standard().set(QStringLiteral("quelmFolder"), disk() + QStringLiteral("/Quelm"));
    const GameEntry there =
        store->add(QStringLiteral("There"), QStringLiteral("ps2"), file(QStringLiteral("Disk/t.iso")));
    const GameEntry here =
        store->add(QStringLiteral("Here"), QStringLiteral("ps2"), file(QStringLiteral("Roms/h.iso")));
    const FolderPlan& plan = planNow(*store);
    ASSERT_EQ(plan.games.size(), 2);
    for (const auto& item : plan.games)
        EXPECT_EQ(item.crossVolume, item.kind.gameID == here.id) << item.title.toStdString();
    Q_UNUSED(there);

    // Volumes that cannot be asked: across volumes when only one answers.
    organizer.services().volumeIdentifier = [this](const QString& path) -> std::optional<QString> {
        if (Files::isInside(path, disk())) return QStringLiteral("disk");
        return std::nullopt;
    };
    const FolderPlan& again = planNow(*store);
    for (const auto& item : again.games) EXPECT_EQ(item.crossVolume, item.kind.gameID == here.id);
}

// A second makePlan while the first is still planning is ignored, and after settle a single
// finished plan is present.
TEST_F(FolderPlanTest, PlanningTwiceAtOnceIsIgnored) {
    auto store = makeStore();
    organizer.makePlan(*store);
    EXPECT_TRUE(organizer.planning());
    organizer.makePlan(*store);
    settle(organizer);
    EXPECT_TRUE(organizer.plan().has_value());
}
