/*
 * Checks the usage statistics: the JSON payload built from the library's games and the machine
 * facts, the exact bytes sent, and the facts read from screens, controllers and CPU topology. It
 * also covers the schedule that checks once after a minute and then hourly, and sends to a primary
 * endpoint with a fallback. Payload tests pass a fixed noon on 10 March in UTC and an optional day
 * already reported, so the seven-day play window and the completed-day titles come from known
 * dates. Schedule tests drive a manual scheduler and a fake HTTP service. Send tests use local
 * servers whose answers can be held, so statsLastDay, statsTitlesThrough and statsBigPicture can
 * change while a send is running.
 */
#include "feedback/QuelmStats.h"
#include "feedback/BugReport.h"
#include "library/LibraryStore.h"
#include "platform/Background.h"
#include "platform/UserDefaults.h"
#include "support/LocalServer.h"
#include "support/ScopedFoundEmulators.h"
#include "support/ScopedService.h"
#include "support/ScopedTimeZone.h"
#include "support/TestSupport.h"
#include "support/fakes/FakeControllers.h"
#include "support/fakes/FakeHttp.h"
#include "support/fakes/FakeScreens.h"
#include "support/fakes/ManualScheduler.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

// 2026-03-10 12:00 in the test's time zone (UTC).
Date noonOn10March() { return Date::fromDateTime(QDateTime(QDate(2026, 3, 10), QTime(12, 0), QTimeZone::utc())); }

// Fixed facts, so payload tests don't depend on the machine; gpuCores is left unset, which the
// gpuCores test relies on.
StatsFacts someFacts() {
    StatsFacts facts;
    facts.id = QStringLiteral("ID");
    facts.version = QStringLiteral("1.0.0");
    facts.build = QStringLiteral("7");
    facts.macOS = QStringLiteral("12.0.0");
    facts.mac = QStringLiteral("Mac");
    facts.chip = QStringLiteral("?");
    facts.arch = QStringLiteral("x86_64");
    facts.language = QStringLiteral("en");
    facts.gpu = QStringLiteral("Intel Corporation Iris Xe Graphics");
    return facts;
}

// Builds a game at a path under /g/ named after its title, with per-day play seconds taken from
// the day and seconds pairs.
GameEntry played(const QString& title, const QString& console, std::initializer_list<std::pair<QString, double>> days) {
    GameEntry game = GameEntry::make(title, console, QStringLiteral("/g/") + title);
    game.daily = DailyPlay(days);
    return game;
}

class QuelmStatsTest : public test::HomeTest {
protected:
    // Pins the zone to UTC for every test, so day boundaries fall where the dates in noonOn10March
    // and the daily keys expect.
    test::ScopedTimeZone zone{"UTC"};
};

TEST_F(QuelmStatsTest, AnEmptyLibraryGivesTheTwentySevenKeysWithNothingInThem) {
    test::ScopedFoundEmulators found;
    // No games, no emulators and no day already reported: the counts are 0 and the maps and arrays
    // empty, while the facts still fill their keys.
    const QJsonObject document = QuelmStats::payload({}, someFacts(), noonOn10March(), {});
    EXPECT_EQ(document.size(), 27);
    for (const char* key : {"games", "favorites", "hours", "sessions"})
        EXPECT_EQ(document.value(QLatin1String(key)), 0) << key;
    EXPECT_EQ(document.value(QStringLiteral("library")), QJsonObject());
    EXPECT_EQ(document.value(QStringLiteral("emulatorUsed")), QJsonObject());
    EXPECT_EQ(document.value(QStringLiteral("emulatorsInstalled")), QJsonArray());
    EXPECT_EQ(document.value(QStringLiteral("play")), QJsonArray());
    EXPECT_EQ(document.value(QStringLiteral("titles")), QJsonArray());
    EXPECT_EQ(document.value(QStringLiteral("arch")), QStringLiteral("x86_64"));
    EXPECT_EQ(document.value(QStringLiteral("gpu")), QStringLiteral("Intel Corporation Iris Xe Graphics"));
}

// What the system cannot tell is left out, never sent as a false 0: the GPU's core count (which this
// system never knows) and the graphics processor when nothing names it.
TEST_F(QuelmStatsTest, UnknownGraphicsFactsAreLeftOutNotSentAsZero) {
    test::ScopedFoundEmulators found;
    StatsFacts facts = someFacts();
    // someFacts sets no core count, so the key is absent even with a GPU name present.
    EXPECT_FALSE(QuelmStats::payload({}, facts, noonOn10March(), {}).contains(QStringLiteral("gpuCores")));
    facts.gpu.reset();
    const QJsonObject document = QuelmStats::payload({}, facts, noonOn10March(), {});
    EXPECT_FALSE(document.contains(QStringLiteral("gpu")));
    EXPECT_FALSE(document.contains(QStringLiteral("gpuCores")));
    // One key fewer than the 27 of a full document, because gpu is left out.
    EXPECT_EQ(document.size(), 26);
    facts.gpuCores = 10;
    // Once a count is set, it is written as a number.
    EXPECT_EQ(QuelmStats::payload({}, facts, noonOn10March(), {}).value(QStringLiteral("gpuCores")), 10);
    // As the program reads them: the name the problem report gives, and no core count.
    const StatsFacts current = StatsFacts::current();
    EXPECT_EQ(current.gpu, BugReport::gpuName());
    EXPECT_EQ(current.gpuCores, std::nullopt);
}

TEST_F(QuelmStatsTest, PlayAndTitlesFollowTheirThresholds) {
    test::ScopedFoundEmulators found({QStringLiteral("pcsx2"), QStringLiteral("duckstation")});
    // A's days: 59 s on the 9th, 60 on the 8th, 100 on the 10th (today) and 500 on the 2nd, eight
    // days back.
    GameEntry a = played(QStringLiteral("A"), QStringLiteral("ps2"),
                         {{"2026-03-09", 59}, {"2026-03-08", 60}, {"2026-03-10", 100}, {"2026-03-02", 500}});
    a.favorite = true;
    // 7300 s is just over two hours; the hours key below is 2.
    a.playSeconds = 7300;
    a.sessionCount = 3;
    GameEntry b = played(QStringLiteral("B"), QStringLiteral("ps2"), {{"2026-03-07", 10}, {"2026-03-09", 1}});
    GameEntry c = played(QStringLiteral("C"), QStringLiteral("ps1"), {{"2026-03-07", 29.9}});
    // A console with no found emulator is still counted in library, but has no entry in
    // emulatorUsed.
    GameEntry d = played(QStringLiteral("D"), QStringLiteral("nowhere"), {{"2026-03-06", 30}});
    const QJsonObject document = QuelmStats::payload({a, b, c, d}, someFacts(), noonOn10March(), {});
    EXPECT_EQ(document.value(QStringLiteral("games")), 4);
    EXPECT_EQ(document.value(QStringLiteral("favorites")), 1);
    EXPECT_EQ(document.value(QStringLiteral("hours")), 2);
    EXPECT_EQ(document.value(QStringLiteral("sessions")), 3);
    EXPECT_EQ(document.value(QStringLiteral("library")).toObject(),
              (QJsonObject{{"ps2", 2}, {"ps1", 1}, {"nowhere", 1}}));
    EXPECT_EQ(document.value(QStringLiteral("emulatorUsed")).toObject(),
              (QJsonObject{{"ps2", "pcsx2"}, {"ps1", "duckstation"}}));
    // Listed as duckstation before pcsx2, though found in the other order.
    EXPECT_EQ(document.value(QStringLiteral("emulatorsInstalled")).toArray(), (QJsonArray{"duckstation", "pcsx2"}));

    // Flattens each play or titles entry into "day console [title] seconds" and sorts, so the
    // comparison doesn't depend on the payload's order.
    auto entries = [&](const char* key) {
        QStringList out;
        for (const QJsonValue& v : document.value(QLatin1String(key)).toArray()) {
            const QJsonObject o = v.toObject();
            out << o.value(QLatin1String("day")).toString() + QLatin1Char(' ') +
                       o.value(QLatin1String("console")).toString() + QLatin1Char(' ') +
                       (o.contains(QLatin1String("title"))
                            ? o.value(QLatin1String("title")).toString() + QLatin1Char(' ')
                            : QString()) +
                       QString::number(o.value(QLatin1String("seconds")).toInteger());
        }
        out.sort();
        return out;
    };
    // 29.9 s of ps1 and 10 s of ps2 on the 7th are below 30; ps2 on the 9th adds 59 + 1; the 2nd is
    // outside the 7 days.
    EXPECT_EQ(entries("play"),
              (QStringList{"2026-03-06 nowhere 30", "2026-03-08 ps2 60", "2026-03-09 ps2 60", "2026-03-10 ps2 100"}));
    // Titles: completed days only, 60 s or more.
    EXPECT_EQ(entries("titles"), (QStringList{"2026-03-08 ps2 A 60"}));

    // After a send on the 9th, only the 9th is reported on the 10th.
    const QJsonObject later = QuelmStats::payload({a, b}, someFacts(), noonOn10March(), QStringLiteral("2026-03-08"));
    // With titles already reported through the 8th, A's only qualifying day is excluded and titles
    // comes back empty.
    EXPECT_TRUE(later.value(QStringLiteral("titles")).toArray().isEmpty());
    // E has 61 s on both the 8th and the 9th; only the 9th is after the reported day, so one title
    // is sent.
    GameEntry e = played(QStringLiteral("E"), QStringLiteral("ps2"), {{"2026-03-09", 61}, {"2026-03-08", 61}});
    EXPECT_EQ(QuelmStats::payload({e}, someFacts(), noonOn10March(), QStringLiteral("2026-03-08"))
                  .value(QStringLiteral("titles"))
                  .toArray()
                  .size(),
              1);
}

TEST_F(QuelmStatsTest, TheSentBytesAreCompactJsonWithSortedKeysWhateverTheTitles) {
    // The document is written straight as text: it must read back as the same document, in the form
    // the service has always received (keys sorted, nothing between tokens), whatever a title or a
    // console name read from the library file holds.
    test::ScopedFoundEmulators found({QStringLiteral("pcsx2")});
    // A title and a console name that hold quotes, a backslash, a slash, a tab, non-Latin letters,
    // an emoji with a modifier and a control character, all of which must be escaped.
    const QList<GameEntry> games{
        played(QStringLiteral("Say \"Hi\" \\ back/slash\ttab"), QStringLiteral("ps2"), {{"2026-03-09", 61}}),
        played(QStringLiteral("Ωμέγα 👍🏽 \u0001"), QStringLiteral("odd\"console"), {{"2026-03-08", 3600}}),
        played(QStringLiteral("Plain"), QStringLiteral("ps2"), {{"2026-03-10", 45}}),
    };
    StatsFacts facts = someFacts();
    facts.controller = QStringLiteral("Pad \"X\"");
    // Set so the controller and bigPicture keys hold values a reader can check.
    facts.bigPicture = 5;
    // document returns the bytes to send, where payload returns a QJsonObject.
    const QByteArray bytes = QuelmStats::document(games, facts, noonOn10March(), {});
    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(bytes, &error);
    // Prints the raw bytes when parsing fails, so the bad escape can be seen.
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << bytes.toStdString();
    const QJsonObject document = parsed.object();
    EXPECT_EQ(document.size(), 27);
    // The quotes in the controller name come back intact after parsing.
    EXPECT_EQ(document.value(QStringLiteral("controller")), QStringLiteral("Pad \"X\""));
    EXPECT_EQ(document.value(QStringLiteral("library")).toObject(),
              (QJsonObject{{"ps2", 2}, {QStringLiteral("odd\"console"), 1}}));
    QStringList titles;
    for (const QJsonValue& v : document.value(QStringLiteral("titles")).toArray())
        titles << v.toObject().value(QLatin1String("title")).toString();
    // The 8th's title comes before the 9th's; Plain, played only on the still-running 10th, isn't
    // a title.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Ωμέγα 👍🏽 \u0001"),
                                   QStringLiteral("Say \"Hi\" \\ back/slash\ttab")}));
    // Byte for byte what a JSON library writes for the same document (which leaves "/" unescaped and
    // writes control characters its own way).
    QByteArray expected = parsed.toJson(QJsonDocument::Compact);
    QByteArray written = bytes;
    // The sent bytes may escape the slash; turning that back into "/" matches how Qt writes it.
    written.replace("\\/", "/");
    expected.replace("\\u0001", "");
    written.replace("\\u0001", "");
    EXPECT_EQ(written.toStdString(), expected.toStdString());
}

TEST_F(QuelmStatsTest, TitlesAreCutToEightyCharacters) {
    test::ScopedFoundEmulators found;
    QString title;
    // Alternates an emoji with a skin-tone modifier and an "e" with a combining accent, 100 in
    // all; the expected text is the first 80 of these whole, so the cut counts visible characters
    // and never splits one.
    for (int i = 0; i < 100; ++i) title += (i % 2 ? QStringLiteral("e\u0301") : QStringLiteral("👍🏽"));
    const GameEntry game = played(title, QStringLiteral("ps2"), {{"2026-03-09", 3600}});
    const QJsonObject document = QuelmStats::payload({game}, someFacts(), noonOn10March(), {});
    const QString sent =
        document.value(QStringLiteral("titles")).toArray().first().toObject().value("title").toString();
    QString expected;
    for (int i = 0; i < 80; ++i) expected += (i % 2 ? QStringLiteral("e\u0301") : QStringLiteral("👍🏽"));
    EXPECT_EQ(sent, expected);
}

TEST_F(QuelmStatsTest, TheFactsFallBackWithoutScreenOrController) {
    FakeScreenService screens;
    test::ScopedService<ScreenService> screensInPlace(screens);
    FakeControllerService pads;
    test::ScopedService<ControllerService> padsInPlace(pads);
    // With fake services that have no screens and no pads, screen and controller are empty texts
    // and displays is 0.
    StatsFacts facts = StatsFacts::current();
    EXPECT_EQ(facts.screen, QString());
    EXPECT_EQ(facts.displays, 0);
    EXPECT_EQ(facts.controller, QString());
    // Two screens, the first at scale 2: 1512 × 2 by 982 × 2 gives the 3024x1964 checked below, so
    // screen is the first screen's size in pixels.
    screens.setScreens({QRectF(0, 0, 1512, 982), QRectF(1512, 0, 1920, 1080)});
    screens.screenList[0].scale = 2;
    pads.plugIn(FakeControllerService::xboxPad());
    facts = StatsFacts::current();
    EXPECT_EQ(facts.screen, QStringLiteral("3024x1964"));
    EXPECT_EQ(facts.displays, 2);
    EXPECT_EQ(facts.controller, QStringLiteral("Xbox Wireless Controller"));
    // The id is the value stored under installID.
    EXPECT_EQ(facts.id, UserDefaults::standard().string(QStringLiteral("installID")));
    EXPECT_FALSE(facts.version.contains(QLatin1Char('?')));
    EXPECT_GT(facts.ramGB, 0);
    // arch is the architecture the program was built for, as Qt reports it.
    EXPECT_EQ(facts.arch, QSysInfo::buildCpuArchitecture());
}

TEST_F(QuelmStatsTest, CoresComeFromTheTopology) {
    // Two packages; cpu0/cpu1 share a core, cpu2 and cpu3 are cores of their own on package 1.
    const QString root = home(QStringLiteral("cpu"));
    // Writes each CPU's package and core id files in the sysfs layout; only core_id ends in a
    // newline, so both forms must be read.
    auto cpu = [&](int n, int package, int core) {
        test::writeFile(root + QStringLiteral("/cpu%1/topology/physical_package_id").arg(n),
                        QByteArray::number(package));
        test::writeFile(root + QStringLiteral("/cpu%1/topology/core_id").arg(n), QByteArray::number(core) + "\n");
    };
    cpu(0, 0, 0);
    cpu(1, 0, 0);
    cpu(2, 1, 0);
    cpu(3, 1, 1);
    // An entry whose name starts with cpu but isn't a CPU; the count of 3 shows it isn't taken for
    // one.
    QDir().mkpath(root + QStringLiteral("/cpufreq"));
    // Distinct package and core pairs: (0,0) for cpu0 and cpu1, then (1,0) and (1,1), giving 3.
    EXPECT_EQ(physicalCoreCount(root), 3);
    // Limited to CPUs "0-1", which share one core, the count is 1; the trailing newline is
    // accepted.
    EXPECT_EQ(physicalCoreCount(root, QStringLiteral("0-1\n")), 1);
    EXPECT_EQ(physicalCoreCount(root, QStringLiteral("2,3")), 2);
    // Ranges expand inclusively and single numbers stand alone, while empty text gives an empty
    // list.
    EXPECT_EQ(cpuRange(QStringLiteral("0-3,8,10-11")), (QList<int>{0, 1, 2, 3, 8, 10, 11}));
    EXPECT_EQ(cpuRange(QStringLiteral("")), QList<int>());
}

// The schedule on virtual time, sends answered by a fake.
class QuelmStatsScheduleTest : public QuelmStatsTest {
protected:
    // Sets the game once loading is over, and makes the fake answer 200 at the default endpoint so
    // every send here succeeds.
    QuelmStatsScheduleTest() {
        test::waitUntil([&] { return !library.loading(); });
        library.setGames({played(QStringLiteral("A"), QStringLiteral("ps2"), {{"2026-03-09", 100}})});
        http.answer(QuelmStats::endpoint().value(), HttpResponse{200, {}, std::nullopt, {}, 0});
    }
    // Moves virtual time, then waits for any send the due timers started, so posts are counted
    // only once it has ended.
    void advance(double seconds) {
        clock.scheduler.advance(seconds);
        test::waitUntil([&] { return !stats.isSending(); });
    }
    // The virtual clock starts at noon on the 10th, the same instant the payload tests use.
    ScopedManualScheduler clock{noonOn10March()};
    FakeHttp http;
    test::ScopedService<Http> httpInPlace{http};
    test::ScopedFoundEmulators found;
    LibraryStore library{LibraryStore::Environment{}};
    QuelmStats stats;
};

TEST_F(QuelmStatsScheduleTest, TheFirstCheckIsAfterAMinuteThenHourly) {
    stats.start(&library);
    // 59 s is too early; the 60th second fires the first check.
    advance(59);
    EXPECT_EQ(http.posts().size(), 0);
    advance(1);
    ASSERT_EQ(http.posts().size(), 1);
    // statsLastDay is the day of the send, and statsTitlesThrough is the last completed day, the
    // 9th.
    EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("statsLastDay")), QStringLiteral("2026-03-10"));
    EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("statsTitlesThrough")), QStringLiteral("2026-03-09"));
    const HttpPostRequest& post = http.posts().first();
    EXPECT_EQ(post.contentType, "application/json");
    EXPECT_EQ(post.timeoutSeconds, 20);
    EXPECT_TRUE(post.headers.contains({QByteArrayLiteral("X-Quelm-Client"), QByteArrayLiteral("quelm-mac")}));
    EXPECT_FALSE(post.body.contains('\n')) << "compact JSON";
    const QJsonObject sent = QJsonDocument::fromJson(post.body).object();
    EXPECT_FALSE(sent.contains(QStringLiteral("gpuCores")));
    // Whether gpu is present depends on the machine running the test, so either size is accepted;
    // gpuCores never appears.
    EXPECT_EQ(sent.size(), sent.contains(QStringLiteral("gpu")) ? 27 : 26);

    // Sent today: the hourly checks do nothing until the next day.
    advance(3600 * 11);
    // Eleven more hours reach about 23:01 on the 10th with no new send; the next hourly check
    // falls at about 00:01 on the 11th and sends.
    EXPECT_EQ(http.posts().size(), 1);
    advance(3600);
    EXPECT_EQ(http.posts().size(), 2);
    EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("statsLastDay")), QStringLiteral("2026-03-11"));

    // A second start only replaces the library.
    LibraryStore other{LibraryStore::Environment{}};
    test::waitUntil([&] { return !other.loading(); });
    stats.start(&other);
    EXPECT_EQ(stats.library(), &other);
    // A day from just after midnight on the 11th brings exactly one more send, on the 12th.
    advance(3600 * 24);
    EXPECT_EQ(http.posts().size(), 3) << "still one check an hour, one send a day";
}

TEST_F(QuelmStatsScheduleTest, SwitchedOffNothingIsBuiltOrSent) {
    // With statsOff set, three days of hourly checks post nothing and write nothing.
    UserDefaults::standard().set(QStringLiteral("statsOff"), true);
    stats.start(&library);
    advance(3600 * 72);
    EXPECT_EQ(http.posts().size(), 0);
    EXPECT_FALSE(UserDefaults::standard().contains(QStringLiteral("installID"))) << "nothing was built";
    EXPECT_FALSE(UserDefaults::standard().contains(QStringLiteral("statsLastDay")));
}

TEST_F(QuelmStatsScheduleTest, AlreadySentTodayOrNoLibraryDoesNothing) {
    // Marked as sent today, so the first check at 61 s posts nothing.
    UserDefaults::standard().set(QStringLiteral("statsLastDay"), QStringLiteral("2026-03-10"));
    stats.start(&library);
    advance(61);
    EXPECT_EQ(http.posts().size(), 0);
    UserDefaults::standard().remove(QStringLiteral("statsLastDay"));
    // With no library, the next hourly check posts nothing even though statsLastDay has been
    // cleared.
    stats.start(nullptr);
    advance(3600);
    EXPECT_EQ(http.posts().size(), 0);
}

// Sends against servers on 127.0.0.1.
class QuelmStatsSendTest : public QuelmStatsTest {
protected:
    // Both servers answer 200 on /ping unless a test routes them otherwise.
    QuelmStatsSendTest() {
        primary.route(QStringLiteral("/ping"), 200);
        fallback.route(QStringLiteral("/ping"), 200);
        test::waitUntil([&] { return !library.loading(); });
        library.setGames({played(QStringLiteral("A"), QStringLiteral("ps2"), {{"2026-03-09", 100}})});
    }
    // Points the primary and fallback keys at the given bases, so a test can swap in a closed port
    // as the primary.
    void endpoints(const QString& a, const QString& b) {
        UserDefaults::standard().set(QString::fromLatin1(QuelmStats::kEndpointKey), a + QStringLiteral("/ping"));
        UserDefaults::standard().set(QString::fromLatin1(QuelmStats::kFallbackEndpointKey),
                                     b + QStringLiteral("/ping"));
    }
    // check starts a send directly, without the scheduler; the wait is given an explicit bound of
    // 60000.
    void checkAndWait() {
        stats.check();
        ASSERT_TRUE(test::waitUntil([&] { return !stats.isSending(); }, 60000));
    }
    // "none" stands for no recorded day, so a failed send can be compared as text.
    QString lastDay() const {
        return UserDefaults::standard().string(QStringLiteral("statsLastDay")).value_or(QStringLiteral("none"));
    }
    ScopedManualScheduler clock{noonOn10March()};
    test::ScopedFoundEmulators found;
    test::LocalServer primary;
    test::LocalServer fallback;
    LibraryStore library{LibraryStore::Environment{}};
    QuelmStats stats;
};

TEST_F(QuelmStatsSendTest, ThePrimaryAloneWhenItAnswers200) {
    endpoints(primary.base(), fallback.base());
    stats.start(&library);
    checkAndWait();
    ASSERT_EQ(primary.requests().size(), 1);
    EXPECT_EQ(fallback.requests().size(), 0);
    const test::LocalServer::Request& request = primary.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.headers.value("x-quelm-client"), "quelm-mac");
    EXPECT_EQ(request.headers.value("content-type"), "application/json");
    EXPECT_EQ(QJsonDocument::fromJson(request.body).object().value(QStringLiteral("games")), 1);
    EXPECT_EQ(lastDay(), QStringLiteral("2026-03-10"));
}

TEST_F(QuelmStatsSendTest, AFailedPrimaryIsFollowedByTheFallbackOnce) {
    test::ClosedPort closed;
    struct Case {
        const char* name;
        QString primaryBase;
        int primaryStatus;
        int fallbackStatus;
        bool sent;
    };
    // Any primary answer other than 200, including 204 and a refused connection, leads to exactly
    // one fallback request; the day is recorded only when the fallback answers 200.
    const Case cases[] = {
        {"500 then 200", primary.base(), 500, 200, true},
        {"204 then 200", primary.base(), 204, 200, true},
        {"refused then 200", closed.base(), 0, 200, true},
        {"both failing", primary.base(), 500, 503, false},
    };
    stats.start(&library);
    for (const Case& c : cases) {
        // Cleared each round, otherwise the check would find today already sent and skip it.
        UserDefaults::standard().remove(QStringLiteral("statsLastDay"));
        primary.route(QStringLiteral("/ping"), c.primaryStatus);
        fallback.route(QStringLiteral("/ping"), c.fallbackStatus);
        primary.clearRequests();
        fallback.clearRequests();
        endpoints(c.primaryBase, fallback.base());
        checkAndWait();
        EXPECT_EQ(fallback.requests().size(), 1) << c.name;
        EXPECT_EQ(lastDay(), c.sent ? QStringLiteral("2026-03-10") : QStringLiteral("none")) << c.name;
    }
}

TEST_F(QuelmStatsSendTest, TheBigPictureCountKeepsSwitchesMadeDuringTheSend) {
    endpoints(primary.base(), fallback.base());
    // A held route keeps the request open until release, so defaults can be changed mid-send.
    primary.route(QStringLiteral("/ping"), test::LocalServer::Route{200, {}, true});
    UserDefaults::standard().set(QStringLiteral("statsBigPicture"), 5);
    stats.start(&library);
    stats.check();
    ASSERT_TRUE(test::waitUntil([&] { return primary.held() == 1; }));
    EXPECT_EQ(QJsonDocument::fromJson(primary.requests().first().body).object().value(QStringLiteral("bigPicture")), 5);
    UserDefaults::standard().set(QStringLiteral("statsBigPicture"), 7); // two switches meanwhile
    stats.check(); // a check during the send does nothing
    primary.release();
    ASSERT_TRUE(test::waitUntil([&] { return !stats.isSending(); }));
    // 5 was sent while the count rose to 7, so the 2 switches made during the send are kept: 7 − 5
    // = 2.
    EXPECT_EQ(UserDefaults::standard().integer(QStringLiteral("statsBigPicture")), 2);
    EXPECT_EQ(primary.requests().size(), 1);

    // A count that went down meanwhile is never stored below 0.
    UserDefaults::standard().remove(QStringLiteral("statsLastDay"));
    UserDefaults::standard().set(QStringLiteral("statsBigPicture"), 5);
    stats.check();
    ASSERT_TRUE(test::waitUntil([&] { return primary.held() == 1; }));
    UserDefaults::standard().set(QStringLiteral("statsBigPicture"), 3);
    primary.release();
    ASSERT_TRUE(test::waitUntil([&] { return !stats.isSending(); }));
    // The count fell from 5 to 3 during the send; 3 − 5 would be −2, so 0 is stored.
    EXPECT_EQ(UserDefaults::standard().integer(QStringLiteral("statsBigPicture")), 0);
}

TEST_F(QuelmStatsSendTest, ASendThatEndsAfterMidnightRecordsTheDayItWasBuiltOn) {
    endpoints(primary.base(), fallback.base());
    primary.route(QStringLiteral("/ping"), test::LocalServer::Route{200, {}, true});
    // Ten seconds before midnight, so the answer can arrive on the next day.
    clock.scheduler.setNow(Date::fromDateTime(QDateTime(QDate(2026, 3, 10), QTime(23, 59, 50), QTimeZone::utc())));
    library.setGames({played(QStringLiteral("A"), QStringLiteral("ps2"), {{"2026-03-10", 600}})});
    stats.start(&library);
    stats.check();
    ASSERT_TRUE(test::waitUntil([&] { return primary.held() == 1; }));
    clock.scheduler.setNow(Date::fromDateTime(QDateTime(QDate(2026, 3, 11), QTime(0, 0, 10), QTimeZone::utc())));
    primary.release();
    ASSERT_TRUE(test::waitUntil([&] { return !stats.isSending(); }));
    // The day recorded is the 10th, when the payload was built, not the 11th, when the answer
    // came.
    EXPECT_EQ(lastDay(), QStringLiteral("2026-03-10"));
    // Titles are reported through the 9th only, so the 10th's 600 s is still to come.
    EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("statsTitlesThrough")), QStringLiteral("2026-03-09"));

    // The new day sends, with the 10th's per-game play.
    primary.route(QStringLiteral("/ping"), 200);
    checkAndWait();
    ASSERT_EQ(primary.requests().size(), 2);
    const QJsonArray titles =
        QJsonDocument::fromJson(primary.requests()[1].body).object().value(QStringLiteral("titles")).toArray();
    ASSERT_EQ(titles.size(), 1);
    // On the 11th, the 10th is a completed day and its play is sent as a title.
    EXPECT_EQ(titles.first().toObject().value(QStringLiteral("day")), QStringLiteral("2026-03-10"));
    EXPECT_EQ(lastDay(), QStringLiteral("2026-03-11"));
}

TEST_F(QuelmStatsSendTest, TheReadableTextHasSortedIndentedKeys) {
    // payload is called with the games alone, so its other arguments take their defaults.
    const QString text = QuelmStats::readableText(QuelmStats::payload(library.games()));
    // Top-level keys are written on their own line after a four-space indent.
    EXPECT_TRUE(text.contains(QStringLiteral("\n    \"arch\": ")));
    // arch comes before bigPicture and titles before version, showing alphabetical key order.
    EXPECT_LT(text.indexOf(QStringLiteral("\"arch\"")), text.indexOf(QStringLiteral("\"bigPicture\"")));
    EXPECT_LT(text.indexOf(QStringLiteral("\"titles\"")), text.indexOf(QStringLiteral("\"version\"")));
}

} // namespace
