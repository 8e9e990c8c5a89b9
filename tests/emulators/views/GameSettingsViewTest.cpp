/*
 * Renders and checks the game-settings view for a game in three hosts (sheet, embedded and
 * in-game), saving each state it reaches as a PNG under the test output directory. The fixture's
 * make builds the view from the shared library, app state, artwork store and unlocker, sizes it,
 * shows it and turns the event loop once so the checks see a laid-out widget. Controls are looked
 * up by their "GameSettingsView." object name through control, and a null answer is read as the
 * control not being offered. Tests drive the view with clicks, keys, pad pulses and unlocker
 * answers, then read the model's settings, the recorded launches and the stored settings.
 */
#include "emulators/GameSettingsFixture.h"

#include "emulators/views/GameSettingsView.h"
#include "emulators/views/SettingRows.h"
#include "l10n/Localization.h"
#include "media/ArtworkStore.h"
#include "support/NamedChild.h"
#include "support/ScreenChecks.h"
#include "support/ViewSupport.h"
#include "ui/views/FocusRing.h"
#include "ui/views/Sheet.h"
#include "ui/views/Theme.h"
#include "ui/views/ToggleSwitch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace quelm {
namespace {

// The view's controls, where it shows them.
template <class T>
T* control(const GameSettingsView& view, const char* name) {
    return test::shownNamedChild<T>(view, QStringLiteral("GameSettingsView.") + QLatin1String(name));
}

using Control = GameSettingsModel::Control;

class GameSettingsViewTest : public test::GameSettingsTest {
protected:
    // One artwork store per fixture, handed to each view as a raw pointer; as a member it outlives
    // every view a test makes.
    GameSettingsViewTest() { artwork = std::make_unique<ArtworkStore>(); }

    std::unique_ptr<GameSettingsView> make(const GameEntry& game, GameSettingsModel::Host host) {
        auto view =
            std::make_unique<GameSettingsView>(game, std::move(host), *library, *appState, artwork.get(), &unlocker);
        // Only embedded hosts get a fixed 640 px starting width before adjustSize; a sheet keeps
        // its own width, which the first test expects to be kSheetWidth.
        if (view->model().host().embedded) view->resize(640, 10);
        view->adjustSize();
        view->show();
        // Handles the show and layout events before the test reads geometry, visibility or text.
        QApplication::processEvents();
        return view;
    }
    // Sizes and flushes events again because a click or an answer since make may have changed the
    // content, then writes game-settings-<name>.png rendered on a dark background; a failed write
    // fails the expectation.
    void save(QWidget& view, const QString& name) {
        view.adjustSize();
        QApplication::processEvents();
        EXPECT_TRUE(test::renderOnDark(view).save(test::outputDir() + QStringLiteral("/game-settings-") + name +
                                                  QStringLiteral(".png")));
    }
};

// A sheet has the quality picker, Play and a close button but no frame-rate picker; embedded drops
// the close button and renames Play; in-game has no Play but a restart button.
TEST_F(GameSettingsViewTest, APS2GameAsASheetEmbeddedAndInGameWithTheRingOnEachControl) {
    const GameEntry game = add(QStringLiteral("Shadow of the Colossus"), QStringLiteral("ps2"));
    {
        auto view = make(game, sheet());
        EXPECT_EQ(view->width(), GameSettingsView::kSheetWidth);
        ASSERT_TRUE(control<Segmented>(*view, "quality"));
        EXPECT_EQ(view->playButton()->text(), QStringLiteral("Play"));
        EXPECT_TRUE(view->closeButton());
        EXPECT_FALSE(control<Segmented>(*view, "frameRate"));
        save(*view, QStringLiteral("ps2-sheet"));
    }
    {
        auto view = make(game, embedded());
        EXPECT_FALSE(view->closeButton());
        EXPECT_EQ(view->playButton()->text(), QStringLiteral("Play with these settings"));
        save(*view, QStringLiteral("ps2-embedded"));
    }
    auto view = make(game, inGame());
    EXPECT_FALSE(view->playButton());
    ASSERT_TRUE(view->restartButton());
    const QList<Control> controls = view->model().controls();
    // For each index i, only the control at i may hold the focus ring; a pad down pulse then moves
    // it on. Pulses carry rising times 100, 101, ... so each one is new.
    for (int i = 0; i < controls.size(); ++i) {
        for (const Control c : controls) EXPECT_EQ(view->ring(c)->focused(), c == controls[i]);
        save(*view, QStringLiteral("ps2-in-game-focus-%1").arg(i));
        view->setPad(PadPulse{PadEvent::down, quint64(100 + i)});
    }
}

TEST_F(GameSettingsViewTest, APS3GameWithSixtyFPSAndEveryStateOfThePatchLookup) {
    // The patch list and the medium default are in place before the view exists, so its lookup and
    // starting quality read them.
    test::writeRPCS3PatchList();
    UserDefaults::standard().set(QStringLiteral("defaultQuality"), QStringLiteral("medium"));
    GameEntry game = add(QStringLiteral("Demon's Souls"), QStringLiteral("ps3"));
    GameSettings on = GameSettings::defaults();
    on.fps60 = true;
    game.settings = on;
    // Rendered as it appears, before the lookup's answer is handed back.
    auto view = std::make_unique<GameSettingsView>(game, sheet(), *library, *appState, artwork.get(), &unlocker);
    view->show();
    view->adjustSize();
    ASSERT_TRUE(view->advice());
    EXPECT_EQ(view->advice()->line().kind, FPSStatusLine::Kind::checking);
    EXPECT_TRUE(view->advice()->adviceShown());
    EXPECT_TRUE(test::renderOnDark(*view).save(test::outputDir() + QStringLiteral("/game-settings-ps3-checking.png")));
    // Polls until the lookup reports found; the assertion ends the test if it never does.
    ASSERT_TRUE(test::waitUntil([&] { return view->advice()->line().kind == FPSStatusLine::Kind::found; }));
    save(*view, QStringLiteral("ps3-found"));

    // "Switch to Minimum" changes the quality only, and the advice goes.
    view->advice()->minimumButton()->click();
    EXPECT_EQ(view->model().settings().quality, QualityPreset::minimum);
    EXPECT_TRUE(view->model().settings().fps60);
    EXPECT_FALSE(view->advice()->adviceShown());
    save(*view, QStringLiteral("ps3-minimum"));

    // The block alone for the answers the list does not give here, in both sizes.
    struct Case {
        const char* name;
        std::optional<FPSPatch::Status> status;
    };
    // Two unavailable answers, one with a reason and one with empty text, and no answer at all;
    // each is drawn small and large, for example fps-advice-unset-large.png.
    const Case cases[] = {
        {"unavailable-reason", FPSPatch::Status::unavailable(QStringLiteral("No 60 FPS patch for this game yet."))},
        {"unavailable-empty", FPSPatch::Status::unavailable(QString())},
        {"unset", std::nullopt},
    };
    for (const Case& c : cases) {
        for (const bool large : {false, true}) {
            // A standalone advice block with no parent, given the settings with 60 FPS on.
            FPSAdvice advice(large, nullptr);
            advice.setState(on, c.status, true);
            advice.resize(520, 10);
            advice.adjustSize();
            advice.show();
            QApplication::processEvents();
            EXPECT_TRUE(test::renderOnDark(advice).save(test::outputDir() + QStringLiteral("/fps-advice-") + c.name +
                                                        (large ? "-large" : "") + QStringLiteral(".png")));
        }
    }
}

TEST_F(GameSettingsViewTest, NativeBuildsAndAnUnknownConsole) {
    // The console id is also the game's title. "switch" alone gets the unlock button; "switch" and
    // "switch2" get the frame-rate picker and "nope" does not; none shows advice and each has the
    // showFPS row.
    for (const char* console : {"switch", "switch2", "nope"}) {
        auto view = make(add(QString::fromLatin1(console), QString::fromLatin1(console)), sheet());
        const bool card = QLatin1String(console) == QLatin1String("switch");
        EXPECT_EQ(control<QPushButton>(*view, "unlock") != nullptr, card) << console;
        EXPECT_EQ(control<Segmented>(*view, "frameRate") != nullptr, QLatin1String(console) != QLatin1String("nope"))
            << console;
        EXPECT_FALSE(view->advice()) << console;
        EXPECT_TRUE(control<SwitchRow>(*view, "showFPS")) << console;
        save(*view, QString::fromLatin1(console));
    }
}

// Where no native build can run, a Switch game's sheet offers no pass that rebuilds it, and nothing in it
// speaks of installing the build's tools; it fits the window at 1024 x 700 and 1920 x 1080, in English and
// German.
TEST_F(GameSettingsViewTest, WithoutTheBuildsToolChainASwitchGameOffersNoRebuild) {
    // The unlocker reports no tool chain, so no rebuild may be offered.
    unlocker.toolChain = false;
    const GameEntry game = add(QStringLiteral("Switchy"), QStringLiteral("switch"));
    for (const QSize size : {QSize(1024, 700), QSize(1920, 1080)}) {
        for (const AppLanguage language : {AppLanguage::english, AppLanguage::german}) {
            setCurrentLanguage(language);
            // Labels each pass by language and width in failure messages.
            const QString name = rawValue(language) + QStringLiteral(" %1").arg(size.width());
            // A stand-alone widget the size of the screen under test, holding the sheet panel as
            // its child.
            QWidget host;
            host.resize(size);
            auto* view = new GameSettingsView(game, sheet(), *library, *appState, artwork.get(), &unlocker);
            new SheetPanel(
                view, [] {}, &host);
            host.show();
            QApplication::processEvents();
            EXPECT_FALSE(control<QPushButton>(*view, "unlock")) << name.toStdString();
            EXPECT_FALSE(view->findChild<QWidget*>(QStringLiteral("force60Card"))) << name.toStdString();
            // Each label is compared against the text in the current language, so the German pass
            // checks the German wording.
            for (const QLabel* label : view->findChildren<QLabel*>()) {
                EXPECT_FALSE(label->text().contains(localized(QStringLiteral("Install everything"))))
                    << label->text().toStdString();
            }
            test::expectScreenFits(host, QStringLiteral("switch game settings ") + name);
        }
    }
    // Puts English back so later tests do not start in German.
    setCurrentLanguage(AppLanguage::english);
}

// The unlock button is disabled while an unlock runs, enabled again after a failed answer, and
// disabled while the unlocker is building.
TEST_F(GameSettingsViewTest, TheUnlockButtonShowsItsProgressAndTheAnswer) {
    GameEntry game = add(QStringLiteral("Switchy"), QStringLiteral("switch"));
    // A source folder lets unlock start; the game is reread so the view is built with the stored
    // folder.
    library->setSourceFolder(game.id, home(QStringLiteral("nsp")));
    game = *library->game(game.id);
    auto view = make(game, sheet());
    ASSERT_TRUE(control<QPushButton>(*view, "unlock")->isEnabled());
    control<QPushButton>(*view, "unlock")->click();
    EXPECT_FALSE(control<QPushButton>(*view, "unlock")->isEnabled());
    save(*view, QStringLiteral("switch-unlocking"));
    unlocker.answer(false, QStringLiteral("nxnative is needed (“Install everything” button)."));
    EXPECT_TRUE(control<QPushButton>(*view, "unlock")->isEnabled());
    save(*view, QStringLiteral("switch-unlock-failed"));
    unlocker.setBuilding(true);
    EXPECT_FALSE(control<QPushButton>(*view, "unlock")->isEnabled());
}

// A GameCube game in a real sheet panel inside a 1000 x 800 window, with a default host.
TEST_F(GameSettingsViewTest, MouseAndKeyboardChangeTheSettingsAndTheSheetKeys) {
    const GameEntry game = add(QStringLiteral("Metroid Prime"), QStringLiteral("gc"));
    QWidget window;
    window.resize(1000, 800);
    auto* view =
        new GameSettingsView(game, GameSettingsModel::Host{}, *library, *appState, artwork.get(), &unlocker, nullptr);
    bool closedSheet = false;
    auto* sheetPanel = new SheetPanel(
        view, [&] { closedSheet = true; }, &window);
    window.show();
    sheetPanel->show();
    QApplication::processEvents();

    // A click on a segment, arrows on the focused picker, Space on a switch.
    control<Segmented>(*view, "quality")->segments()[2]->click();
    EXPECT_EQ(view->model().settings().quality, QualityPreset::maximum);
    control<Segmented>(*view, "quality")->setFocus();
    QTest::keyClick(control<Segmented>(*view, "quality"), Qt::Key_Left);
    EXPECT_EQ(view->model().settings().quality, QualityPreset::medium);
    // The picker must also be reachable by Tab.
    EXPECT_TRUE(control<Segmented>(*view, "quality")->focusPolicy() & Qt::TabFocus);
    ToggleSwitch* widescreen = control<SwitchRow>(*view, "widescreen")->toggle();
    widescreen->setFocus();
    QTest::keyClick(widescreen, Qt::Key_Space);
    EXPECT_TRUE(view->model().settings().widescreen);
    EXPECT_TRUE(widescreen->isChecked());

    // Return plays (and closes the sheet, writing once more).
    QTest::keyClick(widescreen, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return !launches.isEmpty() && closedSheet; }));
    EXPECT_TRUE(launches[0].settings.widescreen);
    EXPECT_EQ(stored(game)->quality, QualityPreset::medium);
}

TEST_F(GameSettingsViewTest, EscapeClosesTheSheetAndWritesTheSettings) {
    // The 60 FPS default is on before the game is added; Escape must still store exactly
    // GameSettings::defaults() and launch nothing.
    UserDefaults::standard().set(QStringLiteral("default60FPS"), true);
    const GameEntry game = add(QStringLiteral("Ico"), QStringLiteral("ps2"));
    QWidget window;
    window.resize(1000, 800);
    auto* view =
        new GameSettingsView(game, GameSettingsModel::Host{}, *library, *appState, artwork.get(), &unlocker, nullptr);
    bool closedSheet = false;
    auto* sheetPanel = new SheetPanel(
        view, [&] { closedSheet = true; }, &window);
    window.show();
    sheetPanel->show();
    QApplication::processEvents();
    view->playButton()->setFocus();
    QTest::keyClick(view->playButton(), Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return closedSheet && stored(game).has_value(); }));
    EXPECT_EQ(*stored(game), GameSettings::defaults());
    EXPECT_TRUE(launches.isEmpty());
}

// Every button, of any class, needs an accessible name; its class name is printed on failure.
TEST_F(GameSettingsViewTest, EveryControlIsNamed) {
    auto view = make(add(QStringLiteral("Demon's Souls"), QStringLiteral("ps3")), sheet());
    for (QAbstractButton* button : view->findChildren<QAbstractButton*>())
        EXPECT_FALSE(button->accessibleName().isEmpty()) << button->metaObject()->className();
}

} // namespace
} // namespace quelm
