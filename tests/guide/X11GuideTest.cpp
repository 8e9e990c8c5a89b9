// The toolkit against a real X server: a private Xvfb with two monitors side by side, openbox as the
// window manager, and a child process's window found by its process id, moved to the second monitor,
// made full screen and sent keys. Skips when Xvfb or openbox is missing.
#include "guide/GameProcess.h"
#include "guide/GameWindows.h"
#include "guide/GuideOverlay.h"
#include "guide/PlacementLog.h"
#include "guide/TwoMonitorServer.h"
#include "guide/WindowControl.h"
#include "platform/BlockingWaiter.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/fakes/ScopedWaitRecorder.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

#include <X11/Xlib.h>

using namespace quelm;

namespace {

using test::kLeft;
using test::kRight;
using XServer = test::TwoMonitorServer;

// One test window in a child process.
class TestWindow {
public:
    TestWindow(const XServer& server, QRect geometry) {
        process_.setProcessEnvironment(server.environment());
        process_.setProgram(test::testWindowProgram());
        process_.setArguments({QString::number(geometry.x()), QString::number(geometry.y()),
                               QString::number(geometry.width()), QString::number(geometry.height())});
        process_.start(QIODevice::ReadOnly);
    }
    ~TestWindow() {
        process_.kill();
        process_.waitForFinished();
    }
    bool ready() {
        const auto line = waitForLine(QStringLiteral("ready "));
        if (line) window_ = line->mid(6).toULong();
        return line.has_value();
    }
    // The X input focus is on this window (the window manager may announce an activation before the
    // focus has moved).
    bool hasInputFocus(const XServer& server) const {
        Display* d = XOpenDisplay(server.name().toLocal8Bit().constData());
        if (!d) return false;
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(d, &focus, &revert);
        XCloseDisplay(d);
        return window_ != 0 && focus == window_;
    }
    std::int32_t pid() const { return static_cast<std::int32_t>(process_.processId()); }
    // The window itself has been told that it has the input focus, and not told since that it lost it
    // (reads what the window said so far).
    bool toldItHasFocus() {
        while (process_.canReadLine()) note(QString::fromUtf8(process_.readLine()).trimmed());
        return focused_;
    }
    // The next output line beginning with `prefix`, waiting at most a few seconds.
    std::optional<QString> waitForLine(const QString& prefix, int timeoutMs = 20000) {
        std::optional<QString> found;
        test::waitUntil(
            [&] {
                while (process_.canReadLine()) {
                    const QString line = QString::fromUtf8(process_.readLine()).trimmed();
                    note(line);
                    if (line.startsWith(prefix)) {
                        found = line;
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return found;
    }

private:
    void note(const QString& line) {
        if (line == QLatin1String("focus in")) focused_ = true;
        if (line == QLatin1String("focus out")) focused_ = false;
    }

    QProcess process_;
    unsigned long window_ = 0;
    bool focused_ = false;
};

class X11GuideTest : public test::HomeTest {
protected:
    static void SetUpTestSuite() { server = new XServer(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    static XServer* server;

    std::unique_ptr<X11WindowSystem> windows;
    std::unique_ptr<X11KeyboardService> keyboard;
    std::optional<test::ScopedService<WindowSystem>> windowsInPlace;
    std::optional<test::ScopedService<KeyboardService>> keyboardInPlace;

    void SetUp() override {
        if (server->name().isEmpty()) GTEST_SKIP() << server->why();
        windows = std::make_unique<X11WindowSystem>(server->name());
        keyboard = std::make_unique<X11KeyboardService>(server->name());
        ASSERT_TRUE(windows->isConnected());
        windowsInPlace.emplace(*windows);
        keyboardInPlace.emplace(*keyboard);
    }

    // Hands the activation to `window` once and waits until the window manager has made it the active
    // window with the input focus, and the window has received the focus event: keys sent before that
    // may still go to the window that had the focus. (Asking again on every look floods the window
    // manager, which then falls seconds behind.)
    bool activate(TestWindow& window) const {
        handOverActivation(window.pid());
        return test::waitUntil([&] {
            return windows->activeProcess() == window.pid() && window.hasInputFocus(*server) && window.toldItHasFocus();
        });
    }

    // The window manager has taken on the window of `pid`: it is in both of its client lists (the
    // manager publishes the stacking order and the plain list one after the other).
    bool managed(std::int32_t pid) const {
        return GameWindows::gameWindowInfo(pid).has_value() && !windows->applicationWindows(pid).isEmpty();
    }
};

XServer* X11GuideTest::server = nullptr;

TEST_F(X11GuideTest, TheProgramSeesTwoScreens) {
    EXPECT_EQ(windows->activeDisplays(), (QList<QRectF>{kLeft, kRight}));
    const QList<ScreenInfo> screens = ScreenService::shared().screens();
    ASSERT_EQ(screens.size(), 2);
    EXPECT_EQ(screens[0].bounds, kLeft);
    EXPECT_EQ(screens[1].bounds, kRight);
    EXPECT_EQ(windows->mainDisplayBounds(), kLeft);
}

TEST_F(X11GuideTest, AChildsWindowIsFoundMovedToTheSecondScreenAndMadeFullScreen) {
    TestWindow child(*server, QRect(40, 40, 300, 200));
    ASSERT_TRUE(child.ready());
    const std::int32_t pid = child.pid();
    ASSERT_TRUE(test::waitUntil([&] { return managed(pid); }));

    const auto info = GameWindows::gameWindowInfo(pid);
    EXPECT_TRUE(kLeft.contains(info->bounds.center()));
    EXPECT_TRUE(GameWindows::windowNumbers(pid).contains(info->number));
    ASSERT_TRUE(GameWindows::gameScreen(pid));
    EXPECT_EQ(GameWindows::gameScreen(pid)->bounds, kLeft);
    EXPECT_EQ(WindowControl::largestWindowElement(pid), info->number);

    const auto before = WindowControl::gameWindowState(pid, kRight);
    ASSERT_TRUE(before);
    EXPECT_FALSE(before->onTarget);
    EXPECT_FALSE(before->fullScreen);

    placementLog(
        QStringLiteral("start Quelm test window pid %1 target %2 wantFull true").arg(pid).arg(describe(kRight)));
    placementLog(QStringLiteral("move window %1 to %2").arg(describe(before->size), describe(kRight)));
    {
        ScopedWaitRecorder noSleeping; // the window manager takes the requests in order
        WindowControl::moveWindowToScreen(pid, kRight, true);
        EXPECT_EQ(noSleeping.waits(), QList<double>{0.6});
    }
    const bool placed = test::waitUntil([&] {
        const auto state = WindowControl::gameWindowState(pid, kRight);
        const auto now = GameWindows::gameWindowInfo(pid);
        return state && state->onTarget && state->fullScreen && now && now->bounds == kRight;
    });
    EXPECT_TRUE(placed) << describe(GameWindows::gameWindowInfo(pid).value_or(GameWindowInfo{}).bounds).toStdString();
    placementLog(QStringLiteral("Quelm test window look 1: %1")
                     .arg(placed ? QStringLiteral("placed") : QStringLiteral("gave up")));

    EXPECT_EQ(windows->isFullScreen(info->number), true);
    EXPECT_EQ(GameWindows::gameScreen(pid)->bounds, kRight);
    EXPECT_EQ(GameWindows::gameWindowInfo(pid)->number, info->number);

    // The log holds the matching lines, each with its time text first.
    const QStringList lines =
        QString::fromUtf8(test::readFile(placementLogPath())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    const QString time = QStringLiteral("^\\S[^ ]*( \\S+)?  ");
    EXPECT_TRUE(
        QRegularExpression(time + QStringLiteral("start Quelm test window pid %1 target \\(640\\.0, 0\\.0, 800\\.0, "
                                                 "600\\.0\\) wantFull true$")
                                      .arg(pid))
            .match(lines[0])
            .hasMatch())
        << lines[0].toStdString();
    EXPECT_TRUE(
        QRegularExpression(time + QStringLiteral("move window \\(%1, %2\\) to \\(640\\.0, 0\\.0, 800\\.0, 600\\.0\\)$")
                                      .arg(describeNumber(before->size.width()), describeNumber(before->size.height())))
            .match(lines[1])
            .hasMatch())
        << lines[1].toStdString();
    EXPECT_TRUE(
        QRegularExpression(time + QStringLiteral("Quelm test window look 1: placed$")).match(lines[2]).hasMatch())
        << lines[2].toStdString();

    // Leaving full screen on the way back to the first screen, and full screen again there.
    {
        ScopedWaitRecorder noSleeping;
        WindowControl::moveWindowToScreen(pid, kLeft, false);
        EXPECT_EQ(noSleeping.waits(), (QList<double>{1.2, 0.6}));
    }
    EXPECT_TRUE(test::waitUntil([&] {
        const auto now = GameWindows::gameWindowInfo(pid);
        return now && now->bounds == kLeft && windows->isFullScreen(info->number) == true;
    }));
}

TEST_F(X11GuideTest, KeysReachTheGameOnlyWhileItIsActive) {
    TestWindow game(*server, QRect(60, 60, 300, 200));
    TestWindow other(*server, QRect(700, 60, 300, 200));
    ASSERT_TRUE(game.ready());
    ASSERT_TRUE(other.ready());
    ASSERT_TRUE(test::waitUntil([&] { return managed(game.pid()) && managed(other.pid()); }));

    // The window manager focuses each window it manages and takes one request at a time: once it has
    // honoured an activation of each window it is done with both, and only the hand-overs here move
    // the focus.
    ASSERT_TRUE(activate(other));
    ASSERT_TRUE(activate(game));
    EXPECT_TRUE(GameProcess::postKey(game.pid(), Keys::f1, Keys::shiftFlag));
    // As a person types it (programs that look at the keyboard's state now and then see nothing else):
    // Shift first, F1 a moment later with Shift held, and F1 held a moment before it is let go.
    const auto serverTime = [](const std::optional<QString>& line) {
        return line ? line->section(QLatin1Char(' '), -1).toULongLong() : 0;
    };
    const auto shift = game.waitForLine(QStringLiteral("key Shift_L"));
    const auto line = game.waitForLine(QStringLiteral("key F1"));
    const auto release = game.waitForLine(QStringLiteral("release F1"));
    ASSERT_TRUE(shift && line && release);
    EXPECT_TRUE(line->contains(QStringLiteral(" state 1 "))) << line->toStdString(); // with Shift held
    EXPECT_GE(serverTime(line) - serverTime(shift), X11KeyboardService::kModifierLeadMilliseconds);
    EXPECT_GE(serverTime(release) - serverTime(line), X11KeyboardService::kKeyHoldMilliseconds);

    ASSERT_TRUE(activate(other));
    EXPECT_TRUE(handOverActivationChecked(other.pid()));
    EXPECT_FALSE(GameProcess::postKey(game.pid(), Keys::f3, 0));
    EXPECT_FALSE(game.waitForLine(QStringLiteral("key F3"), 500));
    EXPECT_FALSE(other.waitForLine(QStringLiteral("key F3"), 500));
}

// One of our own windows, made with Xlib (the tests' toolkit has no windows of the system): managed by
// the window manager, or without it (override-redirect) like the guide's capsules.
class OwnWindow {
public:
    OwnWindow(const XServer& server, QRect area, bool overrideRedirect) {
        d_ = XOpenDisplay(server.name().toLocal8Bit().constData());
        XSetWindowAttributes attributes{};
        attributes.override_redirect = overrideRedirect ? True : False;
        attributes.background_pixel = BlackPixel(d_, DefaultScreen(d_));
        window_ = XCreateWindow(d_, DefaultRootWindow(d_), area.x(), area.y(), unsigned(area.width()),
                                unsigned(area.height()), 0, CopyFromParent, InputOutput, CopyFromParent,
                                CWOverrideRedirect | CWBackPixel, &attributes);
        XMapWindow(d_, window_);
        XSync(d_, False);
    }
    ~OwnWindow() {
        XDestroyWindow(d_, window_);
        XCloseDisplay(d_);
    }
    std::uint32_t number() const { return std::uint32_t(window_); }
    bool viewable() const {
        XWindowAttributes a{};
        return XGetWindowAttributes(d_, window_, &a) && a.map_state == IsViewable;
    }

private:
    Display* d_ = nullptr;
    Window window_ = 0;
};

TEST_F(X11GuideTest, OurWindowsKeptInFrontStayAboveAFullScreenGameThatComesForwardAgain) {
    TestWindow game(*server, QRect(40, 40, 520, 320));
    ASSERT_TRUE(game.ready());
    ASSERT_TRUE(test::waitUntil([&] { return managed(game.pid()); }));
    const std::uint32_t gameWindow = windows->applicationWindows(game.pid()).first();
    ASSERT_TRUE(windows->setFullScreen(gameWindow, true));
    ASSERT_TRUE(activate(game));
    ASSERT_TRUE(test::waitUntil([&] { return windows->isFullScreen(gameWindow) == true; }));

    // The panel (managed, with the keyboard) and a capsule (no manager, no keyboard) over it.
    OwnWindow panel(*server, QRect(0, 0, 640, 480), false);
    OwnWindow capsule(*server, QRect(100, 380, 380, 70), true);
    ASSERT_TRUE(test::waitUntil([&] { return panel.viewable() && capsule.viewable(); }));
    windows->keepInFront(panel.number(), true);
    windows->keepInFront(capsule.number(), false);
    const auto settled = [&] {
        return windows->isInFront(panel.number()) == true && windows->hasKeyboard(panel.number()) == true &&
               windows->isInFront(capsule.number()) == true;
    };
    EXPECT_TRUE(test::waitUntil(settled)) << "the game's full-screen window stays above ours";

    // The game comes forward by itself, as an emulator does when it enters full screen: ours follow.
    windows->setFullScreen(gameWindow, false);
    windows->setFullScreen(gameWindow, true);
    windows->raise(gameWindow);
    windows->focus(gameWindow);
    EXPECT_TRUE(test::waitUntil(settled)) << "ours were left under the game";

    // Once let go, they are windows like the others: the game may come above them.
    windows->releaseFromFront(panel.number());
    windows->releaseFromFront(capsule.number());
    ASSERT_TRUE(activate(game));
    EXPECT_TRUE(test::waitUntil([&] { return windows->isInFront(panel.number()) == false; }));
}

TEST_F(X11GuideTest, PointerWarpsAndHides) {
    EXPECT_TRUE(windows->warpPointer(QPointF(900, 300)));
    EXPECT_EQ(windows->pointerLocation(), QPointF(900, 300));
    EXPECT_TRUE(windows->hidePointer());
    EXPECT_TRUE(windows->showPointer());
}

TEST(X11GuideNoDisplay, EveryServiceAnswersAbsent) {
    X11WindowSystem windows(QStringLiteral(":65001"));
    EXPECT_FALSE(windows.isConnected());
    EXPECT_FALSE(windows.windowList(windowListAll));
    EXPECT_TRUE(windows.activeDisplays().isEmpty());
    EXPECT_TRUE(windows.applicationWindows(1).isEmpty());
    EXPECT_FALSE(windows.activeProcess());
    EXPECT_FALSE(windows.setFullScreen(1, true));
    EXPECT_FALSE(windows.pointerLocation());
    EXPECT_FALSE(windows.hidePointer());
    EXPECT_FALSE(windows.addMouseMonitor([] {}));
    X11KeyboardService keyboard(QStringLiteral(":65001"));
    EXPECT_FALSE(keyboard.post({Keys::f1, true, 0}));

    test::ScopedService<WindowSystem> windowsInPlace(windows);
    EXPECT_FALSE(GameWindows::gameWindowInfo(1));
    EXPECT_FALSE(WindowControl::gameWindowState(1, std::nullopt));
    EXPECT_FALSE(GameProcess::postKey(1, Keys::f1, 0));
    WindowControl::moveWindowToScreen(1, kRight, true);
}

} // namespace
