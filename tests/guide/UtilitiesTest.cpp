// Keys, pointer, held controller input, helper processes and the small closures.
#include "GuideFixture.h"

#include "guide/GameProcess.h"
#include "guide/GuidePlacement.h"
#include "guide/WindowControl.h"
#include "platform/Controllers.h"
#include "support/ScopedService.h"
#include "support/fakes/FakeControllers.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

using namespace quelm;

namespace {

// Process id for the game in these tests; kUtilitiesGame + 1 stands for some other application.
constexpr std::int32_t kUtilitiesGame = 5150;

// A running application of process `pid`.
RunningApp app(std::int32_t pid, std::optional<QString> bundleIdentifier = std::nullopt, QString name = {}) {
    // The third constructor argument is left empty. The optional bundle identifier and the name
    // default to empty, so a test can build several distinct objects for the same pid.
    return std::make_shared<RunningApplication>(pid, std::move(bundleIdentifier), std::nullopt, std::move(name));
}

// makeGameActive adds an 800 x 600 window for the game's process and makes it the active window,
// which postKey needs before it sends anything.
class UtilitiesTest : public test::GuideTest {
protected:
    void makeGameActive() {
        const auto n = windows.addWindow(kUtilitiesGame, QRectF(0, 0, 800, 600));
        windows.activeWindow = n;
    }
};

// Each event is positional {code, pressed, flags}: down presses the key and up releases it.
KeyEvent down(std::uint16_t c, std::uint64_t f) { return {c, true, f}; }
KeyEvent up(std::uint16_t c, std::uint64_t f) { return {c, false, f}; }

// keyStrokes presses each modifier before the key and releases them in reverse order after it. For
// Shift+Command+S it presses Shift (56), then Command (55), then S (1), all carrying both flags.
// It releases S with both flags, then Command and Shift with flags 0. The control flag rides on
// every event but never adds a key of its own.
TEST_F(UtilitiesTest, KeyStrokeOrderAndFlags) {
    const std::uint64_t cmd = Keys::commandFlag, shift = Keys::shiftFlag, ctrl = Keys::controlFlag;
    struct Case {
        const char* what;
        std::uint16_t code;
        std::uint64_t flags;
        QList<KeyEvent> events;
    } cases[] = {
        {"no flags", Keys::f1, 0, {down(122, 0), up(122, 0)}},
        {"Command+S", 1, cmd, {down(55, cmd), down(1, cmd), up(1, cmd), up(55, 0)}},
        {"Shift+Command",
         1,
         shift | cmd,
         {down(56, shift | cmd), down(55, shift | cmd), down(1, shift | cmd), up(1, shift | cmd), up(55, 0),
          up(56, 0)}},
        {"Control carries its flag but gets no stroke",
         Keys::f,
         ctrl | cmd,
         {down(55, ctrl | cmd), down(3, ctrl | cmd), up(3, ctrl | cmd), up(55, 0)}},
        {"Control alone", Keys::f, ctrl, {down(3, ctrl), up(3, ctrl)}},
    };
    // The case's label is printed with a failure, so the broken combination can be told apart.
    for (const Case& c : cases) EXPECT_EQ(GameProcess::keyStrokes(c.code, c.flags), c.events) << c.what;
}

TEST_F(UtilitiesTest, KeysGoToTheGameOnly) {
    // No active window: nothing is sent.
    windows.addWindow(kUtilitiesGame, QRectF(0, 0, 800, 600));
    // The game has a window but nothing is active yet, so postKey refuses.
    EXPECT_FALSE(GameProcess::postKey(kUtilitiesGame, Keys::f1, Keys::shiftFlag));
    // Another application in front: nothing is sent.
    windows.activeWindow = windows.addWindow(kUtilitiesGame + 1, QRectF(0, 0, 800, 600), 0, true);
    EXPECT_FALSE(GameProcess::postKey(kUtilitiesGame, Keys::f1, Keys::shiftFlag));
    EXPECT_TRUE(keyboard.events.isEmpty());

    windows.activeWindow = windows.windows.last().number;
    EXPECT_TRUE(GameProcess::postKey(kUtilitiesGame, Keys::f1, Keys::shiftFlag));
    // What postKey sends is exactly the sequence keyStrokes builds for the same code and flags.
    EXPECT_EQ(keyboard.events, GameProcess::keyStrokes(Keys::f1, Keys::shiftFlag));
    // A pid of 0 is refused even though a window is active.
    EXPECT_FALSE(GameProcess::postKey(0, Keys::f1, 0));
}

TEST_F(UtilitiesTest, AKeyThatCannotBeMadeIsSkipped) {
    makeGameActive();
    // Command has no keysym here. Its stroke is dropped, but S is still sent and still carries the
    // Command flag, and postKey reports success.
    keyboard.unmapped = {Keys::command};
    EXPECT_TRUE(GameProcess::postKey(kUtilitiesGame, 1, Keys::commandFlag)); // the modifier is skipped
    EXPECT_EQ(keyboard.events, (QList<KeyEvent>{down(1, Keys::commandFlag), up(1, Keys::commandFlag)}));
    keyboard.events.clear();
    keyboard.unmapped = {52};
    // When the main key itself cannot be made, postKey returns false. Code 52 is also absent from
    // the keysym table tested below.
    EXPECT_FALSE(GameProcess::postKey(kUtilitiesGame, 52, 0)); // the key itself: not sent
}

// Virtual key codes of the shortcut keys map to X keysyms. Letters and the comma map to their own
// character codes.
TEST_F(UtilitiesTest, KeyTableMapsTheShortcutKeys) {
    struct Case {
        std::uint16_t code;
        unsigned long keysym;
    } cases[] = {
        {122, 0xffbe /* F1 */},
        {120, 0xffbf /* F2 */},
        {99, 0xffc0 /* F3 */},
        {118, 0xffc1 /* F4 */},
        {1, 's'},
        {37, 'l'},
        {3, 'f'},
        {43, ','},
        {53, 0xff1b /* Escape */},
        {56, 0xffe1 /* Shift_L */},
        {55, 0xffe3 /* Control_L */},
        {36, 0xff0d /* Return */},
        {123, 0xff51 /* Left */},
        {126, 0xff52 /* Up */},
    };
    for (const Case& c : cases) EXPECT_EQ(keysymForVirtualKey(c.code), c.keysym) << c.code;
    // A code outside the table, whether a gap such as 52 or out of range such as 500, gives no
    // keysym.
    EXPECT_FALSE(keysymForVirtualKey(52));
    EXPECT_FALSE(keysymForVirtualKey(500));
}

TEST_F(UtilitiesTest, HeldControllerInput) {
    // A local fake controller service is put in place for this test only, and is removed when the
    // test ends.
    FakeControllerService pads;
    test::ScopedService<ControllerService> padsInPlace(pads);
    EXPECT_FALSE(GameProcess::anyControllerInputHeld()); // no controller
    const int pad = pads.plugIn(FakeControllerService::xboxPad());
    EXPECT_FALSE(GameProcess::anyControllerInputHeld());
    // An axis at 0.2 does not count as held, while -0.31 below does. The threshold therefore lies
    // between 0.2 and 0.31 in magnitude, and a negative deflection counts the same as a positive
    // one.
    pads.setAxis(pad, PadAxis::leftX, 0.2);
    EXPECT_FALSE(GameProcess::anyControllerInputHeld());
    pads.setAxis(pad, PadAxis::rightY, -0.31);
    EXPECT_TRUE(GameProcess::anyControllerInputHeld());
    pads.setAxis(pad, PadAxis::rightY, 0);
    // The right stick goes back to 0 first, so that only the second pad's trigger can make the
    // input count as held.
    const int second = pads.plugIn(FakeControllerService::xboxPad());
    pads.press(second, PadElement::leftTrigger);
    EXPECT_TRUE(GameProcess::anyControllerInputHeld());
    pads.release(second, PadElement::leftTrigger);
    // Once the trigger is released, no pad holds anything.
    EXPECT_FALSE(GameProcess::anyControllerInputHeld());
}

// The output is split into lines and each line is trimmed; a line counts only if it is an optional
// sign followed by digits that fit in 32 bits. The second argument (1) and the third (456) are
// pids to drop: 456 goes from the first case and 1 from the second. Carriage returns and the other
// separator split lines as newlines do. Invalid UTF-8 discards the whole output.
TEST_F(UtilitiesTest, ProcessIdsFromTheListersOutput) {
    struct Case {
        const char* what;
        QByteArray output;
        QList<std::int32_t> pids;
    } cases[] = {
        {"the documented example", "123\n\n 456 \nabc\n", {123}},
        {"own pid dropped, order kept", "9\n1\n77\n", {9, 77}},
        {"signs and tabs", "+12\n\t-13\t\n-\n+\n", {12, -13}},
        {"other line breaks",
         "10\r\n11\r12\xe2\x80\xa8"
         "13",
         {10, 11, 12, 13}},
        {"32-bit limits", "2147483647\n2147483648\n-2147483648\n-2147483649\n", {2147483647, -2147483647 - 1}},
        {"not digits only", "12a\n1 2\n0x10\n", {}},
        {"invalid UTF-8", "12\n\xff\xfe\n", {}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(GameProcess::processIdsFromOutput(c.output, 1, 456), c.pids) << c.what;
}

// ownProcessesNamed matches the process name exactly, not a prefix of it and not its arguments.
// Its second argument is a list of pids to leave out.
TEST_F(UtilitiesTest, HelperProcessesAreThisUsersExactlyNamedOnes) {
    QProcess sleeper;
    sleeper.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(sleeper.waitForStarted());
    // A shell that has the name among its arguments is not taken.
    QProcess shell;
    // "read line" keeps the shell waiting on its input, so it stays alive. The shell's $0 is
    // "sleep", the name being searched for.
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("read line"), QStringLiteral("sleep")});
    ASSERT_TRUE(shell.waitForStarted());
    const auto sleeperPid = static_cast<std::int32_t>(sleeper.processId());
    const auto shellPid = static_cast<std::int32_t>(shell.processId());
    // This polls until the listing reports the sleeper, so that the exact checks below run against
    // a listing that already has it.
    ASSERT_TRUE(test::waitUntil([&] {
        return GameProcess::ownProcessesNamed(QStringLiteral("sleep"), {})
            .contains(static_cast<std::int32_t>(sleeper.processId()));
    }));

    const auto found = GameProcess::ownProcessesNamed(QStringLiteral("sleep"), {});
    EXPECT_TRUE(found.contains(sleeperPid));
    EXPECT_FALSE(found.contains(shellPid));
    // A prefix of the name does not match.
    EXPECT_FALSE(GameProcess::ownProcessesNamed(QStringLiteral("slee"), {}).contains(sleeperPid));
    // A pid on the exclusion list is left out even when its name matches.
    EXPECT_FALSE(GameProcess::ownProcessesNamed(QStringLiteral("sleep"), {sleeperPid}).contains(sleeperPid));

    // Only OpenEmu has helpers.
    EXPECT_TRUE(GameProcess::openEmuHelperPIDs(app(sleeperPid, QStringLiteral("org.example.emu"))).isEmpty());
    EXPECT_TRUE(GameProcess::openEmuHelperPIDs(app(sleeperPid, openEmuBundleIdentifier)).isEmpty());

    // The termination closure asks the application to quit.
    terminateAction(sleeperPid)();
    // The sleeper was ended by a signal, which QProcess reports as CrashExit.
    EXPECT_TRUE(sleeper.waitForFinished(5000));
    EXPECT_EQ(sleeper.exitStatus(), QProcess::CrashExit); // ended by the signal
    shell.kill();
    shell.waitForFinished();
    terminateAction(0)(); // never a process group
    // Asked with the test's own pid, the closure must leave the test process running.
    terminateAction(static_cast<std::int32_t>(QCoreApplication::applicationPid()))();
}

// hideCursorOverGame hides the pointer and installs one mouse monitor; a second call does neither
// again. A mouse move restores the pointer and removes the monitor. After that, a further move and
// a showCursor call add only the single "show pointer" entry checked at the end.
TEST_F(UtilitiesTest, PointerHideAndShowStayBalanced) {
    GuideOverlay guide;
    guide.capsule().showCursor(); // never hidden: nothing happens
    EXPECT_TRUE(windows.operations.isEmpty());

    guide.capsule().hideCursorOverGame();
    guide.capsule().hideCursorOverGame(); // once
    EXPECT_TRUE(guide.capsule().cursorHiddenOverGame());
    EXPECT_TRUE(guide.capsule().cursorMonitor().has_value());
    EXPECT_EQ(windows.operations, QStringList{QStringLiteral("hide pointer")});
    EXPECT_EQ(windows.monitors.size(), 1u);

    windows.moveMouse(); // the monitor gives the pointer back and removes itself
    EXPECT_FALSE(guide.capsule().cursorHiddenOverGame());
    EXPECT_FALSE(guide.capsule().cursorMonitor().has_value());
    EXPECT_TRUE(windows.monitors.empty());
    EXPECT_FALSE(windows.pointerHidden);
    windows.moveMouse();
    guide.capsule().showCursor();
    EXPECT_EQ(windows.operations, (QStringList{QStringLiteral("hide pointer"), QStringLiteral("show pointer")}));
}

TEST_F(UtilitiesTest, AGuideThatGoesGivesThePointerBack) {
    {
        GuideOverlay guide;
        guide.capsule().hideCursorOverGame();
        EXPECT_EQ(windows.monitors.size(), 1u);
    }
    EXPECT_TRUE(windows.monitors.empty()) << "no monitor calls a guide that is gone";
    EXPECT_FALSE(windows.pointerHidden);
}

// forgetPlacingApp clears placingApp only when the argument has the same process id. A different
// pid or nullptr leaves it as it is, and a separate object with the same pid is enough to clear
// it.
TEST_F(UtilitiesTest, ForgetPlacingAppOnlyForTheSameApp) {
    GuideOverlay guide;
    guide.placement().placingApp = app(kUtilitiesGame, std::nullopt, QStringLiteral("Emu"));
    guide.placement().forgetPlacingApp(app(kUtilitiesGame + 1));
    EXPECT_TRUE(guide.placement().placingApp != nullptr);
    guide.placement().forgetPlacingApp(nullptr);
    EXPECT_TRUE(guide.placement().placingApp != nullptr);
    guide.placement().forgetPlacingApp(app(kUtilitiesGame)); // another object for the same process
    EXPECT_EQ(guide.placement().placingApp, nullptr);
}

// Something with the panel's show, raise and hide.
class Panel : public QObject {
public:
    // The calls are recorded in order, so the test can check show before raise, and hide.
    QStringList calls;
    void show() { calls << QStringLiteral("show"); }
    void raise() { calls << QStringLiteral("raise"); }
    void hide() { calls << QStringLiteral("hide"); }
};

// orderFrontAction shows and then raises the panel, and orderOutAction hides it. Called again
// after the panel is deleted, both closures must do nothing.
TEST_F(UtilitiesTest, PanelClosuresDoNothingOnceThePanelIsGone) {
    auto* panel = new Panel;
    const auto front = orderFrontAction(panel);
    const auto out = orderOutAction(panel);
    front();
    out();
    EXPECT_EQ(panel->calls, (QStringList{QStringLiteral("show"), QStringLiteral("raise"), QStringLiteral("hide")}));
    delete panel;
    front();
    out();
}

// describe formats sizes and rects with at least one decimal place. describeNumber keeps a
// fraction as it is, as 0.1 shows.
TEST(GuideDescriptions, NumbersHaveAtLeastOneDecimal) {
    EXPECT_EQ(describe(QSizeF(800, 600)), QStringLiteral("(800.0, 600.0)"));
    EXPECT_EQ(describe(QRectF(1440, -20.5, 1920, 1080)), QStringLiteral("(1440.0, -20.5, 1920.0, 1080.0)"));
    EXPECT_EQ(describeNumber(0.1), QStringLiteral("0.1"));
}

} // namespace
