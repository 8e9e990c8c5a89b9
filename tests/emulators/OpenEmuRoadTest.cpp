// OpenEmu's launch road: getting OpenEmu ready without windows, answering its import question on fake
// accessibility trees, and closing what it leaves behind, on the manual clock.
#include "emulators/OpenEmuRoad.h"
#include "EmulatorFixture.h"
#include "support/fakes/FakeAccessibility.h"
#include "support/fakes/FakeWindowSystem.h"
#include "support/fakes/ManualScheduler.h"

#include <gtest/gtest.h>

using namespace quelm;
using namespace quelm::test;

namespace {

// The same bundle identifier names the fake running apps and the bundle written on disk.
const QString kOpenEmuID = QStringLiteral("org.openemu.OpenEmu");

using Element = std::shared_ptr<FakeAXElement>;

// A push button whose title is `title`. Tests pass an empty QString for frame buttons and blank
// answers.
Element button(const QString& title) { return FakeAXElement::make(QStringLiteral("AXButton"), title); }
// Static text carries its words in AXValue.
Element text(const QString& value) {
    return FakeAXElement::make(QStringLiteral("AXStaticText"))->set(QStringLiteral("AXValue"), value);
}
// A window asking whether to import, with `buttons` (in a group, as dialogs lay them out).
Element question(const QList<Element>& buttons, const QString& role = QStringLiteral("AXWindow")) {
    // `role` lets the same question be built as an "AXSheet" for the sheet case below.
    auto window = FakeAXElement::make(role);
    // The question text ends in '?', which the "no question mark" case below lacks.
    window->add(text(QStringLiteral("Import \"Mario.sfc\" into your library?")));
    auto group = window->add(FakeAXElement::make(QStringLiteral("AXGroup")));
    for (const Element& b : buttons) group->add(b);
    // A window's frame buttons never count as push buttons.
    window->add(button(QString())->set(QStringLiteral("AXSubrole"), QStringLiteral("AXCloseButton")));
    return window;
}

class OpenEmuRoadTest : public EmulatorTest {
protected:
    // Gives the fake window system one 1920 x 1080 display.
    OpenEmuRoadTest() { windows.displays = {QRectF(0, 0, 1920, 1080)}; }
    // Each call registers a new fake running app, so loop cases end theirs with running.end.
    RunningApp runOpenEmu() { return running.makeApp(QStringLiteral("OpenEmu"), kOpenEmuID); }
    std::shared_ptr<FakeAXElement> axApp(const RunningApp& app) {
        // Fake accessibility trees are looked up by the app's process identifier.
        return ax.app(std::int32_t(app->processIdentifier()));
    }
    void setWindows(const RunningApp& app, const QList<Element>& list) {
        // AXWindows holds base AXElementPtr values. Setting it replaces the whole list, so tests
        // pass the earlier windows again to keep them.
        QList<AXElementPtr> elements(list.begin(), list.end());
        axApp(app)->set(QStringLiteral("AXWindows"), elements);
    }

    // Time moves only on advance or runDue, so the delays below can be pinned to a hundredth of a
    // second.
    ScopedManualScheduler clock;
    FakeWindowSystem windows;
    FakeAccessibilityService ax;
    // Declared after the fakes, so by the language's member order the fakes are constructed before
    // these refer to them.
    ScopedService<WindowSystem> windowsInPlace{windows};
    ScopedService<AccessibilityService> axInPlace{ax};
    // Empty until the completion runs, which separates "not answered yet" from an answer of false.
    std::optional<bool> ready;
    std::function<void(bool)> readyCompletion = [this](bool r) { ready = r; };
};

TEST_F(OpenEmuRoadTest, ARunningOpenEmuIsReadyAfterItsWindowsAreClosed) {
    struct Case {
        bool libraryWindowOpen;
        double wait;
    };
    // An open library window delays readiness to 1.2 s; with no window it comes at 0.2 s.
    for (const Case c : {Case{true, 1.2}, Case{false, 0.2}}) {
        SCOPED_TRACE(c.libraryWindowOpen);
        // Reset per case, because the fixture and its fakes persist across loop iterations.
        ready.reset();
        windows.operations.clear();
        const RunningApp openEmu = runOpenEmu();
        if (c.libraryWindowOpen) windows.addWindow(std::int32_t(openEmu->processIdentifier()), QRectF(0, 0, 900, 600));
        Emulators::launchInOpenEmu(QStringLiteral("/Applications/OpenEmu.app"), readyCompletion);
        // The close request is counted right after the launch call, before the clock moves.
        EXPECT_EQ(windows.operations.filter(QStringLiteral("close")).size(), c.libraryWindowOpen ? 1 : 0);
        // Checks that readiness arrives inside the last 0.01 s before the expected delay, not
        // earlier.
        clock.scheduler.advance(c.wait - 0.01);
        EXPECT_FALSE(ready);
        clock.scheduler.advance(0.01);
        EXPECT_EQ(ready, true);
        // An OpenEmu already running gets no open request.
        EXPECT_TRUE(workspace.opens.isEmpty());
        running.end(openEmu);
    }
}

TEST_F(OpenEmuRoadTest, OpenEmuIsOpenedInTheBackgroundAndItsFirstWindowClosed) {
    // Opens stay pending until finishPending, so the test can check the open's configuration
    // before the app exists.
    workspace.holdCompletions = true;
    Emulators::launchInOpenEmu(makeBundle(home(QStringLiteral("Apps/OpenEmu.app")), kOpenEmuID), readyCompletion);
    ASSERT_EQ(workspace.opens.size(), 1);
    EXPECT_FALSE(workspace.opens[0].configuration.activates);
    workspace.finishPending();
    const RunningApp openEmu = workspace.started.first();
    clock.scheduler.advance(3.0);
    EXPECT_FALSE(ready) << "no window yet";
    windows.addWindow(std::int32_t(openEmu->processIdentifier()), QRectF(0, 0, 900, 600));
    // The close lands between 1.24 and 1.26 s after the window was added.
    clock.scheduler.advance(0.25 + 0.99);
    EXPECT_TRUE(windows.operations.filter(QStringLiteral("close")).isEmpty()) << "1.0 s after the window shows";
    clock.scheduler.advance(0.02);
    EXPECT_EQ(windows.operations.filter(QStringLiteral("close")).size(), 1);
    EXPECT_FALSE(ready);
    // Readiness follows 0.6 s after the close.
    clock.scheduler.advance(0.6);
    EXPECT_EQ(ready, true);
}

TEST_F(OpenEmuRoadTest, OpenEmuEndingBeforeAWindowIsNotReady) {
    workspace.holdCompletions = true;
    Emulators::launchInOpenEmu(makeBundle(home(QStringLiteral("Apps/OpenEmu.app")), kOpenEmuID), readyCompletion);
    workspace.finishPending();
    // The app ends before any window shows: nothing at 0.25 s, and false by 1.25 s.
    running.end(workspace.started.first());
    clock.scheduler.advance(0.25);
    EXPECT_FALSE(ready);
    clock.scheduler.advance(1.0);
    EXPECT_EQ(ready, false);

    // OpenEmu that does not start at all: not ready either.
    ready.reset();
    Emulators::openEmuOpened(nullptr, readyCompletion);
    // The answer is read only after due scheduled work has run.
    clock.scheduler.runDue();
    EXPECT_EQ(ready, false);
}

TEST_F(OpenEmuRoadTest, OpenEmuShowingNoWindowIsStillReadyAfterTenSeconds) {
    const RunningApp openEmu = runOpenEmu();
    Emulators::openEmuOpened(openEmu, readyCompletion);
    // With no window at all, true comes between 10.9 and 11.1 s.
    clock.scheduler.advance(10.0 + 0.9);
    EXPECT_FALSE(ready);
    clock.scheduler.advance(0.2);
    EXPECT_EQ(ready, true);
}

TEST_F(OpenEmuRoadTest, TheImportQuestionIsAnsweredWithTheButtonThatIsNotCancel) {
    struct Case {
        const char* name;
        std::function<Element(Element& expected)> make; // the question; `expected` the button to press
    };
    // The frame close button added by question() is never counted, so a two-button question counts
    // two buttons.
    const QList<Case> cases = {
        {"default button titled Cancel",
         [](Element& expected) {
             // Upper case "CANCEL" still counts as the cancel title, so the other button is
             // expected despite the default.
             auto cancel = button(QStringLiteral("CANCEL"));
             expected = button(QStringLiteral("Import"));
             return question({cancel, expected})->set(QStringLiteral("AXDefaultButton"), AXElementPtr(cancel));
         }},
        {"default button is the cancel button",
         [](Element& expected) {
             auto cancel = button(QStringLiteral("Nicht importieren"));
             expected = button(QStringLiteral("Importieren"));
             return question({expected, cancel})
                 ->set(QStringLiteral("AXDefaultButton"), AXElementPtr(cancel))
                 ->set(QStringLiteral("AXCancelButton"), AXElementPtr(cancel));
         }},
        {"a proper default button",
         [](Element& expected) {
             expected = button(QStringLiteral("Copy"));
             return question({expected, button(QStringLiteral("Annuler"))})
                 ->set(QStringLiteral("AXDefaultButton"), AXElementPtr(expected));
         }},
        {"three buttons",
         [](Element&) {
             return question({button(QStringLiteral("A")), button(QStringLiteral("B")), button(QStringLiteral("C"))});
         }},
        {"empty titles",
         [](Element&) {
             // "  ".trimmed() is empty as well, so both titles are blank.
             return question({button(QString()), button(QStringLiteral("  ").trimmed())});
         }},
        {"no question mark",
         [](Element&) {
             auto w = FakeAXElement::make(QStringLiteral("AXWindow"));
             w->add(text(QStringLiteral("Importing")));
             w->add(button(QStringLiteral("OK")));
             w->add(button(QStringLiteral("Cancel")));
             return w;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Element expected;
        const Element candidate = c.make(expected);
        // AXElementPtr(expected) is null where the case left `expected` unset.
        EXPECT_EQ(Emulators::importAnswerButton(candidate), AXElementPtr(expected));
    }
}

TEST_F(OpenEmuRoadTest, AQuestionOnASheetIsAnsweredAndTheOlderWindowsClosedOnceTheGameShows) {
    const RunningApp openEmu = runOpenEmu();
    auto import = button(QStringLiteral("Import"));
    auto sheet = question({button(QStringLiteral("Cancel")), import}, QStringLiteral("AXSheet"));
    auto libraryClose = button(QString())->set(QStringLiteral("AXSubrole"), QStringLiteral("AXCloseButton"));
    auto library = FakeAXElement::make(QStringLiteral("AXWindow"))
                       ->set(QStringLiteral("AXSize"), QSizeF(900, 600))
                       ->set(QStringLiteral("AXCloseButton"), AXElementPtr(libraryClose));
    // The library window has its own AXCloseButton attribute, which is the button checked for a
    // press further down.
    library->add(button(QStringLiteral("Add Games"))); // the window's own buttons: it is not the question
    library->add(sheet);
    setWindows(openEmu, {library});

    RunningApp answered;
    Emulators::answerOpenEmuImport([&](RunningApp app) { answered = app; });
    // 0.4 s is enough to find the sheet inside the library window and press its Import button.
    clock.scheduler.advance(0.4);
    EXPECT_EQ(import->performed, QStringList{QStringLiteral("AXPress")});
    EXPECT_FALSE(answered) << "the older windows come first";

    // A small new window is not the game's; a 640 x 480 one is.
    auto small = FakeAXElement::make(QStringLiteral("AXWindow"))->set(QStringLiteral("AXSize"), QSizeF(300, 200));
    setWindows(openEmu, {library, small});
    clock.scheduler.advance(1.0);
    // The 300 x 200 window does not count as the game's, so the library stays open.
    EXPECT_TRUE(libraryClose->performed.isEmpty());
    auto game = FakeAXElement::make(QStringLiteral("AXWindow"))->set(QStringLiteral("AXSize"), QSizeF(640, 480));
    setWindows(openEmu, {library, small, game});
    // Within 0.3 s of the 640 x 480 window appearing, the library's close button is pressed and
    // the callback receives the app.
    clock.scheduler.advance(0.3);
    EXPECT_EQ(libraryClose->performed, QStringList{QStringLiteral("AXPress")});
    EXPECT_EQ(answered, openEmu);
}

TEST_F(OpenEmuRoadTest, WithoutAccessibilityNothingIsPressedForAMinuteAndNothingAnswers) {
    // With accessibility not trusted, the Import button sits in the tree but is never pressed.
    ax.trusted = false;
    const RunningApp openEmu = runOpenEmu();
    auto import = button(QStringLiteral("Import"));
    setWindows(openEmu, {question({button(QStringLiteral("Cancel")), import})});
    bool answered = false;
    Emulators::answerOpenEmuImport([&](RunningApp) { answered = true; });
    clock.scheduler.advance(61.0);
    EXPECT_TRUE(import->performed.isEmpty());
    EXPECT_FALSE(answered);
    // No scheduled work is left after 61 s, so the watcher stops on its own.
    EXPECT_EQ(clock.scheduler.pendingCount(), 0u) << "the watcher ended";
}

TEST_F(OpenEmuRoadTest, TheAnsweredGameWindowIsPlacedFullScreen) {
    QList<RunningApp> placed;
    const RunningApp openEmu = runOpenEmu();
    // The path the single workspace open must use.
    const QString path = installByPath(QStringLiteral("openemu"));
    const QString P = writeFile(home(QStringLiteral("Games/Mario.sfc")), "12345");
    auto import = button(QStringLiteral("Import"));
    setWindows(openEmu, {question({button(QStringLiteral("Cancel")), import})});
    // The last callback receives the app whose game window is to be placed.
    Emulators::continueInOpenEmu(
        true, P, console(QStringLiteral("snes"), {QStringLiteral("openemu")}), {}, false, std::nullopt, std::nullopt,
        [](RunningApp, bool) {}, [&](const RunningApp& app) { placed.append(app); });
    ASSERT_EQ(workspace.opens.size(), 1);
    EXPECT_EQ(workspace.opens[0].appPath, path);
    // The question is answered first; the game window is then supplied in place of the question.
    clock.scheduler.advance(0.4);
    ASSERT_FALSE(import->performed.isEmpty());
    setWindows(openEmu,
               {FakeAXElement::make(QStringLiteral("AXWindow"))->set(QStringLiteral("AXSize"), QSizeF(640, 480))});
    clock.scheduler.advance(0.3);
    EXPECT_EQ(placed, QList<RunningApp>{openEmu});
}

} // namespace
