// The guide's menu road and its quit road over the real accessibility bus: a Qt program of the test
// suite's own stands for an emulator without a save-state shortcut (Azahar), started with its
// accessibility bridge on, on a private X server, with a private session bus and at-spi2-core's
// accessibility bus and registry. Skipped, with the reason, where the bus cannot start.

#include "GuideModelFixture.h"

#include "emulators/Emulators.h"
#include "guide/GuideQuit.h"
#include "guide/GuideStates.h"
#include "library/PlaySessions.h"
#include "platform/AtSpiAccessibility.h"
#include "support/AccessibilityBus.h"
#include "support/XvfbServer.h"

#include <QCoreApplication>
#include <csignal>

namespace quelm::test {
namespace {

class AccessibilityBusRoadTest : public GuideModelTest {
protected:
    void SetUp() override {
        if (!xvfb.name().isEmpty()) bus = std::make_unique<AccessibilityBus>(xvfb.environment());
        if (xvfb.name().isEmpty()) GTEST_SKIP() << xvfb.why();
        if (bus->sessionAddress().isEmpty()) GTEST_SKIP() << bus->why();
        QProcessEnvironment env = bus->environment(xvfb.environment());
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("HOME"), home.path());
        emulator.setProcessEnvironment(env);
        emulator.start(test::accessibleEmulatorProgram(), {home(QStringLiteral("states"))});
        ASSERT_TRUE(waitForLine(emulator, QStringLiteral("ready")));
        service = std::make_unique<AtSpiAccessibilityService>(bus->sessionAddress());
        serviceInPlace = std::make_unique<ScopedService<AccessibilityService>>(*service);
        // The program is on the bus once its menu bar can be read.
        ASSERT_TRUE(waitUntil([&] {
            const AXElementPtr app = service->applicationElement(std::int32_t(emulator.processId()));
            return app && std::holds_alternative<AXElementPtr>(app->attribute(QStringLiteral("AXMenuBar")));
        }));
    }
    void TearDown() override {
        if (emulator.state() != QProcess::NotRunning) {
            emulator.kill();
            emulator.waitForFinished();
        }
        Background::waitUntilIdle();
        serviceInPlace.reset();
        service.reset();
    }

    // Azahar's game, running in the test's program.
    RunningGame playInEmulator() {
        const QString path = home(QStringLiteral("Games/Pilotwings.3ds"));
        writeFile(path, "game");
        GameEntry game = GameEntry::make(QStringLiteral("Pilotwings"), QStringLiteral("3ds"), path);
        QList<GameEntry> games = library->games();
        games.append(game);
        library->setGames(games);
        library->save();
        const EmulatorDescriptor& azahar = *Emulators::find(EmulatorID::azahar);
        RunningApp app = std::make_shared<RunningApplication>(emulator.processId(), azahar.bundleIDs.first(),
                                                              std::nullopt, azahar.name);
        apps.ignoresTerminate.insert(app->processIdentifier());
        windows.addWindow(std::int32_t(app->processIdentifier()), QRectF(0, 0, 1920, 1080));
        apps.frontmost = app;
        windows.activateFromOutside(std::int32_t(app->processIdentifier()));
        library->sessions().startSession(game.id, app);
        return {game, app};
    }

    // Lets virtual time go by in steps, the background work and the other program answering in between,
    // until `done`.
    bool runUntil(const std::function<bool()>& done, double step = 0.05, int steps = 400) {
        for (int i = 0; i < steps; ++i) {
            if (done()) return true;
            clock.scheduler.advance(step);
            Background::waitUntilIdle();
            QCoreApplication::processEvents();
        }
        return done();
    }

    // Whether the program has said `line` (read as it comes).
    bool said(const QString& line) {
        while (emulator.canReadLine()) heard << QString::fromUtf8(emulator.readLine()).trimmed();
        emulator.waitForReadyRead(realWaitMs);
        while (emulator.canReadLine()) heard << QString::fromUtf8(emulator.readLine()).trimmed();
        return heard.contains(line);
    }

    XvfbServer xvfb;
    std::unique_ptr<AccessibilityBus> bus;
    QProcess emulator;
    std::unique_ptr<AtSpiAccessibilityService> service;
    std::unique_ptr<ScopedService<AccessibilityService>> serviceInPlace;
    QStringList heard;
    // How long `said` gives the other program to answer: a step of virtual time never outruns it.
    int realWaitMs = 20;
};

} // namespace

TEST_F(AccessibilityBusRoadTest, TheMenuRoadSavesAndTheQuitRoadPressesTheQuestionsConfirmButton) {
    const RunningGame running = playInEmulator();
    chord();
    ASSERT_TRUE(panelShown());
    EXPECT_TRUE(guide.states().canReachSaveStates()) << "the bus answers: Azahar's menu is in reach";
    EXPECT_EQ(guide.itemSubtitle(GuideItem::saveState), u"Through Azahar's menu");

    // Save state: the guide resumes the game and presses Emulation › Save State in the program's menu.
    guide.states().saveOrLoadState(true);
    ASSERT_TRUE(runUntil([&] { return said(QStringLiteral("saved 1")); }));
    EXPECT_TRUE(QFile::exists(home(QStringLiteral("states/state-1"))));
    ASSERT_TRUE(runUntil([&] { return library->game(running.game.id)->stateSavedAt.has_value(); }))
        << "Azahar keeps its states where the guide does not look: the save is recorded at once";
    EXPECT_EQ(guide.capsule().hud().text, u"State saved");

    // Quit: the polite request makes the program ask; the guide presses its confirm button.
    bool finished = false;
    guide.quitting().quit(running.app, running.game, [&] { finished = true; });
    ASSERT_TRUE(runUntil([&] { return !apps.terminated.isEmpty(); }));
    ::kill(pid_t(emulator.processId()), SIGTERM); // what the polite request does to a started program
    ASSERT_TRUE(runUntil([&] { return said(QStringLiteral("asking")); }));
    // The guide looks for the question on its own clock: the program gets as long in real time to put
    // it on the bus as the guide waits for it.
    realWaitMs = 250;
    ASSERT_TRUE(runUntil([&] { return said(QStringLiteral("confirmed")); }, 0.25, 40))
        << heard.join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(heard.contains(QStringLiteral("kept")));
    ASSERT_TRUE(emulator.waitForFinished(10000));
    apps.end(running.app);
    ASSERT_TRUE(runUntil([&] { return finished; }));
}

} // namespace quelm::test
