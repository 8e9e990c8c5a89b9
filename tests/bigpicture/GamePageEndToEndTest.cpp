// Big Picture with the real library store, emulator table, launcher, workspace and running
// applications, and an "X.app" whose executable is a shell script that runs until it is ended: A opens
// the game's page, Play starts the game, Menu on its tile asks, A quits it through the in-game guide,
// the session ends and the program comes back to the front.

#include "bigpicture/BigPictureModel.h"
#include "emulators/Emulators.h"
#include "emulators/LibraryHooks.h"
#include "guide/RealLaunchFixture.h"
#include "input/ControllerInput.h"
#include "library/AppState.h"
#include "library/BigPictureSwitch.h"
#include "library/LibraryStore.h"
#include "library/PlaySessions.h"
#include "platform/Background.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

using namespace quelm;
using namespace quelm::test;

namespace {

class GamePageEndToEndTest : public RealLaunchTest {
protected:
    void SetUp() override {
        windows.displays = {QRectF(0, 0, 1920, 1080)};
        screens.setScreens(windows.displays);
    }
    void TearDown() override {
        quitScript();
        if (library) waitUntil([&] { return library->sessions().running().isEmpty(); });
        model.reset();
        library.reset();
    }

    std::unique_ptr<BigPictureModel> model;
};

} // namespace

TEST_F(GamePageEndToEndTest, PlayFromThePageThenQuitFromTheTileAndComeBack) {
    const QUuid ico = startWithIco();
    applyBigPicture(appState, true);

    model = std::make_unique<BigPictureModel>(*library, appState, controller);
    model->setGuide(&guide);
    model->onAppear();
    const int pad = pads.plugIn(FakeControllerService::xboxPad());

    pads.tap(pad, PadElement::a);
    ASSERT_TRUE(model->state().prelaunch) << "A opens the page";
    pads.tap(pad, PadElement::a); // the Play row
    EXPECT_FALSE(model->state().prelaunch);
    ASSERT_TRUE(runUntil([&] { return library->sessions().running().contains(ico); })) << "Play starts the game";
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(home(QStringLiteral("record/started"))); }));
    showGameWindow(ico);
    clock.scheduler.advance(20); // some play, and the launch's own follow-up

    pads.tap(pad, PadElement::menu);
    ASSERT_EQ(model->state().confirmQuitID, ico) << "Menu on the running game's tile asks";
    const int activations = appWindows.activations;
    pads.tap(pad, PadElement::a);
    EXPECT_TRUE(guide.leaving());
    ASSERT_TRUE(runUntil([&] { return library->sessions().running().isEmpty(); })) << "the game is quit";
    EXPECT_EQ(library->game(ico)->sessionCount, 1) << "the session ended";
    EXPECT_TRUE(runUntil([&] { return appWindows.activations > activations; })) << "the program comes back";
    EXPECT_TRUE(runUntil([&] { return !guide.leaving(); }));
}
