#pragma once

#include "platform/Date.h"
#include "platform/RunningApplications.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace quelm {

// One running game as the record on disk keeps it: the game, its emulator's process (id, start time in
// clock ticks since boot and the boot it runs in, so that a process that took over a reused id is never
// taken for it), the application as it was started (its name, and the identifier and bundle that tell
// which emulator it is: a game taken back keeps its save states, shortcuts and menus in the guide), and
// the session's start and the moment its play time was credited up to, and whether it reads our commands
// on its standard input (a game taken back is sent them again). Records written before the
// application's identifier or its command input were kept read without them.
struct RunningGameRecord {
    QUuid game;
    qint64 pid = 0;
    quint64 startTime = 0;
    QString bootID;
    QString name;
    std::optional<QString> bundleIdentifier;
    std::optional<QString> bundlePath;
    Date start;
    Date last;
    bool commandInput = false;
    friend bool operator==(const RunningGameRecord&, const RunningGameRecord&) = default;
};

// "running-games.json" in the support folder: the games that run, written (atomically) each time a
// session starts, is credited or ends, so that a program that ended any other way (killed, crashed)
// takes its running games back at its next start and counts their sessions when they end.
namespace RunningGamesRecord {

QString path();
// The records; empty when there is no file. A file that cannot be read gives nothing and is moved
// aside (it is never taken for an empty list and overwritten).
QList<RunningGameRecord> read();
// Replaces the file's records (an empty list removes the file). False when it could not be written.
bool write(const QList<RunningGameRecord>& records);
// The record of a running application's session; nothing when its process cannot be read.
std::optional<RunningGameRecord> make(const QUuid& game, const RunningApp& app, Date start, Date last);
// Whether the recorded process still runs: the same id, start time and boot.
bool stillRunning(const RunningGameRecord& record);

} // namespace RunningGamesRecord

} // namespace quelm
