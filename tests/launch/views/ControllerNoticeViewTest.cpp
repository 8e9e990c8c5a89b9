/*
 * Tests the notice that stops a launch until the emulator's controller is set up. The fixture
 * stubs the emulator lookup so that only rpcs3 and dolphin have app paths, and opening an app only
 * records its path. noticeFor installs an emulator in the fake launcher, adds a game and launches
 * it, which leaves a controller notice in the store's launches; showNotice builds the view from
 * that notice inside a host. A table of exits drives every way of leaving the view, checking the
 * per-emulator hide flag, launch requests, opened apps and the release of the controller's overlay
 * handler.
 */
#include "launch/views/ControllerNoticeView.h"

#include "LaunchViewsFixture.h"
#include "emulators/EmulatorLookup.h"
#include "library/LibraryLaunch.h"
#include "platform/UserDefaults.h"
#include "support/ScopedService.h"

#include <QPushButton>
#include <QTest>

using namespace quelm;

namespace {

class ControllerNoticeViewTest : public test::LaunchViewsTest {
protected:
    Emulators::Lookup emulators = Emulators::programLookup();
    test::ScopedService<Emulators::Lookup> emulatorsInPlace{emulators};

    ControllerNoticeViewTest() {
        // For example, "rpcs3" maps to "/Applications/rpcs3.app". Any other id has no path, which
        // is why the "mystery" test opens nothing.
        emulators.appPath = [](const QString& id) -> std::optional<QString> {
            if (id == QLatin1String("rpcs3") || id == QLatin1String("dolphin"))
                return QStringLiteral("/Applications/") + id + QStringLiteral(".app");
            return std::nullopt;
        };
        emulators.openApplication = [this](const QString& path) { opened << path; };
    }

    // An RPCS3 (or Dolphin) game whose launch stops at the notice.
    GameEntry noticeFor(const QString& emulatorID = QStringLiteral("rpcs3")) {
        // Any id other than rpcs3 is set up as Dolphin on the "gc" console.
        const bool ps3 = emulatorID == QLatin1String("rpcs3");
        const QString console = ps3 ? QStringLiteral("ps3") : QStringLiteral("gc");
        launcher.installed[console] =
            test::emulator(emulatorID, ps3 ? QStringLiteral("RPCS3") : QStringLiteral("Dolphin"));
        GameEntry g = addGame(ps3 ? QStringLiteral("Demon's Souls") : QStringLiteral("Metroid Prime"), console);
        // This launch must stop at the notice; the expectation fails the calling test if the game
        // started straight away.
        store->launches().launch(g);
        EXPECT_TRUE(store->launches().controllerNotice());
        return g;
    }
    ControllerNoticeView* showNotice(const QSize& size = {1000, 700}) {
        return show(new ControllerNoticeView(*store->launches().controllerNotice(), store.get(), &artwork, &controller),
                    size);
    }
    // Returns the raw stored value; an invalid QVariant means the key was never written.
    QVariant flag(const QString& id = QStringLiteral("rpcs3")) const {
        return UserDefaults::standard().object(QStringLiteral("hideControllerNotice.") + id);
    }

    QStringList opened;
};

// Each way out, and what it leaves behind.
struct Exit {
    const char* name;
    // Performs the exit on the given fixture and view.
    std::function<void(ControllerNoticeViewTest&, ControllerNoticeView*)> run;
    bool launches; // the game starts with the notice skipped
    bool opens; // the emulator is opened
};

const QList<Exit>& exits() {
    // Five exits leave without launching or opening, two open the emulator, and three launch the
    // game.
    static const QList<Exit> list{
        {"pad B", [](auto& t, auto*) { t.tap(PadElement::b); }, false, false},
        {"pad Menu", [](auto& t, auto*) { t.tap(PadElement::menu); }, false, false},
        {"Escape", [](auto& t, auto* v) { t.press(v, Qt::Key_Escape); }, false, false},
        {"backdrop click", [](auto&, auto* v) { QTest::mouseClick(v, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5)); },
         false, false},
        {"Cancel", [](auto&, auto* v) { v->template findChild<QPushButton*>(QStringLiteral("cancel"))->click(); },
         false, false},
        {"pad X", [](auto& t, auto*) { t.tap(PadElement::x); }, false, true},
        {"Open", [](auto&, auto* v) { v->template findChild<QPushButton*>(QStringLiteral("openEmulator"))->click(); },
         false, true},
        {"pad A", [](auto& t, auto*) { t.tap(PadElement::a); }, true, false},
        {"Return", [](auto& t, auto* v) { t.press(v, Qt::Key_Return); }, true, false},
        {"Play anyway",
         [](auto&, auto* v) { v->template findChild<QPushButton*>(QStringLiteral("playAnyway"))->click(); }, true,
         false},
    };
    return list;
}

TEST_F(ControllerNoticeViewTest, EveryWayOutStoresATickedBoxFirstAndReleasesTheController) {
    for (const Exit& exit : exits()) {
        for (bool ticked : {true, false}) {
            SCOPED_TRACE(std::string(exit.name) + (ticked ? " ticked" : " unticked"));
            // Every pass starts clean: the flag is removed, requests and opens are cleared, and
            // the store is reset so that noticeFor builds a new one.
            UserDefaults::standard().remove(QStringLiteral("hideControllerNotice.rpcs3"));
            launcher.requests.clear();
            opened.clear();
            store.reset();
            noticeFor();
            ControllerNoticeView* view = showNotice();
            view->setDontShow(ticked);
            exit.run(*this, view);
            // The flag is true only when the box was ticked; otherwise it stays unwritten.
            EXPECT_EQ(flag(), ticked ? QVariant(true) : QVariant());
            EXPECT_FALSE(controller.overlayHandler);
            EXPECT_EQ(launcher.requests.size(), exit.launches ? 1 : 0);
            EXPECT_EQ(opened.size(), exit.opens ? 1 : 0);
            EXPECT_FALSE(store->launches().controllerNotice()); // gone, also after Play anyway (the launch cleared it)
            EXPECT_TRUE(reachedScreen.isEmpty());
            // Dropping the host destroys this view before the next pass shows a new one.
            host.reset();
        }
    }
}

TEST_F(ControllerNoticeViewTest, AnUntickedBoxLeavesAnExistingFlagAlone) {
    noticeFor();
    ControllerNoticeView* view = showNotice();
    // The flag is set after the view was built. Cancelling with an unticked box must leave it true
    // rather than remove it.
    UserDefaults::standard().set(QStringLiteral("hideControllerNotice.rpcs3"), true);
    view->cancel();
    EXPECT_EQ(flag(), QVariant(true));
}

TEST_F(ControllerNoticeViewTest, YTogglesTheBoxAndOnlyReturnAndEscapeAreKeys) {
    noticeFor();
    ControllerNoticeView* view = showNotice();
    tap(PadElement::y);
    EXPECT_TRUE(view->dontShow());
    tap(PadElement::y);
    EXPECT_FALSE(view->dontShow());
    // Only Return and Escape are keys the view handles; these presses stay unaccepted. The d-pad
    // and shoulder taps that follow neither resolve the notice nor reach the screen.
    for (int key : {Qt::Key_Space, Qt::Key_Down, Qt::Key_A, Qt::Key_Y}) {
        press(view, key);
        EXPECT_FALSE(lastKeyAccepted) << key;
    }
    for (PadElement button : {PadElement::dpadDown, PadElement::leftShoulder, PadElement::rightTrigger}) tap(button);
    EXPECT_TRUE(store->launches().controllerNotice());
    EXPECT_TRUE(reachedScreen.isEmpty());
}

TEST_F(ControllerNoticeViewTest, RPCS3ShowsItsTwoPicturesAndOthersDoNot) {
    noticeFor(QStringLiteral("rpcs3"));
    EXPECT_TRUE(showNotice()->showsPictures());
    store.reset();
    noticeFor(QStringLiteral("dolphin"));
    ControllerNoticeView* view = showNotice();
    EXPECT_FALSE(view->showsPictures());
    EXPECT_EQ(view->emulatorName(), QStringLiteral("Dolphin"));
}

// A copy of the notice is given an emulator id with no app path. Its name falls back to the id,
// and opening records nothing, yet the notice is still cleared. The view also works with a null
// artwork store.
TEST_F(ControllerNoticeViewTest, AnIdOutsideTheTableIsItsOwnNameAndOpensNothing) {
    noticeFor();
    LibraryLaunch::ControllerNotice odd = *store->launches().controllerNotice();
    odd.emulatorID = QStringLiteral("mystery");
    auto* view = show(new ControllerNoticeView(odd, store.get(), nullptr, &controller));
    EXPECT_EQ(view->emulatorName(), QStringLiteral("mystery"));
    view->openEmulator();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(store->launches().controllerNotice());
}

TEST_F(ControllerNoticeViewTest, TickThenBStoresTheFlagAndTheNextLaunchSkipsTheNotice) {
    const GameEntry g = noticeFor();
    showNotice();
    tap(PadElement::y);
    tap(PadElement::b);
    EXPECT_EQ(flag(), QVariant(true));
    EXPECT_TRUE(launcher.requests.isEmpty());
    // Launching the store's own copy of the game now issues one request with no notice, because of
    // the stored flag.
    store->launches().launch(*store->game(g.id));
    EXPECT_FALSE(store->launches().controllerNotice());
    EXPECT_TRUE(store->launches().launching());
    EXPECT_EQ(launcher.requests.size(), 1);
}

TEST_F(ControllerNoticeViewTest, RendersForRPCS3AndDolphin) {
    noticeFor(QStringLiteral("rpcs3"));
    for (const QSize size : {QSize(1000, 700), QSize(1600, 1000)}) {
        showNotice(size);
        save(QStringLiteral("controller-notice-rpcs3-%1.png").arg(size.width()));
    }
    setCurrentLanguage(AppLanguage::german);
    showNotice();
    save(QStringLiteral("controller-notice-rpcs3-de-1000.png"));
    // The Dolphin renders are made in English only.
    setCurrentLanguage(AppLanguage::english);
    store.reset();
    noticeFor(QStringLiteral("dolphin"));
    for (const QSize size : {QSize(1000, 700), QSize(1600, 1000)}) {
        showNotice(size);
        save(QStringLiteral("controller-notice-dolphin-%1.png").arg(size.width()));
    }
}

} // namespace
