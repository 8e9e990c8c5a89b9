#pragma once

#include "platform/ServiceReplacement.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace quelm {

// Pausing and resuming another program (SIGSTOP and SIGCONT). A process that leads its process group,
// as every application the program starts does, is paused with its whole group; any other process
// alone. Process 1, this program and its own group are never signalled.
class ProcessPause {
public:
    virtual ~ProcessPause();
    // Stops the process (its group); true when the signal was delivered.
    virtual bool pause(qint64 pid) = 0;
    // Lets it run again; true when the signal was delivered.
    virtual bool resume(qint64 pid) = 0;
    // Forgets a paused process that ended by itself, without signalling it (its id may be reused).
    virtual void forget(qint64 pid) = 0;

    // The process-wide service (the signalling one unless a test installed another).
    static ProcessPause& shared();
    // What tests put in its place (see ServiceReplacement).
    static inline ServiceReplacement<ProcessPause> replacement;
};

// A paused process as the record on disk keeps it: its id, its start time in clock ticks since boot
// (field 22 of /proc/<pid>/stat) and the boot it was seen in. A record is acted on only while all three
// still match, so a process that took over a reused id is never signalled.
struct PausedProcessRecord {
    qint64 pid = 0;
    quint64 startTime = 0;
    QString bootID;
    friend bool operator==(const PausedProcessRecord&, const PausedProcessRecord&) = default;
};

// The real signals. Before each SIGSTOP the process is written to the record file (atomically), and it
// leaves the file after its SIGCONT, so a program that ended any other way can resume it at its next
// start (resumeRecordedPauses). The paused groups are also kept in a fixed table: the program's
// termination signal handler (platform/Termination.h) lets them all run again before the program ends.
// And while one is paused, the resume guard (platform/ResumeGuard.h) waits on the program's end, so that
// a program killed outright (SIGKILL) does not leave it stopped until the next start.
class SignalProcessPause final : public ProcessPause {
public:
    SignalProcessPause();
    bool pause(qint64 pid) override;
    bool resume(qint64 pid) override;
    void forget(qint64 pid) override;
};

namespace PausedProcesses {

// "paused-processes.json" in the support folder.
QString recordPath();
// The start time of a process and the current boot's id; nothing when they cannot be read.
std::optional<quint64> startTime(qint64 pid);
std::optional<QString> bootID();
// The environment variable of every process the program starts, inherited by what those start: how a
// stopped game is known as ours when the record of paused processes is lost. Its value names the copy of
// the program that started it (startedMarkerValue), so a copy with another home, run by the same user at
// the same time, never takes a game the other holds paused for one of its own.
inline constexpr char kStartedMarker[] = "QUELM_STARTED";
// This copy's value of kStartedMarker: its support folder.
QByteArray startedMarkerValue();

// Resumes every recorded process whose boot id and start time still match, then empties the record.
// When the record cannot be read, every stopped process this copy started (kStartedMarker naming it) is
// resumed instead, and the record is set aside (dated) and reported in the log. Answers how many
// processes were resumed. Called once at start, before the window.
int resumeRecordedPauses();
// The stopped processes of this user started by this copy (its kStartedMarker in their environment).
QList<qint64> stoppedProcessesOfOurs();

} // namespace PausedProcesses

} // namespace quelm
