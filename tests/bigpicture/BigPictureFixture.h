#pragma once

// A Big Picture screen's model over the library and navigation of StoresTest on virtual time, with the
// controller's fake service feeding the real ControllerInput and fakes of activation, windows and
// running applications.

#include "bigpicture/BigPictureModel.h"
#include "library/BigPictureSwitch.h"
#include "library/PlaySessions.h"
#include "platform/AppActivation.h"
#include "platform/AppWindows.h"
#include "platform/RunningApplications.h"
#include "support/ScopedService.h"
#include "support/StoresFixture.h"
#include "support/fakes/FakeAppActivation.h"
#include "support/fakes/FakeAppWindows.h"
#include "support/fakes/FakeControllers.h"
#include "support/fakes/FakeRunningApplications.h"

#include <QDir>
#include <memory>

namespace quelm::test {

class BigPictureTest : public StoresTest {
protected:
    explicit BigPictureTest(Network network = Network::system)
        : StoresTest(network) {
        makeLibrary();
        appState = std::make_unique<AppState>();
        controller = std::make_unique<ControllerInput>(pads, activation);
        pad = pads.plugIn(FakeControllerService::xboxPad());
        applyBigPicture(*appState, true);
    }
    ~BigPictureTest() override {
        model.reset();
        releaseStores();
    }

    // A screen that has appeared, its hooks recording the quit and the updater's offer.
    BigPictureModel& appear() {
        model = make();
        model->onAppear();
        return *model;
    }
    std::unique_ptr<BigPictureModel> make() {
        auto made = std::make_unique<BigPictureModel>(*library, *appState, *controller);
        BigPictureHooks hooks;
        hooks.quitApp = [this] { ++quits; };
        hooks.offeredVersion = [this] { return offered; };
        hooks.dismissedVersion = [this] { return dismissed; };
        hooks.setDismissedVersion = [this](std::optional<QString> v) { dismissed = std::move(v); };
        made->setHooks(hooks);
        return made;
    }

    // Adds games (title, console id) in this library order.
    void addGames(std::initializer_list<std::pair<const char*, const char*>> games) {
        for (const auto& [title, console] : games)
            library->add(QString::fromUtf8(title), QString::fromLatin1(console),
                         home(QStringLiteral("Games/%1.iso").arg(QString::fromUtf8(title))));
    }
    void addNumberedGames(int n, const char* console = "ps2") {
        for (int i = 0; i < n; ++i)
            library->add(QStringLiteral("Game %1").arg(i, 3, 10, QLatin1Char('0')), QString::fromLatin1(console),
                         home(QStringLiteral("Games/%1.iso").arg(i)));
    }
    GameEntry gameTitled(const QString& title) const {
        for (const GameEntry& g : library->games())
            if (g.title == title) return g;
        return {};
    }
    // Starts a play session of the game; the application is in front when `front`.
    RunningApp play(const GameEntry& game, bool front) {
        RunningApp app = apps.makeApp(game.title.toString());
        library->sessions().startSession(game.id, app);
        if (front) apps.frontmost = app;
        return app;
    }

    // A press of one pad button (through the controller service and ControllerInput).
    void press(PadElement element) { pads.tap(pad, element); }
    void pressAll(std::initializer_list<PadElement> elements) {
        for (PadElement e : elements) press(e);
    }
    // A key press as the screen hands it over.
    bool key(int key, const QString& text = QString()) { return model->keyPress(key, text); }

    std::optional<QString> selectedTitle() const {
        const std::optional<Selection> s = model->selection();
        return s ? std::optional(s->game.title.toString()) : std::nullopt;
    }
    const BigPictureState& state() const { return model->state(); }

    FakeAppWindows windows;
    ScopedService<AppWindows> windowsInPlace{windows};
    FakeAppActivation activation;
    ScopedService<AppActivation> activationInPlace{activation};
    FakeRunningApplications apps;
    ScopedService<RunningApplications> appsInPlace{apps};
    FakeControllerService pads;
    int pad = 0;
    std::unique_ptr<BigPictureModel> model;
    int quits = 0;
    std::optional<QString> offered;
    std::optional<QString> dismissed;
};

} // namespace quelm::test
