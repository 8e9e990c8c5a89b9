/*
 * Drives the Switch build page through every state a build passes, from first start to a finished
 * app in the library. Each test sets defaults, writes files under the test home and primes fake
 * shell answers, then builds the page with makePage. It changes the page the way a user would,
 * through buttons, the fake open panel or a synthetic drop, or by calling the store directly with
 * setState, handleOutputLine and appendLog. Before reading widgets back it calls settle so queued
 * refreshes and background work have run. Only the last test runs the tool itself; render both
 * saves a picture and fails on cut-off or covered text.
 */
#include "switchbuild/views/SwitchCompilerView.h"

#include "PageFixture.h"
#include "app/WindowReactions.h"
#include "library/LibraryStore.h"
#include "platform/NotificationCenter.h"
#include "platform/TextFormat.h"
#include "settings/views/DonationAfterBuildCard.h"
#include "support/ScopedMotion.h"
#include "support/SwitchFixtures.h"
#include "switchbuild/views/BuildSection.h"
#include "switchbuild/views/DepsBanner.h"
#include "switchbuild/views/FooterView.h"
#include "switchbuild/views/GameDropZones.h"
#include "switchbuild/views/NoToolChainCard.h"
#include "switchbuild/views/OptionsCard.h"
#include "switchbuild/views/OwnCopiesCard.h"
#include "switchbuild/views/ResultView.h"
#include "switchbuild/views/SwitchGameCard.h"
#include "ui/views/Theme.h"

#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSemaphore>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

// Helpers that reach the page's parts and feed it input; every helper that changes state ends with
// settle, so assertions after it see refreshed widgets.
class SwitchPageTest : public test::PageTest {
protected:
    // These dereference the page and its parts directly, so makePage must have run before any of
    // them is called.
    DepsBanner& banner() { return *page->banner(); }
    BuildSection& section() { return *page->buildSection(); }
    FooterView& footer() { return *page->footer(); }
    // The fake panel hands back whatever answer holds when it is asked, so setting it first makes
    // the zone's button receive path as the user's pick; settle then lets the scan and the redraw
    // finish.
    void choose(DropZone& zone, const QString& path) {
        panel.answer = path;
        zone.button()->click();
        settle();
    }
    // Sends the same pair a real drag does, enter and then drop, at one point inside the zone. The
    // result is whether the zone accepted the drop, so a caller can assert on a rejected path
    // instead of failing here.
    bool drop(DropZone& zone, const QString& path) {
        auto data = test::filesDrag({path});
        QDragEnterEvent enter(QPoint(40, 40), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&zone, &enter);
        QDropEvent event(QPointF(40, 40), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&zone, &event);
        settle();
        return event.isAccepted();
    }
    // A folder of three .nsp files (base, update, DLC) of a game the tool lists with its 60 FPS unlock.
    QString threeFiles() {
        // The three files get different sizes, 4096, 2048 and 1024 bytes, so each line on the game
        // card stands for a different file.
        const QString folder = home(QStringLiteral("Games/Zelda"));
        test::writeFile(folder + QStringLiteral("/Zelda [0100000000010000][v0].nsp"), QByteArray(4096, 'b'));
        test::writeFile(folder + QStringLiteral("/Zelda [0100000000010800][v65536].nsp"), QByteArray(2048, 'u'));
        test::writeFile(folder + QStringLiteral("/Zelda DLC [0100000000011001][v0].nsp"), QByteArray(1024, 'd'));
        return folder;
    }
    // Sets the two user inputs a build needs besides a game and the tool: the own-copies
    // declaration and a keys file. writeFile returns the path it wrote, and that path is stored as
    // keysPath.
    void confirmAndKeys() {
        UserDefaults::standard().set(QStringLiteral("ownCopiesConfirmed"), true);
        UserDefaults::standard().set(QStringLiteral("keysPath"),
                                     test::writeFile(home(QStringLiteral("Keys/prod.keys")), "k"));
    }
    // A build under way: 12 finished stages, the 13th of 14 running with its time left, 7 warnings.
    void runningBuild() {
        // The loop sends a stage event for k = 1 to 13 with n = 14, and a stage_end for k = 1 to
        // 12 only, so stage 13 stays open as the running one. Stage 5 ends with ok false.
        // Summaries and times grow with k: k = 4 ends with "40 items done" after 30 seconds.
        store->setState(BuildState::running());
        const char* names[] = {"build ID lookup",
                               "survey: build nx_extract",
                               "survey: RomFS manifest",
                               "survey: code modules 3/7",
                               "survey: imports vs host hooks",
                               "build nx_extract",
                               "extract",
                               "pack DLC",
                               "pack",
                               "rewrite",
                               "heap check",
                               "shader split",
                               "Mac shaders"};
        for (int k = 1; k <= 13; ++k) {
            store->handleOutputLine(event({{"ev", "stage"}, {"k", k}, {"n", 14}, {"name", names[k - 1]}}));
            store->appendLog(QStringLiteral("working on ") + names[k - 1]);
            // Leaving before the stage_end of stage 13 is what keeps it running.
            if (k == 13) break;
            store->handleOutputLine(event({{"ev", "stage_end"},
                                           {"ok", k != 5},
                                           {"summary", QStringLiteral("%1 items done").arg(k * 10)},
                                           {"elapsed", 7.5 * k}}));
        }
        // An eta of 94.6 seconds shows as "~1 min 35 s left" in the running test, which is 95
        // seconds.
        store->handleOutputLine(event({{"ev", "progress"}, {"frac", 0.4}, {"eta", 94.6}}));
        // These seven [RED] lines become the warnings. The page lists the last five, 3 to 7,
        // without the tag, and colours their log rows red.
        for (int i = 1; i <= 7; ++i) store->appendLog(QStringLiteral("[RED] shader %1 needs a fallback").arg(i));
        settle();
    }
};

// On a system without the tool chain the native build needs, the page says so once, plainly, and offers
// nothing: no tool list, no install, no drop zone, option or build button. Nothing is checked or kept
// current behind it either.
TEST_F(SwitchPageTest, WithoutTheToolChainThePageSaysSoOnceAndOffersNothing) {
    // The tool chain is switched off in the fake environment while a tool path is still set, so
    // the card has to take over even though the tool itself is configured.
    environment.toolChain = false;
    UserDefaults::standard().set(QStringLiteral("nxnativePath"), tool());
    // Each language rebuilds the page so its texts are made in that language. makePage only makes
    // a store when there is none, so the first round's store is kept.
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::german}) {
        setCurrentLanguage(language);
        page.reset();
        // 1024 − 2 × 56 = 912 is the page width inside a 1024-wide window with 56 on each side;
        // the inner loop gives 912 and 1920 − 112 = 1808.
        SwitchCompilerView& view = makePage(1024 - 2 * 56);
        EXPECT_FALSE(store->toolChainAvailable());
        const QList<NoToolChainCard*> cards = view.findChildren<NoToolChainCard*>();
        ASSERT_EQ(cards.size(), 1);
        EXPECT_EQ(cards.first()->accessibleName(),
                  localized(QStringLiteral("Native Switch builds aren't available on this system")));
        // No button of any kind on the page, which covers install, choose, update and build in one
        // check.
        EXPECT_TRUE(view.findChildren<QPushButton*>().isEmpty());
        EXPECT_FALSE(view.findChild<DepsBanner*>());
        EXPECT_FALSE(view.findChild<OptionsCard*>());
        for (const int width : {1024, 1920}) {
            page->resize(width - 2 * 56, 400);
            settle();
            EXPECT_TRUE(test::saveChecked(
                *page, QStringLiteral("switch-page-no-tool-chain-%1-%2.png").arg(width).arg(rawValue(language))));
        }
    }
    // Moving the fake clock seven hours ahead lets anything timed on it in that span fall due; an
    // empty command list shows nothing ran a shell at all.
    clock.scheduler.advance(7 * 3600);
    settle();
    EXPECT_TRUE(shells.commands().isEmpty()) << shells.commands().join(QStringLiteral("\n")).toStdString();
    EXPECT_FALSE(store->canBuild());
    EXPECT_FALSE(store->recheckOnActivation());
}

// The page in each state a build goes through, at the widths the console page gives it in a window of
// 1024 x 700 and of 1920 x 1080, in English and German: nothing cut, outside what holds it or laid over
// its neighbour, and nothing left in English.
TEST_F(SwitchPageTest, EveryStateFitsAtBothSizesInEnglishAndGerman) {
    // The tool path is set once. The declaration and keys are removed at the start of each
    // language, so every round begins at first start.
    UserDefaults::standard().set(QStringLiteral("nxnativePath"), tool());
    const QString folder = threeFiles();
    const QString keys = test::writeFile(home(QStringLiteral("Keys/prod.keys")), "k");
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::german}) {
        setCurrentLanguage(language);
        UserDefaults::standard().remove(QStringLiteral("ownCopiesConfirmed"));
        UserDefaults::standard().remove(QStringLiteral("keysPath"));
        page.reset();
        makeStore();
        SwitchCompilerView& p = makePage();
        // Renders one state at both window widths, named state-width-language. Because render also
        // fails on elided or covered text, this checks the layout and not only the picture.
        const auto check = [&](const char* state) {
            for (const int window : {1024, 1920}) {
                page->resize(window - 2 * 56, 400);
                render(QStringLiteral("%1-%2-%3").arg(QLatin1String(state)).arg(window).arg(rawValue(language)));
            }
            // Every text is in the page's language.
            if (language != AppLanguage::english) EXPECT_EQ(test::untranslatedTexts(*page), QStringList()) << state;
        };
        check("first-start");
        // From first start to the game state: the declaration, then a game folder and keys, both
        // through the fake panel.
        p.ownCopies()->confirmButton()->click();
        choose(*p.gameZone(), folder);
        choose(*p.keysZone(), keys);
        ASSERT_TRUE(p.gameCard());
        check("game");
        // The running state from runningBuild, with the log opened, so the running picture
        // includes the full log.
        runningBuild();
        section().setLogOpen(true);
        check("running");
        // Failure and success are set on the store directly; no build runs in this test.
        store->setState(BuildState::failed(QStringLiteral("The shader compiler crashed.")));
        check("failed");
        store->setState(BuildState::success(home(QStringLiteral("Applications/Zelda.app"))));
        check("success");
    }
    // Leaves the language at English again for the tests run after this one in the same process.
    setCurrentLanguage(AppLanguage::english);
}

// First start without any defaults: no declaration, tools missing, no game and no tool path, with
// every part in its waiting state.
TEST_F(SwitchPageTest, TheFirstStartShowsWhatIsMissing) {
    SwitchCompilerView& p = makePage();
    EXPECT_FALSE(p.ownCopies()->confirmed());
    EXPECT_TRUE(p.ownCopies()->confirmButton()->isVisible());
    ASSERT_FALSE(store->deps().allOK());
    EXPECT_EQ(banner().statusText(),
              format(QStringLiteral("%ld tools missing to build."), store->deps().missing().size()));
    EXPECT_TRUE(banner().installButton()->isVisible());
    EXPECT_TRUE(banner().listShown());
    EXPECT_EQ(banner().detailsButton()->text(), QStringLiteral("Details"));
    EXPECT_FALSE(p.gameCard());
    // With no game the game zone shows a single prompt line; the keys zone shows its one line of
    // explanation.
    EXPECT_EQ(p.gameZone()->shownLines().size(), 1);
    EXPECT_EQ(p.keysZone()->shownLines(),
              QStringList{QStringLiteral("The keys dumped from your Switch. Quelm remembers them for next time.")});
    EXPECT_EQ(section().hintText(), QStringLiteral("nxnative is needed (“Install everything” button)."));
    EXPECT_FALSE(section().buildButton()->isEnabled());
    EXPECT_EQ(section().buildButton()->text(), QStringLiteral("Build"));
    EXPECT_FALSE(section().progressShown());
    EXPECT_FALSE(section().logShown());
    // No nxnativePath is set, so the footer has no checkout to show, no badge and nothing to
    // update, but choosing a folder stays possible.
    EXPECT_EQ(footer().pathText(), QStringLiteral("not found"));
    EXPECT_FALSE(footer().badge()->isVisible());
    EXPECT_FALSE(footer().updateButton()->isEnabled());
    EXPECT_TRUE(footer().chooseButton()->isEnabled());
    render(QStringLiteral("first-start"));

    // The declaration: the card turns quiet at once and stays so.
    p.ownCopies()->confirmButton()->click();
    settle();
    // The click writes ownCopiesConfirmed to the defaults. The page is then rebuilt, so the last
    // check shows the confirmation is read back from there and not only kept in the widget.
    EXPECT_TRUE(p.ownCopies()->confirmed());
    EXPECT_FALSE(p.ownCopies()->confirmButton()->isVisible());
    EXPECT_TRUE(UserDefaults::standard().boolValue(QStringLiteral("ownCopiesConfirmed")));
    render(QStringLiteral("confirmed"));
    page.reset();
    EXPECT_TRUE(makePage().ownCopies()->confirmed());
}

// everythingPresent makes every shell check end with exit 0 and "[]" output and places an
// executable private interpreter, so all checks pass.
TEST_F(SwitchPageTest, WithEverythingReadyTheListShowsOnRequest) {
    everythingPresent();
    UserDefaults::standard().set(QStringLiteral("nxnativePath"), tool());
    makePage();
    // The rest of the test relies on this; without allOK the banner would show the missing-tools
    // texts.
    ASSERT_TRUE(store->deps().allOK());
    EXPECT_EQ(banner().statusText(), QStringLiteral("Everything is ready to build."));
    EXPECT_FALSE(banner().installButton()->isVisible());
    EXPECT_FALSE(banner().listShown());
    EXPECT_EQ(section().hintText(), QStringLiteral("Add the game folder."));
    EXPECT_EQ(footer().pathText(), tool());
    EXPECT_TRUE(footer().updateButton()->isEnabled());
    // With the checkout present but no update check done, the badge is idle and has no text.
    EXPECT_EQ(footer().badge()->text(), QString()); // idle: no badge text
    render(QStringLiteral("ready"));
    {
        // Motion is on only around this first click, so the list starts its slide from zero
        // height; the height is read right after, before the slide has moved.
        const test::ScopedMotion motionOn(true);
        banner().detailsButton()->click();
    }
    // The list slides open from nothing.
    auto* list = banner().findChild<QWidget*>(QStringLiteral("depsList"));
    ASSERT_TRUE(list);
    EXPECT_TRUE(banner().listShown());
    // Zero shows the list is open in the model but still at the start of its slide.
    EXPECT_EQ(list->maximumHeight(), 0);
    banner().detailsButton()->click();
    // After these two clicks and a settle, the list must reach QWIDGETSIZE_MAX rather than a
    // height left over from the earlier slide.
    banner().detailsButton()->click(); // without motion it closes and opens at once; the old slide stays still
    settle();
    EXPECT_EQ(banner().detailsButton()->text(), QStringLiteral("Hide"));
    EXPECT_TRUE(banner().listShown());
    EXPECT_EQ(list->maximumHeight(), QWIDGETSIZE_MAX);
    render(QStringLiteral("ready-details"));
    banner().detailsButton()->click();
    EXPECT_FALSE(banner().listShown());
}

// An executable python3 that exits 0 is the only base candidate, so the Python set-up has an
// interpreter to start from without touching the system.
TEST_F(SwitchPageTest, TheBannerFollowsChecksAndThePythonSetUp) {
    const QString base = home(QStringLiteral("base/python3"));
    test::writeFile(base, "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(base, QFile::permissions(base) | QFileDevice::ExeOwner);
    environment.checker.baseCandidates = {base};
    makePage();
    // Counts shell commands that probe for brew; each tool check issues one, so the count tells
    // how many checks have started.
    auto checks = [&] { return shells.commandsWith(QStringLiteral("command -v brew")).size(); };
    const qsizetype before = checks();
    // While the gates are shut a background task waits: only the event loop is turned here.
    QSemaphore checkGate;
    // The brew probe answers with exit 1, but its hook first blocks on checkGate on the background
    // thread, so the check stays in flight while the page is read.
    shells.answer(QStringLiteral("^command -v brew"), {1, {}}, [&](const QString&) { checkGate.acquire(); });
    banner().checkButton()->click();
    // Waits until the blocked probe has been issued, then turns the event loop once so the banner
    // can show the busy state.
    ASSERT_TRUE(test::waitUntil([&] { return checks() == before + 1; }));
    QApplication::processEvents();
    EXPECT_EQ(banner().statusText(), QStringLiteral("Checking tools…"));
    EXPECT_TRUE(banner().statusBusy());
    EXPECT_FALSE(banner().installButton()->isVisible());
    EXPECT_FALSE(banner().listShown());
    EXPECT_TRUE(banner().checkButton()->isEnabled()); // a press does nothing while a check runs
    // A second press during the check must not start another: the count stays at before + 1.
    banner().checkButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(checks(), before + 1);
    renderNow(QStringLiteral("checking"));

    // The Python set-up comes first even while a check runs.
    QSemaphore pythonGate;
    shells.answer(QStringLiteral("import sys, venv, ensurepip"), {1, {}},
                  [&](const QString&) { pythonGate.acquire(); });
    // Starts the module set-up on the store directly, with empty arguments and a completion that
    // ignores its result. Its shell answer blocks on pythonGate, so the set-up state stays on
    // screen while the check is still blocked.
    store->deps().installModules(std::nullopt, {}, [](std::optional<QString>) {});
    QApplication::processEvents();
    EXPECT_EQ(banner().statusText(), QStringLiteral("Installing the Python modules nxnative needs…"));
    EXPECT_FALSE(banner().installButton()->isVisible());
    checkGate.release(100); // this check, and every later one that asks the same
    // With both gates open the check and the set-up finish; tools are still missing, so the
    // install button comes back.
    pythonGate.release(100);
    ASSERT_TRUE(test::waitUntil([&] { return !store->deps().checking() && !store->deps().settingUpPython(); }));
    settle();
    EXPECT_TRUE(banner().installButton()->isVisible());
}

// An activation starts a check only when nothing blocks it and something is missing: once after
// the page's own first check, never during a build and never once everything is present.
TEST_F(SwitchPageTest, ComingBackToTheProgramChecksAgainOnlyWhenItHelps) {
    makePage();
    auto checks = [&] { return shells.commandsWith(QStringLiteral("command -v brew")).size(); };
    const qsizetype first = checks();
    // The page's own check has already run, so one activation must add exactly one probe.
    NotificationCenter::defaultCenter().post(appDidBecomeActiveName());
    settle();
    EXPECT_EQ(checks(), first + 1);

    // While the state is running an activation adds no check. The state goes back to idle
    // afterwards, so the last part is not held back by it.
    store->setState(BuildState::running()); // a build runs
    NotificationCenter::defaultCenter().post(appDidBecomeActiveName());
    settle();
    EXPECT_EQ(checks(), first + 1);
    store->setState(BuildState::idle());

    everythingPresent();
    // Pointing the store at the fake tool with every check passing starts a check; the wait makes
    // sure it has finished with all OK before the count is taken.
    store->useToolFolder(tool());
    ASSERT_TRUE(test::waitUntil([&] { return store->deps().allOK() && !store->deps().checking(); }));
    const qsizetype ready = checks();
    NotificationCenter::defaultCenter().post(appDidBecomeActiveName());
    settle();
    EXPECT_EQ(checks(), ready);
}

// The install button opens one script in the fake terminal and sets the tool path to its install
// folder at once.
TEST_F(SwitchPageTest, InstallEverythingOpensTheInstallerAndSetsTheFolder) {
    makePage();
    banner().installButton()->click();
    settle();
    EXPECT_EQ(terminal.opened, QStringList{terminalScriptPath(QStringLiteral("install-switch-tools"))});
    // The path is stored before anything exists there; the footer still reads "not found", as the
    // comment below says.
    EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("nxnativePath")),
              home(QStringLiteral("Library/Application Support/VuzedEza/nxnative")));
    EXPECT_EQ(footer().pathText(), QStringLiteral("not found")); // until the installer has cloned it
}

// A game can come from a container file, a dump folder or a folder of separate files, and the
// card, zones and options follow each kind; a folder without a game removes the card.
TEST_F(SwitchPageTest, GameCardsFromAContainerADumpAndThreeFiles) {
    confirmAndKeys();
    SwitchCompilerView& p = makePage();

    // sampleNup gives the bytes of a container; it is written under the game's name and chosen
    // through the panel.
    const QString nup = test::writeFile(home(QStringLiteral("Games/Sky Runner 2.nup")), test::sampleNup());
    choose(*p.gameZone(), nup);
    ASSERT_TRUE(p.gameCard());
    EXPECT_EQ(p.gameZone()->shownLines(),
              (QStringList{QStringLiteral("Sky Runner 2.nup"), QStringLiteral("NUP container (base, updates, DLC)")}));
    EXPECT_TRUE(p.gameCard()->showsSwitch2()); // a "04" title: badge, note, Mac only
    EXPECT_TRUE(p.gameCard()->findChild<QWidget*>(QStringLiteral("switch2Note")));
    // Such a title has only one target, so the target picker is disabled.
    EXPECT_FALSE(p.options()->targetPicker()->isEnabled());
    render(QStringLiteral("game-nup"));

    const QString dump = home(QStringLiteral("Games/Dump"));
    // makeDump builds a dump folder for the given title id. For this game the keys zone says keys
    // are not needed and still counts as filled.
    test::makeDump(dump, 0x0400ABCDEF120000ull);
    choose(*p.gameZone(), dump);
    ASSERT_TRUE(p.gameCard());
    EXPECT_EQ(p.gameZone()->shownLines().last(), QStringLiteral("Game folder (base, updates, DLC)"));
    EXPECT_EQ(p.keysZone()->shownLines().first(), QStringLiteral("Not needed for this game"));
    EXPECT_TRUE(p.keysZone()->filled());
    render(QStringLiteral("game-dump"));

    // Separate files of an ordinary title: no Switch 2 badge or note, the picker is enabled again,
    // and the card shows one line for each of the three files.
    choose(*p.gameZone(), threeFiles());
    ASSERT_TRUE(p.gameCard());
    EXPECT_FALSE(p.gameCard()->showsSwitch2());
    EXPECT_FALSE(p.gameCard()->findChild<QWidget*>(QStringLiteral("switch2Note")));
    EXPECT_EQ(p.gameZone()->shownLines().last(), QStringLiteral("3 game files"));
    EXPECT_EQ(p.gameCard()->findChildren<FileLine*>().size(), 3);
    EXPECT_TRUE(p.options()->targetPicker()->isEnabled());
    // The keys zone shows the file name over its folder, taken from the keysPath set by
    // confirmAndKeys.
    EXPECT_EQ(p.keysZone()->shownLines(), (QStringList{QStringLiteral("prod.keys"), home(QStringLiteral("Keys"))}));
    render(QStringLiteral("game-files"));

    // A folder without a game: the card goes, the zone shows why.
    QDir().mkpath(home(QStringLiteral("Empty")));
    // A folder with no game in it removes the card; the zone keeps two lines, the last naming the
    // folder in quotes.
    choose(*p.gameZone(), home(QStringLiteral("Empty")));
    EXPECT_FALSE(p.gameCard());
    EXPECT_EQ(p.gameZone()->shownLines().size(), 2);
    EXPECT_TRUE(p.gameZone()->shownLines().last().contains(QStringLiteral("“Empty”")));
    render(QStringLiteral("game-none"));
}

// The target picker decides which switches show: Mac shows the install switch, iPhone the FPS
// switch and a note.
TEST_F(SwitchPageTest, TheIPhoneTargetSwapsTheSwitchAndShowsTheNote) {
    SwitchCompilerView& p = makePage();
    choose(*p.gameZone(), threeFiles());
    OptionsCard& o = *p.options();
    // Before any target is picked the page is on Mac: the install switch shows, the FPS switch and
    // iPhone note are hidden.
    EXPECT_TRUE(o.installSwitch()->isVisible());
    EXPECT_FALSE(o.fpsSwitch()->isVisible());
    EXPECT_FALSE(o.iosNote()->isVisible());
    o.iosSegment()->click();
    settle();
    EXPECT_EQ(store->platform(), Platform::ios);
    EXPECT_FALSE(o.installSwitch()->isVisible());
    EXPECT_TRUE(o.fpsSwitch()->isVisible());
    EXPECT_TRUE(o.iosNote()->isVisible());
    o.fpsSwitch()->click();
    EXPECT_TRUE(store->showFPS());
    render(QStringLiteral("iphone"));
    o.macSegment()->click();
    settle();
    EXPECT_TRUE(o.installSwitch()->isVisible());
    EXPECT_FALSE(o.iosNote()->isVisible());
    // The install switch starts on, so one click turns installToApplications off.
    o.installSwitch()->click();
    EXPECT_FALSE(store->installToApplications());

    // The languages: the default translated, the rest as they stand; choosing one stores its code.
    QStringList names;
    // Collects the visible texts of every language entry to compare the first one and the count of
    // eight.
    for (int i = 0; i < o.languagePicker()->count(); ++i) names << o.languagePicker()->itemText(i);
    EXPECT_EQ(names.first(), QStringLiteral("Default (English)"));
    EXPECT_EQ(names.size(), 8);
    // setCurrentIndex alone does not emit activated in Qt, so the test emits it by hand; index 4
    // stores "de", and index 0, the default, stores an empty string.
    o.languagePicker()->setCurrentIndex(4);
    Q_EMIT o.languagePicker()->activated(4);
    EXPECT_EQ(store->language(), QStringLiteral("de"));
    o.languagePicker()->setCurrentIndex(0);
    Q_EMIT o.languagePicker()->activated(0);
    EXPECT_EQ(store->language(), QString());
}

// The panel route only takes a file ending in .keys, without regard to case, while a drop takes
// any file.
TEST_F(SwitchPageTest, KeysAreTakenFromThePanelByExtensionAndFromAnyDrop) {
    SwitchCompilerView& p = makePage();
    QDir().mkpath(home(QStringLiteral("Empty")));
    choose(*p.gameZone(), home(QStringLiteral("Empty")));
    // The empty folder leaves a scan error, used below to show that choosing keys leaves it alone.
    ASSERT_TRUE(store->scanError());

    // An upper-case .KEYS extension is accepted; the panel is asked for files only, with
    // "prod.keys" as its message.
    choose(*p.keysZone(), QStringLiteral("/Keys/PROD.KEYS"));
    EXPECT_EQ(store->keysPath(), QStringLiteral("/Keys/PROD.KEYS"));
    EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("keysPath")), QStringLiteral("/Keys/PROD.KEYS"));
    EXPECT_FALSE(panel.requests.last().canChooseFolders);
    EXPECT_EQ(panel.requests.last().message, QStringLiteral("prod.keys"));
    choose(*p.keysZone(), QStringLiteral("/Keys/title.txt")); // not a .keys file: ignored
    EXPECT_EQ(store->keysPath(), QStringLiteral("/Keys/PROD.KEYS"));
    // After the ignored pick the zone still shows the first file, its name over its folder.
    EXPECT_EQ(p.keysZone()->shownLines(), (QStringList{QStringLiteral("PROD.KEYS"), QStringLiteral("/Keys")}));

    // A dropped .bin file is taken as keys as it is, with no check of its name.
    const QString dropped = test::writeFile(home(QStringLiteral("Dump/title.bin")), "k");
    EXPECT_TRUE(drop(*p.keysZone(), dropped));
    EXPECT_EQ(store->keysPath(), dropped);
    EXPECT_TRUE(store->scanError()); // keys neither clear the error nor scan again
    EXPECT_TRUE(p.keysZone()->filled());
}

// The hint names the next missing step and the build button stays disabled until every step is
// done; the button text follows the game's support level.
TEST_F(SwitchPageTest, TheBuildButtonAndHintFollowTheGameAndTheSteps) {
    UserDefaults::standard().set(QStringLiteral("nxnativePath"), tool());
    SwitchCompilerView& p = makePage();
    EXPECT_EQ(section().hintText(), QStringLiteral("Add the game folder."));
    const QString dump = home(QStringLiteral("Games/Dump"));
    test::makeDump(dump, 0x0400ABCDEF120000ull);
    // The game is a dump, so after choosing it only the declaration is left.
    choose(*p.gameZone(), dump);
    // A dump needs no keys: straight to the declaration.
    EXPECT_EQ(section().hintText(), QStringLiteral("Confirm above that you use your own games and keys."));
    EXPECT_FALSE(section().buildButton()->isEnabled());
    p.ownCopies()->confirmButton()->click();
    settle();
    // With all steps done the hint is empty and the button enabled.
    EXPECT_EQ(section().hintText(), QString());
    EXPECT_TRUE(section().buildButton()->isEnabled());
    EXPECT_EQ(section().buildButton()->text(), QStringLiteral("Build"));

    // The store's game is copied, its support level changed and set back; custom(true) gives the
    // 60 FPS label and official(false) the plain one.
    GameInfo sixty = *store->game();
    sixty.support = SupportLevel::custom(true);
    store->setGame(sixty);
    settle();
    EXPECT_EQ(section().buildButton()->text(), QStringLiteral("Build at 60 FPS"));
    sixty.support = SupportLevel::official(false);
    store->setGame(sixty);
    settle();
    EXPECT_EQ(section().buildButton()->text(), QStringLiteral("Build"));
}

// A running build shows cancel in place of build, locks the options and update button, and lists
// steps, warnings and the log.
TEST_F(SwitchPageTest, ARunningBuildShowsItsStepsWarningsAndLog) {
    confirmAndKeys();
    UserDefaults::standard().set(QStringLiteral("nxnativePath"), tool());
    SwitchCompilerView& p = makePage();
    choose(*p.gameZone(), threeFiles());
    runningBuild();
    EXPECT_FALSE(section().buildButton()->isVisible());
    EXPECT_TRUE(section().cancelButton()->isVisible());
    EXPECT_EQ(section().cancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(section().hintText(), QString());
    // The options card and the update button are disabled for the whole build.
    EXPECT_FALSE(p.options()->isEnabled());
    EXPECT_FALSE(footer().updateButton()->isEnabled());
    // Step 13 of 14 is named by the page's own label: the tool's "Mac shaders" shows as "Compiling
    // Metal shaders".
    EXPECT_EQ(section().progressTitle(), QStringLiteral("Step 13/14 · Compiling Metal shaders"));
    EXPECT_EQ(section().timeLeft(), QStringLiteral("~1 min 35 s left"));
    const QStringList stages = section().shownStages();
    // Ten of the twelve finished stages are shown, the last ten, 3 to 12. "survey: RomFS manifest"
    // shows as "Survey: listing files" and "shader split" as "Splitting shaders".
    ASSERT_EQ(stages.size(), 10); // of 12 finished
    EXPECT_EQ(stages.first(), QStringLiteral("Survey: listing files")); // stages 3 to 12
    EXPECT_EQ(stages.last(), QStringLiteral("Splitting shaders"));
    // The last five of the seven [RED] lines, 3 to 7, with the tag removed.
    EXPECT_EQ(section().shownWarnings(),
              (QStringList{"shader 3 needs a fallback", "shader 4 needs a fallback", "shader 5 needs a fallback",
                           "shader 6 needs a fallback", "shader 7 needs a fallback"}));
    // The log section is present but closed until setLogOpen.
    EXPECT_TRUE(section().logShown());
    EXPECT_FALSE(section().logOpen());
    section().setLogOpen(true);
    settle();
    // Title and model both follow the store's log one row for one line, whatever other lines the
    // store adds.
    EXPECT_EQ(section().logTitle(), format(QStringLiteral("Full log (%ld lines)"), store->output().log().size()));
    EXPECT_EQ(section().logModel()->rowCount(), store->output().log().size());
    // The newest row is one of the [RED] lines and is drawn in the palette red; the first row is
    // not.
    const QModelIndex red = section().logModel()->index(store->output().log().size() - 1);
    EXPECT_EQ(red.data(Qt::ForegroundRole).value<QColor>(), Palette::red());
    EXPECT_NE(section().logModel()->index(0).data(Qt::ForegroundRole).value<QColor>(), Palette::red());
    render(QStringLiteral("running"));

    // An estimate of exactly one second shows no time left.
    store->handleOutputLine(event({{"ev", "progress"}, {"frac", 0.9}, {"eta", 1.0}}));
    settle();
    EXPECT_EQ(section().timeLeft(), QString());

    // While cancelling, the cancel button reads "Cancelling…" and is disabled.
    store->setState(BuildState::cancelling());
    settle();
    EXPECT_EQ(section().cancelButton()->text(), QStringLiteral("Cancelling…"));
    EXPECT_FALSE(section().cancelButton()->isEnabled());
    render(QStringLiteral("cancelling"));

    // After a cancelled build the build button returns and the step list stays under the plain
    // title "Steps" with no time left; the options are enabled again.
    store->setState(BuildState::failed(QStringLiteral("Build cancelled.")));
    settle();
    EXPECT_TRUE(section().buildButton()->isVisible());
    EXPECT_TRUE(section().progressShown());
    EXPECT_EQ(section().progressTitle(), QStringLiteral("Steps"));
    EXPECT_EQ(section().timeLeft(), QString());
    EXPECT_TRUE(p.options()->isEnabled());
}

// The result shows play and the HUD switch only for a built .app, reveal only when there is a
// file, the donation card on every success, and a plain-text message on failure.
TEST_F(SwitchPageTest, TheResultOffersPlayOnlyForAMacApp) {
    SwitchCompilerView& p = makePage();
    ResultView& r = *section().result();
    EXPECT_FALSE(r.isVisible());

    const QString app = home(QStringLiteral("Applications/Zelda.app"));
    store->setState(BuildState::success(app));
    settle();
    // A .app result has both play and the HUD switch, plus the donation card made by the fixture's
    // factory.
    ASSERT_TRUE(r.playButton());
    ASSERT_TRUE(r.hudSwitch());
    EXPECT_TRUE(r.hudSwitch()->isChecked()); // on when the section is made
    ASSERT_TRUE(r.donationCard());
    EXPECT_EQ(r.donationCard()->objectName(), QStringLiteral("DonationAfterBuildCard"));
    EXPECT_TRUE(static_cast<DonationAfterBuildCard*>(r.donationCard())->shown());
    EXPECT_EQ(r.playButton()->accessibleName(), QStringLiteral("Play"));
    render(QStringLiteral("success-app"));
    // Plays once with the HUD on, then switches it off and plays again. The fake workspace records
    // two opens of the app: the first with DM_METAL_HUD set to 1, the second with no environment.
    r.playButton()->click();
    r.hudSwitch()->click();
    EXPECT_FALSE(section().hud());
    r.playButton()->click();
    ASSERT_EQ(workspace.opens.size(), 2);
    EXPECT_EQ(workspace.opens[0].appPath, app);
    EXPECT_EQ(workspace.opens[0].configuration.environment,
              (QMap<QString, QString>{{QStringLiteral("DM_METAL_HUD"), QStringLiteral("1")}}));
    EXPECT_FALSE(workspace.opens[1].configuration.environment);
    r.revealButton()->click();
    EXPECT_EQ(reveal.revealed, QStringList{app});

    // With donationAlreadyGiven set, the card is still there but not shown; an .ipa result has no
    // play or HUD switch, only reveal.
    UserDefaults::standard().set(QStringLiteral("donationAlreadyGiven"), true);
    store->setState(BuildState::success(home(QStringLiteral("Games/Zelda/Zelda.ipa"))));
    settle();
    EXPECT_FALSE(r.playButton());
    EXPECT_FALSE(r.hudSwitch());
    ASSERT_TRUE(r.revealButton());
    EXPECT_FALSE(static_cast<DonationAfterBuildCard*>(r.donationCard())->shown());
    render(QStringLiteral("success-ipa"));

    // Success with no file path: no reveal button and no path label, but the donation card stays.
    store->setState(BuildState::success(std::nullopt));
    settle();
    EXPECT_FALSE(r.revealButton());
    EXPECT_TRUE(r.donationCard());
    EXPECT_FALSE(r.findChild<QLabel*>(QStringLiteral("builtPath")));
    render(QStringLiteral("success-nofile"));

    // A failure message holding markup is shown as plain text, so the tags appear as written.
    store->setState(BuildState::failed(QStringLiteral("<b>The shader compiler crashed</b>")));
    settle();
    ASSERT_TRUE(r.message());
    EXPECT_EQ(r.message()->textFormat(), Qt::PlainText); // outside text, never rich text
    EXPECT_FALSE(r.playButton());
    render(QStringLiteral("failure"));

    // A new build hides the result; the state is set back to idle afterwards.
    store->setState(BuildState::running());
    settle();
    EXPECT_FALSE(r.isVisible());
    store->setState(BuildState::idle());
    (void)p;
}

// The footer shows the checkout path, its update badge and update button, and takes any folder
// chosen for the tool.
TEST_F(SwitchPageTest, TheFooterShowsTheCheckoutAndItsUpdate) {
    everythingPresent();
    UserDefaults::standard().set(QStringLiteral("nxnativePath"), tool());
    // A last check ten minutes before the fake clock's now gives the "checked at" form of the
    // badge.
    UserDefaults::standard().set(QStringLiteral("nxnativeLastCheck"),
                                 clock.scheduler.now().addingSeconds(-600).toDateTime());
    makePage();
    EXPECT_TRUE(footer().badge()->isVisible());
    EXPECT_TRUE(footer().badge()->text().startsWith(QStringLiteral("Up to date · checked at ")));
    render(QStringLiteral("footer-today"));

    // Checking: the button turns into a progress indicator and rests.
    QSemaphore gate;
    // git fetch fails with exit 1 and that message, but only after gate opens, so the checking
    // state can be rendered while it runs.
    shells.answer(QStringLiteral("git fetch --quiet"), {1, QStringLiteral("fatal: unable to access")},
                  [&](const QString&) { gate.acquire(); });
    footer().updateButton()->click();
    QApplication::processEvents();
    EXPECT_TRUE(footer().updateShowsProgress());
    EXPECT_FALSE(footer().updateButton()->isEnabled());
    EXPECT_EQ(footer().badge()->text(), QStringLiteral("Checking for updates…"));
    renderNow(QStringLiteral("footer-checking"));
    gate.release(100);
    // Waits for the store to record the failure before the footer is read again.
    ASSERT_TRUE(test::waitUntil([&] { return store->nxUpdate().kind == NxUpdateStatus::Kind::failed; }));
    settle();
    EXPECT_EQ(footer().badge()->text(), QStringLiteral("Update failed"));
    EXPECT_EQ(footer().badge()->textToolTip(), QStringLiteral("Couldn't reach GitHub. Quelm will try again later."));
    EXPECT_TRUE(footer().updateButton()->isEnabled());
    EXPECT_FALSE(footer().updateShowsProgress());
    render(QStringLiteral("footer-failed"));

    // "Choose…" asks for a folder and takes whatever is chosen.
    panel.answer = home(QStringLiteral("Elsewhere"));
    // The panel is asked for folders only. The chosen folder is taken even though it holds no
    // tool, so the footer shows "not found", the badge hides, update is disabled and the hint asks
    // for an install.
    footer().chooseButton()->click();
    settle();
    ASSERT_FALSE(panel.requests.isEmpty());
    EXPECT_TRUE(panel.requests.last().canChooseFolders);
    EXPECT_FALSE(panel.requests.last().canChooseFiles);
    EXPECT_EQ(panel.requests.last().message,
              QStringLiteral("Choose the nxnative folder (the one containing “scripts”)"));
    EXPECT_EQ(store->nxnativePath(), home(QStringLiteral("Elsewhere")));
    EXPECT_EQ(footer().pathText(), QStringLiteral("not found"));
    EXPECT_FALSE(footer().badge()->isVisible());
    EXPECT_FALSE(footer().updateButton()->isEnabled());
    EXPECT_EQ(section().hintText(), QStringLiteral("nxnative is needed (“Install everything” button)."));
    render(QStringLiteral("footer-notfound"));
}

// Builds one badge for each update status outside the page, stacked in a column, to compare their
// texts and render them side by side.
TEST_F(SwitchPageTest, TheUpdateBadgeInEveryState) {
    QWidget column;
    auto* rows = new QVBoxLayout(&column);
    // One minute ago gives the "checked at" form; nine days ago gives "checked on".
    const Date today = clock.scheduler.now().addingSeconds(-60);
    const Date earlier = clock.scheduler.now().addingSeconds(-9 * 86400);
    const QList<NxUpdateStatus> statuses = {NxUpdateStatus::upToDate(today),
                                            NxUpdateStatus::upToDate(earlier),
                                            NxUpdateStatus::updated(today, QStringLiteral("a1b2c3d")),
                                            NxUpdateStatus::failed(QStringLiteral("git said <b>no</b>")),
                                            NxUpdateStatus::checking(),
                                            NxUpdateStatus::idle()};
    QList<NxUpdateBadge*> badges;
    for (const NxUpdateStatus& s : statuses) {
        badges << new NxUpdateBadge(s, &column);
        rows->addWidget(badges.last());
    }
    column.resize(360, 170);
    column.show();
    QApplication::processEvents();
    EXPECT_TRUE(badges[0]->text().startsWith(QStringLiteral("Up to date · checked at ")));
    EXPECT_TRUE(badges[1]->text().startsWith(QStringLiteral("Up to date · checked on ")));
    EXPECT_TRUE(badges[2]->text().startsWith(QStringLiteral("Updated at ")));
    EXPECT_EQ(badges[2]->textToolTip(), QStringLiteral("a1b2c3d"));
    // The tooltip text keeps the raw message; the label below must escape it, so the markup reads
    // as text.
    EXPECT_EQ(badges[3]->textToolTip(), QStringLiteral("git said <b>no</b>"));
    // An outside message is shown as it is, never read as markup.
    const QLabel* failedText = badges[3]->findChildren<QLabel*>().first();
    EXPECT_TRUE(failedText->toolTip().contains(QStringLiteral("git said &lt;b&gt;no&lt;/b&gt;")));
    // The idle status shows no text at all.
    EXPECT_EQ(badges[5]->text(), QString());
    EXPECT_TRUE(test::renderOnDark(column).save(test::outputDir() + QStringLiteral("/switch-page-update-badges.png")));
}

TEST_F(SwitchPageTest, ABurstOfLogLinesIsShownOnceAndAFullLogKeepsItsLastLines) {
    makePage();
    section().setLogOpen(true);
    // Fills the log to exactly its capacity in one burst; the model is refreshed on a queued turn
    // of the event loop, once for the whole burst.
    for (int i = 0; i < BuildLog::kCapacity; ++i) store->appendLog(QStringLiteral("line %1").arg(i));
    EXPECT_FALSE(section().logShown()); // not before the next turn of the event loop
    settle();
    EXPECT_EQ(section().logModel()->rowCount(), BuildLog::kCapacity);
    for (int i = 0; i < 10; ++i) store->appendLog(QStringLiteral("more %1").arg(i));
    settle();
    EXPECT_EQ(section().logModel()->rowCount(), BuildLog::kCapacity);
    EXPECT_EQ(section().logModel()->index(0).data().toString(), QStringLiteral("line 10"));
    EXPECT_EQ(section().logModel()->index(BuildLog::kCapacity - 1).data().toString(), QStringLiteral("more 9"));
    // The newest line is in view.
    QListView* view = section().logView();
    // After the refresh the list is scrolled to its bottom.
    EXPECT_EQ(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
}

// Every visible button on a page with a game and a built app has a name for accessibility and
// takes Tab focus, and the language picker is named.
TEST_F(SwitchPageTest, EveryControlIsNamedAndReachableWithTheKeyboard) {
    confirmAndKeys();
    SwitchCompilerView& p = makePage();
    choose(*p.gameZone(), threeFiles());
    store->setState(BuildState::success(home(QStringLiteral("Applications/Zelda.app"))));
    settle();
    // A button passes with either an accessible name or visible text; buttons hidden from the page
    // are skipped.
    for (QAbstractButton* button : p.findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&p)) continue;
        EXPECT_FALSE(button->accessibleName().isEmpty() && button->text().isEmpty())
            << button->objectName().toStdString();
        EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus) << button->text().toStdString();
    }
    EXPECT_FALSE(p.options()->languagePicker()->accessibleName().isEmpty());
}

TEST_F(SwitchPageTest, FromADroppedGameToTheLibrary) {
    // The tool waits at its last stage until the test lets it finish, so the running page is looked at
    // while it runs.
    test::ScopedEnvironment mode("QUELM_FAKE_TOOL", "wait");
    // The fake tool waits at its last stage until the go file exists, and reports the given path
    // under out as its result.
    const QString go = home(QStringLiteral("go"));
    test::ScopedEnvironment goFile("QUELM_FAKE_GO", go.toUtf8());
    test::ScopedEnvironment result("QUELM_FAKE_RESULT", home(QStringLiteral("Games/Zelda/out/Zelda.app")).toUtf8());
    // The Applications folder must exist for the built app to be installed there.
    QDir().mkpath(home(QStringLiteral("Applications")));
    UserDefaults::standard().set(QStringLiteral("nxnativePath"), tool());
    UserDefaults::standard().set(QStringLiteral("keysPath"), test::writeFile(home(QStringLiteral("prod.keys")), "k"));
    // The library is made before the reactions so they can add the installed app to it.
    makeLibrary();
    SwitchCompilerView& p = makePage();
    // The reactions link the build store to the library; the test checks the built app ends up
    // among the library's games.
    WindowReactions reactions(RootStores{.library = library.get(), .buildStore = store.get()}, nullptr);

    ASSERT_TRUE(drop(*p.gameZone(), threeFiles()));
    ASSERT_TRUE(p.gameCard());
    EXPECT_FALSE(section().buildButton()->isEnabled());
    p.ownCopies()->confirmButton()->click();
    settle();
    ASSERT_TRUE(section().buildButton()->isEnabled());
    section().buildButton()->click();
    // Two stages mean the tool has reached its last stage and is waiting; each wait allows up to
    // 20 seconds.
    ASSERT_TRUE(test::waitUntil([&] { return store->stages().size() == 2; }, 20000));
    settle();
    EXPECT_TRUE(section().cancelButton()->isVisible());
    // Writing the go file lets the waiting tool finish.
    test::writeFile(go, "");
    ASSERT_TRUE(test::waitUntil([&] { return store->state().kind == BuildState::Kind::success; }, 20000));
    // After success, background work is drained before the result and library are checked.
    ASSERT_TRUE(Background::waitUntilIdle());
    settle();
    ASSERT_TRUE(section().result()->playButton());
    EXPECT_EQ(section().progressTitle(), QStringLiteral("Steps"));
    // The two stages of the fake tool are listed under the page's own labels.
    EXPECT_EQ(section().shownStages(), (QStringList{"Extracting the game", "Creating the native app"}));
    EXPECT_TRUE(section().logTitle().startsWith(QStringLiteral("Full log (")));
    const QString installed = home(QStringLiteral("Applications/Zelda.app"));
    EXPECT_EQ(store->state().builtApp, installed);
    bool added = false;
    // Searches the library for the installed path, not the tool's output path under out.
    for (const GameEntry& game : library->games()) added = added || game.path == installed;
    EXPECT_TRUE(added);
    render(QStringLiteral("e2e-done"));
}

} // namespace
