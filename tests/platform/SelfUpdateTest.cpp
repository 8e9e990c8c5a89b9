/*
 * Tests the self-update chain piece by piece: version ordering, appcast feed parsing, Ed25519
 * signing, and AppcastUpdater driving a whole check. The updater tests answer HTTP from
 * FakeHttpClient's canned responses and run time on a ManualScheduler. A RecordingDriver logs each
 * UI step by name and can hold back the reply to an offer. Each test then asserts the order of
 * those names, the requests made and the files left in the staging folder.
 */
#include "platform/SelfUpdate.h"
#include "platform/Appcast.h"
#include "platform/Ed25519.h"
#include "platform/Files.h"
#include "platform/Http.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"
#include "support/fakes/FakeHttp.h"
#include "support/fakes/ManualScheduler.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace quelm;

// ---- versions ----------------------------------------------------------------------------------------

TEST(CompareVersionsTest, OrdersVersionTexts) {
    // Each row gives the expected sign of compareVersions(a, b); the loop also checks the swapped
    // pair gives the opposite sign.
    struct Row {
        const char* a;
        const char* b;
        int expected;
    };
    // Number runs compare as numbers ("1.2" < "1.10", "010" > "9"). A letter or dash suffix ranks
    // below the plain release ("1.2b1" < "1.2"), while a further numeric part ranks above it
    // ("1.2.1" > "1.2").
    const Row rows[] = {
        {"1.0", "1.0", 0},
        {"1.0.0", "1.0.0", 0},
        {"1.2", "1.10", -1},
        {"1.10", "1.9", 1},
        {"1.2.1", "1.2", 1},
        {"1.2b1", "1.2", -1},
        {"1.2b2", "1.2b1", 1},
        {"1.2.0", "1.2b", 1},
        {"2", "10", -1},
        {"010", "9", 1},
        {"1.0-rc1", "1.0", -1},
        {"1.0", "1.0.1", -1},
        {"1.0 (45)", "1.0 (46)", -1},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(compareVersions(QString::fromLatin1(r.a), QString::fromLatin1(r.b)), r.expected)
            << r.a << " vs " << r.b;
        EXPECT_EQ(compareVersions(QString::fromLatin1(r.b), QString::fromLatin1(r.a)), -r.expected)
            << r.b << " vs " << r.a;
    }
}

// ---- feed --------------------------------------------------------------------------------------------

TEST(AppcastTest, ReadsItemsWhateverTheNamespacePrefix) {
    // The update elements carry an "s:" prefix, which the parser must accept. Of five items, "No
    // archive" has no enclosure and "Bad scheme" has a file URL, so only three remain. The
    // relative "files/one.zip" resolves against the feed's address.
    const QByteArray xml = R"(<?xml version="1.0"?>
<rss version="2.0" xmlns:s="urn:x-update"><channel>
 <item><title>One</title><s:version>2</s:version><s:shortVersionString>1.1</s:shortVersionString>
  <description><![CDATA[<ul><li>A &amp; B</li></ul>]]></description>
  <enclosure url="files/one.zip" length="123" s:edSignature="AAEC"/></item>
 <item><title>From enclosure</title><enclosure url="https://x.example/two.zip" s:version="3" s:shortVersionString="1.2"/></item>
 <item><title>No archive</title><s:version>4</s:version></item>
 <item><title>Bad scheme</title><s:version>5</s:version><enclosure url="file:///etc/passwd"/></item>
 <item><title>Broken signature</title><s:version>6</s:version><enclosure url="/six.zip" s:edSignature="%%%"/></item>
</channel></rss>)";
    QString error;
    const auto items = parseAppcast(xml, QUrl(QStringLiteral("https://quelm.example/updates/feed.xml")), &error);
    ASSERT_TRUE(items.has_value()) << error.toStdString();
    ASSERT_EQ(items->size(), 3);
    const AppcastItem& one = (*items)[0];
    EXPECT_EQ(one.version, QStringLiteral("2"));
    EXPECT_EQ(one.displayVersion, QStringLiteral("1.1"));
    // CDATA content comes back as written, entities included, without being unescaped.
    EXPECT_EQ(one.description, QStringLiteral("<ul><li>A &amp; B</li></ul>"));
    EXPECT_EQ(one.url, QUrl(QStringLiteral("https://quelm.example/updates/files/one.zip")));
    EXPECT_EQ(one.length, 123);
    EXPECT_EQ(one.signature, QByteArray("\x00\x01\x02", 3));
    EXPECT_EQ((*items)[1].version, QStringLiteral("3"));
    EXPECT_EQ((*items)[1].displayVersion, QStringLiteral("1.2"));
    // An item with no description gives nullopt rather than an empty string.
    EXPECT_EQ((*items)[1].description, std::nullopt);
    // Item 2 is "Broken signature", whose "%%%" cannot be decoded.
    EXPECT_FALSE((*items)[2].signature.isEmpty()); // undecodable: kept as a wrong signature, not as none
}

// An unclosed document, an unrelated root or empty input each fail and set the error text. A
// well-formed feed with an empty channel succeeds with zero items.
TEST(AppcastTest, MalformedOrForeignDocumentsAreRefused) {
    QString error;
    EXPECT_FALSE(parseAppcast("<rss><channel><item>", QUrl(), &error).has_value());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(parseAppcast("<html><body/></html>", QUrl(), &error).has_value());
    EXPECT_FALSE(parseAppcast("", QUrl(), &error).has_value());
    EXPECT_EQ(parseAppcast("<rss><channel/></rss>", QUrl())->size(), 0);
}

// ---- signatures --------------------------------------------------------------------------------------

TEST(Ed25519Test, AcceptsOnlyTheSignatureOfTheSameBytesUnderTheSameKey) {
    // A second key pair gives a valid key of the right size that did not make the signature.
    const Ed25519::KeyPair keys = Ed25519::generateKeyPair();
    const Ed25519::KeyPair other = Ed25519::generateKeyPair();
    const QByteArray message("archive bytes");
    const QByteArray signature = Ed25519::sign(message, keys.privateKey);
    ASSERT_EQ(signature.size(), 64);
    EXPECT_TRUE(Ed25519::verify(message, signature, keys.publicKey));
    EXPECT_FALSE(Ed25519::verify(message + "!", signature, keys.publicKey));
    EXPECT_FALSE(Ed25519::verify(message, signature, other.publicKey));
    QByteArray flipped = signature;
    // Flipping a single bit of byte 10 is enough to make the signature fail.
    flipped[10] = char(flipped[10] ^ 1);
    EXPECT_FALSE(Ed25519::verify(message, flipped, keys.publicKey));
    // A 63-byte signature, a 31-byte key and an empty signature each fail on length alone.
    EXPECT_FALSE(Ed25519::verify(message, signature.left(63), keys.publicKey));
    EXPECT_FALSE(Ed25519::verify(message, signature, keys.publicKey.left(31)));
    EXPECT_FALSE(Ed25519::verify(message, QByteArray(), keys.publicKey));
}

// ---- the updater's own schedule and settings, over canned HTTP -------------------------------------

namespace {

// Logs each UI step as a short name. The permission request is answered at once with
// automaticAnswer, and errors and not-found notices are acknowledged at once. An offer's reply is
// kept in pending, so the test decides when and how the user answers. The ready-to-install step
// always answers install.
struct RecordingDriver final : UpdateUserDriver {
    QStringList calls;
    UpdateReply pending;
    bool automaticAnswer = true;
    void showUpdatePermissionRequest(std::function<void(bool, bool)> reply) override {
        calls << QStringLiteral("permission");
        reply(automaticAnswer, false);
    }
    void showUserInitiatedUpdateCheck(std::function<void()>) override { calls << QStringLiteral("checking"); }
    void showUpdateFound(const UpdateItem& item, const UpdateState&, UpdateReply reply) override {
        calls << QStringLiteral("found ") + item.version;
        pending = std::move(reply);
    }
    void showUpdateReleaseNotes(const QByteArray&) override {}
    void showUpdateReleaseNotesFailedToDownload(const QString&) override {}
    void showUpdateNotFound(const QString&, UpdateAcknowledge ack) override {
        calls << QStringLiteral("not found");
        ack();
    }
    void showUpdaterError(const QString& error, UpdateAcknowledge ack) override {
        calls << QStringLiteral("error ") + error;
        ack();
    }
    void showDownloadInitiated(std::function<void()>) override { calls << QStringLiteral("download"); }
    void showDownloadDidReceiveExpectedContentLength(quint64) override {}
    void showDownloadDidReceiveData(quint64) override {}
    void showDownloadDidStartExtractingUpdate() override { calls << QStringLiteral("unpack"); }
    void showExtractionReceivedProgress(double) override {}
    void showReadyToInstallAndRelaunch(UpdateReply reply) override { reply(UpdateChoice::install); }
    void showInstallingUpdate(bool, std::function<void()>) override { calls << QStringLiteral("installing"); }
    void showUpdateInstalledAndRelaunched(bool, UpdateAcknowledge ack) override { ack(); }
    void showUpdateInFocus() override {}
    void dismissUpdateInstallation() override { calls << QStringLiteral("dismiss"); }
};

// The feed address is a plain field, so a test can point the updater at other schemes midway.
struct FixedFeed final : UpdateFeedDelegate {
    QString url = QStringLiteral("https://quelm.example/feed.xml");
    QString feedURLString() override { return url; }
};

// Builds updaters against a fresh home with current version 1.0 and the fixture's own public key.
// Staging goes under the home, HTTP goes through the fake, and the installer always refuses, so no
// test installs anything. The clock member makes the scheduler manual for the fixture's whole
// life.
class AppcastUpdaterTest : public test::HomeTest {
protected:
    std::unique_ptr<AppcastUpdater> make() {
        AppcastUpdaterConfig config;
        config.currentVersion = QStringLiteral("1.0");
        config.publicKey = keys.publicKey;
        config.stagingFolder = home(QStringLiteral("staging"));
        config.http = &http;
        config.installer = std::make_shared<UnavailableUpdateInstaller>(QStringLiteral("cannot install here"));
        return std::make_unique<AppcastUpdater>(driver, feed, std::move(config));
    }
    void serveFeed(const QByteArray& version, const QByteArray& enclosureExtra = "edSignature=\"AAAA\"") {
        FakeHttpClient::Response r;
        r.body = "<rss><channel><item><version>" + version + "</version><enclosure url=\"/a.zip\" " + enclosureExtra +
                 "/></item></channel></rss>";
        http.responses[feed.url] = r;
    }
    ScopedManualScheduler clock;
    FakeHttpClient http;
    RecordingDriver driver;
    FixedFeed feed;
    Ed25519::KeyPair keys = Ed25519::generateKeyPair();
};

} // namespace

TEST_F(AppcastUpdaterTest, AsksOnceForAutomaticChecksThenChecksOnItsOwnSchedule) {
    serveFeed("2.0");
    auto updater = make();
    // start returns nullopt when it succeeds. The first start asks for permission, and the driver
    // answers yes.
    ASSERT_EQ(updater->start(), std::nullopt);
    EXPECT_EQ(driver.calls, QStringList{QStringLiteral("permission")});
    EXPECT_TRUE(updater->automaticallyChecksForUpdates());
    // A day of virtual time makes the scheduled check due. Being a background check, it offers 2.0
    // without a "checking" step.
    clock.scheduler.advance(86400);
    clock.scheduler.runDue();
    EXPECT_EQ(driver.calls, (QStringList{QStringLiteral("permission"), QStringLiteral("found 2.0")})); // no "checking"
    ASSERT_TRUE(updater->lastUpdateCheckDate().has_value());

    // A second run does not ask again.
    driver.pending(UpdateChoice::dismiss);
    updater.reset();
    driver.calls.clear();
    // The new updater shares the same home, so the first answer outlives the updater that asked.
    auto again = make();
    again->start();
    EXPECT_FALSE(driver.calls.contains(QStringLiteral("permission")));
}

TEST_F(AppcastUpdaterTest, SkippedVersionIsOfferedOnlyWhenTheUserAsks) {
    serveFeed("2.0");
    // With automatic checks off, only the checks the test starts run.
    UserDefaults::standard().set(QStringLiteral("updateAutomaticChecks"), false);
    auto updater = make();
    updater->start();
    updater->checkForUpdates();
    clock.scheduler.runDue();
    ASSERT_TRUE(bool(driver.pending));
    // While an offer waits for a reply, no new check can start.
    EXPECT_FALSE(updater->canCheckForUpdates()); // the offer is pending
    driver.pending(UpdateChoice::skip);
    EXPECT_TRUE(updater->canCheckForUpdates());
    driver.calls.clear();
    // A background check passes over the skipped 2.0 and only dismisses. A check the user starts
    // offers it again.
    updater->checkInBackground();
    clock.scheduler.runDue();
    EXPECT_EQ(driver.calls, QStringList{QStringLiteral("dismiss")});
    driver.calls.clear();
    updater->checkForUpdates();
    clock.scheduler.runDue();
    EXPECT_EQ(driver.calls, (QStringList{QStringLiteral("checking"), QStringLiteral("found 2.0")}));
}

TEST_F(AppcastUpdaterTest, BadFeedsAndAddressesEndInTheErrorCallback) {
    UserDefaults::standard().set(QStringLiteral("updateAutomaticChecks"), false);
    auto updater = make();
    updater->start();
    FakeHttpClient::Response broken;
    broken.body = "<rss><channel><item>";
    http.responses[feed.url] = broken;
    updater->checkForUpdates();
    clock.scheduler.runDue();
    // The three steps are checking, the feed-read error, then dismiss.
    ASSERT_EQ(driver.calls.size(), 3);
    EXPECT_TRUE(driver.calls[1].startsWith(QStringLiteral("error The update feed couldn't be read")));
    EXPECT_EQ(driver.calls[2], QStringLiteral("dismiss"));

    driver.calls.clear();
    feed.url = QStringLiteral("file:///etc/passwd");
    updater->checkForUpdates();
    clock.scheduler.runDue();
    EXPECT_EQ(driver.calls,
              (QStringList{QStringLiteral("checking"), QStringLiteral("error The update feed address is not valid."),
                           QStringLiteral("dismiss")}));
    // The file address is refused before any request, so only the first feed fetch was made.
    EXPECT_TRUE(http.requested.size() == 1);
}

TEST_F(AppcastUpdaterTest, AnInvalidKeyKeepsTheFrameworkFromStarting) {
    // Five bytes cannot be an Ed25519 public key, which has 32. start reports an error, and the
    // updater never becomes able to check.
    keys.publicKey = QByteArray(5, 'x');
    auto updater = make();
    EXPECT_TRUE(updater->start().has_value());
    EXPECT_FALSE(updater->canCheckForUpdates());
}

TEST_F(AppcastUpdaterTest, ADownloadFailureIsReportedAndNothingIsUnpacked) {
    serveFeed("2.0");
    UserDefaults::standard().set(QStringLiteral("updateAutomaticChecks"), false);
    FakeHttpClient::Response cut;
    cut.body = "partial";
    cut.error = QStringLiteral("connection reset");
    http.responses[QStringLiteral("https://quelm.example/a.zip")] = cut;
    auto updater = make();
    updater->start();
    updater->checkForUpdates();
    clock.scheduler.runDue();
    driver.pending(UpdateChoice::install);
    clock.scheduler.runDue();
    // The steps are checking, found 2.0, download and then the error. A failed download never
    // reaches unpacking and leaves no archive in staging.
    ASSERT_GE(driver.calls.size(), 4);
    EXPECT_EQ(driver.calls[2], QStringLiteral("download"));
    EXPECT_EQ(driver.calls[3], QStringLiteral("error The update couldn't be downloaded: connection reset"));
    EXPECT_FALSE(driver.calls.contains(QStringLiteral("unpack")));
    EXPECT_FALSE(QFile::exists(home(QStringLiteral("staging/update.archive"))));
}

// Plain http is refused both for the feed, which is never requested, and for an archive named by
// an https feed, which is offered but not fetched. allowsPlainHttp lifts both refusals.
TEST_F(AppcastUpdaterTest, PlainHttpIsRefusedUnlessAllowed) {
    UserDefaults::standard().set(QStringLiteral("updateAutomaticChecks"), false);
    // A feed over http is not read.
    feed.url = QStringLiteral("http://quelm.example/feed.xml");
    auto updater = make();
    updater->start();
    updater->checkForUpdates();
    clock.scheduler.runDue();
    EXPECT_TRUE(driver.calls.contains(QStringLiteral("error The update feed address is not valid.")));
    EXPECT_TRUE(http.requested.isEmpty());

    // An https feed naming an http archive: the archive is not downloaded.
    feed.url = QStringLiteral("https://quelm.example/feed.xml");
    FakeHttpClient::Response r;
    r.body = "<rss><channel><item><version>2.0</version><enclosure url=\"http://quelm.example/a.zip\" "
             "edSignature=\"AAAA\"/></item></channel></rss>";
    http.responses[feed.url] = r;
    driver.calls.clear();
    updater->checkForUpdates();
    clock.scheduler.runDue();
    ASSERT_TRUE(bool(driver.pending));
    driver.pending(UpdateChoice::install);
    clock.scheduler.runDue();
    EXPECT_TRUE(
        driver.calls.contains(QStringLiteral("error The update's address is not secure: it was not downloaded.")));
    EXPECT_FALSE(http.requested.contains(QStringLiteral("http://quelm.example/a.zip")));

    // Allowed for a local test server.
    AppcastUpdaterConfig config;
    config.currentVersion = QStringLiteral("1.0");
    config.publicKey = keys.publicKey;
    config.stagingFolder = home(QStringLiteral("staging"));
    config.http = &http;
    config.installer = std::make_shared<UnavailableUpdateInstaller>(QStringLiteral("cannot install here"));
    config.allowsPlainHttp = true;
    feed.url = QStringLiteral("http://quelm.example/feed.xml");
    http.responses[feed.url] = r;
    // A separate updater is needed because allowsPlainHttp is set in the config it is built from.
    AppcastUpdater local(driver, feed, std::move(config));
    local.start();
    driver.calls.clear();
    local.checkForUpdates();
    clock.scheduler.runDue();
    EXPECT_TRUE(driver.calls.contains(QStringLiteral("found 2.0")))
        << driver.calls.join(QLatin1Char('|')).toStdString();
}

TEST_F(AppcastUpdaterTest, ADownloadStopsBeyondTheAnnouncedLengthAndTheCap) {
    UserDefaults::standard().set(QStringLiteral("updateAutomaticChecks"), false);
    struct Case {
        const char* what;
        QByteArray enclosureLength; // empty: none announced
        bool announceContentLength;
        qint64 bodyBytes;
    };
    // The fixture's margin is 1 MiB and its cap 8 MiB.
    const Case cases[] = {
        {"longer than the feed says, announced by the server", "length=\"1000\"", true, 3 << 20},
        {"longer than the feed says, not announced", "length=\"1000\"", false, 3 << 20},
        {"no length in the feed, beyond the cap", "", false, 9 << 20},
    };
    // With length 1000, the allowance is 1000 bytes plus the margin, and 3 MiB goes past it
    // whether or not the server announces Content-Length. With no length, only the 8 MiB cap
    // applies, and 9 MiB passes it.
    for (const Case& c : cases) {
        AppcastUpdaterConfig config;
        config.currentVersion = QStringLiteral("1.0");
        config.publicKey = keys.publicKey;
        config.stagingFolder = home(QStringLiteral("staging"));
        config.http = &http;
        config.installer = std::make_shared<UnavailableUpdateInstaller>(QStringLiteral("cannot install here"));
        config.maxDownloadBytes = 8 << 20;
        AppcastUpdater updater(driver, feed, std::move(config));
        updater.start();
        // The feed is served again each round, since the enclosure's length attribute differs per
        // case.
        serveFeed("2.0", "edSignature=\"AAAA\" " + c.enclosureLength);
        FakeHttpClient::Response huge;
        huge.body = QByteArray(c.bodyBytes, 'x');
        huge.announceLength = c.announceContentLength;
        http.responses[QStringLiteral("https://quelm.example/a.zip")] = huge;
        // The fake hands the body over in 256 KiB chunks, so the download must stop in the middle
        // of a transfer rather than after it.
        http.chunkSize = 256 * 1024;
        driver.calls.clear();
        updater.checkForUpdates();
        clock.scheduler.runDue();
        ASSERT_TRUE(bool(driver.pending)) << c.what;
        driver.pending(UpdateChoice::install);
        clock.scheduler.runDue();
        EXPECT_TRUE(
            driver.calls.contains(QStringLiteral("error The update is larger than announced: it was not downloaded.")))
            << c.what << ": " << driver.calls.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(driver.calls.contains(QStringLiteral("unpack"))) << c.what;
        // A download stopped for size leaves no archive behind in staging.
        EXPECT_FALSE(QFile::exists(home(QStringLiteral("staging/update.archive")))) << c.what;
    }
}
