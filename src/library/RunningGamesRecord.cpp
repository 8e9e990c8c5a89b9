/*
 * Keeps a list of running games in a JSON file in the support folder, so each can be recognised
 * again later. read and write share one mutex; write replaces the file atomically and deletes it
 * when the list is empty. make builds a record only when the process start time and boot id are
 * available, and stillRunning compares both with the present values, so a reused pid or a reboot
 * stops a record from matching.
 */
#include "library/RunningGamesRecord.h"

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/ProcessPause.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <mutex>

namespace quelm::RunningGamesRecord {

namespace {
// Serialises read and write within this process; make and stillRunning take no lock.
std::mutex g_mutex;
} // namespace

QString path() { return Files::supportFolder() + QStringLiteral("/running-games.json"); }

QList<RunningGameRecord> read() {
    std::lock_guard lock(g_mutex);
    QFile file(path());
    if (!file.exists()) return {};
    QJsonParseError error{};
    // A failed open gives a null document, which is not an array, so an unopenable file is treated
    // like bad JSON.
    const QJsonDocument document =
        file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll(), &error) : QJsonDocument();
    file.close();
    if (!document.isArray()) {
        // The unreadable file is moved aside so the next write starts fresh; "?" is logged when
        // the move fails.
        const auto aside = Files::moveAsideDated(path());
        Log::system(QStringLiteral("the record of running games cannot be read; it was moved to %1")
                        .arg(aside.value_or(QStringLiteral("?"))));
        return {};
    }
    QList<RunningGameRecord> records;
    for (const QJsonValue& value : document.array()) {
        const QJsonObject o = value.toObject();
        RunningGameRecord r;
        r.game = QUuid::fromString(o.value(QStringLiteral("game")).toString());
        // pid is stored as a JSON number, while startTime is kept as a decimal string because a
        // double cannot hold every 64-bit value.
        r.pid = qint64(o.value(QStringLiteral("pid")).toDouble());
        r.startTime = o.value(QStringLiteral("startTime")).toString().toULongLong();
        r.bootID = o.value(QStringLiteral("boot")).toString();
        r.name = o.value(QStringLiteral("name")).toString();
        if (const QJsonValue v = o.value(QStringLiteral("bundleIdentifier")); v.isString())
            r.bundleIdentifier = v.toString();
        if (const QJsonValue v = o.value(QStringLiteral("bundlePath")); v.isString()) r.bundlePath = v.toString();
        r.start = Date::fromSecondsSinceReference(o.value(QStringLiteral("start")).toDouble());
        r.last = Date::fromSecondsSinceReference(o.value(QStringLiteral("last")).toDouble());
        r.commandInput = o.value(QStringLiteral("commandInput")).toBool();
        // Entries with an unparsable id, a pid of zero or less, or a zero start time are dropped
        // without failing the whole read.
        if (r.game.isNull() || r.pid <= 0 || r.startTime == 0) continue; // not one of ours
        records.append(r);
    }
    return records;
}

bool write(const QList<RunningGameRecord>& records) {
    std::lock_guard lock(g_mutex);
    // An empty list removes the file; the result is true when no file is left.
    if (records.isEmpty()) return !QFile::exists(path()) || QFile::remove(path());
    QJsonArray array;
    for (const RunningGameRecord& r : records) {
        QJsonObject o{{QStringLiteral("game"), r.game.toString(QUuid::WithoutBraces)},
                      {QStringLiteral("pid"), double(r.pid)},
                      {QStringLiteral("startTime"), QString::number(r.startTime)},
                      {QStringLiteral("boot"), r.bootID},
                      {QStringLiteral("name"), r.name},
                      {QStringLiteral("start"), r.start.secondsSinceReference},
                      {QStringLiteral("last"), r.last.secondsSinceReference}};
        if (r.bundleIdentifier) o.insert(QStringLiteral("bundleIdentifier"), *r.bundleIdentifier);
        if (r.bundlePath) o.insert(QStringLiteral("bundlePath"), *r.bundlePath);
        // Written only when true; read takes a missing key as false.
        if (r.commandInput) o.insert(QStringLiteral("commandInput"), true);
        array.append(o);
    }
    return Files::atomicWrite(path(), QJsonDocument(array).toJson(QJsonDocument::Compact));
}

std::optional<RunningGameRecord> make(const QUuid& game, const RunningApp& app, Date start, Date last) {
    if (!app) return std::nullopt;
    const auto started = PausedProcesses::startTime(app->processIdentifier());
    const auto boot = PausedProcesses::bootID();
    if (!started || !boot) return std::nullopt;
    return RunningGameRecord{game,
                             app->processIdentifier(),
                             *started,
                             *boot,
                             app->localizedName(),
                             app->bundleIdentifier(),
                             app->bundlePath(),
                             start,
                             last,
                             RunningApplications::shared().takesInput(app)};
}

bool stillRunning(const RunningGameRecord& record) {
    const auto boot = PausedProcesses::bootID();
    // Matches only within the same boot and when the pid's current start time equals the stored
    // one; a missing start time never compares equal.
    return boot && *boot == record.bootID && PausedProcesses::startTime(record.pid) == record.startTime;
}

} // namespace quelm::RunningGamesRecord
