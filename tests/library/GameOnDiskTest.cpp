#include "library/GameOnDisk.h"

#include "library/LibraryFiles.h"
#include "platform/Background.h"
#include "platform/Files.h"
#include "support/ScopedService.h"
#include "support/SfoBytes.h"
#include "support/TestSupport.h"
#include "support/fakes/FakeFileReveal.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

class GameOnDiskTest : public test::HomeTest {
protected:
    QString h(const QString& relative) const { return home(relative); }
    // A file of `size` bytes.
    QString file(const QString& relative, qsizetype size) {
        return test::writeFile(h(relative), QByteArray(size, 'x'));
    }
    void link(const QString& target, const QString& relative) { ASSERT_TRUE(QFile::link(target, h(relative))); }
    GameEntry game(const QString& console, const QString& path) const {
        return GameEntry::make(QStringLiteral("Game"), console, path);
    }
    // What the library guards: the home folder and one watched folder.
    QStringList guarded() const { return {Files::homeFolder(), h(QStringLiteral("Roms"))}; }
    qint64 size(const QString& console, const QString& path) const {
        return gameDiskSize(game(console, path), guarded());
    }
};

} // namespace

TEST_F(GameOnDiskTest, SizesByKindOfGame) {
    // An application bundle: everything inside, whatever its console.
    file("Apps/Zelda.app/Contents/MacOS/Zelda", 1000);
    file("Apps/Zelda.app/Contents/Resources/data.bin", 234);
    // A PS4 game folder with its update folder beside it.
    test::writeFile(h("Games/CUSA00001/sce_sys/param.sfo"), test::ps4Sfo());
    const qint64 sfo = QFileInfo(h("Games/CUSA00001/sce_sys/param.sfo")).size();
    file("Games/CUSA00001/eboot.bin", 500);
    file("Games/CUSA00001-UPDATE/eboot.bin", 300);
    // A PS3 folder game, a cue sheet and its tracks, a plain file.
    file("Games/Quest/PS3_GAME/USRDIR/EBOOT.BIN", 700);
    file("Games/Quest/PS3_GAME/ICON0.PNG", 50);
    file("Games/Saturn/Game (1).bin", 400);
    file("Games/Saturn/Game (2).bin", 600);
    const QString cue =
        test::writeFile(h("Games/Saturn/Game.cue"), "FILE \"Game (1).bin\" BINARY\nFILE \"Game (2).bin\" BINARY\n");
    file("Games/Ico.iso", 4096);
    // Games of a console the catalogue does not know: a file, a folder.
    file("Other/game.bin", 77);
    file("Other/Folder/a.bin", 10);
    file("Other/Folder/sub/b.bin", 20);

    const struct {
        const char* console;
        QString path;
        qint64 expected;
    } rows[] = {
        {"switch", h("Apps/Zelda.app"), 1234},
        {"nothing", h("Apps/Zelda.app"), 1234},
        {"ps4", h("Games/CUSA00001/eboot.bin"), sfo + 500 + 300},
        {"ps3", h("Games/Quest/PS3_GAME/USRDIR/EBOOT.BIN"), 750},
        {"saturn", cue, 1000 + QFileInfo(cue).size()},
        {"ps2", h("Games/Ico.iso"), 4096},
        {"zzz", h("Other/game.bin"), 77},
        {"zzz", h("Other/Folder"), 30},
        {"ps2", h("Games/missing.iso"), 0},
        {"zzz", h("Other/missing.bin"), 0},
        {"switch", h("Apps/Missing.app"), 0},
        {"ps2", QString(), 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(size(QString::fromLatin1(row.console), row.path), row.expected) << row.path.toStdString();
}

TEST_F(GameOnDiskTest, AFolderDeletedSinceTheFootprintWasTakenAddsNothing) {
    test::writeFile(h("Games/CUSA00002/sce_sys/param.sfo"), test::ps4Sfo());
    const qint64 sfo = QFileInfo(h("Games/CUSA00002/sce_sys/param.sfo")).size();
    file("Games/CUSA00002/eboot.bin", 500);
    file("Games/CUSA00002-UPDATE/eboot.bin", 300);
    const GameEntry g = game(QStringLiteral("ps4"), h("Games/CUSA00002/eboot.bin"));
    const std::optional<GameFootprint> footprint = gameFootprint(g, *Console::find(u"ps4"), guarded());
    ASSERT_TRUE(footprint);
    ASSERT_EQ(footprint->sources.size(), 2);
    EXPECT_EQ(footprintDiskSize(*footprint), sfo + 800);
    ASSERT_TRUE(QDir(h("Games/CUSA00002-UPDATE")).removeRecursively());
    EXPECT_EQ(footprintDiskSize(*footprint), sfo + 500);
}

TEST_F(GameOnDiskTest, SymbolicLinksAreNeverFollowedInsideFolders) {
    file("Games/Loop/PS3_GAME/USRDIR/EBOOT.BIN", 100);
    file("Big/huge.bin", 100000);
    link(h("Games/Loop"), "Games/Loop/PS3_GAME/self"); // a loop back to the game folder
    link(h("Big"), "Games/Loop/PS3_GAME/USRDIR/elsewhere"); // a folder outside the game
    link(h("Big/huge.bin"), "Games/Loop/PS3_GAME/USRDIR/huge.bin"); // a file outside the game
    link(h("Games/Loop"), "Games/Loop.app");
    EXPECT_EQ(size(QStringLiteral("ps3"), h("Games/Loop/PS3_GAME/USRDIR/EBOOT.BIN")), 100);
    // The game's own path may be a link (the bundle is where it leads); the links inside still add 0.
    EXPECT_EQ(size(QStringLiteral("switch"), h("Games/Loop.app")), 100);
    // A path that is itself a loop of links exists for nothing.
    link(h("Games/b.iso"), "Games/a.iso");
    link(h("Games/a.iso"), "Games/b.iso");
    EXPECT_EQ(size(QStringLiteral("ps2"), h("Games/a.iso")), 0);
    EXPECT_EQ(size(QStringLiteral("zzz"), h("Games/a.iso")), 0);
}

TEST_F(GameOnDiskTest, SizeTextsAndTheBackgroundLookUp) {
    EXPECT_EQ(gameSizeText(0), QStringLiteral("\u2014"));
    EXPECT_EQ(gameSizeText(-1), QStringLiteral("\u2014"));
    EXPECT_EQ(gameSizeText(1), QStringLiteral("1 byte"));

    file("Games/Ico.iso", 2500000);
    QObject context;
    QStringList texts;
    lookUpGameSizeText(&context, game(QStringLiteral("ps2"), h("Games/Ico.iso")), guarded(),
                       [&](const QString& text) { texts << text; });
    lookUpGameSizeText(&context, game(QStringLiteral("ps2"), h("Games/none.iso")), guarded(),
                       [&](const QString& text) { texts << text; });
    EXPECT_TRUE(texts.isEmpty()); // handed back later, never on the spot
    ASSERT_TRUE(Background::waitUntilIdle());
    EXPECT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts.contains(QStringLiteral("2.5 MB")));
    EXPECT_TRUE(texts.contains(QStringLiteral("\u2014")));

    // A context gone before the answer gets nothing.
    auto gone = std::make_unique<QObject>();
    lookUpGameSizeText(gone.get(), game(QStringLiteral("ps2"), h("Games/Ico.iso")), guarded(),
                       [&](const QString& text) { texts << text; });
    gone.reset();
    ASSERT_TRUE(Background::waitUntilIdle());
    EXPECT_EQ(texts.size(), 2);
}

TEST_F(GameOnDiskTest, RevealGoesThroughTheSharedService) {
    FakeFileReveal fake;
    test::ScopedService<FileReveal> guard(fake);
    revealInFinder(game(QStringLiteral("ps2"), h("Games/My Game.iso")));
    EXPECT_EQ(fake.revealed, QStringList{h("Games/My Game.iso")});
}
