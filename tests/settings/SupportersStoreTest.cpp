/*
 * Tests for SupportersStore, which fetches the supporters' names from two local servers in turn:
 * first the statistics host, then the update feed's host. The fixture points the statistics
 * setting at one LocalServer, allows plain http and builds stores whose feed is on the other
 * server. fetch() starts the single fetch with wallAppeared and waits for refreshFinished. The
 * tests check which answer wins, how names are cleaned, how the cache in UserDefaults follows or
 * stays, that a store fetches once, the deadline, and how addresses are formed.
 */
#include "settings/SupportersStore.h"
#include "feedback/QuelmStats.h"

#include "platform/UserDefaults.h"
#include "support/LocalServer.h"
#include "support/TestSupport.h"
#include "support/fakes/ManualScheduler.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

// Both hosts serve the list at this path from their root, whatever path the configured address
// has.
const QString kPath = QStringLiteral("/supporters.json");

// The store against two servers on 127.0.0.1: the statistics host ("statsEndpoint") and the update
// feed's host.
class SupportersStoreTest : public test::HomeTest {
protected:
    SupportersStoreTest() {
        UserDefaults::standard().set(QString::fromLatin1(QuelmStats::kEndpointKey),
                                     stats.base() + QStringLiteral("/ping"));
        // The local servers speak plain http.
        UserDefaults::standard().set(QString::fromLatin1(SupportersStore::kAllowsPlainHttpKey), true);
    }
    // The store is given the feed address through a function. Here it returns a fixed address on
    // the second server.
    std::unique_ptr<SupportersStore> makeStore() {
        const QString feed = site.base() + QStringLiteral("/updates/appcast.xml");
        return std::make_unique<SupportersStore>([feed] { return feed; });
    }
    // Runs the one fetch of a run and waits for its end.
    void fetch(SupportersStore& store) {
        bool finished = false;
        // The flag is connected before wallAppeared starts the fetch, so the end of the fetch is
        // what the wait sees.
        QObject::connect(&store, &SupportersStore::refreshFinished, &store, [&finished] { finished = true; });
        store.wallAppeared();
        ASSERT_TRUE(test::waitUntil([&finished] { return finished; }));
    }
    std::optional<QStringList> cache() {
        return UserDefaults::standard().stringList(QString::fromLatin1(SupportersStore::kCacheKey));
    }
    void cacheNames(const QStringList& names) {
        UserDefaults::standard().set(QString::fromLatin1(SupportersStore::kCacheKey), names);
    }

    test::LocalServer stats;
    test::LocalServer site;
};

TEST_F(SupportersStoreTest, TheFirstHostThatAnswersWithAListWins) {
    const QByteArray valid = R"({"names": ["Ana", "Bo"], "updated": 3})";
    const struct {
        const char* what;
        test::LocalServer::Route first;
        test::LocalServer::Route second;
        QStringList names;
        int secondAsked;
    } cases[] = {
        {"404 then 200", {404, "missing"}, {200, valid}, {"Ana", "Bo"}, 1},
        {"a first 200 alone", {200, valid}, {200, R"({"names": ["Other"]})"}, {"Ana", "Bo"}, 0},
        {"trimmed, empty names dropped, duplicates kept",
         {200, R"({"names": ["  Ana \n", "", "   ", "Bo", "Bo"]})"},
         {404, {}},
         {"Ana", "Bo", "Bo"},
         0},
        {"a number falls through to the second host",
         {200, R"({"names": ["Ana", 3]})"},
         {200, valid},
         {"Ana", "Bo"},
         1},
        {"a 201 is not accepted", {201, valid}, {200, R"({"names": ["Cy"]})"}, {"Cy"}, 1},
    };
    for (const auto& c : cases) {
        // Each case starts with "Old" in the cache, so the store shows the cached names before its
        // fetch and replaces them only with an accepted answer.
        cacheNames({QStringLiteral("Old")});
        stats.route(kPath, c.first);
        site.route(kPath, c.second);
        site.clearRequests();
        auto store = makeStore();
        EXPECT_EQ(store->names(), QStringList{QStringLiteral("Old")}) << c.what;
        fetch(*store);
        EXPECT_EQ(store->names(), c.names) << c.what;
        EXPECT_EQ(cache(), c.names) << c.what;
        EXPECT_EQ(site.count(kPath), c.secondAsked) << c.what;
    }
}

TEST_F(SupportersStoreTest, AnEmptyListEmptiesTheWallAndTheCache) {
    cacheNames({QStringLiteral("Ana")});
    // An empty list is a valid answer. It clears the wall and the cache, and the second host is
    // never asked.
    stats.route(kPath, 200, R"({"names": []})");
    auto store = makeStore();
    fetch(*store);
    EXPECT_TRUE(store->names().isEmpty());
    EXPECT_EQ(cache(), QStringList{});
    EXPECT_EQ(site.count(kPath), 0);
}

TEST_F(SupportersStoreTest, WhenBothHostsFailTheCachedListStays) {
    // The first answer is rejected and the second host fails. Each host is asked once, and the
    // cached names stay on the wall and in the cache.
    cacheNames({QStringLiteral("Ana"), QStringLiteral("Bo")});
    stats.route(kPath, 200, R"({"names": ["Ana", 3]})");
    site.route(kPath, 500, "down");
    auto store = makeStore();
    fetch(*store);
    EXPECT_EQ(store->names(), (QStringList{QStringLiteral("Ana"), QStringLiteral("Bo")}));
    EXPECT_EQ(cache(), (QStringList{QStringLiteral("Ana"), QStringLiteral("Bo")}));
    EXPECT_EQ(stats.count(kPath), 1);
    EXPECT_EQ(site.count(kPath), 1);
}

TEST_F(SupportersStoreTest, OneFetchPerRunHoweverManyWallsAppear) {
    stats.route(kPath, 200, R"({"names": ["Ana"]})");
    auto store = makeStore();
    EXPECT_FALSE(store->fetched());
    fetch(*store);
    // A wall that appears after the first fetch does not start another one. Only one request
    // reaches the statistics host.
    store->wallAppeared();
    store->wallAppeared();
    QCoreApplication::processEvents();
    EXPECT_TRUE(store->fetched());
    EXPECT_EQ(stats.count(kPath), 1);
}

TEST_F(SupportersStoreTest, ACacheThatIsNotAListOfTextsCountsAsNone) {
    // A list with a number in it, or a single text, is not a list of texts, so the store starts
    // with no names.
    UserDefaults::standard().set(QString::fromLatin1(SupportersStore::kCacheKey),
                                 QVariantList{QStringLiteral("Ana"), 4});
    EXPECT_TRUE(makeStore()->names().isEmpty());
    UserDefaults::standard().set(QString::fromLatin1(SupportersStore::kCacheKey), QStringLiteral("Ana"));
    EXPECT_TRUE(makeStore()->names().isEmpty());
}

// A host that trickles its answer (or says nothing) is given up at the deadline, however long its
// silences are, and the second host is asked.
TEST_F(SupportersStoreTest, AHostThatDoesNotAnswerWithinTheDeadlineGivesWayToTheNext) {
    // The manual scheduler moves the deadline clock only when advance is called. The third Route
    // field makes the server hold its answer, which held() counts.
    ScopedManualScheduler clock;
    stats.route(kPath, test::LocalServer::Route{200, R"({"names": ["Slow"]})", true});
    site.route(kPath, 200, R"({"names": ["Ana"]})");
    auto store = makeStore();
    bool finished = false;
    QObject::connect(store.get(), &SupportersStore::refreshFinished, store.get(), [&finished] { finished = true; });
    store->wallAppeared();
    ASSERT_TRUE(test::waitUntil([&] { return stats.held() == 1; }));
    // Half a second before the deadline, the second host has not been asked and the fetch has not
    // finished. The next half second reaches the deadline.
    clock.scheduler.advance(SupportersStore::kTimeoutSeconds - 0.5);
    QCoreApplication::processEvents();
    EXPECT_EQ(site.count(kPath), 0);
    EXPECT_FALSE(finished);
    clock.scheduler.advance(0.5);
    ASSERT_TRUE(test::waitUntil([&finished] { return finished; }));
    EXPECT_EQ(store->names(), QStringList{QStringLiteral("Ana")});
    EXPECT_EQ(site.count(kPath), 1);
    // The held answer arrives after the store has moved on and is ignored.
    stats.release(); // too late: nothing changes
    QCoreApplication::processEvents();
    EXPECT_EQ(store->names(), QStringList{QStringLiteral("Ana")});
}

TEST_F(SupportersStoreTest, TheAddressesAreTheListOnEachHost) {
    // Without the plain-http key, only https addresses are formed. The scheme, host and port are
    // kept, the path and query are dropped, and /supporters.json is added.
    UserDefaults::standard().remove(QString::fromLatin1(SupportersStore::kAllowsPlainHttpKey));
    const struct {
        QString address;
        std::optional<QString> formed;
    } cases[] = {
        {QStringLiteral("https://stats.quelm.app/ping"), QStringLiteral("https://stats.quelm.app/supporters.json")},
        {QStringLiteral("https://quelm.app:8443/updates/appcast.xml?x=1"),
         QStringLiteral("https://quelm.app:8443/supporters.json")},
        // Plain http is never asked (unless allowed, below), whatever the host.
        {QStringLiteral("http://quelm.app/ping"), std::nullopt},
        {QStringLiteral("http://127.0.0.1:9000/ping"), std::nullopt},
        {QStringLiteral("ftp://quelm.app/ping"), std::nullopt},
        {QStringLiteral("file:///etc/passwd"), std::nullopt},
        {QStringLiteral("not an address"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<QUrl> url = SupportersStore::supportersAddress(c.address);
        EXPECT_EQ(url ? std::optional<QString>(url->toString()) : std::nullopt, c.formed) << c.address.toStdString();
    }
    UserDefaults::standard().set(QString::fromLatin1(SupportersStore::kAllowsPlainHttpKey), true);
    EXPECT_EQ(SupportersStore::supportersAddress(QStringLiteral("http://127.0.0.1:9000/ping")),
              QUrl(QStringLiteral("http://127.0.0.1:9000/supporters.json")));
    UserDefaults::standard().remove(QString::fromLatin1(SupportersStore::kAllowsPlainHttpKey));
    // The built-in statistics host when the setting is absent, then the feed's host.
    UserDefaults::standard().remove(QString::fromLatin1(QuelmStats::kEndpointKey));
    SupportersStore store([] { return QStringLiteral("https://quelm.app/updates/appcast.xml"); });
    EXPECT_EQ(store.endpoints(), (QList<QUrl>{*SupportersStore::supportersAddress(QuelmStats::defaultEndpoint()),
                                              QUrl(QStringLiteral("https://quelm.app/supporters.json"))}));
}

} // namespace
