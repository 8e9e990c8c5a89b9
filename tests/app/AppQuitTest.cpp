/*
 * Tests AppQuit, which sets AppState to quitting, shows an overlay and calls its terminate action
 * once a delay on the fake scheduler has passed. While a build runs, it first asks through
 * ModalAlert whether to keep building or to cancel the build and quit. When a library is set, it
 * writes the library first and offers Try again, Quit anyway or Cancel if the write fails.
 * AppQuitTest drives a real build whose fake tool waits to be interrupted, and QuitLibraryTest
 * uses a library whose folder the test can break and mend. The terminate action only counts calls,
 * so the test process keeps running.
 */
#include "app/AppQuit.h"

#include "platform/Background.h"
#include "platform/ModalAlert.h"

#include "AppFixture.h"
#include "shell/Shell.h"
#include "support/FakeBuildTool.h"
#include "support/ScopedService.h"
#include "support/fakes/ScriptedModalAlert.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace quelm;

namespace {

class AppQuitTest : public test::AppTest {
protected:
    // The build store must exist before quit.setStores reads store, and the terminate action is
    // replaced by a counter.
    AppQuitTest() {
        makeBuildStore(); // on a system that can build: the tests run builds
        appState = std::make_unique<AppState>();
        quit.setStores(appState.get(), store.get());
        quit.setTerminateAction([this] { ++terminations; });
    }
    // Restores the python choice that startBuild changes.
    ~AppQuitTest() override { setChosenPython(QStringLiteral("python3")); }
    // Starts a build whose tool waits until it is interrupted.
    void startBuild() {
        // The settings below are applied only after the store's background work has stopped.
        ASSERT_TRUE(Background::waitUntilIdle()); // the store's first tool check is over
        setChosenPython(QStringLiteral("/usr/bin/python3"));
        // Together with QUELM_FAKE_TOOL=wait, the installed tool keeps running until it is
        // interrupted.
        store->setNxnativePath(test::installFakeBuildTool(home(QStringLiteral("nxnative"))));
        store->setKeysPath(home(QStringLiteral("prod.keys")));
        setFlag("ownCopiesConfirmed");
        store->setGame(test::switchGame(home(QStringLiteral("Zelda")), QStringLiteral("Zelda"),
                                        QStringLiteral("0100000000010000")));
        store->build();
        ASSERT_EQ(store->state(), BuildState::running());
        // The test quits only after the store lists two stages.
        ASSERT_TRUE(test::waitUntil([&] { return store->stages().size() == 2; }));
    }
    // Cancellation is complete only once the interrupted tool has ended and the store reports
    // failure with "Build cancelled.".
    bool waitForCancelled() {
        return test::waitUntil(
            [&] { return store->state() == BuildState::failed(QStringLiteral("Build cancelled.")); });
    }
    ScriptedModalAlert alert;
    test::ScopedService<ModalAlert> alertInPlace{alert};
    // Selects the fake tool's waiting mode for as long as the fixture lives.
    test::ScopedEnvironment tool{"QUELM_FAKE_TOOL", "wait"};
    int terminations = 0;
};

TEST_F(AppQuitTest, WithoutABuildTheOverlayShowsAndTheProgramEndsAfterOnePointOneSeconds) {
    quit.quit();
    EXPECT_TRUE(alert.asked.empty());
    EXPECT_TRUE(appState->quitting());
    // 1.09 is just short of the delay; 0.01 more reaches 1.1 and gives exactly one termination.
    clock.scheduler.advance(1.09);
    EXPECT_EQ(terminations, 0);
    clock.scheduler.advance(0.01);
    EXPECT_EQ(terminations, 1);
}

// The second quit terminates without the clock being advanced, so it does not wait for the overlay
// delay.
TEST_F(AppQuitTest, ASecondQuitWhileQuittingEndsAtOnce) {
    quit.quit();
    quit.quit();
    EXPECT_EQ(terminations, 1);
}

TEST_F(AppQuitTest, WithoutTheWindowRootTheProgramEndsAtOnceEvenWhileBuilding) {
    startBuild();
    // Without the stores, quit cannot see the running build, so nothing is asked.
    quit.setStores(nullptr, nullptr);
    quit.quit();
    EXPECT_TRUE(alert.asked.empty());
    EXPECT_EQ(terminations, 1);
}

TEST_F(AppQuitTest, KeepBuildingChangesNothing) {
    startBuild();
    // Button 0 and the closed result -1 both leave the build running and AppState not quitting, so
    // two questions are recorded.
    for (int answer : {0, -1}) { // "Keep building", or the alert closed another way
        alert.answers = {answer};
        quit.quit();
        EXPECT_EQ(store->state(), BuildState::running());
        EXPECT_FALSE(appState->quitting());
        ASSERT_TRUE(store->process());
        EXPECT_EQ(store->process()->state(), QProcess::Running);
    }
    ASSERT_EQ(alert.asked.size(), 2u);
    const ModalAlertRequest& q = alert.asked.front();
    EXPECT_EQ(q.messageText, QStringLiteral("A game is being built"));
    EXPECT_EQ(q.informativeText,
              QStringLiteral("Quitting Quelm stops the build of Zelda. What's already done is kept, and "
                             "the next build picks up from there."));
    EXPECT_EQ(q.buttons, (QStringList{QStringLiteral("Keep building"), QStringLiteral("Quit anyway")}));
    // Even after 5 time units no termination fires, so keeping the build scheduled nothing.
    clock.scheduler.advance(5);
    EXPECT_EQ(terminations, 0);
}

TEST_F(AppQuitTest, QuitAnywayCancelsTheBuildInterruptsItAndQuits) {
    startBuild();
    // Answer 1 moves the build to cancelling at once, and the tool's exit later turns that into
    // the cancelled failure.
    alert.answers = {1};
    quit.quit();
    EXPECT_EQ(store->state(), BuildState::cancelling());
    EXPECT_TRUE(waitForCancelled()); // the tool ended on the interrupt
    EXPECT_TRUE(appState->quitting());
    clock.scheduler.advance(1.1);
    EXPECT_EQ(terminations, 1);
}

TEST_F(AppQuitTest, ABuildBeingCancelledIsAskedAboutAgainAndANameLessGameFillsNothing) {
    startBuild();
    // A build already cancelling still counts as one to ask about.
    store->setState(BuildState::cancelling());
    // With no game the name is empty, so the message reads "stops the build of . ".
    store->setGame(std::nullopt);
    alert.answers = {1};
    quit.quit();
    ASSERT_EQ(alert.asked.size(), 1u);
    EXPECT_TRUE(alert.asked.front().informativeText.startsWith(QStringLiteral("Quitting Quelm stops the build of . ")));
    EXPECT_TRUE(waitForCancelled());
    EXPECT_TRUE(appState->quitting());

    // An ended process is left alone; a second quit while quitting skips the question.
    quit.quit();
    EXPECT_EQ(alert.asked.size(), 1u);
    EXPECT_EQ(terminations, 1);
}

} // namespace

// ---- The library's changes at quit ----------------------------------------------------------------

namespace {

// An alert whose answers run code of the test first (the user frees room, then answers).
class AnsweringAlert final : public ModalAlert {
public:
    // The front answer is removed and then called, so test code such as mendFolder runs before the
    // button is returned. With no answers left, -1 is returned, as for a closed alert.
    int run(const ModalAlertRequest& request) override {
        asked.push_back(request);
        if (answers.empty()) return -1;
        auto answer = std::move(answers.front());
        answers.erase(answers.begin());
        return answer();
    }
    std::vector<std::function<int()>> answers;
    std::vector<ModalAlertRequest> asked;
};

// Gives quit no build store, so only the library write can stop a quit.
class QuitLibraryTest : public test::AppTest {
protected:
    QuitLibraryTest() {
        appState = std::make_unique<AppState>();
        quit.setStores(appState.get(), nullptr);
        quit.setTerminateAction([this] { ++terminations; });
        // A freshly made empty folder serves as the only application folder for the library.
        QDir().mkpath(home(QStringLiteral("NoApps")));
    }
    // A library in `folder`, with one game added and not written yet.
    void makeLibraryInFolder() {
        LibraryStore::Environment env;
        env.libraryPath = folder + QStringLiteral("/library.json");
        env.applicationFolders = {home(QStringLiteral("NoApps"))};
        // The library file sits inside folder, so breaking folder makes every write fail.
        library = std::make_unique<LibraryStore>(env);
        ASSERT_TRUE(test::settle(*library));
        quit.setLibrary(library.get());
        // Adding a game after settle leaves a change that has not been written yet.
        library->add(QStringLiteral("Ico"), QStringLiteral("ps2"), QStringLiteral("/g/ico.iso"));
    }
    // The folder cannot hold the library (a file is in its place), or can again.
    void breakFolder() {
        // A file is put where the folder was, so library.json cannot be created inside it.
        QDir(folder).removeRecursively();
        test::writeFile(folder, "not a folder");
    }
    void mendFolder() {
        QFile::remove(folder);
        QDir().mkpath(folder);
    }
    // An unreadable or undecodable file yields an empty list.
    QStringList titlesOnDisk() const {
        QStringList titles;
        for (const GameEntry& g :
             decodeGames(test::readFile(folder + QStringLiteral("/library.json"))).value_or(QList<GameEntry>()))
            titles << g.title.toString();
        return titles;
    }

    const QString folder = home(QStringLiteral("Support"));
    AnsweringAlert alert;
    test::ScopedService<ModalAlert> alertInPlace{alert};
    int terminations = 0;
};

// Makes the case table read as button numbers: 0 Try again, 1 Quit anyway, 2 Cancel, -1 closed.
int answer(int button) { return button; }

} // namespace

// The titles are already on disk right after quit(), before any clock advance, so the write
// happens before the overlay delay.
TEST_F(QuitLibraryTest, AQuitWritesTheLibraryBeforeTheOverlay) {
    QDir().mkpath(folder);
    makeLibraryInFolder();
    quit.quit();
    EXPECT_EQ(titlesOnDisk(), QStringList{QStringLiteral("Ico")});
    EXPECT_TRUE(alert.asked.empty());
    EXPECT_TRUE(appState->quitting());
    clock.scheduler.advance(kQuitOverlayDelay);
    EXPECT_EQ(terminations, 1);
}

// The library cannot be written: the user is told why and chooses.
TEST_F(QuitLibraryTest, AnUnwritableLibraryAsksBeforeTheProgramEnds) {
    // The answers are used in order. ends says whether the program terminates, onDisk is the
    // expected titles when folder is a directory, and asked is the number of questions.
    struct Case {
        const char* name;
        std::vector<std::function<int()>> answers;
        bool ends;
        QStringList onDisk;
        size_t asked;
    };
    // In "still no room", Try again fails again and the question repeats. In "room made",
    // mendFolder runs inside the answer, so the retried write stores Ico.
    const Case cases[] = {
        {"cancel", {[] { return answer(2); }}, false, {}, 1},
        {"closed", {[] { return answer(-1); }}, false, {}, 1},
        {"still no room, then cancel", {[] { return answer(0); }, [] { return answer(2); }}, false, {}, 2},
        {"quit anyway", {[] { return answer(1); }}, true, {}, 1},
        {"room made, try again",
         {[this] {
             mendFolder();
             return answer(0);
         }},
         true,
         {QStringLiteral("Ico")},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with a broken folder, no quitting, zero terminations, an empty alert
        // log and a fresh library holding one unsaved game.
        breakFolder();
        appState->setQuitting(false);
        terminations = 0;
        alert.asked.clear();
        alert.answers = c.answers;
        makeLibraryInFolder();
        quit.quit();
        ASSERT_EQ(alert.asked.size(), c.asked);
        const ModalAlertRequest& q = alert.asked.front();
        EXPECT_EQ(q.messageText, QStringLiteral("Your library couldn't be saved"));
        EXPECT_EQ(q.informativeText, QStringLiteral("The folder %1 can't be found. If you quit now, the changes since "
                                                    "it was last saved are lost.")
                                         .arg(folder));
        EXPECT_EQ(q.buttons,
                  (QStringList{QStringLiteral("Try again"), QStringLiteral("Quit anyway"), QStringLiteral("Cancel")}));
        EXPECT_EQ(appState->quitting(), c.ends);
        clock.scheduler.advance(kQuitOverlayDelay);
        // Once an answer ends or cancels the quit, the overlay delay brings no further question.
        EXPECT_EQ(alert.asked.size(), c.asked) << "nothing more is asked";
        EXPECT_EQ(terminations, c.ends ? 1 : 0);
        // The file is compared only where folder was mended; otherwise folder is still a plain
        // file.
        if (QFileInfo(folder).isDir()) {
            EXPECT_EQ(titlesOnDisk(), c.onDisk);
        }
        library.reset();
    }
}

// A change made while the closing overlay shows is written before the end too, and asked about.
TEST_F(QuitLibraryTest, AChangeDuringTheOverlayIsWrittenOrAskedAbout) {
    QDir().mkpath(folder);
    makeLibraryInFolder();
    quit.quit();
    ASSERT_TRUE(appState->quitting());
    // The first write succeeded; breaking the folder and adding Rez afterwards leaves a change
    // that only the end-of-overlay write can save.
    breakFolder();
    library->add(QStringLiteral("Rez"), QStringLiteral("ps2"), QStringLiteral("/g/rez.iso"));
    alert.answers = {[] { return answer(2); }};
    // At the end of the delay the write fails, the alert appears, and Cancel keeps the program
    // running and clears quitting.
    clock.scheduler.advance(kQuitOverlayDelay);
    ASSERT_EQ(alert.asked.size(), 1u);
    EXPECT_EQ(terminations, 0);
    EXPECT_FALSE(appState->quitting()); // the overlay goes: the program stays

    mendFolder();
    // With the folder mended, the next quit writes both games and terminates after the delay.
    quit.quit();
    clock.scheduler.advance(kQuitOverlayDelay);
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(titlesOnDisk(), (QStringList{QStringLiteral("Ico"), QStringLiteral("Rez")}));
}
