/*
 * Tests for the logic behind the folder settings page: turning a chosen folder into the library
 * folder, changing it with and without a plan, revealing it, picking the slot shown, and building
 * the preview. The preview tests cover grouping, totals, summary lines with their colours and the
 * enable rule of the main button, and the tree model's rows as groups open and emulators are
 * toggled. Pure helpers are called directly, while tests that need a store or organiser use the
 * OrganizerTest fixture.
 */
#include "OrganizerFixture.h"

#include "settings/FolderPage.h"
#include "settings/FolderPreviewModel.h"
#include "ui/Palette.h"

using namespace quelm;
using namespace quelm::test;

namespace {

class FolderPageTest : public OrganizerTest {
protected:
    // Gives an empty string when no folder has been stored.
    static QString stored() {
        return UserDefaults::standard().string(QStringLiteral("quelmFolder")).value_or(QString());
    }
};

// Each item gets a fresh UUID, so items built with equal titles stay distinct.
FolderPlanItem item(const QString& title, const QString& group, qint64 bytes, bool crossVolume = false) {
    FolderPlanItem i;
    i.id = QUuid::createUuid();
    i.title = title;
    i.group = group;
    i.bytes = bytes;
    i.crossVolume = crossVolume;
    return i;
}

} // namespace

// "Quelm" is appended unless the last component already names the folder, and the match is
// case-sensitive. A trailing slash is dropped, and the filesystem root gives "/Quelm" without a
// double slash.
TEST_F(FolderPageTest, AChosenFolderIsTheQuelmFolderOnlyWhenItIsNamedSo) {
    struct Case {
        QString chosen;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("/Volumes/SSD"), QStringLiteral("/Volumes/SSD/Quelm")},
        {QStringLiteral("/Volumes/SSD/Quelm"), QStringLiteral("/Volumes/SSD/Quelm")},
        {QStringLiteral("/Volumes/SSD/VuzedEza/"), QStringLiteral("/Volumes/SSD/VuzedEza")},
        {QStringLiteral("/Volumes/SSD/quelm"), QStringLiteral("/Volumes/SSD/quelm/Quelm")},
        {QStringLiteral("/Volumes/SSD/Quelm Games"), QStringLiteral("/Volumes/SSD/Quelm Games/Quelm")},
        {QStringLiteral("/"), QStringLiteral("/Quelm")},
    };
    for (const Case& c : cases) EXPECT_EQ(quelmFolderForChoice(c.chosen), c.expected) << c.chosen.toStdString();
}

TEST_F(FolderPageTest, ChangingThePlaceOnlyStoresItUntilTheLibraryLivesThere) {
    auto store = makeStore();
    store->add(QStringLiteral("Alpha"), QStringLiteral("ps2"), file(QStringLiteral("Roms/a.iso")));
    // Before the library has been organised, a change only stores the new path: no planning starts
    // and no folder is created.
    EXPECT_EQ(changeQuelmFolder(disk(), organizer, *store), disk() + QStringLiteral("/Quelm"));
    EXPECT_EQ(stored(), disk() + QStringLiteral("/Quelm"));
    EXPECT_FALSE(organizer.planning());
    EXPECT_FALSE(organizer.plan());
    EXPECT_FALSE(QFileInfo::exists(disk() + QStringLiteral("/Quelm"))); // nothing is made

    // Once folderOrganized is set, the same call starts planning for the new place.
    UserDefaults::standard().set(QStringLiteral("folderOrganized"), true);
    changeQuelmFolder(h(QStringLiteral("Elsewhere")), organizer, *store);
    settle(organizer);
    ASSERT_TRUE(organizer.plan());
    EXPECT_EQ(organizer.plan()->root, h(QStringLiteral("Elsewhere/Quelm")));
}

TEST_F(FolderPageTest, ChangingThePlaceWithAPlanOnShowPlansForTheNewPlace) {
    auto store = makeStore();
    store->add(QStringLiteral("Alpha"), QStringLiteral("ps2"), file(QStringLiteral("Roms/a.iso")));
    const FolderPlan& old = planNow(*store);
    EXPECT_EQ(old.root, root());

    // A plan on show is dropped at once and a new one is made for the new place.
    changeQuelmFolder(disk(), organizer, *store);
    // The old plan can no longer be carried out while the new one is made.
    EXPECT_FALSE(organizer.plan());
    settle(organizer);
    ASSERT_TRUE(organizer.plan());
    EXPECT_EQ(organizer.plan()->root, disk() + QStringLiteral("/Quelm"));
    organizer.applyPlan(*store, true);
    settle(organizer);
    EXPECT_TRUE(pathOf(*store, store->games().first().id).startsWith(disk() + QStringLiteral("/Quelm/")));
    // A completed move offers undo.
    EXPECT_TRUE(organizer.undoAvailable());
}

TEST_F(FolderPageTest, ShowingTheFolderMakesItOnlyWhereItsParentExists) {
    // The parent exists: the folder is made and shown.
    EXPECT_EQ(quelmFolderToReveal(root()), root());
    EXPECT_TRUE(QFileInfo(root()).isDir());
    // A disk that is not plugged in: nothing is made under its mount point; its nearest existing folder shows.
    const QString unplugged = h(QStringLiteral("Volumes/SSD/Quelm"));
    // When the parent is missing, the nearest existing ancestor is returned instead; here that is
    // the home folder, since Volumes doesn't exist.
    EXPECT_EQ(quelmFolderToReveal(unplugged), home.path());
    EXPECT_FALSE(QFileInfo::exists(h(QStringLiteral("Volumes"))));
}

TEST_F(FolderPageTest, TheProgressLineCountsTheItemUnderWay) {
    // The first argument is a zero-based index, so item 0 of 12 reads "1 / 12".
    EXPECT_EQ(movingText({0, 12, QStringLiteral("Alpha")}), QStringLiteral("Moving… 1 / 12"));
    // A total of zero still gives a bar maximum of 1.
    EXPECT_EQ(progressBarTotal({0, 0, {}}), 1);
    EXPECT_EQ(progressBarTotal({3, 12, {}}), 12);
}

TEST_F(FolderPageTest, OneSlotShowsAtATime) {
    auto store = makeStore();
    store->add(QStringLiteral("Alpha"), QStringLiteral("ps2"), file(QStringLiteral("Roms/a.iso")));
    // With no plan the preview row shows; with a plan the preview itself shows; after a cancel or
    // a finished move the row comes back.
    EXPECT_EQ(folderPageSlot(organizer), FolderPageSlot::previewRow);
    planNow(*store);
    EXPECT_EQ(folderPageSlot(organizer), FolderPageSlot::preview);
    organizer.cancelPlan();
    EXPECT_EQ(folderPageSlot(organizer), FolderPageSlot::previewRow);
    EXPECT_FALSE(folderUndoOffered(organizer));
    moveNow(*store);
    EXPECT_EQ(folderPageSlot(organizer), FolderPageSlot::previewRow);
    // Undo is offered only after a move has run, not after a cancelled plan.
    EXPECT_TRUE(folderUndoOffered(organizer));
}

TEST_F(FolderPageTest, GroupsComeInCodePointOrderWithTheirSums) {
    FolderPlan plan;
    plan.games = {
        item(QStringLiteral("a1"), QStringLiteral("alpha"), 5), item(QStringLiteral("z1"), QStringLiteral("Zeta"), 7),
        item(QStringLiteral("b1"), QStringLiteral("Beta"), 1), item(QStringLiteral("b2"), QStringLiteral("Beta"), 2)};
    // Names are sorted by code point, so capitals come before lowercase: Beta, Zeta, alpha. Beta's
    // bytes sum to 1 + 2 = 3.
    const QList<FolderPreviewGroup> groups = previewGroups(plan);
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].name, QStringLiteral("Beta"));
    EXPECT_EQ(groups[1].name, QStringLiteral("Zeta"));
    EXPECT_EQ(groups[2].name, QStringLiteral("alpha"));
    EXPECT_EQ(groups[0].bytes, 3);
    EXPECT_EQ(groups[0].items.size(), 2);
    EXPECT_EQ(groups[0].items[0].title, QStringLiteral("b1")); // plan order kept
    // An empty plan gives no groups.
    EXPECT_TRUE(previewGroups(FolderPlan{}).isEmpty());
}

TEST_F(FolderPageTest, TheSummaryAndTheMainButtonFollowTheSizesAndTheFreeSpace) {
    const QString nothing = QStringLiteral("Nothing to move: everything is already in the folder.");
    const QString closing = QStringLiteral(
        "Games are moved, not copied: the old places will be empty. Quelm, the emulators and your saves keep working.");
    const auto other = [](const QString& size) {
        return size + QStringLiteral(" go to another disk: copied then removed from the old one. Can take a while.");
    };
    const auto free = [](const QString& size) { return QStringLiteral("Free on the destination: ") + size; };
    const QString same = QStringLiteral("%1 to move, on the same disk: instant, no extra space used.");
    struct Case {
        const char* name;
        FolderPreviewTotals totals;
        std::optional<qint64> free;
        QStringList lines;
        QList<QColor> colors;
        bool canMove;
    };
    // The totals are items, total bytes and cross-volume bytes. Sizes use thousands, so 2000 shows
    // as 2 KB. Free space equal to the cross-volume bytes is shown in red and blocks the move; one
    // byte more allows it. Unknown free space drops the free line but still allows the move. Zero
    // cross-volume bytes give the same-disk line, which uses the total bytes.
    const Case cases[] = {
        {"nothing to move", {0, 0, 0}, 10, {nothing, closing}, {Palette::green(), Palette::grey()}, false},
        {"free space equal",
         {2, 3000, 2000},
         2000,
         {other("2 KB"), free("2 KB"), closing},
         {Palette::amber(), Palette::red(), Palette::grey()},
         false},
        {"one byte more free",
         {2, 3000, 2000},
         2001,
         {other("2 KB"), free("2 KB"), closing},
         {Palette::amber(), Palette::grey(), Palette::grey()},
         true},
        {"free space unreadable",
         {2, 3000, 2000},
         std::nullopt,
         {other("2 KB"), closing},
         {Palette::amber(), Palette::grey()},
         true},
        {"cross-disk items of zero bytes",
         {2, 3000, 0},
         0,
         {same.arg("3 KB"), closing},
         {Palette::green(), Palette::grey()},
         true},
    };
    for (const Case& c : cases) {
        QStringList texts;
        QList<QColor> colors;
        for (const FolderSummaryLine& line : previewSummary(c.totals, c.free)) {
            texts << line.text;
            colors << line.color;
        }
        EXPECT_EQ(texts, c.lines) << c.name;
        EXPECT_EQ(colors, c.colors) << c.name;
        EXPECT_EQ(previewCanMove(c.totals, c.free), c.canMove) << c.name;
    }
}

// Emulator items add to all three totals only when the flag is true: with it, 100 + 10 + 1000 =
// 1110 total and 100 + 1000 = 1100 across volumes.
TEST_F(FolderPageTest, TotalsCountTheEmulatorsOnlyWhenTheyMove) {
    FolderPlan plan;
    plan.games = {item(QStringLiteral("a"), QStringLiteral("PS2"), 100, true),
                  item(QStringLiteral("b"), QStringLiteral("PS2"), 10)};
    plan.emulators = {item(QStringLiteral("PCSX2"), QStringLiteral("Emulators"), 1000, true)};
    const FolderPreviewTotals with = previewTotals(plan, true);
    EXPECT_EQ(with.items, 3);
    EXPECT_EQ(with.totalBytes, 1110);
    EXPECT_EQ(with.crossVolumeBytes, 1100);
    const FolderPreviewTotals without = previewTotals(plan, false);
    EXPECT_EQ(without.items, 2);
    EXPECT_EQ(without.totalBytes, 110);
    EXPECT_EQ(without.crossVolumeBytes, 100);
}

TEST_F(FolderPageTest, FreeSpaceIsAskedOfTheNearestExistingFolder) {
    const std::optional<qint64> here = freeSpace(home.path());
    ASSERT_TRUE(here);
    // The path does not exist yet, so the free space comes from its nearest existing ancestor.
    const std::optional<qint64> deep = freeSpace(h(QStringLiteral("Not/Yet/Made/Quelm")));
    ASSERT_TRUE(deep);
    // Both ask the same volume; a few bytes may have been written meanwhile.
    EXPECT_LT(std::llabs(*deep - *here), qint64(64) * 1024 * 1024);
}

TEST_F(FolderPageTest, TheTreeListsAnOpenGroupsGamesUnderItsHeader) {
    FolderPlan plan;
    plan.root = h(QStringLiteral("Quelm"));
    plan.games = {item(QStringLiteral("a1"), QStringLiteral("alpha"), 5),
                  item(QStringLiteral("B1"), QStringLiteral("Beta"), 1, true)};
    plan.emulators = {item(QStringLiteral("PCSX2"), QStringLiteral("Emulators"), 1000)};
    FolderTreeModel model;
    model.setPlan(plan);
    const auto names = [&] {
        QStringList out;
        for (const auto& row : model.rows()) out << row.name;
        return out;
    };
    // The fixed rows are the root, Games, each group in code point order, the Emulators section
    // with its entries, Covers, and the library file.
    EXPECT_EQ(names(),
              (QStringList{"Quelm", "Games", "Beta", "alpha", "Emulators", "PCSX2", "Covers", "Quelm Library.json"}));
    // The root row's detail is the folder's parent, which here is the home path.
    EXPECT_EQ(model.rows()[0].detail, home.path());
    // A closed group's detail gives its game count and byte sum.
    EXPECT_EQ(model.rows()[2].detail, QStringLiteral("1 game · 1 byte"));
    model.toggle(QStringLiteral("Beta"));
    // Opening a group lists its games directly under its header, in plan order.
    EXPECT_EQ(names(), (QStringList{"Quelm", "Games", "Beta", "B1", "alpha", "Emulators", "PCSX2", "Covers",
                                    "Quelm Library.json"}));
    EXPECT_EQ(model.rows()[2].icon, QStringLiteral("chevron.down"));
    EXPECT_EQ(model.rows()[3].indent, 60);
    // A game row has an indent of 60, and a cross-volume game is marked "other disk".
    EXPECT_EQ(model.rows()[3].detail, QStringLiteral("1 byte · other disk"));
    model.setWithEmulators(false);
    // Turning emulators off removes the Emulators section and its entries, while the open group
    // stays open.
    EXPECT_EQ(names(), (QStringList{"Quelm", "Games", "Beta", "B1", "alpha", "Covers", "Quelm Library.json"}));
    model.toggle(QStringLiteral("Beta"));
    // Toggling the group again closes it.
    EXPECT_EQ(names(), (QStringList{"Quelm", "Games", "Beta", "alpha", "Covers", "Quelm Library.json"}));
}
