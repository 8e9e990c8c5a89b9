/*
 * Tests QuelmUpdater, which turns the callbacks of an update framework's user driver into a Phase,
 * an optional Release and the replies or acknowledgements owed back to the framework. A Harness
 * starts an updater over a FakeFramework whose checks, capability and automatic flag the test
 * controls, then calls the driver's show… methods by hand as the framework would. A table of rows
 * runs one sequence of driver calls and updater actions per case and compares the final phase,
 * whether a release is held, the replies in order and the acknowledgement count. Further tests
 * cover start-up, manual checks, the feed settings, and the settings-page and Home-card views
 * built on the same updater.
 */
#include "app/QuelmUpdater.h"
#include "app/HomeUpdateOffer.h"
#include "app/UpdaterControls.h"
#include "l10n/Localization.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "settings/UpdateSettingsModel.h"
#include "support/TestSupport.h"
#include "support/fakes/CapturedLog.h"
#include "support/fakes/ManualScheduler.h"

#include <gtest/gtest.h>

using namespace quelm;
using Phase = QuelmUpdater::Phase;
using Release = QuelmUpdater::Release;

namespace {

// A framework whose callbacks the test makes itself.
class FakeFramework final : public SelfUpdater {
public:
    // Returns startError, so a test can make start fail; nullopt means the framework started.
    std::optional<QString> start() override { return startError; }
    bool canCheckForUpdates() const override { return canCheck; }
    void checkForUpdates() override { ++checks; }
    std::optional<Date> lastUpdateCheckDate() const override { return lastDate; }
    bool automaticallyChecksForUpdates() const override { return automatic; }
    void setAutomaticallyChecksForUpdates(bool on) override { automatic = on; }

    // Set inside the factory to have the updater log the failure and treat the framework as
    // absent.
    std::optional<QString> startError;
    // When false, neither checkNow nor installNow after a dismissal may reach checkForUpdates.
    bool canCheck = true;
    int checks = 0;
    // Read by the updater at start and reported as its lastCheck.
    std::optional<Date> lastDate;
    // On by default; setAutomaticallyChecksForUpdates writes it so tests can see what the settings
    // controls set.
    bool automatic = true;
};

// Everything a row of the table can look at.
struct Harness {
    // Gives the updater a clock the test controls; lastCheck after an offer is compared with this
    // scheduler's now().
    ScopedManualScheduler clock;
    FakeFramework* framework = nullptr;
    // Keeps a raw pointer to the framework it builds; the updater owns it.
    QuelmUpdater updater{[this](UpdateUserDriver&, UpdateFeedDelegate&) {
        auto f = std::make_unique<FakeFramework>();
        framework = f.get();
        return f;
    }};
    QList<QString> replies; // "first:install", ...
    // Counts calls of every acknowledge callback handed out by ack().
    int acknowledgements = 0;

    // Starting in the constructor means every row begins with a framework in place and the phase
    // idle.
    Harness() { updater.start(); }
    UpdaterDriver& driver() { return updater.driver(); }
    // Builds the reply for one offer; each answer is recorded as name:choice, so rows can tell
    // which offer was answered and how, and any choice other than install or skip is recorded as
    // dismiss.
    UpdateReply reply(const QString& name) {
        return [this, name](UpdateChoice c) {
            replies << name + QLatin1Char(':') +
                           (c == UpdateChoice::install ? QStringLiteral("install")
                            : c == UpdateChoice::skip  ? QStringLiteral("skip")
                                                       : QStringLiteral("dismiss"));
        };
    }
    UpdateAcknowledge ack() {
        return [this] { ++acknowledgements; };
    }
    // Acts as the framework finding version 1.2 with a one-item HTML list as notes; a length of 0
    // leaves the release without a size, and installing=true reports the offer at the installing
    // stage.
    void offer(const QString& name = QStringLiteral("first"), quint64 length = 1000, bool installing = false) {
        driver().showUpdateFound(UpdateItem{QStringLiteral("1.2"), QStringLiteral("120"),
                                            QStringLiteral("<ul lang=\"en\"><li>New</li></ul>"), length},
                                 UpdateState{installing}, reply(name));
    }
};

// One table case: the steps run on a fresh harness, then the expected phase, whether a release
// remains, the replies in order and the acknowledgement count, zero unless given.
struct Row {
    const char* name;
    std::function<void(Harness&)> steps;
    Phase phase;
    bool release;
    QStringList replies;
    int acknowledgements = 0;
};

// Lets gtest print a row by its name in failure messages.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// Each row runs inside a test::TempHome held for the whole test.
class UpdaterTableTest : public ::testing::TestWithParam<Row> {
protected:
    test::TempHome home;
};

// The phase every failing row expects; its message must equal the error text those rows pass.
const Phase kFailed = Phase::failed(QStringLiteral("network down"));

// Rules the rows pin: an error fails the phase only while checking, downloading or installing, and
// a failed download drops the release; download and unpacking callbacks do nothing without an
// offer; the download fraction is received over announced bytes, capped at 1 and unset while no
// length is announced; installNow answers the pending reply once, and after a dismissal starts a
// new check instead.
const Row kRows[] = {
    {"found_offers_the_release", [](Harness& h) { h.offer(); }, Phase::available(), true, {}},
    {"found_at_installing_stage",
     [](Harness& h) { h.offer(QStringLiteral("first"), 1000, true); },
     Phase::installing(),
     true,
     {}},
    {"user_check_started",
     [](Harness& h) { h.driver().showUserInitiatedUpdateCheck({}); },
     Phase::checking(),
     false,
     {}},
    {"not_found_is_up_to_date",
     [](Harness& h) {
         h.driver().showUserInitiatedUpdateCheck({});
         // A not-found result after a user check ends at upToDate and is acknowledged once.
         h.driver().showUpdateNotFound(QStringLiteral("none"), h.ack());
     },
     Phase::upToDate(),
     false,
     {},
     1},
    {"error_while_checking_fails",
     [](Harness& h) {
         h.driver().showUserInitiatedUpdateCheck({});
         h.driver().showUpdaterError(QStringLiteral("network down"), h.ack());
     },
     kFailed,
     false,
     {},
     1},
    {"error_while_offer_waits_changes_nothing",
     [](Harness& h) {
         h.offer();
         // An error while an offer waits leaves phase and release as they were, yet it is still
         // acknowledged.
         h.driver().showUpdaterError(QStringLiteral("network down"), h.ack());
     },
     Phase::available(),
     true,
     {},
     1},
    {"error_while_idle_changes_nothing",
     [](Harness& h) { h.driver().showUpdaterError(QStringLiteral("network down"), h.ack()); },
     Phase::idle(),
     false,
     {},
     1},
    {"error_while_downloading_withdraws_offer",
     [](Harness& h) {
         h.offer();
         h.updater.installNow();
         // The install reply was already sent; the error now fails the phase and withdraws the
         // release.
         h.driver().showUpdaterError(QStringLiteral("network down"), h.ack());
     },
     kFailed,
     false,
     {QStringLiteral("first:install")},
     1},
    {"error_while_installing_fails",
     [](Harness& h) {
         // Offered at the installing stage, then an error: the phase fails and the release goes.
         h.offer(QStringLiteral("first"), 0, true);
         h.driver().showUpdaterError(QStringLiteral("network down"), h.ack());
     },
     kFailed,
     false,
     {},
     1},
    {"install_now_downloads_without_fraction",
     [](Harness& h) {
         h.offer();
         h.updater.installNow();
     },
     Phase::downloading(),
     true,
     {QStringLiteral("first:install")}},
    {"install_now_without_offer_does_nothing", [](Harness& h) { h.updater.installNow(); }, Phase::idle(), false, {}},
    {"install_now_twice_answers_once",
     [](Harness& h) {
         h.offer();
         h.updater.installNow();
         // The second installNow finds no pending reply, so first:install is recorded only once.
         h.updater.installNow();
     },
     Phase::downloading(),
     true,
     {QStringLiteral("first:install")}},
    {"download_started_with_offer",
     [](Harness& h) {
         h.offer();
         // A download the framework starts on its own moves an offered release to downloading
         // without sending any reply.
         h.driver().showDownloadInitiated({});
     },
     Phase::downloading(),
     true,
     {}},
    {"download_started_without_offer",
     [](Harness& h) { h.driver().showDownloadInitiated({}); },
     Phase::idle(),
     false,
     {}},
    {"bytes_without_announced_length",
     [](Harness& h) {
         h.offer();
         h.updater.installNow();
         h.driver().showDownloadInitiated({});
         // Bytes with no announced length leave the fraction unset.
         h.driver().showDownloadDidReceiveData(250);
     },
     Phase::downloading(),
     true,
     {QStringLiteral("first:install")}},
    {"quarter_received",
     [](Harness& h) {
         h.offer();
         h.updater.installNow();
         h.driver().showDownloadInitiated({});
         h.driver().showDownloadDidReceiveExpectedContentLength(1000);
         // 250 of 1000 announced bytes gives 0.25.
         h.driver().showDownloadDidReceiveData(250);
     },
     Phase::downloading(0.25),
     true,
     {QStringLiteral("first:install")}},
    {"more_than_announced_is_whole",
     [](Harness& h) {
         h.offer();
         h.updater.installNow();
         h.driver().showDownloadInitiated({});
         h.driver().showDownloadDidReceiveExpectedContentLength(1000);
         h.driver().showDownloadDidReceiveData(900);
         // 900 + 300 = 1200 is more than the 1000 announced, so the fraction stops at 1.0.
         h.driver().showDownloadDidReceiveData(300);
     },
     Phase::downloading(1.0),
     true,
     {QStringLiteral("first:install")}},
    {"new_download_resets_counts",
     [](Harness& h) {
         h.offer();
         h.driver().showDownloadInitiated({});
         h.driver().showDownloadDidReceiveExpectedContentLength(1000);
         h.driver().showDownloadDidReceiveData(900);
         // A new download start zeroes the counts: only the last 100 of 1000 count, giving 0.1.
         h.driver().showDownloadInitiated({});
         h.driver().showDownloadDidReceiveExpectedContentLength(1000);
         h.driver().showDownloadDidReceiveData(100);
     },
     Phase::downloading(0.1),
     true,
     {}},
    {"bytes_without_offer_change_nothing",
     [](Harness& h) {
         h.driver().showDownloadDidReceiveExpectedContentLength(10);
         // Without an offer, length and bytes change nothing.
         h.driver().showDownloadDidReceiveData(5);
     },
     Phase::idle(),
     false,
     {}},
    {"unpacking_installs",
     [](Harness& h) {
         h.offer();
         h.driver().showDownloadDidStartExtractingUpdate();
         // Extraction progress adds no fraction: the phase is plain installing.
         h.driver().showExtractionReceivedProgress(0.5);
     },
     Phase::installing(),
     true,
     {}},
    {"unpacking_without_offer",
     [](Harness& h) { h.driver().showDownloadDidStartExtractingUpdate(); },
     Phase::idle(),
     false,
     {}},
    {"ready_to_install_answers_install",
     [](Harness& h) {
         h.offer();
         // The ready-to-install reply is answered install at once, and the phase stays available.
         h.driver().showReadyToInstallAndRelaunch(h.reply(QStringLiteral("ready")));
     },
     Phase::available(),
     true,
     {QStringLiteral("ready:install")}},
    {"installing_with_offer",
     [](Harness& h) {
         h.offer();
         h.driver().showInstallingUpdate(true, {});
     },
     Phase::installing(),
     true,
     {}},
    {"installing_without_offer",
     [](Harness& h) { h.driver().showInstallingUpdate(false, {}); },
     Phase::idle(),
     false,
     {}},
    {"installed_and_relaunched_acknowledges",
     [](Harness& h) { h.driver().showUpdateInstalledAndRelaunched(true, h.ack()); },
     Phase::idle(),
     false,
     {},
     1},
    {"notes_and_focus_change_nothing",
     [](Harness& h) {
         h.offer();
         h.driver().showUpdateReleaseNotes("<p>x</p>");
         h.driver().showUpdateReleaseNotesFailedToDownload(QStringLiteral("x"));
         // Release notes, a notes failure and a focus request leave the offer as it was.
         h.driver().showUpdateInFocus();
     },
     Phase::available(),
     true,
     {}},
    {"dismiss_while_checking_goes_idle",
     [](Harness& h) {
         h.driver().showUserInitiatedUpdateCheck({});
         // Dismissal during a check returns to idle.
         h.driver().dismissUpdateInstallation();
     },
     Phase::idle(),
     false,
     {}},
    {"dismiss_while_offered_keeps_the_offer_and_drops_the_reply",
     [](Harness& h) {
         h.offer();
         h.driver().dismissUpdateInstallation();
         // Dismissal dropped the pending reply, so Later sends nothing and clears what was left:
         // idle, no release.
         h.updater.later();
     },
     Phase::idle(),
     false,
     {}},
    {"later_dismisses",
     [](Harness& h) {
         h.offer();
         h.updater.later();
     },
     Phase::idle(),
     false,
     {QStringLiteral("first:dismiss")}},
    {"skip_skips",
     [](Harness& h) {
         h.offer();
         h.updater.skipVersion();
     },
     Phase::idle(),
     false,
     {QStringLiteral("first:skip")}},
    {"answer_without_reply_still_withdraws",
     [](Harness& h) {
         h.offer();
         // With the driver's reply cleared by hand, answering still withdraws the release and goes
         // idle, recording no reply.
         h.driver().reply = {};
         h.updater.answer(UpdateChoice::install);
     },
     Phase::idle(),
     false,
     {}},
    {"second_offer_replaces_pending_reply",
     [](Harness& h) {
         h.offer(QStringLiteral("first"));
         // The second offer replaces the first one's reply, so Later answers only second.
         h.offer(QStringLiteral("second"));
         h.updater.later();
     },
     Phase::idle(),
     false,
     {QStringLiteral("second:dismiss")}},
    // After the framework dismissed the offer, "Install" asks for a new check and installs what it finds.
    {"install_after_dismissal_checks_again",
     [](Harness& h) {
         h.offer();
         h.driver().dismissUpdateInstallation();
         // No reply is left, so installNow asks the framework for a new check and shows
         // downloading while the release is kept.
         h.updater.installNow();
     },
     Phase::downloading(),
     true,
     {}},
    {"install_after_dismissal_installs_the_version_found_again",
     [](Harness& h) {
         h.offer();
         h.driver().dismissUpdateInstallation();
         h.updater.installNow();
         h.driver().showUserInitiatedUpdateCheck({});
         // The offer that new check finds is answered install straight away, recorded as
         // again:install.
         h.offer(QStringLiteral("again"));
     },
     Phase::downloading(),
     true,
     {QStringLiteral("again:install")}},
    {"install_after_dismissal_when_the_version_is_gone",
     [](Harness& h) {
         h.offer();
         h.driver().dismissUpdateInstallation();
         h.updater.installNow();
         h.driver().showUserInitiatedUpdateCheck({});
         // If the new check finds nothing, the phase is upToDate and the release is gone.
         h.driver().showUpdateNotFound(QStringLiteral("none"), h.ack());
     },
     Phase::upToDate(),
     false,
     {},
     1},
    {"install_after_dismissal_when_no_check_can_start",
     [](Harness& h) {
         h.offer();
         h.driver().dismissUpdateInstallation();
         h.framework->canCheck = false;
         // With no check possible, installNow does nothing and the offer stays available.
         h.updater.installNow();
     },
     Phase::available(),
     true,
     {}},
};

} // namespace

TEST_P(UpdaterTableTest, DrivesPhaseAndRelease) {
    const Row& row = GetParam();
    Harness h;
    row.steps(h);
    // Phase is compared field by field, so a failure shows whether kind, fraction or message
    // differs.
    EXPECT_EQ(h.updater.phase().kind, row.phase.kind);
    EXPECT_EQ(h.updater.phase().fraction, row.phase.fraction);
    EXPECT_EQ(h.updater.phase().message, row.phase.message);
    EXPECT_EQ(h.updater.release().has_value(), row.release);
    EXPECT_EQ(h.replies, row.replies);
    EXPECT_EQ(h.acknowledgements, row.acknowledgements);
}

// Names each instantiated case after its row's name.
INSTANTIATE_TEST_SUITE_P(Callbacks, UpdaterTableTest, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A found item becomes Release{version, notes, size}: the HTML list item becomes the note New, a
// length of 0 becomes no size, and notes without markup are kept as one line; the check time is
// the scheduler's now.
TEST(QuelmUpdaterTest, FoundReleaseCarriesVersionNotesSizeAndCheckTime) {
    test::TempHome home;
    setCurrentLanguage(AppLanguage::english);
    Harness h;
    h.offer();
    EXPECT_EQ(h.updater.release(), (Release{QStringLiteral("1.2"), {QStringLiteral("New")}, 1000}));
    EXPECT_EQ(h.updater.lastCheck(), h.clock.scheduler.now());
    h.offer(QStringLiteral("no-size"), 0);
    EXPECT_EQ(h.updater.release()->size, std::nullopt);
    h.driver().showUpdateFound(
        UpdateItem{QStringLiteral("1.3"), QStringLiteral("130"), QStringLiteral("Plain line"), 5}, UpdateState{},
        h.reply(QStringLiteral("x")));
    EXPECT_EQ(h.updater.release()->notes, QStringList{QStringLiteral("Plain line")});
    setCurrentLanguage(AppLanguage::english);
}

// checkNow reaches the framework only while no offer is pending and canCheckForUpdates is true:
// one check, none with an offer, none after Later when the framework can't check.
TEST(QuelmUpdaterTest, CheckNowOnlyWithoutOfferAndWhenTheFrameworkCan) {
    test::TempHome home;
    Harness h;
    h.updater.checkNow();
    EXPECT_EQ(h.framework->checks, 1);
    h.offer();
    h.updater.checkNow();
    EXPECT_EQ(h.framework->checks, 1);
    h.updater.later();
    h.framework->canCheck = false;
    h.updater.checkNow();
    EXPECT_EQ(h.framework->checks, 1);
}

// One installNow after a dismissal leads to exactly one checkForUpdates call.
TEST(QuelmUpdaterTest, InstallAfterDismissalStartsOneNewCheck) {
    test::TempHome home;
    Harness h;
    h.offer();
    h.driver().dismissUpdateInstallation();
    h.updater.installNow();
    EXPECT_EQ(h.framework->checks, 1);
}

// A second start() builds no second framework; lastCheck comes from the framework's
// lastUpdateCheckDate, and the driver points back at this updater.
TEST(QuelmUpdaterTest, StartTakesTheFrameworksLastCheckAndRunsOnce) {
    test::TempHome home;
    int made = 0;
    const Date last = Date::fromSecondsSinceReference(700000000);
    QuelmUpdater updater([&](UpdateUserDriver&, UpdateFeedDelegate&) {
        ++made;
        auto f = std::make_unique<FakeFramework>();
        f->lastDate = last;
        return f;
    });
    updater.start();
    updater.start();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(updater.lastCheck(), last);
    EXPECT_NE(updater.updater(), nullptr);
    EXPECT_EQ(updater.driver().owner, &updater);
}

// A start error is logged with its text, updater() stays null, and a later checkNow leaves the
// phase idle.
TEST(QuelmUpdaterTest, AFrameworkThatDoesNotStartIsLoggedAndNeverChecks) {
    test::TempHome home;
    CapturedLog capturedLog;
    QStringList& logged = capturedLog.lines;
    FakeFramework* framework = nullptr;
    QuelmUpdater updater([&](UpdateUserDriver&, UpdateFeedDelegate&) {
        auto f = std::make_unique<FakeFramework>();
        f->startError = QStringLiteral("boom");
        framework = f.get();
        return f;
    });
    updater.start();
    EXPECT_EQ(logged, QStringList{QStringLiteral("Quelm updates: the update framework didn't start: boom")});
    EXPECT_EQ(updater.updater(), nullptr);
    updater.checkNow();
    EXPECT_EQ(updater.phase(), Phase::idle());
}

// A driver with no owner updates nothing but still calls each acknowledge, answers the permission
// request with true and false, and keeps no reply from an offer.
TEST(QuelmUpdaterTest, DriverWithoutOwnerChangesNothingButStillAnswers) {
    UpdaterDriver driver;
    int acks = 0;
    bool permission = false, profile = true;
    driver.showUpdatePermissionRequest([&](bool a, bool p) {
        permission = a;
        profile = p;
    });
    driver.showUpdateNotFound(QString(), [&] { ++acks; });
    driver.showUpdaterError(QStringLiteral("x"), [&] { ++acks; });
    driver.showUpdateFound(UpdateItem{}, UpdateState{}, [](UpdateChoice) {});
    EXPECT_EQ(acks, 2);
    EXPECT_TRUE(permission);
    EXPECT_FALSE(profile);
    EXPECT_FALSE(bool(driver.reply));
}

// Phases compare kind, fraction and message: downloading with a fraction differs from downloading
// without one, and failures differ by message.
TEST(QuelmUpdaterTest, PhaseEquality) {
    EXPECT_EQ(Phase::downloading(), Phase::downloading());
    EXPECT_NE(Phase::downloading(0.5), Phase::downloading());
    EXPECT_EQ(Phase::failed(QStringLiteral("a")), Phase::failed(QStringLiteral("a")));
    EXPECT_NE(Phase::failed(QStringLiteral("a")), Phase::failed(QStringLiteral("b")));
    EXPECT_NE(Phase::idle(), Phase::checking());
}

// Feed URL and public key come from built-in values unless UserDefaults holds kFeedURLKey or
// kPublicKeyKey; the built-in key has size 32, and a stored key that isn't base64 gives an empty
// key.
TEST(QuelmUpdaterTest, FeedAndKeyAreSettingsWithBuiltInValues) {
    test::TempHome home;
    UpdaterFeed feed;
    EXPECT_EQ(feed.feedURLString(), QuelmUpdater::defaultFeedURL());
    EXPECT_EQ(QuelmUpdater::publicKey().size(), 32);
    UserDefaults::standard().set(QString::fromLatin1(QuelmUpdater::kFeedURLKey),
                                 QStringLiteral("http://127.0.0.1:9/feed.xml"));
    UserDefaults::standard().set(QString::fromLatin1(QuelmUpdater::kPublicKeyKey), QStringLiteral("not base64!"));
    EXPECT_EQ(feed.feedURLString(), QStringLiteral("http://127.0.0.1:9/feed.xml"));
    EXPECT_TRUE(QuelmUpdater::publicKey().isEmpty());
}

// UpdaterControls shows the updater's phase through status() and emits changed; an idle error
// leaves the text alone, a user-check error gives the Couldn't check line, and setAutomaticChecks
// writes the framework's flag and emits changed once.
TEST(UpdaterControlsTest, TheSettingsSeeThePhaseAndSetTheFrameworksFlag) {
    Harness h;
    UpdaterControls controls(&h.updater);
    int changes = 0;
    QObject::connect(&controls, &UpdateControls::changed, [&] { ++changes; });
    EXPECT_TRUE(controls.status().hasUpdater);
    EXPECT_TRUE(controls.status().automaticChecks);
    const QString before = updateStatusText(controls.status());
    EXPECT_EQ(before, QStringLiteral("Never checked yet."));

    // An error of an automatic check while idle leaves the line as it was.
    h.driver().showUpdaterError(QStringLiteral("network down"), h.ack());
    EXPECT_EQ(updateStatusText(controls.status()), before);

    controls.checkNow();
    EXPECT_EQ(h.framework->checks, 1);
    h.driver().showUserInitiatedUpdateCheck([] {});
    EXPECT_EQ(controls.status().phase, UpdateStatus::Phase::checking);
    h.driver().showUpdaterError(QStringLiteral("network down"), h.ack());
    EXPECT_EQ(updateStatusText(controls.status()), QStringLiteral("Couldn't check: network down"));
    EXPECT_GE(changes, 2);
    // The failure reads in the language shown now, whichever was in force when it happened.
    controls.checkNow();
    h.driver().showUserInitiatedUpdateCheck([] {});
    h.driver().showUpdaterError(QStringLiteral("The update feed couldn't be read: network down"), h.ack());
    // The stored message is translated when the text is built, so switching to German afterwards
    // changes it; English is restored after.
    setCurrentLanguage(AppLanguage::german);
    EXPECT_EQ(updateStatusText(controls.status()),
              QStringLiteral("Prüfung fehlgeschlagen: Der Update-Feed konnte nicht gelesen werden: network down"));
    setCurrentLanguage(AppLanguage::english);

    // Counts from here so exactly one change is laid to setAutomaticChecks.
    const int seen = changes;
    controls.setAutomaticChecks(false);
    EXPECT_FALSE(h.framework->automatic);
    EXPECT_FALSE(controls.status().automaticChecks);
    EXPECT_EQ(changes, seen + 1);
}

// With a framework that failed to start, status shows no updater and automatic checks off, and the
// status text says updates aren't available even after setAutomaticChecks(true).
TEST(UpdaterControlsTest, WithoutAFrameworkNothingIsAvailable) {
    test::TempHome home;
    CapturedLog silenced;
    QuelmUpdater updater{[](UpdateUserDriver&, UpdateFeedDelegate&) {
        auto f = std::make_unique<FakeFramework>();
        f->startError = QStringLiteral("no feed");
        return f;
    }};
    updater.start();
    UpdaterControls controls(&updater);
    EXPECT_FALSE(controls.status().hasUpdater);
    EXPECT_FALSE(controls.status().automaticChecks);
    controls.setAutomaticChecks(true);
    EXPECT_EQ(updateStatusText(controls.status()), QStringLiteral("Updates aren't available in this build."));
}

// A failed download drops the offer, but the Home card still gets the release it was for, with the
// failure, until Later (or any new phase) clears it; a failed check has no release to tell.
TEST(HomeUpdateOfferTest, AFailedInstallKeepsItsReleaseForTheHomeCard) {
    Harness h;
    HomeUpdateOffer offer(&h.updater);
    int changes = 0;
    QObject::connect(&offer, &UpdateOffer::changed, [&] { ++changes; });
    h.offer();
    ASSERT_TRUE(offer.release());
    EXPECT_EQ(offer.release()->version, QStringLiteral("1.2"));
    EXPECT_EQ(offer.phase().kind, UpdatePhase::Kind::available);
    // The card's installNow answers the offer; 500 of 1000 announced bytes shows 0.5.
    offer.installNow();
    h.driver().showDownloadDidReceiveExpectedContentLength(1000);
    h.driver().showDownloadDidReceiveData(500);
    EXPECT_EQ(offer.phase().fraction, 0.5);
    // The failed download drops the updater's release, but the card keeps version 1.2 with the
    // failure message.
    h.driver().showUpdaterError(QStringLiteral("Updates aren't available in this build."), h.ack());
    EXPECT_FALSE(h.updater.release());
    ASSERT_TRUE(offer.release());
    EXPECT_EQ(offer.release()->version, QStringLiteral("1.2"));
    EXPECT_EQ(offer.phase().kind, UpdatePhase::Kind::failed);
    EXPECT_EQ(offer.phase().message, QStringLiteral("Updates aren't available in this build."));
    EXPECT_GT(changes, 0);
    // Later clears the kept release and returns the card to idle.
    offer.later();
    EXPECT_FALSE(offer.release());
    EXPECT_EQ(offer.phase().kind, UpdatePhase::Kind::idle);

    // A failed check brings no release for the card to show.
    h.driver().showUserInitiatedUpdateCheck({});
    h.driver().showUpdaterError(QStringLiteral("network down"), h.ack());
    EXPECT_EQ(offer.phase().kind, UpdatePhase::Kind::failed);
    EXPECT_FALSE(offer.release());
}
