// The game page end to end, with the real library store, emulator table, launcher, running
// applications and in-game guide, and an "X.app" whose executable is a shell script that runs until it
// is ended: from the Games grid a user opens a game, plays and quits it, renames it, puts it on a list,
// chooses and frames a cover, relocates the moved file and removes the game, whose file stays on disk.

#include "LibraryViewFixture.h"
#include "desktop/views/CoverCropSheet.h"
#include "desktop/views/GameDetailView.h"
#include "desktop/views/GamePageParts.h"
#include "desktop/views/GamePageTabs.h"
#include "desktop/views/GamesView.h"
#include "desktop/views/LibraryView.h"
#include "emulators/Emulators.h"
#include "emulators/LibraryHooks.h"
#include "guide/GuideOverlay.h"
#include "guide/RealLaunchFixture.h"
#include "input/ControllerInput.h"
#include "library/PlaySessions.h"
#include "platform/UserDefaults.h"
#include "support/NamedChild.h"
#include "ui/views/TextLabel.h"

#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

using namespace quelm;
using namespace quelm::test;

namespace {

// Fixture on top of RealLaunchTest that swaps in fakes for shell commands, HTTP, the open panel
// and file reveal. Each fake is declared just before the ScopedService holding it, so the fake is
// built first and destroyed last. The store members and the view are declared afterwards and are
// therefore destroyed before them.
class GamePageJourneyTest : public RealLaunchTest {
protected:
    // One 1920×1080 display goes to both the window list and the screen list so they agree. The
    // scheduler clock starts at a fixed time, so later session times depend only on the test's own
    // advance calls.
    void SetUp() override {
        windows.displays = {QRectF(0, 0, 1920, 1080)};
        screens.setScreens(windows.displays);
        clock.scheduler.setNow(Date::fromSecondsSinceReference(800000000));
    }
    // The order matters. The script is told to quit, then the test waits until no session is
    // running, and only then are the view and library dropped. The view holds a raw pointer to the
    // library through RootStores, so it has to go first.
    void TearDown() override {
        quitScript();
        if (library) waitUntil([&] { return library->sessions().running().isEmpty(); });
        view.reset();
        library.reset();
    }
    // Runs four rounds because each round can post more work: background jobs finish, their
    // results arrive as events, and widgets released with deleteLater are only destroyed once
    // DeferredDelete events are sent.
    static void settle() {
        for (int i = 0; i < 4; ++i) {
            Background::waitUntilIdle();
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Returns nullptr whenever the view's content is not the detail page, for example after the
    // page has closed back to the grid.
    GameDetailView* page() const { return qobject_cast<GameDetailView*>(view->content()); }
    // Returns the first top-level action whose text matches exactly, or nullptr if none does;
    // submenus are not searched.
    static QAction* action(QMenu* menu, const QString& text) {
        for (QAction* a : menu->actions())
            if (a->text() == text) return a;
        return nullptr;
    }

    FakeCommandRunner shells;
    ScopedService<CommandRunner> shellsInPlace{shells};
    FakeHttp http;
    ScopedService<Http> httpInPlace{http};
    FakeHttpClient httpClient;
    ScopedService<HttpClient> httpClientInPlace{httpClient};
    FakeOpenPanel panel;
    ScopedService<OpenPanel> panelInPlace{panel};
    FakeFileReveal reveal;
    ScopedService<FileReveal> revealInPlace{reveal};
    BuildStore store;
    ArtworkStore artwork;
    std::unique_ptr<LibraryView> view;
};

} // namespace

TEST_F(GamePageJourneyTest, FromTheGridThroughEveryActionOfThePage) {
    const QUuid ico = startWithIco();
    const QString gamePath = library->games().first().path.toString();
    appState.setTab(AppTab::games);

    // Every store pointer refers to a fixture member, and TearDown resets the view before the
    // library so none of them dangle.
    view = std::make_unique<LibraryView>(RootStores{.appState = &appState,
                                                    .library = library.get(),
                                                    .buildStore = &store,
                                                    .controller = &controller,
                                                    .artwork = &artwork,
                                                    .guide = &guide});
    view->resize(1000, 700);
    view->show();
    settle();

    // The grid opens the page.
    CoverGridView& grid = *view->games()->grid();
    // Return on the focused grid opens the page of its current tile, which for a one-game library
    // is that game.
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Return);
    settle();
    ASSERT_EQ(appState.detailGame(), ico);
    GameDetailView* p = page();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(test::namedChild<FittingLabel>(*p->header(), QStringLiteral("GameDetailView.emulatorLine")).text(),
              QStringLiteral("Runs with PCSX2"));

    // Play, then quit through the confirmation.
    p->header()->playButton()->click();
    ASSERT_TRUE(runUntil([&] { return library->sessions().running().contains(ico); })) << "Play starts the game";
    // The marker file under home is written by the script, so this waits until the game process
    // has really begun and not just until the session was recorded.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(home(QStringLiteral("record/started"))); }));
    showGameWindow(ico);
    // Moves the fake clock on so the page's time-driven updates can run before the button label is
    // checked.
    clock.scheduler.advance(20);
    settle();
    EXPECT_EQ(p->header()->playButton()->text(), QStringLiteral("Playing…"));
    test::namedChild<QPushButton>(*p->header(), QStringLiteral("GameDetailView.quit")).click();
    QMessageBox* quit = p->quitConfirmation();
    ASSERT_NE(quit, nullptr);
    // Presses only the confirmation's destructive button, which is the one that ends the game.
    for (QAbstractButton* b : quit->buttons())
        if (quit->buttonRole(b) == QMessageBox::DestructiveRole) b->click();
    ASSERT_TRUE(runUntil([&] { return library->sessions().running().isEmpty(); })) << "the game is quit";
    EXPECT_TRUE(runUntil([&] { return !guide.leaving(); }));
    settle();
    // One full play-and-quit cycle counts exactly one session.
    EXPECT_EQ(library->game(ico)->sessionCount, 1);
    EXPECT_EQ(p->header()->playButton()->text(), QStringLiteral("Play"));
    appState.setDetailGame(ico); // the guide may have shown the page again; it is the same page
    settle();
    p = page();
    ASSERT_NE(p, nullptr);

    // Rename, and a list.
    test::namedChild<MenuButton>(*p->header(), QStringLiteral("GameDetailView.moreMenu")).popUp();
    action(test::namedChild<MenuButton>(*p->header(), QStringLiteral("GameDetailView.moreMenu")).openMenu(),
           QStringLiteral("Rename"))
        ->trigger();
    // Selecting all first makes the typed text replace the old title. The expected "ICO " with its
    // trailing space shows that the new name is stored without trimming.
    test::namedChild<QLineEdit>(*p->header(), QStringLiteral("GameDetailView.renameField")).selectAll();
    QTest::keyClicks(&test::namedChild<QLineEdit>(*p->header(), QStringLiteral("GameDetailView.renameField")),
                     QStringLiteral("ICO "));
    QTest::keyClick(&test::namedChild<QLineEdit>(*p->header(), QStringLiteral("GameDetailView.renameField")),
                    Qt::Key_Return);
    EXPECT_EQ(library->game(ico)->title, QStringLiteral("ICO "));
    // The list menu is handled the same way as the more menu. Choosing "Completed" sets the game's
    // status after the events settle.
    test::namedChild<MenuButton>(*p->header(), QStringLiteral("GameDetailView.listMenu")).popUp();
    action(test::namedChild<MenuButton>(*p->header(), QStringLiteral("GameDetailView.listMenu")).openMenu(),
           QStringLiteral("Completed"))
        ->trigger();
    settle();
    EXPECT_EQ(library->game(ico)->status, GameStatus::completed);

    // Choose and frame a cover.
    const QString picturePath = home(QStringLiteral("Pictures/ico.png"));
    QDir().mkpath(QFileInfo(picturePath).absolutePath());
    // The source picture is 900×600, wider than it is tall, so the framed result proves that the
    // crop reshapes it. For example, 600 wide by 800 high gives 0.75.
    QImage chosen(900, 600, QImage::Format_ARGB32_Premultiplied);
    chosen.fill(QColor(40, 120, 200));
    chosen.save(picturePath);
    // The fake open panel returns this path when the cover button asks for a picture.
    panel.answer = picturePath;
    test::namedChild<CoverButton>(*p->coverArea(), QStringLiteral("GamePageCover.button")).click();
    // Choosing a picture does not set the cover straight away. It leaves a crop request in the
    // artwork store, which the test answers with a sheet it builds itself.
    ASSERT_TRUE(waitUntil([&] { return artwork.cropRequest().has_value(); }));
    CoverCropSheet sheet(*artwork.cropRequest(), &artwork);
    sheet.show();
    test::namedChild<QSlider>(sheet, QStringLiteral("CoverCropSheet.zoom")).setValue(1500);
    QTest::keyClick(&sheet, Qt::Key_Return);
    // The request is cleared by hand once the sheet has been confirmed with Return.
    artwork.setCropRequest(std::nullopt);
    // Waits for both the saved user cover file and the in-memory cover, since the button label is
    // read after both exist.
    ASSERT_TRUE(waitUntil([&] { return ArtworkStore::hasUserCover(ico) && artwork.covers().contains(ico); }));
    settle();
    EXPECT_EQ(test::namedChild<CoverButton>(*p->coverArea(), QStringLiteral("GamePageCover.button")).text(),
              QStringLiteral("Change cover"));
    const QImage framed(ArtworkStore::userCoverPath(ico));
    // The framed cover is saved at a width-to-height ratio of about 3:4, whatever the shape of the
    // source picture.
    EXPECT_NEAR(double(framed.width()) / framed.height(), 0.75, 0.01);

    // The file moves: Info & files finds it again.
    const QString moved = home(QStringLiteral("Elsewhere/Ico (USA).iso"));
    QDir().mkpath(QFileInfo(moved).absolutePath());
    // Moving the file behind the library's back leaves the game's stored path pointing at nothing,
    // which is what the Info tab reports as missing.
    ASSERT_TRUE(QFile::rename(gamePath, moved));
    p->setTab(DetailTab::info);
    auto* info = qobject_cast<InfoTab*>(p->tabContent());
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->fileMissing());
    // The relocate button takes its new path from the same fake panel.
    panel.answer = moved;
    test::namedChild<QPushButton>(*info, QStringLiteral("GameDetailView.relocate")).click();
    settle();
    EXPECT_EQ(library->game(ico)->path, moved);
    EXPECT_FALSE(info->fileMissing());
    // Relocating only updates the path; it must not start the game.
    EXPECT_TRUE(library->sessions().running().isEmpty());

    // Remove it: back to the grid, the file still there.
    test::namedChild<QPushButton>(*info, QStringLiteral("GameDetailView.infoRemove")).click();
    QMessageBox* remove = p->removeConfirmation();
    ASSERT_NE(remove, nullptr);
    // As with quitting, only the destructive button confirms the removal.
    for (QAbstractButton* b : remove->buttons())
        if (remove->buttonRole(b) == QMessageBox::DestructiveRole) b->click();
    settle();
    EXPECT_TRUE(library->games().isEmpty());
    EXPECT_EQ(appState.detailGame(), std::nullopt);
    EXPECT_NE(view->games(), nullptr);
    // Removing a game drops the library entry only; the moved file stays on disk.
    EXPECT_TRUE(QFile::exists(moved));
}
