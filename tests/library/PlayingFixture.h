#pragma once

// A library store wired to fakes of the emulator launcher, the guide, the running applications and the
// other platform services, on the manual clock.

#include "library/EmulatorHooks.h"
#include "library/LaunchGuide.h"
#include "library/LibraryLaunch.h"
#include "library/LibraryStore.h"
#include "platform/Background.h"
#include "platform/CloudFiles.h"
#include "platform/FileNameSearch.h"
#include "platform/OpenPanel.h"
#include "platform/RunningApplications.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "support/HomeLibrary.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/fakes/FakeCloudFiles.h"
#include "support/fakes/FakeFileNameSearch.h"
#include "support/fakes/FakeOpenPanel.h"
#include "support/fakes/FakeRunningApplications.h"
#include "support/fakes/FakeScreens.h"
#include "support/fakes/ManualScheduler.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace quelm::test {

class FakeGuide final : public LaunchGuide {
public:
    struct Placement {
        RunningApp app;
        bool fullScreenWanted;
        bool alreadyFullScreen;
        bool curtain;
    };
    void thaw(qint64 pid, bool waitForRelease, std::function<void()> then) override {
        thaws.append({pid, waitForRelease});
        if (then) then();
    }
    void place(const RunningApp& app, bool fs, bool already, bool curtain) override {
        placements.append({app, fs, already, curtain});
    }
    void watchLaunch(const RunningApp& app) override { stateLoads.append(app); }
    bool hasGameWindow(qint64 pid) override {
        ++windowPolls;
        return windows.contains(pid);
    }
    // A window of `emulatorAlone` shows the emulator's own screen, not the game.
    bool showsGame(const RunningApp& app) override {
        return app && hasGameWindow(app->processIdentifier()) && !emulatorAlone.contains(app->processIdentifier());
    }
    bool seesWindows() override { return windowsSeen; }
    void gameLaunched(const RunningApp& app, std::optional<QUuid> id) override { launched.append({app, id}); }
    void moveMouseToAppScreen() override { ++mouseMoves; }
    void raiseMainWindow(qint64) override { ++raises; }

    QList<std::pair<qint64, bool>> thaws; // the game thawed, and whether the thaw waited for the pad
    QList<Placement> placements;
    QList<RunningApp> stateLoads;
    QSet<qint64> windows;
    QSet<qint64> emulatorAlone;
    bool windowsSeen = false; // as without a window system: a start counts as played at once
    int windowPolls = 0;
    QList<std::pair<RunningApp, std::optional<QUuid>>> launched;
    int mouseMoves = 0;
    std::atomic<int> raises{0};
};

// The sessions the store announced as ended.
struct EndedSessions {
    QList<std::pair<QString, double>> ended;
};

// The launcher's answers, set by each test.
struct FakeLauncher {
    QHash<QString, FoundEmulator> installed; // by console id
    QHash<QString, QString> problems; // by emulator id
    QHash<QString, QStringList> stateFolders; // by emulator id
    QHash<QString, QStringList> fullScreenArgs; // by emulator id
    QHash<qint64, QString> emulatorOfPid;
    // The emulators that set the controller up themselves (absent: the user maps it once by hand), and
    // those whose save states the guide cannot reach, as the launcher answers for them.
    QHash<QString, bool> automaticSetup{{QStringLiteral("pcsx2"), true}, {QStringLiteral("duckstation"), true}};
    QSet<QString> statesOutsideGuide{QStringLiteral("ppsspp")};
    std::optional<QString> error;
    QList<EmulatorLaunchRequest> requests;
    QList<EmulatorLaunchCompletion> completions;

    EmulatorHooks services() {
        EmulatorHooks s;
        s.installedEmulator = [this](const Console& c) -> std::optional<FoundEmulator> {
            const auto it = installed.constFind(c.id);
            if (it == installed.constEnd()) return std::nullopt;
            return *it;
        };
        s.setupProblem = [this](const QString& id, const Console&) -> std::optional<QString> {
            const auto it = problems.constFind(id);
            if (it == problems.constEnd()) return std::nullopt;
            return *it;
        };
        s.saveStateFolders = [this](const QString& id, const QString&) { return stateFolders.value(id); };
        s.fullScreenArguments = [this](const QString& id) { return fullScreenArgs.value(id); };
        s.automaticSetup = [this](const QString& id) -> std::optional<bool> {
            const auto it = automaticSetup.constFind(id);
            if (it == automaticSetup.constEnd()) return std::nullopt;
            return *it;
        };
        s.guideHandlesStates = [this](const QString& id) { return !statesOutsideGuide.contains(id); };
        s.emulatorID = [this](const RunningApp& app) -> std::optional<QString> {
            const auto it = emulatorOfPid.constFind(app->processIdentifier());
            if (it == emulatorOfPid.constEnd()) return std::nullopt;
            return *it;
        };
        s.launch = [this](const EmulatorLaunchRequest& r, EmulatorLaunchCompletion done) -> std::optional<QString> {
            requests.append(r);
            if (error) return error;
            completions.append(std::move(done));
            return std::nullopt;
        };
        return s;
    }
};

inline FoundEmulator emulator(const QString& id, const QString& name) {
    return {id, name, QStringLiteral("/Applications/") + name + QStringLiteral(".app")};
}

// Runs the work queued for the main thread (the launcher's completion hops there).
inline void drainMainQueue() {
    QCoreApplication::sendPostedEvents(nullptr, 0);
    QCoreApplication::processEvents();
}

class PlayingTest : public HomeTest {
public:
    PlayingTest() {
        screens.setScreens({QRectF(0, 0, 1920, 1080)}); // one screen
    }
    ~PlayingTest() override {
        // Nothing started by the store may outlive the fakes it reaches.
        Background::waitUntilIdle();
        store.reset();
    }

    // Makes the store over `games` (saved to its file), wired to the fake launcher and guide, and waits
    // for its start-up work.
    LibraryStore& makeStore(const QList<GameEntry>& games = {}) {
        store = homeLibrary(HomeTest::home);
        store->setEmulators(launcher.services());
        store->setGuide(&guide);
        QObject::connect(store.get(), &LibraryStore::sessionEnded, [this](const QString& title, double seconds) {
            nudge.ended.append({title, seconds});
        });
        EXPECT_TRUE(settle(*store));
        store->setGames(games);
        store->save();
        return *store;
    }

    // A game whose file exists (unless `withFile` is false).
    GameEntry game(const QString& title, const QString& consoleID, const QString& relativePath, bool withFile = true) {
        const QString path = home(relativePath);
        if (withFile) writeFile(path, "data");
        return GameEntry::make(title, consoleID, path);
    }

    // Answers the last launch request with a new running application.
    RunningApp answerLaunch(bool loadStateAfterLaunch = false, const QString& name = QStringLiteral("Emu")) {
        EXPECT_FALSE(launcher.completions.isEmpty());
        if (launcher.completions.isEmpty()) return nullptr;
        RunningApp app = apps.makeApp(name);
        launcher.completions.takeLast()(app, loadStateAfterLaunch);
        drainMainQueue();
        return app;
    }

    QString home(const QString& relative) const { return HomeTest::home(relative); }

    ScopedManualScheduler clock;
    FakeRunningApplications apps;
    FakeScreenService screens;
    FakeCloudFiles cloud;
    FakeFileNameSearch search;
    FakeOpenPanel panel;
    ScopedService<RunningApplications> appsInPlace{apps};
    ScopedService<ScreenService> screensInPlace{screens};
    ScopedService<CloudFiles> cloudInPlace{cloud};
    ScopedService<FileNameSearch> searchInPlace{search};
    ScopedService<OpenPanel> panelInPlace{panel};
    FakeGuide guide;
    EndedSessions nudge;
    FakeLauncher launcher;
    std::unique_ptr<LibraryStore> store;
};

} // namespace quelm::test
