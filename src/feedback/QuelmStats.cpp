/*
 * Gathers machine facts and library figures into a daily usage report and sends it to a stats
 * service. StatsFacts::current samples the machine, document writes a compact JSON report from the
 * game list, those facts and a moment, and payload parses it back for display. start schedules
 * check one minute after launch and then hourly. check builds at most one report per local day and
 * posts it to the primary address, then to the fallback. finishSend records the sent day, the last
 * day whose per-title play was reported and the Big Picture count left over, and a sending flag
 * keeps checks from overlapping.
 */
#include "feedback/QuelmStats.h"

#include "emulators/ControllerSetup.h"
#include "emulators/EmulatorLookup.h"
#include "emulators/Emulators.h"
#include "feedback/BugReport.h"
#include "l10n/Localization.h"
#include "library/Console.h"
#include "library/DailyPlay.h"
#include "library/LibraryStore.h"
#include "platform/Files.h"
#include "platform/Http.h"
#include "platform/JsonWriter.h"
#include "platform/MainBundle.h"
#include "platform/Screens.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QStorageInfo>
#include <QSysInfo>
#include <QTextBoundaryFinder>

#include <array>
#include <cmath>

namespace quelm {

namespace {

// Settings keys: a flag that turns reporting off, the local day of the last successful send, the
// last day whose per-title play was sent, and a Big Picture counter that is reported and then
// reduced by what was sent.
const QString kOffKey = QStringLiteral("statsOff");
const QString kLastDayKey = QStringLiteral("statsLastDay");
const QString kThroughKey = QStringLiteral("statsTitlesThrough");
const QString kBigPictureKey = QStringLiteral("statsBigPicture");

// The first check runs one minute after start, then one runs every hour. A check that finds today
// already sent returns at once.
constexpr double kFirstCheckSeconds = 60;
constexpr double kCheckIntervalSeconds = 3600;
// Report window: the last 7 local days, today included.
constexpr int kDays = 7;
// A console's day of play is listed only from 30 seconds, and a game's day among the titles only
// from 60 seconds.
constexpr double kPlayThreshold = 30;
constexpr double kTitleThreshold = 60;
// Titles longer than 80 user-perceived characters are cut to that many.
constexpr qsizetype kTitleLength = 80;

// Year-month-day keys sort as text in date order, which the titles filter relies on.
QString dayKeyOf(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

// Days are taken in local time, so the report's day changes at the user's midnight.
QDate localDate(const Date& moment) { return moment.toDateTime().toLocalTime().date(); }

// The first `length` user-perceived characters of `text`.
QString firstCharacters(const QString& text, qsizetype length) {
    // Quick path: a text of at most length UTF-16 units cannot hold more graphemes than that.
    if (text.size() <= length) return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0) {
        // Each boundary ends one grapheme, and the text is cut at the length-th boundary. For
        // length 2 and "e" + combining accent + "x" + "y", boundaries fall after units 2 and 3,
        // giving the first three units.
        if (++count == length) return text.left(finder.position());
    }
    // With fewer graphemes than length, the whole text is returned.
    return text;
}

std::optional<QByteArray> readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

} // namespace

// ---- Facts ---------------------------------------------------------------------------------------------

QList<int> cpuRange(const QString& text) {
    QList<int> out;
    for (const QString& piece : text.trimmed().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList ends = piece.split(QLatin1Char('-'));
        bool okA = false;
        bool okB = false;
        const int a = ends.value(0).trimmed().toInt(&okA);
        const int b = ends.size() > 1 ? ends.value(1).trimmed().toInt(&okB) : a;
        // A piece is skipped when either end is not a number, the range runs backwards or it spans
        // more than 65536 ids. So "0-3, 8" gives 0, 1, 2, 3 and 8, while "5-2" and "3-" give
        // nothing.
        if (!okA || (ends.size() > 1 && !okB) || b < a || b - a > 65536) continue;
        for (int cpu = a; cpu <= b; ++cpu) out.append(cpu);
    }
    return out;
}

// Counts distinct package:core pairs among the cpu directories, so hardware threads that share a
// core count once. A cpu without readable topology counts as its own core.
qint64 physicalCoreCount(const QString& cpuRoot, const std::optional<QString>& subset) {
    std::optional<QSet<int>> wanted;
    if (subset) {
        const QList<int> cpus = cpuRange(*subset);
        wanted = QSet<int>(cpus.begin(), cpus.end());
    }
    QSet<QString> cores;
    // Names such as cpufreq or cpuidle also match the pattern; their suffix is not a number, so
    // they are skipped below.
    const QStringList entries = QDir(cpuRoot).entryList({QStringLiteral("cpu*")}, QDir::Dirs);
    for (const QString& entry : entries) {
        bool ok = false;
        const int number = entry.mid(3).toInt(&ok);
        if (!ok) continue;
        // With a subset, only the listed cpu numbers take part.
        if (wanted && !wanted->contains(number)) continue;
        const QString topology = cpuRoot + QLatin1Char('/') + entry + QStringLiteral("/topology/");
        const std::optional<QByteArray> package = readFile(topology + QStringLiteral("physical_package_id"));
        const std::optional<QByteArray> core = readFile(topology + QStringLiteral("core_id"));
        if (package && core)
            cores.insert(QString::fromLatin1(package->trimmed()) + QLatin1Char(':') +
                         QString::fromLatin1(core->trimmed()));
        else
            cores.insert(QStringLiteral("cpu:") + QString::number(number));
    }
    return cores.size();
}

StatsFacts StatsFacts::current() {
    StatsFacts facts;
    const QVariantMap info = mainBundleInfo();
    facts.id = BugReport::installID();
    facts.version = BugReport::infoText(info, QStringLiteral("CFBundleShortVersionString"));
    facts.build = BugReport::infoText(info, QStringLiteral("CFBundleVersion"));
    facts.macOS = BugReport::macOSVersion();
    // A failed query falls back to fixed placeholder texts.
    facts.mac = BugReport::sysctlString(QStringLiteral("hw.model")).value_or(QStringLiteral("Mac"));
    facts.chip = BugReport::sysctlString(QStringLiteral("machdep.cpu.brand_string")).value_or(QStringLiteral("?"));
    const QString cpuRoot = QStringLiteral("/sys/devices/system/cpu");
    facts.cpuCores = physicalCoreCount(cpuRoot);
    // A hybrid processor lists its two kinds of cores apart.
    const std::optional<QByteArray> performance = readFile(QStringLiteral("/sys/devices/cpu_core/cpus"));
    const std::optional<QByteArray> efficiency = readFile(QStringLiteral("/sys/devices/cpu_atom/cpus"));
    if (performance && efficiency) {
        // The two kinds are counted only when both lists exist; otherwise both counts are left as
        // they were.
        facts.perfCores = physicalCoreCount(cpuRoot, QString::fromLatin1(*performance));
        facts.effCores = physicalCoreCount(cpuRoot, QString::fromLatin1(*efficiency));
    }
    facts.gpu = BugReport::gpuName();
    if (const std::optional<int> cores = BugReport::gpuCoreCount()) facts.gpuCores = *cores;
    const QList<ScreenInfo> screens = ScreenService::shared().screens();
    if (!screens.isEmpty()) {
        // Only the first screen gives the resolution, in pixels: points times scale, so 1512x982
        // at scale 2 gives 3024x1964.
        const ScreenInfo& main = screens.first();
        facts.screen = QString::number(qint64(main.bounds.width() * main.scale)) + QLatin1Char('x') +
                       QString::number(qint64(main.bounds.height() * main.scale));
    }
    facts.displays = screens.size();
    const QStorageInfo volume(Files::homeFolder());
    // Free space in whole decimal gigabytes, truncated, so 250,900,000,000 bytes gives 250. A zero
    // or invalid reading leaves the field as it was.
    if (volume.isValid() && volume.bytesAvailable() > 0) facts.diskFreeGB = volume.bytesAvailable() / 1'000'000'000;
    facts.arch = QSysInfo::buildCpuArchitecture();
    // Memory in whole binary gigabytes: 17,179,869,184 bytes shifted right by 30 gives 16.
    facts.ramGB = qint64(BugReport::physicalMemory() >> 30);
    facts.language = rawValue(currentLanguage());
    // The first connected pad's name, or an empty text when none is connected.
    facts.controller = ControllerSetup::connectedPadNames().value(0);
    // The stored Big Picture counter as it stands now; finishSend later subtracts what this report
    // carried.
    facts.bigPicture = UserDefaults::standard().integer(kBigPictureKey);
    return facts;
}

// ---- The document --------------------------------------------------------------------------------------

QJsonObject QuelmStats::payload(const QList<GameEntry>& games) {
    const std::optional<QString> through = UserDefaults::standard().string(kThroughKey);
    // Uses the stored titles-through day, so the preview shows the same titles a send would
    // include.
    return payload(games, StatsFacts::current(), quelm::now(), through.value_or(QString()));
}

QJsonObject QuelmStats::payload(const QList<GameEntry>& games, const StatsFacts& facts, const Date& now,
                                const QString& titlesThrough) {
    // Parses the compact report back into an object, so the shown payload matches the bytes that
    // would be sent.
    return QJsonDocument::fromJson(document(games, facts, now, titlesThrough)).object();
}

QByteArray QuelmStats::document(const QList<GameEntry>& games, const StatsFacts& facts, const Date& now,
                                const QString& titlesThrough) {
    const QDate today = localDate(now);
    std::array<QString, kDays> days;
    std::array<qint32, kDays> packedDays{};
    for (int i = 0; i < kDays; ++i) {
        // Index 0 is six days before today and index 6 is today; with kDays 7, i = 2 gives today
        // minus 4.
        days[i] = dayKeyOf(today.addDays(i - (kDays - 1)));
        // Each day's packed form is computed once here and reused for every game; a day that
        // DailyPlay cannot pack becomes 0.
        packedDays[i] = DailyPlay::packedDay(QStringView(days[i])).value_or(0);
    }
    const QString todayKey = days[kDays - 1];

    // The games by console, in the order each console first occurs.
    struct Group {
        qint64 count = 0;
        std::array<double, kDays> seconds{};
    };
    QHash<QString, Group> groups;
    QStringList order;
    qint64 favorites = 0;
    double playSeconds = 0;
    qint64 sessions = 0;
    const PackedText* lastConsole = nullptr;
    Group* lastGroup = nullptr;
    for (const GameEntry& game : games) {
        // Libraries hold runs of one console's games: the last group is looked up again only on a change.
        if (!lastConsole || *lastConsole != game.consoleID) {
            auto it = groups.find(game.consoleID.toString());
            if (it == groups.end()) {
                it = groups.insert(game.consoleID.toString(), Group{});
                order.append(game.consoleID.toString());
            }
            lastConsole = &game.consoleID;
            // The pointer is taken again right after each insert, since inserting may move the
            // hash's items. lastConsole points into games, which does not change during the loop.
            lastGroup = &*it;
        }
        ++lastGroup->count;
        if (game.daily && !game.daily->isEmpty())
            for (int i = 0; i < kDays; ++i) lastGroup->seconds[i] += game.daily->valueOfPacked(packedDays[i]);
        favorites += game.isFavorite() ? 1 : 0;
        // Missing play time or session counts add 0.
        playSeconds += game.playSeconds.value_or(0);
        sessions += game.sessionCount.value_or(0);
    }

    const Emulators::Lookup& lookup = Emulators::lookup();
    // The objects list consoles sorted by id, while the play array keeps first-occurrence order.
    QStringList sortedConsoles = order;
    sortedConsoles.sort();

    QHash<QString, bool> found;
    QStringList installed;
    for (const Console& console : Console::catalog()) {
        for (const QString& id : console.emulators) {
            // An emulator shared by several consoles is checked once.
            if (found.contains(id)) continue;
            // An emulator counts as installed only when the emulator table knows the id and the
            // finder has its application.
            const bool present = Emulators::find(id) && lookup.appPath(id).has_value();
            found.insert(id, present);
            if (present) installed.append(id);
        }
    }
    installed.sort();

    // Written straight as compact JSON with every object's keys in sorted order, as the service has
    // always received it: a week of play in a big library is tens of thousands of title entries.
    JsonWriter w(4096 + games.size() * 96);
    JsonObjectWriter root(w);
    // Root members are written by hand in ascending key order (arch, bigPicture, build and so on),
    // so any new member must go where its key sorts.
    root.string("arch", facts.arch);
    root.integer("bigPicture", facts.bigPicture);
    root.string("build", facts.build);
    root.string("chip", facts.chip);
    root.string("controller", facts.controller);
    root.integer("cpuCores", facts.cpuCores);
    root.integer("diskFreeGB", facts.diskFreeGB);
    root.integer("displays", facts.displays);
    root.integer("effCores", facts.effCores);
    {
        root.member("emulatorUsed");
        JsonObjectWriter used(w);
        // Covers only consoles present in the library. It skips ids the catalog does not know and
        // consoles with no installed emulator.
        for (const QString& consoleID : sortedConsoles) {
            const std::optional<Console> console = Console::find(consoleID);
            if (!console) continue;
            if (const std::optional<FoundEmulator> emulator = lookup.installedEmulator(*console))
                used.escapedMember(consoleID).string(emulator->id);
        }
        used.close();
    }
    {
        // The array is written raw, with a comma before every item but the first.
        root.member("emulatorsInstalled").raw('[');
        for (qsizetype i = 0; i < installed.size(); ++i) {
            if (i) w.raw(',');
            w.string(installed[i]);
        }
        w.raw(']');
    }
    root.integer("favorites", favorites);
    root.integer("games", qint64(games.size()));
    // What cannot be known here is left out rather than sent as a false value.
    if (facts.gpu) root.string("gpu", *facts.gpu);
    if (facts.gpuCores) root.integer("gpuCores", *facts.gpuCores);
    // Whole hours, truncated: 5,399 seconds of play gives 1.
    root.integer("hours", qint64(std::trunc(playSeconds / 3600)));
    root.string("id", facts.id);
    root.string("language", facts.language);
    {
        root.member("library");
        JsonObjectWriter library(w);
        for (const QString& consoleID : sortedConsoles)
            library.escapedMember(consoleID).integer(groups.value(consoleID).count);
        library.close();
    }
    root.string("mac", facts.mac);
    root.string("macOS", facts.macOS);
    root.integer("perfCores", facts.perfCores);
    {
        root.member("play").raw('[');
        bool first = true;
        for (const QString& consoleID : order) {
            const Group& group = groups[consoleID];
            for (int i = 0; i < kDays; ++i) {
                // Only console-days of at least 30 seconds are listed: 29.9 seconds is skipped,
                // and 95.6 is sent as 95.
                if (group.seconds[i] < kPlayThreshold) continue;
                if (!first) w.raw(',');
                first = false;
                JsonObjectWriter entry(w);
                entry.string("console", consoleID);
                entry.string("day", days[i]);
                entry.integer("seconds", qint64(std::trunc(group.seconds[i])));
                entry.close();
            }
        }
        w.raw(']');
    }
    root.integer("ramGB", facts.ramGB);
    root.string("screen", facts.screen);
    root.integer("sessions", sessions);
    {
        root.member("titles").raw('[');
        bool first = true;
        for (int i = 0; i < kDays; ++i) {
            // Titles cover the days after the stored titles-through day and before today,
            // comparing day keys as text. After a send on day D, titles-through becomes D-1, so a
            // send on D+1 reports only day D's titles, and each finished day is reported once.
            if (!(days[i] > titlesThrough && days[i] < todayKey)) continue;
            // Games are iterated inside each day, so entries are grouped by day and then follow
            // library order.
            for (const GameEntry& game : games) {
                if (!game.daily) continue;
                const double seconds = game.daily->valueOfPacked(packedDays[i]);
                if (seconds < kTitleThreshold) continue;
                if (!first) w.raw(',');
                first = false;
                JsonObjectWriter entry(w);
                entry.string("console", game.consoleID.toString());
                entry.string("day", days[i]);
                entry.integer("seconds", qint64(std::trunc(seconds)));
                // The size test counts UTF-16 units, so only longer titles pay for grapheme
                // counting.
                entry.string("title", game.title.size() <= kTitleLength
                                          ? game.title.toString()
                                          : firstCharacters(game.title.toString(), kTitleLength));
                entry.close();
            }
        }
        w.raw(']');
    }
    root.string("version", facts.version);
    root.close();
    return w.take();
}

QString QuelmStats::readableText(const QJsonObject& document) {
    // The object's keys are kept sorted, so the indented text lists them in order.
    return QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Indented));
}

// ---- The schedule and the send -------------------------------------------------------------------------

QString QuelmStats::defaultEndpoint() { return QStringLiteral("https://stats.quelm.app/ping"); }
QString QuelmStats::defaultFallbackEndpoint() { return QStringLiteral("https://stats-backup.quelm.app/ping"); }

// The address comes from BugReport::serviceAddress with a settings key and the default. When it
// gives none, check goes straight to the fallback.
std::optional<QUrl> QuelmStats::endpoint() {
    return BugReport::serviceAddress(QString::fromLatin1(kEndpointKey), defaultEndpoint());
}

std::optional<QUrl> QuelmStats::fallbackEndpoint() {
    return BugReport::serviceAddress(QString::fromLatin1(kFallbackEndpointKey), defaultFallbackEndpoint());
}

QuelmStats::QuelmStats(QObject* parent)
    : QObject(parent) {}

QuelmStats::~QuelmStats() {
    // The timers hold this object weakly; they are stopped with it (on the scheduler that runs them).
    if (scheduler_ && scheduler_ == &Scheduler::shared()) {
        scheduler_->cancel(first_);
        scheduler_->cancel(hourly_);
    }
}

// The library is replaced on every call, but the timers are set up only on the first call.
void QuelmStats::start(LibraryStore* library) {
    library_ = library;
    if (started_) return;
    started_ = true;
    // The timers hold a weak pointer, so a tick after destruction does nothing.
    QPointer<QuelmStats> self(this);
    scheduler_ = &Scheduler::shared();
    // A one-shot first check after 60 seconds; the hourly timer repeats independently of it.
    first_ = Scheduler::shared().after(kFirstCheckSeconds, [self] {
        if (self) self->check();
    });
    hourly_ = Scheduler::shared().every(kCheckIntervalSeconds, [self] {
        if (self) self->check();
    });
}

LibraryStore* QuelmStats::library() const { return library_.data(); }

void QuelmStats::setSending(bool on) { sending_ = on; }

void QuelmStats::check() {
    UserDefaults& defaults = UserDefaults::standard();
    // Exits, in order: reporting is off, a send is already in flight, there is no library, or
    // today was already sent.
    if (defaults.boolValue(kOffKey)) return;
    if (sending_) return;
    if (!library_) return;
    // The day and the titles' last day are those of the moment the document is built, so a send that
    // succeeds after midnight neither skips the new day nor the per-game play of the day it reports.
    const Date builtAt = quelm::now();
    const QDate builtDay = localDate(builtAt);
    const QString builtDayKey = dayKeyOf(builtDay);
    // Compared with the built day, so there is at most one successful report per local day.
    if (defaults.string(kLastDayKey).value_or(QString()) == builtDayKey) return;
    const QString through = defaults.string(kThroughKey).value_or(QString());
    const StatsFacts facts = StatsFacts::current();
    const QByteArray body = document(library_->games(), facts, builtAt, through);
    if (body.isEmpty()) return;
    setSending(true);
    // Captured now so finishSend subtracts only what this report carried, even if the counter
    // grows during the send.
    const qint64 sentBigPicture = facts.bigPicture;
    // The day before the built day becomes the new titles-through day.
    const QString builtThrough = dayKeyOf(builtDay.addDays(-1));
    const std::optional<QUrl> primary = endpoint();
    const std::optional<QUrl> fallback = fallbackEndpoint();
    QPointer<QuelmStats> self(this);
    // Shared tail for a failed or absent primary: it posts the same body to the fallback, or ends
    // as a failure when there is no fallback.
    auto tryFallback = [self, body, fallback, builtDayKey, builtThrough, sentBigPicture] {
        if (!self) return;
        if (!fallback) {
            self->finishSend(false, builtDayKey, builtThrough, sentBigPicture);
            return;
        }
        self->post(body, *fallback, [self, builtDayKey, builtThrough, sentBigPicture](bool ok) {
            if (self) self->finishSend(ok, builtDayKey, builtThrough, sentBigPicture);
        });
    };
    if (!primary) {
        tryFallback();
        return;
    }
    post(body, *primary, [self, tryFallback, builtDayKey, builtThrough, sentBigPicture](bool ok) {
        if (!self) return;
        if (ok)
            self->finishSend(true, builtDayKey, builtThrough, sentBigPicture);
        else
            tryFallback();
    });
}

void QuelmStats::finishSend(bool success, const QString& builtDay, const QString& builtThrough, qint64 sentBigPicture) {
    if (success) {
        UserDefaults& defaults = UserDefaults::standard();
        // Keeps the uses counted while the request was out: stored 7 and sent 5 leaves 2, and the
        // result never goes below 0.
        const qint64 left = std::max<qint64>(0, defaults.integer(kBigPictureKey) - sentBigPicture);
        // The three values are written together and only on success. A failure stores nothing, so
        // the next hourly check rebuilds the report and retries the same day.
        defaults.setValues({{kLastDayKey, builtDay}, {kThroughKey, builtThrough}, {kBigPictureKey, left}});
    }
    // Cleared on both outcomes so later checks can run.
    setSending(false);
}

void QuelmStats::post(const QByteArray& body, const QUrl& endpoint, std::function<void(bool)> done) {
    HttpPostRequest request;
    request.url = endpoint;
    request.body = body;
    request.contentType = "application/json";
    // Each attempt waits at most 20 seconds, so a round with the fallback takes up to about 40.
    request.timeoutSeconds = 20;
    request.headers.append({QByteArrayLiteral("X-Quelm-Client"), QByteArrayLiteral("quelm-mac")});
    Http::shared().post(request, this, [done = std::move(done)](const HttpResponse& answer) {
        // Success means status 200 with no transport error. Any other status, such as 204, counts
        // as a failure and leads to the fallback.
        done(!answer.error && answer.status == 200);
    });
}

} // namespace quelm
