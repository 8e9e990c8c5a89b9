// The accessibility service over the real accessibility bus: a private session bus with at-spi2-core's
// bus and registry, a private X server, and a Qt program of the test suite's own started with its bridge
// on. Skipped, with the reason, where the bus cannot start.

#include "platform/AtSpiAccessibility.h"
#include "platform/AccessibilityAttributes.h"
#include "support/AccessibilityBus.h"
#include "support/TestSupport.h"
#include "support/XvfbServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>

namespace quelm {
namespace {

// Attribute names are given as Latin-1 literals; an absent text attribute reads back null, which
// the menu check relies on.
QString text(const AXElementPtr& element, const char* name) {
    return axTextAttribute(element, QString::fromLatin1(name));
}

// Children in the order the service reports them; child() and the dialog walk take the first match
// in that order.
QList<AXElementPtr> children(const AXElementPtr& element) {
    return axElementsAttribute(element, QStringLiteral("AXChildren"));
}

// The first child titled `title`.
AXElementPtr child(const AXElementPtr& element, const QString& title) {
    // Linear scan; with duplicate titles the earliest child wins, and nullptr comes back when none
    // matches.
    for (const AXElementPtr& c : children(element))
        if (text(c, "AXTitle") == title) return c;
    return nullptr;
}

bool enabled(const AXElementPtr& element) {
    const AXValue value = element->attribute(QStringLiteral("AXEnabled"));
    // Anything that is not a bool, including a missing attribute, counts as disabled.
    return std::holds_alternative<bool>(value) && std::get<bool>(value);
}

class AtSpiAccessibilityTest : public test::HomeTest {
protected:
    // The bus is created only when the X server has a name, and both skips come before any use of
    // bus, so bus is never dereferenced while null.
    void SetUp() override {
        if (!xvfb.name().isEmpty()) bus = std::make_unique<test::AccessibilityBus>(xvfb.environment());
        if (xvfb.name().isEmpty()) GTEST_SKIP() << xvfb.why();
        if (bus->sessionAddress().isEmpty()) GTEST_SKIP() << bus->why();
        QProcessEnvironment env = bus->environment(xvfb.environment());
        // Turns on Qt's accessibility bridge with no assistive technology asking for it, and pins
        // the X11 platform so the child draws on the private X server.
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("HOME"), home.path());
        emulator.setProcessEnvironment(env);
        // The states folder is the emulator's one argument; the pressing test later looks there
        // for state-1.
        emulator.start(test::accessibleEmulatorProgram(), {home(QStringLiteral("states"))});
        // The service is created only after the emulator prints ready, so its first lookups
        // already find a running process.
        ASSERT_TRUE(test::waitForLine(emulator, QStringLiteral("ready")));
        service = std::make_unique<AtSpiAccessibilityService>(bus->sessionAddress());
    }
    // A skipped SetUp leaves the process NotRunning, so the kill is passed over; the service is
    // dropped after the child is gone.
    void TearDown() override {
        if (emulator.state() != QProcess::NotRunning) {
            emulator.kill();
            emulator.waitForFinished();
        }
        service.reset();
    }

    // The emulator's application once its bridge has joined the bus and shows its menu bar.
    AXElementPtr application() {
        AXElementPtr app;
        // The application can be listed before its bridge has published the menu bar, so both are
        // required. If the wait runs out, the last lookup, possibly null, is returned and callers
        // assert on it.
        test::waitUntil([&] {
            app = service->applicationElement(std::int32_t(emulator.processId()));
            return app && axElementAttribute(app, QStringLiteral("AXMenuBar"));
        });
        return app;
    }

    // Members are destroyed in reverse order: service and emulator go before the bus, and the bus
    // before the X server.
    test::XvfbServer xvfb;
    std::unique_ptr<test::AccessibilityBus> bus;
    QProcess emulator;
    std::unique_ptr<AtSpiAccessibilityService> service;
};

// Walks application, menu bar, the Emulation item, its single menu and that menu's items, then
// presses items and watches the emulator's output for the command it ran.
TEST_F(AtSpiAccessibilityTest, MenusReadAndPressLikeAMenuBar) {
    EXPECT_TRUE(service->isProcessTrusted());
    const AXElementPtr app = application();
    ASSERT_TRUE(app);
    EXPECT_EQ(text(app, "AXRole"), u"AXApplication");
    const AXElementPtr bar = axElementAttribute(app, QStringLiteral("AXMenuBar"));
    ASSERT_TRUE(bar);
    EXPECT_EQ(text(bar, "AXRole"), u"AXMenuBar");

    // The menu bar's items open menus, whose items are the commands (mnemonics left out of the titles).
    const AXElementPtr emulation = child(bar, QStringLiteral("Emulation"));
    ASSERT_TRUE(emulation);
    EXPECT_EQ(text(emulation, "AXRole"), u"AXMenuBarItem");
    const QList<AXElementPtr> menus = children(emulation);
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(text(menus.first(), "AXRole"), u"AXMenu");
    EXPECT_TRUE(text(menus.first(), "AXTitle").isNull()) << "a menu has no title of its own";
    const AXElementPtr save = child(menus.first(), QStringLiteral("Save State"));
    ASSERT_TRUE(save);
    EXPECT_EQ(text(save, "AXRole"), u"AXMenuItem");
    EXPECT_TRUE(enabled(save));
    EXPECT_TRUE(children(save).isEmpty());

    // A submenu: its item holds a menu of slots, the first one disabled.
    const AXElementPtr quick = child(menus.first(), QStringLiteral("Quick Save"));
    ASSERT_TRUE(quick);
    const QList<AXElementPtr> quickMenu = children(quick);
    ASSERT_EQ(quickMenu.size(), 1);
    // Three slots under the submenu's one menu: slot 0 is disabled, and slot 2 is pressed below,
    // which the emulator reports as slot 2.
    const QList<AXElementPtr> slots = children(quickMenu.first());
    ASSERT_EQ(slots.size(), 3);
    EXPECT_FALSE(enabled(slots[0]));
    EXPECT_TRUE(enabled(slots[1]));

    // Pressing runs the command in the other program.
    ASSERT_TRUE(save->performAction(QStringLiteral("AXPress")));
    // The output line and the state-1 file together show that the press ran Save State in the
    // other process.
    EXPECT_TRUE(test::waitForLine(emulator, QStringLiteral("saved 1")));
    EXPECT_TRUE(QFile::exists(home(QStringLiteral("states/state-1"))));
    ASSERT_TRUE(slots[2]->performAction(QStringLiteral("AXPress")));
    EXPECT_TRUE(test::waitForLine(emulator, QStringLiteral("slot 2")));
    // An action other than AXPress returns false.
    EXPECT_FALSE(save->performAction(QStringLiteral("AXRaise"))) << "only presses are offered";
}

// SIGTERM makes the emulator ask before quitting; the question is found as a dialog among the
// windows, and pressing Yes must end the program.
TEST_F(AtSpiAccessibilityTest, TheClosingQuestionIsADialogWhoseButtonsPress) {
    const AXElementPtr app = application();
    ASSERT_TRUE(app);
    const QList<AXElementPtr> before = axElementsAttribute(app, QStringLiteral("AXWindows"));
    ASSERT_EQ(before.size(), 1);
    EXPECT_EQ(text(before.first(), "AXSubrole"), u"AXStandardWindow");
    const AXValue size = before.first()->attribute(QStringLiteral("AXSize"));
    ASSERT_TRUE(std::holds_alternative<QSizeF>(size));
    // A standard window at least 640 by 480, read as a QSizeF.
    EXPECT_GE(std::get<QSizeF>(size).width(), 640);
    EXPECT_GE(std::get<QSizeF>(size).height(), 480);

    ::kill(pid_t(emulator.processId()), SIGTERM);
    // asking is printed when the question is raised, but it may not lead the window list yet,
    // hence the poll below.
    ASSERT_TRUE(test::waitForLine(emulator, QStringLiteral("asking")));
    // The question is in front: it leads the windows once the server has given it the focus (it is
    // listed, shown, a moment before it is active).
    AXElementPtr dialog;
    ASSERT_TRUE(test::waitUntil([&] {
        const QList<AXElementPtr> windows = axElementsAttribute(app, QStringLiteral("AXWindows"));
        if (!windows.isEmpty() && text(windows.first(), "AXSubrole") == u"AXDialog") dialog = windows.first();
        return dialog != nullptr;
    })) << "the question leads the windows";
    QStringList buttons;
    AXElementPtr yes;
    // Recursive search of the dialog's tree for buttons, stopped below depth 8; every button title
    // is collected, and the last one titled Yes is kept.
    std::function<void(const AXElementPtr&, int)> walk = [&](const AXElementPtr& element, int depth) {
        if (depth > 8) return;
        for (const AXElementPtr& c : children(element)) {
            if (text(c, "AXRole") == u"AXButton") {
                buttons << text(c, "AXTitle");
                if (text(c, "AXTitle") == u"Yes") yes = c;
            }
            walk(c, depth + 1);
        }
    };
    walk(dialog, 0);
    EXPECT_TRUE(buttons.contains(QStringLiteral("Yes")) && buttons.contains(QStringLiteral("No")))
        << buttons.join(QLatin1Char(',')).toStdString();
    ASSERT_TRUE(yes);
    EXPECT_TRUE(yes->performAction(QStringLiteral("AXPress")));
    EXPECT_TRUE(test::waitForLine(emulator, QStringLiteral("confirmed")));
    // Pressing Yes lets the program exit; it gets 10 seconds.
    EXPECT_TRUE(emulator.waitForFinished(10000));
}

// No X server or emulator: the service points at a socket path that does not exist.
// setMessagingTimeout still accepts the system-wide element but refuses a null one.
TEST(AtSpiAccessibility, ABusThatCannotBeReachedIsNotTrustedAndHasNoElements) {
    AtSpiAccessibilityService service(QStringLiteral("unix:path=/nonexistent/session-bus"));
    EXPECT_FALSE(service.isProcessTrusted(true));
    EXPECT_EQ(service.applicationElement(std::int32_t(::getpid())), nullptr);
    EXPECT_TRUE(service.setMessagingTimeout(service.systemWideElement(), 0.5));
    EXPECT_FALSE(service.setMessagingTimeout(nullptr, 0.5));
}

} // namespace
} // namespace quelm
