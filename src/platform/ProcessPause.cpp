#include "platform/ProcessPause.h"

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/ResumeGuard.h"
#include "platform/Termination.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <atomic>
#include <csignal>
#include <limits>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace quelm {

namespace {

// The groups paused now, for the termination handlers: a fixed table of atomics, read without locks.
constexpr int kSlots = 32;
std::atomic<pid_t> g_pausedGroups[kSlots];

// Each slot holds what SIGCONT goes to: a negative group id, or a positive process id.
void rememberGroup(pid_t group) {
    for (auto& slot : g_pausedGroups) {
        if (slot.load() == group) return;
    }
    for (auto& slot : g_pausedGroups) {
        pid_t empty = 0;
        if (slot.compare_exchange_strong(empty, group)) return;
    }
}

void forgetGroup(pid_t group) {
    for (auto& slot : g_pausedGroups) {
        pid_t expected = group;
        slot.compare_exchange_strong(expected, 0);
    }
}

// Run inside the termination signal handler: every group paused now runs again.
void resumePausedOnSignal() {
    for (auto& slot : g_pausedGroups) {
        const pid_t target = slot.load();
        if (target > 1 || target < -1) ::kill(target, SIGCONT);
    }
}

// What to signal for a process: its group (negative) when it leads one, else itself; nothing for
// process 1, this program or anything in this program's group.
std::optional<pid_t> signalTarget(qint64 pid) {
    if (pid <= 1 || pid > std::numeric_limits<pid_t>::max()) return std::nullopt;
    const pid_t p = static_cast<pid_t>(pid);
    if (p == ::getpid()) return std::nullopt;
    const pid_t group = ::getpgid(p);
    if (group < 0) return std::nullopt;
    if (group == ::getpgrp()) return std::nullopt;
    return group == p ? -p : p;
}

std::mutex g_recordMutex;

QList<PausedProcessRecord> parseRecords(const QByteArray& data, bool* ok) {
    QList<PausedProcessRecord> records;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    *ok = error.error == QJsonParseError::NoError && doc.isArray();
    if (!*ok) return records;
    for (const QJsonValue& value : doc.array()) {
        const QJsonObject o = value.toObject();
        const QJsonValue pid = o.value(QStringLiteral("pid"));
        const QJsonValue start = o.value(QStringLiteral("startTime"));
        const QJsonValue boot = o.value(QStringLiteral("bootID"));
        if (!pid.isDouble() || !start.isString() || !boot.isString()) {
            *ok = false;
            return {};
        }
        bool numberOk = false;
        const quint64 ticks = start.toString().toULongLong(&numberOk);
        if (!numberOk) {
            *ok = false;
            return {};
        }
        records.append({static_cast<qint64>(pid.toDouble()), ticks, boot.toString()});
    }
    return records;
}

// The record as it is on disk; nothing (and `*unreadable` set) when the file exists but cannot be read.
QList<PausedProcessRecord> readRecords(bool* unreadable) {
    *unreadable = false;
    QFile file(PausedProcesses::recordPath());
    if (!file.exists()) return {};
    if (!file.open(QIODevice::ReadOnly)) {
        *unreadable = true;
        return {};
    }
    bool ok = false;
    QList<PausedProcessRecord> records = parseRecords(file.readAll(), &ok);
    if (!ok) *unreadable = true;
    return records;
}

bool writeRecords(const QList<PausedProcessRecord>& records) {
    const QString path = PausedProcesses::recordPath();
    if (records.isEmpty()) return !QFile::exists(path) || QFile::remove(path);
    QJsonArray array;
    for (const PausedProcessRecord& r : records)
        array.append(QJsonObject{{QStringLiteral("pid"), double(r.pid)},
                                 {QStringLiteral("startTime"), QString::number(r.startTime)},
                                 {QStringLiteral("bootID"), r.bootID}});
    Files::makeFolder(Files::supportFolder());
    return Files::atomicWrite(path, QJsonDocument(array).toJson(QJsonDocument::Compact));
}

} // namespace

ProcessPause::~ProcessPause() = default;

SignalProcessPause::SignalProcessPause() { Termination::addSignalSafeAction(&resumePausedOnSignal); }

ProcessPause& ProcessPause::shared() {
    if (ProcessPause* replaced = replacement.get()) return *replaced;
    static SignalProcessPause real;
    return real;
}

bool SignalProcessPause::pause(qint64 pid) {
    const auto target = signalTarget(pid);
    if (!target) return false;
    {
        // Written before the stop: a program that dies right after still finds it at its next start. A
        // pause that cannot be recorded (an unreadable record, never overwritten; a process whose start
        // cannot be read; a failed write) does not happen: nothing could resume the game after a kill.
        std::lock_guard lock(g_recordMutex);
        bool unreadable = false;
        QList<PausedProcessRecord> records = readRecords(&unreadable);
        const auto start = PausedProcesses::startTime(pid);
        const auto boot = PausedProcesses::bootID();
        QString refusal;
        if (unreadable) {
            refusal =
                QStringLiteral("the record of paused processes (%1) cannot be read").arg(PausedProcesses::recordPath());
        } else if (!start || !boot) {
            refusal = QStringLiteral("its start time cannot be read");
        } else {
            records.removeIf([pid](const PausedProcessRecord& r) { return r.pid == pid; });
            records.append({pid, *start, *boot});
            if (!writeRecords(records))
                refusal = QStringLiteral("the record of paused processes (%1) cannot be written")
                              .arg(PausedProcesses::recordPath());
        }
        if (!refusal.isEmpty()) {
            Log::system(QStringLiteral("Quelm: process %1 was not paused: %2").arg(pid).arg(refusal));
            return false;
        }
    }
    rememberGroup(*target);
    // Guarded from before the stop: should the program be killed outright (no handler of its own runs),
    // the guard lets the process run again.
    ResumeGuard::hold(pid, *target < 0);
    if (::kill(*target, SIGSTOP) == 0) return true;
    forgetGroup(*target);
    resume(pid); // drops the record and the guard
    return false;
}

bool SignalProcessPause::resume(qint64 pid) {
    const auto target = signalTarget(pid);
    const bool sent = target && ::kill(*target, SIGCONT) == 0;
    forget(pid);
    return sent;
}

void SignalProcessPause::forget(qint64 pid) {
    if (pid > 1 && pid <= std::numeric_limits<pid_t>::max()) {
        forgetGroup(static_cast<pid_t>(pid));
        forgetGroup(-static_cast<pid_t>(pid));
    }
    ResumeGuard::release(pid);
    std::lock_guard lock(g_recordMutex);
    bool unreadable = false;
    QList<PausedProcessRecord> records = readRecords(&unreadable);
    if (!unreadable && records.removeIf([pid](const PausedProcessRecord& r) { return r.pid == pid; }) > 0)
        writeRecords(records);
}

namespace PausedProcesses {

QString recordPath() { return Files::supportFolder() + QStringLiteral("/paused-processes.json"); }

std::optional<quint64> startTime(qint64 pid) {
    if (pid <= 0) return std::nullopt;
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray stat = file.readAll();
    // The command name (field 2) is in parentheses and may hold spaces: count fields after its end.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0) return std::nullopt;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // Field 3 is the first after the name, so field 22 is at index 19.
    if (fields.size() < 20) return std::nullopt;
    bool ok = false;
    const quint64 ticks = fields[19].toULongLong(&ok);
    if (!ok) return std::nullopt;
    return ticks;
}

std::optional<QString> bootID() {
    QFile file(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QString id = QString::fromLatin1(file.readAll()).trimmed();
    if (id.isEmpty()) return std::nullopt;
    return id;
}

QByteArray startedMarkerValue() { return QFile::encodeName(Files::supportFolder()); }

bool startedByUs(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray marker = QByteArray(kStartedMarker) + '=' + startedMarkerValue();
    for (const QByteArray& entry : file.readAll().split('\0'))
        if (entry == marker) return true;
    return false;
}

QList<qint64> stoppedProcessesOfOurs() {
    QList<qint64> found;
    const uid_t uid = ::getuid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || pid <= 1 || pid == ::getpid()) continue;
        struct stat st {};
        if (::stat(QFile::encodeName(QStringLiteral("/proc/") + entry).constData(), &st) != 0 || st.st_uid != uid)
            continue;
        QFile statFile(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!statFile.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = statFile.readAll();
        const qsizetype close = text.lastIndexOf(')');
        // Field 3, the state: "T" stopped by a signal.
        if (close < 0 || text.size() < close + 3 || text[close + 2] != 'T') continue;
        if (startedByUs(pid)) found.append(pid);
    }
    return found;
}

int resumeRecordedPauses() {
    std::lock_guard lock(g_recordMutex);
    bool unreadable = false;
    const QList<PausedProcessRecord> records = readRecords(&unreadable);
    if (unreadable) {
        // Which processes it named is lost: every stopped process this program started (and what they
        // started in turn) runs again, then the record is set aside so that pauses can be recorded again.
        int resumed = 0;
        for (const qint64 pid : stoppedProcessesOfOurs()) {
            const auto target = signalTarget(pid);
            if (target && ::kill(*target, SIGCONT) == 0) ++resumed;
        }
        const auto aside = Files::moveAsideDated(recordPath());
        Log::system(QStringLiteral("Quelm: the record of paused processes (%1) could not be read; %2 stopped "
                                   "processes started by Quelm were resumed, and the record was %3")
                        .arg(recordPath())
                        .arg(resumed)
                        .arg(aside ? QStringLiteral("kept as ") + *aside : QStringLiteral("left in place")));
        return resumed;
    }
    const auto boot = bootID();
    int resumed = 0;
    for (const PausedProcessRecord& r : records) {
        if (!boot || r.bootID != *boot || startTime(r.pid) != r.startTime) continue; // gone, or its id reused
        const auto target = signalTarget(r.pid);
        if (target && ::kill(*target, SIGCONT) == 0) ++resumed;
    }
    writeRecords({});
    return resumed;
}

} // namespace PausedProcesses

} // namespace quelm
