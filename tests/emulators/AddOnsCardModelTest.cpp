/*
 * Exercises AddOnsCardModel, the per-game card that takes update, DLC and licence drops, inside
 * the fixture's temporary home. The language is set to English so subtitles and messages can be
 * compared as literal strings. Each test builds a GameEntry for a console id and feeds the card
 * paths through handle, handleAll, install or choose. It then reads back the card's state lines
 * and the badge texts built from installed(). ps4 installs finish in the background, so tests call
 * settle before reading results. tick counts finished installs, and changed is the signal an
 * observer counts them by.
 */
#include "AddOnFixtures.h"

#include "emulators/AddOnsCardModel.h"
#include "l10n/Localization.h"
#include "platform/Background.h"
#include "platform/NotificationCenter.h"
#include "platform/OpenPanel.h"
#include "support/ScopedFoundEmulators.h"
#include "support/ScopedService.h"
#include "support/fakes/FakeOpenPanel.h"

#include <QDir>
#include <gtest/gtest.h>

namespace quelm {
namespace {

using test::makePS4Folder;

// Every test here gets the game builders and the wait helper below. The found list declared at the
// end covers shadps4, rpcs3 and cemu but not azahar, and the 3ds case relies on that absence.
class AddOnsCardTest : public test::AddOnTest {
protected:
    void SetUp() override {
        AddOnTest::SetUp();
        // The base SetUp must run first. The language is fixed after it so every expected
        // subtitle, message and badge below is in English.
        setCurrentLanguage(AppLanguage::english);
    }
    // Each call makes a fresh random id, so separate cards never share a game. The default path
    // points at nothing on disk, which is enough for cards that never read the game's folder.
    GameEntry gameOf(const char* console, const QString& path = QStringLiteral("/g/game.iso")) {
        GameEntry game;
        game.id = QUuid::createUuid();
        game.title = QStringLiteral("Game");
        game.consoleID = QString::fromLatin1(console);
        game.path = path;
        return game;
    }
    // A PS4 game folder with its PARAM.SFO; the game's path is its eboot.
    GameEntry ps4Game() {
        // The folder's metadata carries category gd and title id CUSA00900. The update dropped in
        // a later test carries the same title id.
        const QString folder = makePS4Folder(home(QStringLiteral("Games/CUSA00900")),
                                             {{"CATEGORY", "gd"}, {"TITLE", "Bloodborne"}, {"TITLE_ID", "CUSA00900"}});
        return gameOf("ps4", folder + QStringLiteral("/eboot.bin"));
    }
    // Waits for the installs the card started and their hand-back.
    void settle(AddOnsCardModel& card) {
        card.waitForInstalls();
        // waitForInstalls returns before the results are handed back. running only drops to zero
        // once they are, so this poll keeps tests from reading message or tick too early.
        test::waitUntil([&] { return card.running() == 0; });
    }
    // The found list lasts as long as the fixture object, so it holds for each test body.
    test::ScopedFoundEmulators found{{QStringLiteral("shadps4"), QStringLiteral("rpcs3"), QStringLiteral("cemu")}};
};

TEST_F(AddOnsCardTest, WhatEachEmulatorGets) {
    struct Case {
        const char* console;
        const char* id; // "" when the card is not drawn
        const char* subtitle;
        bool items;
        bool open;
    };
    // An empty id marks a console whose card is not drawn, and for those only drawn() is checked.
    // Example: "wiiu" gives cemu, which accepts no items but has an Open button. "3ds" gives
    // azahar with neither.
    const Case cases[] = {
        {"ps4", "shadps4", "Drop them here: Quelm installs them", true, false},
        {"ps3", "rpcs3", "Installed from RPCS3's own menu", true, true},
        {"wiiu", "cemu", "Installed from Cemu's own menu", false, true},
        {"3ds", "azahar", "Installed from Azahar's own menu", false, false}, // not found: no "Open"
        {"switch", "nxnative", "Nothing to add for this game", false, false},
        {"ps2", "pcsx2", "Nothing to add for this game", false, false},
        {"native", "", "", false, false},
        {"nope", "", "", false, false},
    };
    for (const Case& c : cases) {
        AddOnsCardModel card(gameOf(c.console));
        // A case counts as drawn exactly when its id string has a first character.
        const bool drawn = *c.id != 0;
        EXPECT_EQ(card.drawn(), drawn) << c.console;
        if (!drawn) continue;
        EXPECT_EQ(card.emulatorID(), QString::fromLatin1(c.id)) << c.console;
        EXPECT_EQ(card.subtitle(), QString::fromLatin1(c.subtitle)) << c.console;
        EXPECT_EQ(card.acceptsItems(), c.items) << c.console;
        EXPECT_EQ(card.openableApp().has_value(), c.open) << c.console;
        // The card's help lines must be AddOns::steps for the same id, unchanged.
        EXPECT_EQ(card.steps(), AddOns::steps(QString::fromLatin1(c.id))) << c.console;
    }
    // Drops refused where nothing is taken: no message, nothing asked.
    AddOnsCardModel cemu(gameOf("wiiu"));
    // cemu accepts no items, so a dropped .rap is refused silently and message stays empty. The
    // path does not even need to exist.
    cemu.handle(home(QStringLiteral("x.rap")));
    EXPECT_FALSE(cemu.message());
}

TEST_F(AddOnsCardTest, RPCS3TakesRapFilesInAnyCaseAndRefusesPackages) {
    AddOnsCardModel card(gameOf("ps3"));
    // The extension is upper case (.RAP), yet the file is taken as a licence and copied byte for
    // byte under its own name.
    const QString rap = test::writeFile(home(QStringLiteral("Downloads/EP0001-LICENCE.RAP")), "licence");
    card.handle(rap);
    EXPECT_EQ(card.message(), QStringLiteral("EP0001-LICENCE.RAP added to RPCS3's licenses."));
    EXPECT_FALSE(card.error());
    EXPECT_EQ(test::readFile(AddOns::rapFolder() + QStringLiteral("/EP0001-LICENCE.RAP")), QByteArray("licence"));

    // A .pkg is refused with an error line pointing to the emulator's menu. Nothing is copied into
    // the rap folder.
    card.handle(test::writeFile(home(QStringLiteral("Downloads/update.pkg")), "pkg"));
    EXPECT_EQ(card.message(), QStringLiteral("Install .pkg files from RPCS3's menu (File → Install Packages). Only "
                                             ".rap files are dropped here."));
    EXPECT_TRUE(card.error());
    EXPECT_FALSE(QFileInfo::exists(AddOns::rapFolder() + QStringLiteral("/update.pkg")));

    // A new item clears the last line first.
    card.handle(rap);
    EXPECT_FALSE(card.error());
}

TEST_F(AddOnsCardTest, AShadPS4UpdateIsInstalledAndTheBadgesAreReadAgain) {
    AddOnsCardModel card(ps4Game());
    // A fresh game folder has no update or DLC installed, so both badges read their empty forms.
    EXPECT_EQ(AddOnsCardModel::updateTagText(card.installed()), QStringLiteral("NO UPDATE"));
    EXPECT_EQ(AddOnsCardModel::dlcTagText(card.installed()), QStringLiteral("NO DLC"));
    const QString update = makePS4Folder(home(QStringLiteral("Drops/whatever")),
                                         {{"CATEGORY", "gp"}, {"APP_VER", "01.05"}, {"TITLE_ID", "CUSA00900"}});
    // The dropped folder's CATEGORY gp marks it as an update, so no question is asked. The
    // folder's own name plays no part.
    card.handle(update); // the kind is read from the folder: no question
    EXPECT_FALSE(card.askKind());
    // busy is already set when handle returns, before the copy has finished.
    EXPECT_EQ(card.busy(), QStringLiteral("Copying the update… (big ones take a few minutes)"));
    settle(card);
    EXPECT_FALSE(card.busy());
    EXPECT_EQ(card.message(), QStringLiteral("Update installed: it's used the next time you play."));
    // One finished install moves tick to 1. The update badge is then read again and shows the
    // APP_VER of the installed update, 01.05.
    EXPECT_EQ(card.tick(), 1);
    EXPECT_EQ(AddOnsCardModel::updateTagText(card.installed()), QStringLiteral("UPDATE 01.05"));
}

TEST_F(AddOnsCardTest, AnUndecidedFolderIsAskedAboutAndTheQuestionCanBeDismissed) {
    AddOnsCardModel card(ps4Game());
    // Neither folder has a CATEGORY, so the card cannot tell update from DLC and must ask.
    const QString first = makePS4Folder(home(QStringLiteral("Drops/mystery")), {{"TITLE", "Something"}});
    const QString second = makePS4Folder(home(QStringLiteral("Drops/another")), {{"TITLE", "Other"}});
    card.handle(first);
    card.handle(second);
    // The second handle replaces the pending question instead of queueing behind the first.
    EXPECT_EQ(card.askKind(), second); // only the last one is asked about
    // Answering with no kind dismisses the question without starting a copy, so busy stays empty.
    card.answerKind(std::nullopt);
    EXPECT_FALSE(card.askKind());
    EXPECT_FALSE(card.busy());

    card.handle(second);
    // A closeWindowMenus notification posted on the default centre also dismisses a pending
    // question.
    NotificationCenter::defaultCenter().post(closeWindowMenusName());
    EXPECT_FALSE(card.askKind());

    card.handle(second);
    // Answering dlc starts the copy at once, as busy shows.
    card.answerKind(ShadPS4::AddOnKind::dlc);
    EXPECT_EQ(card.busy(), QStringLiteral("Copying the DLC…"));
    settle(card);
    EXPECT_EQ(card.message(), QStringLiteral("DLC installed: it shows up in the game."));
    EXPECT_EQ(AddOnsCardModel::dlcTagText(card.installed()), QStringLiteral("1 DLC"));
}

TEST_F(AddOnsCardTest, SeveralFoldersStayBusyUntilTheLastOneEnds) {
    AddOnsCardModel card(ps4Game());
    QStringList results;
    QList<bool> busyAtEachEnd;
    int ticks = 0;
    // changed can fire several times per install, for example for busy and for message. The
    // handler records only when tick has moved, which gives exactly one entry per finished
    // install.
    QObject::connect(&card, &AddOnsCardModel::changed, [&] {
        if (card.tick() == ticks) return;
        ticks = card.tick();
        results << card.message().value_or(QString());
        busyAtEachEnd << card.busy().has_value();
    });
    const QString dlcA = makePS4Folder(home(QStringLiteral("Drops/a-dlc")), {{"CATEGORY", "ac"}, {"TITLE", "Pack A"}});
    const QString dlcB = makePS4Folder(home(QStringLiteral("Drops/b-dlc")), {{"CATEGORY", "ac"}, {"TITLE", "Pack B"}});
    // Both folders carry CATEGORY ac, so no question is asked and both installs start together, as
    // running == 2 shows.
    card.handleAll({dlcA, dlcB});
    EXPECT_EQ(card.running(), 2);
    settle(card);
    EXPECT_EQ(results, QStringList(2, QStringLiteral("DLC installed: it shows up in the game.")));
    // busy is still set when the first install ends, because the second is running. It clears only
    // at the last end.
    EXPECT_EQ(busyAtEachEnd, (QList<bool>{true, false}));
    EXPECT_EQ(card.tick(), 2);
    // The badge counts both installed DLC folders.
    EXPECT_EQ(AddOnsCardModel::dlcTagText(card.installed()), QStringLiteral("2 DLC"));
}

TEST_F(AddOnsCardTest, AFailedInstallIsAmberAndTheBadgesAreReadAgainAllTheSame) {
    // The game's path has no sce_sys folder above it, so the install cannot find where to put the
    // update.
    AddOnsCardModel card(gameOf("ps4", home(QStringLiteral("Loose/eboot.bin")))); // no sce_sys anywhere
    // install is called directly with an explicit kind, which skips handle's reading of the kind.
    card.install(makePS4Folder(home(QStringLiteral("Drops/u")), {{"CATEGORY", "gp"}}), ShadPS4::AddOnKind::update);
    settle(card);
    // A failed install still moves tick and clears busy. Only error and the message tell it apart
    // from a success.
    EXPECT_TRUE(card.error());
    EXPECT_EQ(card.message(), QStringLiteral("Quelm can't find this game's folder (with sce_sys inside)."));
    EXPECT_EQ(card.tick(), 1);
    EXPECT_FALSE(card.busy());
}

TEST_F(AddOnsCardTest, ChooseAsksForSeveralItemsOfTheRightKind) {
    FakeOpenPanel panel;
    // For this scope, OpenPanel is served by the local panel, which records each request and
    // returns its answers.
    test::ScopedService<OpenPanel> panelInPlace(panel);
    AddOnsCardModel ps3(gameOf("ps3"));
    panel.answers = {test::writeFile(home(QStringLiteral("a.rap")), "a"),
                     test::writeFile(home(QStringLiteral("b.rap")), "b")};
    // For ps3, choose asks for .rap files only, several at a time, and handles each answer in
    // order. message ends up as the last file's line, but a.rap is still copied.
    ps3.choose();
    ASSERT_EQ(panel.requests.size(), 1);
    EXPECT_EQ(panel.requests[0].message, QStringLiteral("Choose the .rap license files"));
    EXPECT_TRUE(panel.requests[0].canChooseFiles);
    EXPECT_FALSE(panel.requests[0].canChooseFolders);
    EXPECT_EQ(panel.requests[0].allowedExtensions, QStringList{QStringLiteral("rap")});
    EXPECT_EQ(ps3.message(), QStringLiteral("b.rap added to RPCS3's licenses.")); // the last one's line
    EXPECT_TRUE(QFileInfo::exists(AddOns::rapFolder() + QStringLiteral("/a.rap")));

    AddOnsCardModel ps4(ps4Game());
    // An empty answer list stands for a cancelled panel.
    panel.answers.clear(); // cancelled
    ps4.choose();
    // The same panel records both cards' requests, so the ps4 card's request is at index 1. ps4
    // asks for folders only.
    EXPECT_EQ(panel.requests[1].message, QStringLiteral("Choose the update's or the DLC's folder"));
    EXPECT_TRUE(panel.requests[1].canChooseFolders);
    EXPECT_FALSE(panel.requests[1].canChooseFiles);
    EXPECT_FALSE(ps4.message());
}

} // namespace
} // namespace quelm
