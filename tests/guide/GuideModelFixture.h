#pragma once

// The guide started over the stores (StoresTest) with fakes of every platform service it reaches, on
// the manual clock, with a fake panel.

#include "guide/GuideFixture.h"
#include "library/PlaySessions.h"
#include "platform/AppWindows.h"
#include "platform/Background.h"
#include "platform/Controllers.h"
#include "platform/HotKey.h"
#include "platform/ProcessPause.h"
#include "platform/RunningApplications.h"
#include "support/StoresFixture.h"
#include "support/fakes/FakeAppActivation.h"
#include "support/fakes/FakeAppWindows.h"
#include "support/fakes/FakeControllers.h"
#include "support/fakes/FakeHotKey.h"
#include "support/fakes/FakeProcessPause.h"
#include "support/fakes/FakeRunningApplications.h"

#include <QCoreApplication>
#include <QDir>
#include <memory>

namespace quelm::test {

class FakeGuidePanel final : public GuidePanel {
public:
    void open(const QRectF& screen, bool takeFocus) override {
        opens.append({screen, takeFocus});
        visible = true;
        if (takeFocus && programActive) *programActive = true; // the panel is the program's window
    }
    void orderFront() override { ++fronts; }
    void orderOut() override { visible = false; }
    bool isVisible() const override { return visible; }
    bool isOnActiveSpace() const override { return visible; }
    QImage screenAtOpening(QRectF* area) const override {
        if (area) *area = pictureArea;
        return picture;
    }

    QList<std::pair<QRectF, bool>> opens;
    QImage picture; // what the screen showed at the opening
    QRectF pictureArea;
    int fronts = 0;
    bool visible = false;
    bool* programActive = nullptr; // the program's activity, which the panel takes with the keyboard
};

// A game the library runs: its entry and its application, whose window fills the screen.
struct RunningGame {
    GameEntry game;
    RunningApp app;
    qint64 pid() const { return app->processIdentifier(); }
};

class GuideModelTest : public StoresTest, protected GuideServices {
protected:
    GuideModelTest() {
        windows.displays = {QRectF(0, 0, 1920, 1080)};
        screens.setScreens(windows.displays);
        makeStores();
        library->setGuide(&guide);
        apps.onActivate = [this](const RunningApp& app) {
            if (app) windows.activateFromOutside(std::int32_t(app->processIdentifier()));
        };
        guide.setPanelFactory([this](GuideOverlay&) {
            auto made = std::make_unique<FakeGuidePanel>();
            made->programActive = &appWindows.active;
            panel = made.get();
            return made;
        });
        guide.start(library.get(), artwork.get(), appState.get(), store.get(), controller.get());
    }
    // The library holds on to the guide: it goes first, the other stores after the guide.
    ~GuideModelTest() override {
        Background::waitUntilIdle();
        library.reset();
    }

    // Lets the background work finish and its results reach the main thread (the menu presses through the
    // accessibility interface run in the background).
    void settleBackground() {
        Background::waitUntilIdle();
        QCoreApplication::processEvents();
    }

    // Starts `title` in the application `appName` of bundle `bundle` (an emulator's, or none for a
    // native game), in front, its window on the screen and its play session begun.
    RunningGame play(const QString& title, std::optional<QString> bundle, const QString& appName,
                     const QString& consoleID = QStringLiteral("ps2")) {
        const QString path = home(QStringLiteral("Games/") + title + QStringLiteral(".iso"));
        writeFile(path, "game");
        GameEntry game = GameEntry::make(title, consoleID, path);
        QList<GameEntry> games = library->games();
        games.append(game);
        library->setGames(games);
        library->save();
        RunningApp app =
            apps.makeApp(appName, bundle, QStringLiteral("/Applications/") + appName + QStringLiteral(".app"));
        windows.addWindow(std::int32_t(app->processIdentifier()), QRectF(0, 0, 1920, 1080));
        apps.frontmost = app;
        windows.activateFromOutside(std::int32_t(app->processIdentifier()));
        appWindows.active = false; // the game in front, not the program
        library->sessions().startSession(game.id, app);
        return {game, app};
    }
    RunningGame playPCSX2(const QString& title = QStringLiteral("Ico")) {
        return play(title, QStringLiteral("net.pcsx2.pcsx2"), QStringLiteral("PCSX2"));
    }
    // Presses the chord, as the controller hands it over, and waits while a capsule over the game goes
    // before the panel opens (pressChord: the press alone).
    void chord() {
        pressChord();
        if (guide.opening()) clock.scheduler.advance(GuideOverlay::kCapsuleGoneDelay);
    }
    void pressChord() { controller->onGuide(); }
    bool panelShown() const { return panel && panel->visible; }

    FakeRunningApplications apps;
    FakeProcessPause pause;
    FakeAppWindows appWindows;
    FakeControllerService controllers;
    FakeAppActivation activation;
    FakeHotKeyService hotKey;
    ScopedService<RunningApplications> appsInPlace{apps};
    ScopedService<ProcessPause> pauseInPlace{pause};
    ScopedService<AppWindows> appWindowsInPlace{appWindows};
    ScopedService<ControllerService> controllersInPlace{controllers};
    ScopedService<AppActivation> activationInPlace{activation};
    ScopedService<HotKeyService> hotKeyInPlace{hotKey};
    GuideOverlay guide;
    FakeGuidePanel* panel = nullptr;
};

} // namespace quelm::test
