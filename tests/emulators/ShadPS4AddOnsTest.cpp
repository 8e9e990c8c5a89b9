// Telling updates from DLC, placing them where shadPS4 reads them and listing what is installed.

#include "AddOnFixtures.h"

#include "emulators/ShadPS4AddOns.h"

#include "emulators/EmulatorLookup.h"
#include "platform/UserDefaults.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace quelm {
namespace {

using ShadPS4::AddOnKind;

// A PARAM.SFO category decides first: gp in any case means update, ac means DLC. gd, a full game's
// category, falls back to the folder's name. By name, "update" or "patch" means update, and "dlc",
// "AddOn" or "Add-On" means DLC. "patch and dlc" is an update, so update words decide first.
TEST(AddOnKindTest, ByCategoryThenByName) {
    test::TempHome home;
    struct Case {
        const char* folder;
        const char* category; // nullptr: no PARAM.SFO
        std::optional<AddOnKind> kind;
    };
    const QList<Case> cases = {
        {"Anything", "gp", AddOnKind::update},
        {"Something DLC", "GP", AddOnKind::update},
        {"Pack-Update", "ac", AddOnKind::dlc},
        {"Bloodborne-DLC", "gd", AddOnKind::dlc}, // a full game's category: judged by the name
        {"Extras", "gd", std::nullopt},
        {"CUSA00001-Update", nullptr, AddOnKind::update},
        {"Game-patch", nullptr, AddOnKind::update},
        {"Big Patch 1.09", nullptr, AddOnKind::update},
        {"the update", nullptr, AddOnKind::update},
        {"DLC pack", nullptr, AddOnKind::dlc},
        {"AddOn", nullptr, AddOnKind::dlc},
        {"Add-On costumes", nullptr, AddOnKind::dlc},
        {"patch and dlc", nullptr, AddOnKind::update},
        {"Extras", nullptr, std::nullopt},
        {"", nullptr, std::nullopt},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // Each case gets its own numbered parent folder, so the two "Extras" cases don't collide,
        // and the empty name checks the numbered folder itself.
        const QString folder = home(QStringLiteral("drops/%1/").arg(n++) + QString::fromUtf8(c.folder));
        QDir().mkpath(folder);
        // Only cases with a category get a PARAM.SFO, with that category and a title.
        if (c.category) test::makePS4Folder(folder, {{"CATEGORY", c.category}, {"TITLE", "x"}});
        EXPECT_EQ(ShadPS4::addOnKind(folder), c.kind);
    }
}

class ShadPS4AddOnsTest : public test::AddOnTest {
protected:
    // The game folder holds the PARAM.SFO and the entry points at its eboot.bin. Updates are
    // expected beside it as "<folder>-UPDATE", and DLC under shadPS4's addcont folder, in a folder
    // named after the game's.
    void SetUp() override {
        test::AddOnTest::SetUp();
        gameFolder =
            test::makePS4Folder(home(QStringLiteral("Games/CUSA00001")), {{"TITLE", "Game"}, {"CATEGORY", "gd"}});
        game =
            GameEntry::make(QStringLiteral("Game"), QStringLiteral("ps4"), gameFolder + QStringLiteral("/eboot.bin"));
        updateDest = home(QStringLiteral("Games/CUSA00001-UPDATE"));
        dlcFolder = home(QStringLiteral("Library/Application Support/shadPS4/addcont/CUSA00001"));
    }

    std::optional<QString> install(const QString& dropped, AddOnKind kind) {
        // The outer optional tells "no answer yet" from an answer of nullopt, which means success.
        std::optional<std::optional<QString>> got;
        installer.install(dropped, game, kind, [&](std::optional<QString> m) { got = m; });
        EXPECT_TRUE(test::waitUntil([&] { return got.has_value(); }));
        // If the wait gives up, a fixed text is returned, so the test fails on the comparison
        // instead of hanging.
        return got.value_or(QStringLiteral("no answer"));
    }

    QString update(const QString& name, const QByteArray& version) {
        // The version is also passed as the third argument. The tests then read it back from the
        // installed eboot.bin, which tells which update is in place.
        return test::makePS4Folder(home(QStringLiteral("Drops/") + name), {{"CATEGORY", "gp"}, {"APP_VER", version}},
                                   version);
    }

    QString gameFolder, updateDest, dlcFolder;
    GameEntry game;
    ShadPS4::AddOnInstaller installer;
};

TEST_F(ShadPS4AddOnsTest, AnUpdateGoesBesideTheGameAndReplacesTheEarlierOne) {
    EXPECT_EQ(install(update(QStringLiteral("Update 1"), "01.01"), AddOnKind::update), std::nullopt);
    EXPECT_EQ(test::readFile(updateDest + QStringLiteral("/eboot.bin")), QByteArray("01.01"));
    EXPECT_EQ(ShadPS4::installedUpdate(game), (ShadPS4::InstalledUpdate{updateDest, QStringLiteral("01.01")}));
    // A first install has nothing to replace, so nothing is trashed.
    EXPECT_TRUE(trashed().isEmpty());

    EXPECT_EQ(install(update(QStringLiteral("Update 2"), "01.02"), AddOnKind::update), std::nullopt);
    EXPECT_EQ(test::readFile(updateDest + QStringLiteral("/eboot.bin")), QByteArray("01.02"));
    // The earlier update is moved to the Trash under its folder name before the new one takes its
    // place.
    EXPECT_EQ(trashed(), QStringList{QStringLiteral("CUSA00001-UPDATE")});
    // Nothing half-made is left beside the game.
    EXPECT_EQ(QDir(home(QStringLiteral("Games"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{QStringLiteral("CUSA00001"), QStringLiteral("CUSA00001-UPDATE")}));
}

TEST_F(ShadPS4AddOnsTest, AWrapperFolderInstallsTheUpdateInsideIt) {
    // The wrapper holds a readme next to the real update folder. Only the update folder is
    // installed, and the readme is not copied.
    test::writeFile(home(QStringLiteral("Drops/Wrapper/readme.txt")), "read me");
    update(QStringLiteral("Wrapper/CUSA00001-patch-1.05"), "01.05");
    EXPECT_EQ(install(home(QStringLiteral("Drops/Wrapper")), AddOnKind::update), std::nullopt);
    EXPECT_EQ(test::readFile(updateDest + QStringLiteral("/eboot.bin")), QByteArray("01.05"));
    EXPECT_FALSE(QFile::exists(updateDest + QStringLiteral("/readme.txt")));
}

TEST_F(ShadPS4AddOnsTest, DroppingTheInstalledUpdateChangesNothing) {
    install(update(QStringLiteral("Update"), "01.01"), AddOnKind::update);
    // The installed folder itself, one of its subfolders, and the same folder reached through ".."
    // all count as the installed update.
    for (const QString& drop :
         {updateDest, updateDest + QStringLiteral("/sce_sys"), updateDest + QStringLiteral("/../CUSA00001-UPDATE")}) {
        SCOPED_TRACE(drop.toStdString());
        EXPECT_EQ(install(drop, AddOnKind::update), std::nullopt);
        EXPECT_EQ(test::readFile(updateDest + QStringLiteral("/eboot.bin")), QByteArray("01.01"));
        // Nothing is copied or trashed, and the reply is still success.
        EXPECT_TRUE(trashed().isEmpty());
    }
}

TEST_F(ShadPS4AddOnsTest, AFailedCopyKeepsTheInstalledUpdate) {
    install(update(QStringLiteral("Good"), "01.01"), AddOnKind::update);
    // An entry that cannot be copied makes the copy fail part-way.
    const QString bad = update(QStringLiteral("Bad"), "01.02");
    for (int i = 0; i < 20; ++i) test::writeFile(bad + QStringLiteral("/data/%1.bin").arg(i), "data");
    // The entry that cannot be copied comes after twenty data files.
    ASSERT_TRUE(test::makeUncopyable(bad + QStringLiteral("/data/pipe")));

    const std::optional<QString> message = install(bad, AddOnKind::update);
    ASSERT_TRUE(message);
    // The failure is reported with a "Copy failed: " prefix. The installed update, and the Games
    // folder's two entries, are as before.
    EXPECT_TRUE(message->startsWith(QStringLiteral("Copy failed: "))) << message->toStdString();
    EXPECT_EQ(test::readFile(updateDest + QStringLiteral("/eboot.bin")), QByteArray("01.01"));
    EXPECT_TRUE(trashed().isEmpty());
    EXPECT_EQ(
        QDir(home(QStringLiteral("Games"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(),
        2);
}

TEST_F(ShadPS4AddOnsTest, DropsMadeTogetherAreInstalledOneAfterAnother) {
    const QString first = update(QStringLiteral("First"), "01.01");
    const QString second = update(QStringLiteral("Second"), "01.02");
    // The first drop is made much larger, 50 files of 20000 bytes, so that it would still be
    // copying when the second is asked for.
    for (int i = 0; i < 50; ++i) test::writeFile(first + QStringLiteral("/data/%1.bin").arg(i), QByteArray(20000, 'a'));
    QStringList order;
    int done = 0;
    installer.install(first, game, AddOnKind::update, [&](std::optional<QString> m) {
        order << QStringLiteral("first") + m.value_or(QString());
        ++done;
    });
    installer.install(second, game, AddOnKind::update, [&](std::optional<QString> m) {
        order << QStringLiteral("second") + m.value_or(QString());
        ++done;
    });
    ASSERT_TRUE(test::waitUntil([&] { return done == 2; }));
    // Answers come in request order even though the second drop is smaller.
    EXPECT_EQ(order, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    // The later drop is the one installed, whole, and the earlier one is whole in the Trash.
    EXPECT_EQ(test::readFile(updateDest + QStringLiteral("/eboot.bin")), QByteArray("01.02"));
    // The second update replaces the first whole: none of the first drop's data folder is merged
    // into it.
    EXPECT_FALSE(QFile::exists(updateDest + QStringLiteral("/data")));
    EXPECT_EQ(trashed(), QStringList{QStringLiteral("CUSA00001-UPDATE")});
    // All 50 files of the first update reach the Trash.
    EXPECT_EQ(
        QDir(home(QStringLiteral(".local/share/Trash/files/CUSA00001-UPDATE/data"))).entryList(QDir::Files).size(), 50);
}

TEST_F(ShadPS4AddOnsTest, ADLCGoesIntoTheAddOnFolderAndPointsShadPS4AtIt) {
    // A stand-in shadPS4 that records how it was run.
    const QString program = home(QStringLiteral("Applications/Shadps4-sdl.AppImage"));
    // The script writes each argument it gets on its own line, into shadps4-args in its home.
    test::writeFile(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$HOME/shadps4-args\"\n");
    // The file is made executable so it can actually be run.
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    Emulators::clearAppCache(); // the finder looks again and finds the AppImage
    ASSERT_EQ(Emulators::lookup().appPath(QStringLiteral("shadps4")), program);
    // The AppImage keeps its files in the XDG data folder: the add-ons go there.
    const QString addOns = ShadPS4::addOnFolder();
    EXPECT_EQ(addOns, home(QStringLiteral(".local/share/shadPS4/addcont")));
    const QString installedDLCs = addOns + QStringLiteral("/CUSA00001");

    const QString drop =
        test::makePS4Folder(home(QStringLiteral("Drops/Costume DLC")), {{"CATEGORY", "ac"}, {"TITLE", "Costumes"}});
    EXPECT_EQ(install(drop, AddOnKind::dlc), std::nullopt);
    EXPECT_TRUE(QFile::exists(installedDLCs + QStringLiteral("/Costume DLC/sce_sys/param.sfo")));
    // After a DLC install, the AppImage was run once, with --set-addon-folder and the add-on
    // folder.
    EXPECT_EQ(test::readFile(home(QStringLiteral("shadps4-args"))), "--set-addon-folder\n" + addOns.toUtf8() + "\n");

    // The same DLC dropped from where it is installed changes nothing.
    QFile::remove(home(QStringLiteral("shadps4-args")));
    // The args file was removed before this install. The DLC dropped from its installed place is a
    // no-op with nothing trashed.
    EXPECT_EQ(install(installedDLCs + QStringLiteral("/Costume DLC"), AddOnKind::dlc), std::nullopt);
    EXPECT_TRUE(trashed().isEmpty());
}

TEST_F(ShadPS4AddOnsTest, ADLCIsInstalledWithoutShadPS4AndListedByTitle) {
    test::makePS4Folder(home(QStringLiteral("Drops/d1")), {{"CATEGORY", "ac"}, {"TITLE", "b"}});
    test::makePS4Folder(home(QStringLiteral("Drops/d2")), {{"CATEGORY", "ac"}, {"TITLE", "A"}});
    test::makePS4Folder(home(QStringLiteral("Drops/d3")), {{"CATEGORY", "ac"}, {"TITLE", "a"}});
    QDir().mkpath(home(QStringLiteral("Drops/Unnamed pack")));
    // A folder without PARAM.SFO installs too, and is listed by its folder name.
    for (const char* d : {"d1", "d2", "d3", "Unnamed pack"})
        EXPECT_EQ(install(home(QStringLiteral("Drops/") + QString::fromLatin1(d)), AddOnKind::dlc), std::nullopt);
    // A .DS_Store file in the DLC folder is not listed.
    test::writeFile(dlcFolder + QStringLiteral("/.DS_Store"), "x");
    QStringList titles;
    for (const auto& dlc : ShadPS4::installedDLC(game)) titles << dlc.title;
    // Titles are ordered "A", "Unnamed pack", "a", "b": capitals before small letters, not a
    // case-blind order.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("A"), QStringLiteral("Unnamed pack"), QStringLiteral("a"),
                                   QStringLiteral("b")}));
}

TEST_F(ShadPS4AddOnsTest, ADLCFolderGivenWithAFinalSlashGoesIntoItsOwnFolder) {
    test::makePS4Folder(home(QStringLiteral("Drops/d1")), {{"CATEGORY", "ac"}, {"TITLE", "First"}});
    test::makePS4Folder(home(QStringLiteral("Drops/d2")), {{"CATEGORY", "ac"}, {"TITLE", "Second"}});
    EXPECT_EQ(install(home(QStringLiteral("Drops/d1")), AddOnKind::dlc), std::nullopt);
    // With the final slash, the drop still gets its own "d2" folder instead of landing in d1 or
    // spilling its contents into the add-on folder.
    EXPECT_EQ(install(home(QStringLiteral("Drops/d2/")), AddOnKind::dlc), std::nullopt);
    QStringList folders;
    for (const auto& dlc : ShadPS4::installedDLC(game)) folders << QFileInfo(dlc.folder).fileName();
    EXPECT_EQ(folders, (QStringList{QStringLiteral("d1"), QStringLiteral("d2")}));
    EXPECT_TRUE(trashed().isEmpty());
}

TEST_F(ShadPS4AddOnsTest, TheInstalledUpdatePrefersUPDATEOverPatch) {
    EXPECT_EQ(ShadPS4::installedUpdate(game), std::nullopt);
    const QString patch = test::makePS4Folder(home(QStringLiteral("Games/CUSA00001-patch")), {{"VERSION", "01.00"}});
    // A "-patch" folder beside the game counts, its version read from VERSION.
    EXPECT_EQ(ShadPS4::installedUpdate(game), (ShadPS4::InstalledUpdate{patch, QStringLiteral("01.00")}));
    QDir().mkpath(updateDest);
    // An "-UPDATE" folder wins over "-patch" even when empty, with no version known.
    EXPECT_EQ(ShadPS4::installedUpdate(game), (ShadPS4::InstalledUpdate{updateDest, std::nullopt}));
}

TEST_F(ShadPS4AddOnsTest, AnInstallerDestroyedEarlyFinishesTheCopyAndAnswersNobody) {
    const QString drop = update(QStringLiteral("Update"), "01.01");
    bool answered = false;
    {
        // The installer goes out of scope right after the request.
        ShadPS4::AddOnInstaller early;
        early.install(drop, game, AddOnKind::update, [&](std::optional<QString>) { answered = true; });
    }
    // The copy still completes in the background, but the callback is never called.
    EXPECT_TRUE(Background::waitUntilIdle());
    EXPECT_FALSE(answered);
    EXPECT_EQ(test::readFile(updateDest + QStringLiteral("/eboot.bin")), QByteArray("01.01"));
}

TEST_F(ShadPS4AddOnsTest, AGameAwayFromItsFolderGetsTheMessageAtOnce) {
    game.path = home(QStringLiteral("Elsewhere/a/b/c/eboot.bin"));
    std::optional<std::optional<QString>> got;
    installer.install(update(QStringLiteral("U"), "1"), game, AddOnKind::update,
                      [&](std::optional<QString> m) { got = m; });
    // The game's folder holding sce_sys cannot be found from this path, so the answer comes at
    // once.
    ASSERT_TRUE(got.has_value()); // on the caller's thread, before any background work
    EXPECT_EQ(*got, QStringLiteral("Quelm can't find this game's folder (with sce_sys inside)."));
    EXPECT_EQ(ShadPS4::installedUpdate(game), std::nullopt);
    EXPECT_TRUE(ShadPS4::installedDLC(game).isEmpty());
}

TEST_F(ShadPS4AddOnsTest, AFolderHoldingTheDestinationIsRefused) {
    // Dropping the home folder as a DLC would copy the folder into itself.
    const std::optional<QString> message = install(home.path(), AddOnKind::dlc);
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->startsWith(QStringLiteral("Copy failed: ")));
    EXPECT_TRUE(ShadPS4::installedDLC(game).isEmpty());
}

} // namespace
} // namespace quelm
