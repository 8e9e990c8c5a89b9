/*
 * Tests ControllerInput: which PadEvent each button gives, how presses are routed through its
 * hooks, how a held direction repeats, how controller names follow plugging, when the keyboard
 * counts as the last input, what happens at startup, and how the guide hot key is registered.
 * FakeControllerService stands in for the pads and FakeAppActivation for the program's activation,
 * which counts activations and cursor hides. Time moves only when a test advances the
 * ScopedManualScheduler, so repeat times can be checked to the millisecond. Most tests set every
 * hook to append to one trace and then compare the whole list, so both the order of the hooks and
 * anything missing or extra show up.
 */
#include "input/ControllerInput.h"
#include "platform/AppActivation.h"
#include "platform/Controllers.h"
#include "platform/HotKey.h"
#include "platform/Scheduler.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/fakes/FakeAppActivation.h"
#include "support/fakes/FakeControllers.h"
#include "support/fakes/FakeHotKey.h"
#include "support/fakes/ManualScheduler.h"

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace quelm;

namespace {

using E = PadElement;

// Every hook writes what it saw into one trace, so a test reads the exact order of the routing.
class ControllerInputTest : public ::testing::Test {
public:
    // Time stands still until a test calls advance, so a scheduled repeat fires only at the time a
    // test asks for.
    ScopedManualScheduler clock;
    FakeControllerService pads;
    FakeAppActivation app;
    // The constructor takes references to pads and app. Members are initialised in the order they
    // are declared, so those two must stay above this line.
    std::unique_ptr<ControllerInput> input = std::make_unique<ControllerInput>(pads, app);
    QStringList trace;
    // This is what onCancelLaunch returns. False means the canceller leaves B alone, so B goes on
    // to the overlay or to onEvent.
    bool cancelAnswer = false;
    // This is what acceptsInBackground returns. True means a press made while another app is
    // active is accepted.
    bool backgroundAnswer = true;

    // Every hook appends a tagged line to the trace. overlayHandler is left null, so no overlay
    // holds the controller until holdWithOverlay is called.
    void hookEverything() {
        input->onEvent = [this](PadEvent e) { trace << QStringLiteral("event:") + padEventName(e); };
        input->overlayHandler = nullptr;
        input->onGuide = [this] { trace << QStringLiteral("guide"); };
        input->onShare = [this] { trace << QStringLiteral("share"); };
        input->onAnyInput = [this] { trace << QStringLiteral("any"); };
        input->onCancelLaunch = [this] {
            trace << QStringLiteral("cancel");
            return cancelAnswer;
        };
        input->acceptsInBackground = [this] {
            trace << QStringLiteral("accepts");
            return backgroundAnswer;
        };
    }
    void holdWithOverlay() {
        input->overlayHandler = [this](PadEvent e) { trace << QStringLiteral("overlay:") + padEventName(e); };
    }
    // Returns the trace and clears it, so each check sees only what happened since the last take.
    QStringList take() {
        QStringList t = trace;
        trace.clear();
        return t;
    }
};

// tap presses and releases a button, yet each entry must leave exactly one event line. onAnyInput
// and onCancelLaunch are cleared so the trace holds only event lines; with the canceller set, B
// would also add "cancel".
TEST_F(ControllerInputTest, ButtonsMapToTheirEventsOnPressOnly) {
    const int pad = pads.plugIn(FakeControllerService::xboxPad());
    hookEverything();
    input->onAnyInput = nullptr;
    input->onCancelLaunch = nullptr;
    const std::pair<E, const char*> table[] = {
        {E::a, "confirm"},
        {E::b, "back"},
        {E::y, "favorite"},
        {E::x, "details"},
        {E::leftShoulder, "prevShelf"},
        {E::rightShoulder, "nextShelf"},
        {E::leftTrigger, "prevGame"},
        {E::rightTrigger, "nextGame"},
        {E::menu, "menu"},
        {E::dpadLeft, "left"},
        {E::dpadRight, "right"},
        {E::dpadUp, "up"},
        {E::dpadDown, "down"},
    };
    for (auto [element, name] : table) {
        pads.tap(pad, element);
        EXPECT_EQ(take(), QStringList{QStringLiteral("event:") + QLatin1String(name)}) << name;
    }
    // Unused elements produce nothing.
    for (E element : {E::home, E::leftStickClick, E::rightStickClick, E::view}) pads.tap(pad, element);
    EXPECT_TRUE(take().isEmpty());
}

// One row per routing branch: how the hooks are set, what the pad does, the trace that must follow.
struct RouteCase {
    const char* name;
    std::function<void(ControllerInputTest&)> setup;
    std::vector<std::pair<E, bool>> presses; // element, pressed
    QStringList expected;
    // Zero unless the case expects the program to be brought forward.
    int activations = 0;
};

// The test parameter is an index into routeCases(), and each run rebuilds the list to fetch its
// own case.
class RoutingTable : public ControllerInputTest, public ::testing::WithParamInterface<int> {};

// Some rows differ only in order. View then Menu gives only "guide", without even "any". Menu then
// View sends the menu event first and then "guide". View alone gives nothing. B is offered to the
// canceller before anything else, and A never is.
std::vector<RouteCase> routeCases() {
    auto none = [](ControllerInputTest&) {};
    // Makes another app the active one, with the default hooks still set.
    auto inactive = [](ControllerInputTest& t) { t.app.active = false; };
    return {
        {"chord View then Menu goes to the guide only", none, {{E::view, true}, {E::menu, true}}, {"guide"}},
        {"Menu then View sends menu, then guide",
         none,
         {{E::menu, true}, {E::view, true}},
         {"any", "event:menu", "guide"}},
        {"Menu alone", none, {{E::menu, true}, {E::menu, false}}, {"any", "event:menu"}},
        {"View alone", none, {{E::view, true}, {E::view, false}}, {}},
        {"Menu released before View",
         none,
         {{E::menu, true}, {E::menu, false}, {E::view, true}},
         {"any", "event:menu"}},
        {"chord while an overlay holds the controller",
         [](ControllerInputTest& t) { t.holdWithOverlay(); },
         {{E::view, true}, {E::menu, true}},
         {"guide"}},
        {"B taken by the launch canceller",
         [](ControllerInputTest& t) {
             // The canceller answers true, so B stops at "cancel" even though an overlay holds the
             // controller.
             t.cancelAnswer = true;
             t.holdWithOverlay();
         },
         {{E::b, true}},
         {"any", "cancel"}},
        {"B not taken by the launch canceller", none, {{E::b, true}}, {"any", "cancel", "event:back"}},
        {"A is not offered to the launch canceller", none, {{E::a, true}}, {"any", "event:confirm"}},
        {"overlay holds the controller",
         [](ControllerInputTest& t) { t.holdWithOverlay(); },
         {{E::a, true}},
         {"any", "overlay:confirm"}},
        {"overlay holds the controller while another app is active",
         [](ControllerInputTest& t) {
             // The overlay still gets the event while another app is active. acceptsInBackground
             // is not asked and no activation is counted.
             t.holdWithOverlay();
             t.app.active = false;
         },
         {{E::a, true}},
         {"any", "overlay:confirm"}},
        {"B not taken goes to the overlay",
         [](ControllerInputTest& t) { t.holdWithOverlay(); },
         {{E::b, true}},
         {"any", "cancel", "overlay:back"}},
        {"inactive without acceptsInBackground drops",
         [](ControllerInputTest& t) {
             // With no acceptsInBackground hook, a press while inactive gets only as far as "any".
             t.app.active = false;
             t.input->acceptsInBackground = nullptr;
         },
         {{E::a, true}},
         {"any"}},
        {"inactive, acceptsInBackground false drops",
         [](ControllerInputTest& t) {
             // The hook is asked and refuses, so nothing is delivered and nothing is activated.
             t.app.active = false;
             t.backgroundAnswer = false;
         },
         {{E::a, true}},
         {"any", "accepts"}},
        {"inactive, acceptsInBackground true activates and delivers",
         inactive,
         {{E::a, true}},
         {"any", "accepts", "event:confirm"},
         1},
        {"inactive, accepted but no screen hook: lost after activation",
         [](ControllerInputTest& t) {
             // The press is accepted and the app is activated once. With onEvent cleared and no
             // overlay, the event reaches nobody.
             t.app.active = false;
             t.input->onEvent = nullptr;
         },
         {{E::a, true}},
         {"any", "accepts"},
         1},
        {"active: acceptsInBackground is not asked", none, {{E::a, true}}, {"any", "event:confirm"}},
        {"Share goes to onShare only",
         [](ControllerInputTest& t) {
             // hidesCursor is on and an overlay is held, yet Share must go only to onShare, with
             // no "any" line and no cursor hide (checked below).
             t.holdWithOverlay();
             t.input->hidesCursor = true;
         },
         {{E::share, true}, {E::share, false}},
         {"share"}},
    };
}

TEST_P(RoutingTable, Routes) {
    // A copy of the case, so setup can run on this fixture.
    const RouteCase c = routeCases()[GetParam()];
    const int pad = pads.plugIn(FakeControllerService::xboxPad());
    hookEverything();
    // Runs after hookEverything so that the case's changes to hooks and answers win.
    c.setup(*this);
    for (auto [element, pressed] : c.presses) {
        if (pressed)
            pads.press(pad, element);
        else
            pads.release(pad, element);
    }
    EXPECT_EQ(take(), c.expected) << c.name;
    EXPECT_EQ(app.activations, c.activations) << c.name;
    // Only the Share cases check the cursor, and they are picked out by the prefix of their name.
    if (QString::fromLatin1(c.name).startsWith(QLatin1String("Share"))) {
        EXPECT_EQ(app.cursorHides, 0);
    }
}

// The range has one index per case, counted when the suite is set up.
INSTANTIATE_TEST_SUITE_P(AllBranches, RoutingTable, ::testing::Range(0, int(routeCases().size())));

// A pad marked as having no Share button: tapping share leaves the trace empty, not even "any".
TEST_F(ControllerInputTest, ShareNeedsAnXboxPadWithShare) {
    ControllerInfo plain = FakeControllerService::xboxPad(QStringLiteral("Generic pad"));
    plain.xboxShare = false;
    const int pad = pads.plugIn(plain);
    hookEverything();
    pads.tap(pad, E::share);
    EXPECT_TRUE(take().isEmpty());
}

// On a pad marked hasView = false, the View press is ignored, so Menu still gives the menu event
// instead of opening the guide.
TEST_F(ControllerInputTest, MenuWithoutViewButtonIsAlwaysMenu) {
    ControllerInfo noView = FakeControllerService::xboxPad(QStringLiteral("Pad"));
    noView.hasView = false;
    const int pad = pads.plugIn(noView);
    hookEverything();
    pads.press(pad, E::view);
    pads.press(pad, E::menu);
    EXPECT_EQ(take(), (QStringList{"any", "event:menu"}));
}

// View held on one pad and Menu on another is not the chord; Menu acts alone.
TEST_F(ControllerInputTest, ChordNeedsBothButtonsOnOneController) {
    const int first = pads.plugIn(FakeControllerService::xboxPad());
    const int second = pads.plugIn(FakeControllerService::xboxPad());
    hookEverything();
    pads.press(first, E::view);
    pads.press(second, E::menu);
    EXPECT_EQ(take(), (QStringList{"any", "event:menu"}));
}

// The handler clears itself before it writes its line. The call already running still completes,
// and the second tap finds no overlay and goes to onEvent.
TEST_F(ControllerInputTest, HookMayClearItselfWhileItRuns) {
    const int pad = pads.plugIn(FakeControllerService::xboxPad());
    hookEverything();
    input->overlayHandler = [this](PadEvent e) {
        input->overlayHandler = nullptr; // an overlay lets go before its action runs
        trace << QStringLiteral("overlay:") + padEventName(e);
    };
    pads.tap(pad, E::a);
    pads.tap(pad, E::a);
    EXPECT_EQ(take(), (QStringList{"any", "overlay:confirm", "any", "event:confirm"}));
}

// cursorHides counts the hides. With hidesCursor off, a tap hides nothing. With it on, one tap and
// one chord make 2. While inactive with background presses refused, the tap adds none.
TEST_F(ControllerInputTest, HidesCursorOnlyWhileActive) {
    const int pad = pads.plugIn(FakeControllerService::xboxPad());
    hookEverything();
    pads.tap(pad, E::a);
    EXPECT_EQ(app.cursorHides, 0);
    input->hidesCursor = true;
    pads.tap(pad, E::a);
    pads.press(pad, E::view);
    pads.press(pad, E::menu); // the chord hides it too
    EXPECT_EQ(app.cursorHides, 2);
    app.active = false;
    backgroundAnswer = false;
    pads.tap(pad, E::a);
    EXPECT_EQ(app.cursorHides, 2);
}

// A default ControllerInfo has no gamepad layout. Its vendor name is still reported, but taps and
// a held direction give no hooks, even a second later.
TEST_F(ControllerInputTest, ControllerWithoutGamepadLayoutIsNamedButSilent) {
    ControllerInfo wheel;
    wheel.vendorName = QStringLiteral("Racing Wheel");
    const int pad = pads.plugIn(wheel);
    hookEverything();
    EXPECT_EQ(input->controllerName(), QStringLiteral("Racing Wheel"));
    pads.tap(pad, E::a);
    pads.press(pad, E::dpadLeft);
    clock.scheduler.advance(1.0);
    EXPECT_TRUE(take().isEmpty());
}

// ---- Direction repeat ----

class RepeatTest : public ControllerInputTest {
protected:
    // The pad is plugged in when the fixture is built, before SetUp runs.
    int pad = pads.plugIn(FakeControllerService::xboxPad());
    // Times are seconds since start on the manual clock, so they are exact.
    std::vector<std::pair<double, PadEvent>> sent; // seconds after the start, event
    double elapsed = 0;
    const Date start = quelm::now();

    // Only onEvent is set here, so each event is recorded with the time it arrived.
    void SetUp() override {
        input->onEvent = [this](PadEvent e) { sent.emplace_back(quelm::now().secondsSince(start), e); };
    }
    // Takes an absolute time and advances the scheduler by the difference from the last one; times
    // must not go backwards.
    void advanceTo(double t) {
        clock.scheduler.advance(t - elapsed);
        elapsed = t;
    }
    size_t count(PadEvent e) const {
        return size_t(std::count_if(sent.begin(), sent.end(), [e](auto& p) { return p.second == e; }));
    }
};

// Repeats come at 0.49, 0.60, 0.71, 0.82 and 0.93 seconds. The next would come at 1.04, past 1.0,
// so six events in all including the press at 0.
TEST_F(RepeatTest, HeldDirectionSentAtPressThenAfter049ThenEvery011) {
    pads.press(pad, E::dpadDown);
    EXPECT_EQ(sent.size(), 1u); // at the press
    advanceTo(0.375);
    EXPECT_EQ(sent.size(), 1u);
    advanceTo(0.385); // the delay is over, but the first repeat is one interval later
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_TRUE(input->repeatPending());
    advanceTo(0.485);
    EXPECT_EQ(sent.size(), 1u);
    advanceTo(0.495);
    EXPECT_EQ(sent.size(), 2u);
    advanceTo(1.0); // 0, 0.49, 0.60, 0.71, 0.82, 0.93
    ASSERT_EQ(sent.size(), 6u);
    const double expected[] = {0, 0.49, 0.60, 0.71, 0.82, 0.93};
    // Starts at 1 because the press at 0 is recorded at exactly zero.
    for (size_t i = 1; i < 6; ++i) EXPECT_NEAR(sent[i].first, expected[i], 1e-6) << i;
    EXPECT_EQ(count(PadEvent::down), 6u);

    // Releasing the held direction clears it and cancels the pending repeat, so nothing more comes
    // even two seconds later.
    pads.release(pad, E::dpadDown);
    EXPECT_FALSE(input->heldDirection());
    EXPECT_FALSE(input->repeatPending());
    advanceTo(3.0);
    EXPECT_EQ(sent.size(), 6u);
}

// Released at 0.3, before the first repeat at 0.49. The scheduler then holds no pending task at
// all, not just an idle one.
TEST_F(RepeatTest, ReleasedBeforeTheDelayGivesOneEvent) {
    pads.press(pad, E::dpadLeft);
    advanceTo(0.3);
    pads.release(pad, E::dpadLeft);
    advanceTo(2.0);
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(clock.scheduler.pendingCount(), 0u);
}

// Right takes over at 0.6, so its first repeat is due at 0.6 + 0.49 = 1.09. Left made exactly
// three events before that.
TEST_F(RepeatTest, NewDirectionTakesOverAndOldReleaseChangesNothing) {
    pads.press(pad, E::dpadLeft);
    advanceTo(0.6); // left at 0, 0.49, 0.60
    EXPECT_EQ(count(PadEvent::left), 3u);
    pads.press(pad, E::dpadRight); // right at once, its own schedule from 0.6
    EXPECT_EQ(sent.back().second, PadEvent::right);
    advanceTo(0.7);
    pads.release(pad, E::dpadLeft); // not the held direction: nothing changes
    EXPECT_EQ(input->heldDirection(), PadEvent::right);
    advanceTo(1.085); // right's first repeat is due at 1.09
    EXPECT_EQ(count(PadEvent::right), 1u);
    advanceTo(1.095);
    EXPECT_EQ(count(PadEvent::right), 2u);
    EXPECT_EQ(count(PadEvent::left), 3u);
    pads.release(pad, E::dpadRight);
    advanceTo(3.0);
    EXPECT_EQ(count(PadEvent::right), 2u);
    EXPECT_EQ(count(PadEvent::left), 3u);
}

// Right pressed over left and then released stops the repeat. Left, still down, does not start
// again, so each direction gives one event.
TEST_F(RepeatTest, ReleasingTheNewDirectionStopsWhileTheOldIsStillDown) {
    pads.press(pad, E::dpadLeft);
    pads.press(pad, E::dpadRight);
    pads.release(pad, E::dpadRight);
    advanceTo(2.0);
    EXPECT_EQ(count(PadEvent::left), 1u);
    EXPECT_EQ(count(PadEvent::right), 1u);
    EXPECT_FALSE(input->heldDirection());
}

// The press at 5.0 is unplugged at 5.2, before its first repeat at 5.49, so only the press is
// added: 3 + 1 = 4.
TEST_F(RepeatTest, UnpluggingWhileADirectionIsHeldStopsTheRepeat) {
    pads.press(pad, E::dpadUp);
    advanceTo(0.65); // 0, 0.49, 0.60
    ASSERT_EQ(sent.size(), 3u);
    pads.unplug(pad); // no release ever comes from an unplugged pad
    EXPECT_FALSE(input->heldDirection());
    EXPECT_FALSE(input->repeatPending());
    advanceTo(5.0);
    EXPECT_EQ(sent.size(), 3u);

    // Also when unplugged before the repeat began.
    const int again = pads.plugIn(FakeControllerService::xboxPad());
    pads.press(again, E::dpadUp);
    advanceTo(5.2);
    pads.unplug(again);
    advanceTo(8.0);
    EXPECT_EQ(sent.size(), 4u);
}

// Only the unplugged pad's own held direction is cleared. Here up keeps repeating at 0, 0.49 and
// 0.60.
TEST_F(RepeatTest, UnpluggingAnotherControllerLeavesTheRepeatAlone) {
    const int other = pads.plugIn(FakeControllerService::xboxPad());
    pads.press(pad, E::dpadUp);
    pads.unplug(other);
    advanceTo(0.65);
    EXPECT_EQ(sent.size(), 3u);
}

TEST_F(RepeatTest, RepeatsGoThroughTheRouting) {
    QStringList overlay;
    input->overlayHandler = [&](PadEvent e) { overlay << padEventName(e); };
    pads.press(pad, E::dpadRight);
    advanceTo(0.5);
    input->overlayHandler = nullptr; // the overlay closes while the direction is held
    advanceTo(0.65);
    EXPECT_EQ(overlay, (QStringList{"right", "right"}));
    EXPECT_EQ(sent.size(), 1u);
}

// ---- Connections ----

TEST_F(ControllerInputTest, NamesFollowConnectAndDisconnect) {
    // The name is the last configured pad's. One without a name shows as "Controller". Unplugging
    // the latest falls back to the earlier pad's name. Two plug-ins give two change signals.
    int changes = 0;
    QObject::connect(input.get(), &ControllerInput::controllerNameChanged, [&] { ++changes; });
    EXPECT_TRUE(input->controllerName().isEmpty());
    const int first = pads.plugIn(FakeControllerService::xboxPad(QStringLiteral("Xbox Wireless Controller")));
    EXPECT_EQ(input->controllerName(), QStringLiteral("Xbox Wireless Controller"));
    ControllerInfo unnamed = FakeControllerService::xboxPad(QString());
    const int second = pads.plugIn(unnamed);
    EXPECT_EQ(input->controllerName(), QStringLiteral("Controller")); // the one configured last
    EXPECT_EQ(changes, 2);

    pads.unplug(second);
    EXPECT_EQ(input->controllerName(), QStringLiteral("Xbox Wireless Controller"));
    pads.unplug(first);
    EXPECT_TRUE(input->controllerName().isEmpty());

    // An unnamed controller left behind leaves the name empty (no fallback on disconnect).
    const int a = pads.plugIn(unnamed);
    const int b = pads.plugIn(FakeControllerService::xboxPad(QStringLiteral("Pad B")));
    EXPECT_EQ(input->controllerName(), QStringLiteral("Pad B"));
    pads.unplug(b);
    EXPECT_TRUE(input->controllerName().isEmpty());
    pads.unplug(a);
}

// Taps on the unplugged pad's number give nothing. The pad plugged back in drives events again and
// gives its name back as the last one configured.
TEST_F(ControllerInputTest, ReconnectedControllerDrivesEventsAgainAndBothPadsDrive) {
    hookEverything();
    input->onAnyInput = nullptr;
    input->onCancelLaunch = nullptr;
    const int first = pads.plugIn(FakeControllerService::xboxPad(QStringLiteral("One")));
    const int second = pads.plugIn(FakeControllerService::xboxPad(QStringLiteral("Two")));
    pads.tap(first, E::a);
    pads.tap(second, E::x);
    pads.unplug(first);
    pads.tap(first, E::a); // gone: silent
    const int back = pads.plugIn(FakeControllerService::xboxPad(QStringLiteral("One")));
    pads.tap(back, E::y);
    EXPECT_EQ(take(), (QStringList{"event:confirm", "event:details", "event:favorite"}));
    EXPECT_EQ(input->controllerName(), QStringLiteral("One"));
}

// The screens show the keys in their hints while a key came after the last pad button. Once the program
// watches the keyboard, any key pressed in its windows counts, a shortcut's too (it reaches no widget as a
// key press); a pad button counts back.
TEST_F(ControllerInputTest, AKeyPressedAnywhereInTheProgramCountsAsTheKeyboardLast) {
    // Each row first taps A so keyboardLast starts false. KeyPress sets it (1 change), the next
    // tap clears it (2), ShortcutOverride sets it (3), the next tap clears it (4) and KeyRelease
    // leaves it. One more KeyPress sets it (5) and the second changes nothing.
    const int pad = pads.plugIn(FakeControllerService::xboxPad());
    hookEverything();
    int changes = 0;
    QObject::connect(input.get(), &ControllerInput::keyboardLastChanged, [&] { ++changes; });
    QObject anywhere;
    const auto deliver = [&](QEvent::Type type) {
        QKeyEvent event(type, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
        QCoreApplication::sendEvent(&anywhere, &event);
    };

    deliver(QEvent::KeyPress);
    EXPECT_FALSE(input->keyboardLast()) << "only a program that watches the keyboard sees its keys";

    input->watchKeyboard();
    const struct {
        QEvent::Type type;
        bool counts;
    } rows[] = {{QEvent::KeyPress, true}, {QEvent::ShortcutOverride, true}, {QEvent::KeyRelease, false}};
    for (const auto& row : rows) {
        pads.tap(pad, E::a);
        ASSERT_FALSE(input->keyboardLast());
        deliver(row.type);
        EXPECT_EQ(input->keyboardLast(), row.counts) << row.type;
    }
    deliver(QEvent::KeyPress);
    deliver(QEvent::KeyPress); // already the last: no new change
    EXPECT_EQ(changes, 5);

    // The guide's chord counts as a pad press too.
    pads.press(pad, E::view);
    pads.press(pad, E::menu);
    EXPECT_FALSE(input->keyboardLast());
}

// Pads are plugged in before the input is built, so it must configure the ones already connected.
// Access only when granted means no request; denied or unknown means exactly one. The name and
// events come from the last pad.
TEST(ControllerInputStartup, ConfiguresConnectedControllersAndAsksForAccessOnce) {
    ScopedManualScheduler clock;
    const std::pair<InputAccess, int> table[] = {
        {InputAccess::granted, 0}, {InputAccess::denied, 1}, {InputAccess::unknown, 1}};
    for (auto [access, requests] : table) {
        FakeControllerService pads;
        FakeAppActivation app;
        pads.setAccess(access);
        pads.plugIn(FakeControllerService::xboxPad(QStringLiteral("First")));
        const int last = pads.plugIn(FakeControllerService::xboxPad(QStringLiteral("Last")));
        ControllerInput input(pads, app);
        EXPECT_TRUE(pads.monitorsBackground());
        EXPECT_EQ(pads.accessRequests(), requests);
        EXPECT_EQ(input.controllerName(), QStringLiteral("Last"));
        QStringList got;
        input.onEvent = [&](PadEvent e) { got << padEventName(e); };
        pads.tap(last, E::a);
        EXPECT_EQ(got, QStringList{"confirm"});
    }
}

// The press at the start gives the one call. After the input is destroyed, its pending repeat, a
// later tap and the unplug reach no hook.
TEST(ControllerInputLifetime, DestroyedInputIsNeverCalled) {
    ScopedManualScheduler clock;
    FakeControllerService pads;
    FakeAppActivation app;
    const int pad = pads.plugIn(FakeControllerService::xboxPad());
    int calls = 0;
    {
        ControllerInput input(pads, app);
        input.onEvent = [&](PadEvent) { ++calls; };
        pads.press(pad, E::dpadLeft);
    }
    clock.scheduler.advance(2.0);
    pads.tap(pad, E::a);
    pads.unplug(pad);
    EXPECT_EQ(calls, 1);
}

// An axis counts as held only past 0.3 in size: -0.3 does not count and -0.31 does. Unplugging
// drops whatever the pad held.
TEST(ControllerHeldInput, ButtonsAndAxesPastThreshold) {
    FakeControllerService pads;
    EXPECT_FALSE(pads.anyInputHeld());
    const int pad = pads.plugIn(FakeControllerService::xboxPad());
    EXPECT_FALSE(pads.anyInputHeld());
    pads.press(pad, E::home);
    EXPECT_TRUE(pads.anyInputHeld());
    pads.release(pad, E::home);
    pads.setAxis(pad, PadAxis::leftY, -0.3);
    EXPECT_FALSE(pads.anyInputHeld());
    pads.setAxis(pad, PadAxis::leftY, -0.31);
    EXPECT_TRUE(pads.anyInputHeld());
    pads.unplug(pad);
    EXPECT_FALSE(pads.anyInputHeld());
}

// An empty folder and a plain event3 file give unknown. A readable file under by-id ending in
// event-joystick, or a js0 file, gives granted.
TEST(InputAccessFromDevices, ReadableControllerDeviceCountsAsGranted) {
    QTemporaryDir dev;
    EXPECT_EQ(inputAccessFromDevices(dev.path()), InputAccess::unknown);
    test::writeFile(dev.filePath(QStringLiteral("event3")), "x"); // not a controller
    EXPECT_EQ(inputAccessFromDevices(dev.path()), InputAccess::unknown);
    const QString joystick = dev.filePath(QStringLiteral("by-id/usb-Microsoft_Controller-event-joystick"));
    test::writeFile(joystick, "x");
    EXPECT_EQ(inputAccessFromDevices(dev.path()), InputAccess::granted);
    test::writeFile(dev.filePath(QStringLiteral("js0")), "x");
    EXPECT_EQ(inputAccessFromDevices(dev.path()), InputAccess::granted);
}

// A joystick device file with every permission removed gives denied. Root can still read it, so
// the test is skipped for root.
TEST(InputAccessFromDevices, UnreadableControllerDevicesCountAsDenied) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    QTemporaryDir dev;
    const QString joystick = test::writeFile(dev.filePath(QStringLiteral("js0")), "x");
    QFile::setPermissions(joystick, QFileDevice::Permissions());
    EXPECT_EQ(inputAccessFromDevices(dev.path()), InputAccess::denied);
}

// ---- The guide hot key (with the fake key service) ----

class HotKeyTest : public ::testing::Test {
protected:
    FakeHotKeyService keys;
    // The fake key service stands in for HotKeyService while the fixture lives.
    test::ScopedService<HotKeyService> keysInPlace{keys};
    // hotKeyAction is static and outlives each test, so it is cleared before and after each one.
    void SetUp() override { ControllerInput::hotKeyAction() = nullptr; }
    void TearDown() override { ControllerInput::hotKeyAction() = nullptr; }
};

// Registering twice still makes one registration. Each press runs whatever action is set at that
// moment, so replacing it sends later presses to the new one.
TEST_F(HotKeyTest, RegisteredOnceAndEachPressRunsTheCurrentAction) {
    keys.press(); // nothing registered yet
    ControllerInput::registerGuideHotKey();
    keys.press(); // a press before the action is set does nothing
    int first = 0, second = 0;
    ControllerInput::hotKeyAction() = [&] { ++first; };
    ControllerInput::registerGuideHotKey(); // no second registration
    EXPECT_EQ(keys.registrations(), 1);
    keys.press();
    EXPECT_EQ(first, 1);
    ControllerInput::hotKeyAction() = [&] { ++second; }; // the last writer wins
    keys.press();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

// A failed registration leaves no key, and presses do nothing. After the failure stops, the first
// retry registers and a further call does not, so the count stays 1.
TEST_F(HotKeyTest, FailedRegistrationIsSilentAndMayBeRetried) {
    int presses = 0;
    ControllerInput::hotKeyAction() = [&] { ++presses; };
    keys.setFails(true);
    ControllerInput::registerGuideHotKey();
    EXPECT_FALSE(keys.isRegistered());
    keys.press();
    EXPECT_EQ(presses, 0);
    keys.setFails(false);
    ControllerInput::registerGuideHotKey();
    ControllerInput::registerGuideHotKey();
    keys.press();
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(keys.registrations(), 1);
}

} // namespace

namespace {
// isActive reports false both before and after the calls that would bring the program forward and
// hide the cursor.
TEST(QtAppActivation, WithoutAGuiApplicationTheProgramIsNeverActive) {
    QtAppActivation activation;
    EXPECT_FALSE(activation.isActive());
    activation.activateIgnoringOtherApps(); // nothing to bring forward; must not crash
    activation.hideCursorUntilMouseMoves();
    EXPECT_FALSE(activation.isActive());
}
} // namespace
