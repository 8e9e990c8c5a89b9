#pragma once

#include "library/GameEntry.h"
#include "library/LibraryStore.h"
#include "platform/Date.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

namespace quelm {

struct EmulatorHooks;

// Whether the game's save states can be made and loaded through the in-game guide: its console is
// known and played by an emulator that is installed and offers them.
bool supportsSaveStates(const GameEntry& game, const EmulatorHooks& emulators);

// The play-time text of the statistics, translated, minutes truncated: "0 min" for no play at all,
// "< 1 min", "%ld min", "%ld h %02ld min".
QString durationText(double seconds);

// The starts of the last `n` days, oldest first, today last (local calendar).
QList<Date> recentDays(int n);

// The launch sequence behind LibraryStore::launch: the checks in their order, the start through the
// emulator launcher, the watch of the started application until its first window is up, bringing a
// running game forward, and getting a moved or evicted game file back (MovedFileSearch.cpp). It keeps
// the identity of each launch; what it shows goes to the store's published launch fields, and the games
// it changes are written through the store. Owned by the store; main thread.
class LibraryLaunch : public QObject {
    Q_OBJECT
public:
    explicit LibraryLaunch(LibraryStore& store);

    // See the store's functions of the same names.
    void launch(const GameEntry& game, std::optional<bool> resume, bool skipControllerNotice);
    void cancelLaunch();
    void bringToFront(const LibraryStore::Session& session);
    void recoverMissingFile(const GameEntry& game, std::optional<bool> resume, bool skipControllerNotice);
    void relocate(const GameEntry& game, bool launchAfter);
    // The game's window shows the game: its session's play begins and its record says it was played.
    void gameShown(const QUuid& id);

private:
    using Launching = LibraryStore::Launching;

    void launched(quint64 serial, const QUuid& id, const RunningApp& app, bool loadStateAfterLaunch);
    void watchLaunch(quint64 serial, const QUuid& id, const RunningApp& app);
    void watchLaunchStep(quint64 serial, const QUuid& id, const RunningApp& app, const Date& start);
    void endLaunch(quint64 serial, const QUuid& id);
    void recordPlayed(const QUuid& id);
    bool launchIsCurrent(quint64 serial, const QUuid& id) const;
    void publishLaunching(std::optional<Launching> record, quint64 serial);
    // Writes the game's new path and saves; nothing when the game left the library meanwhile.
    std::optional<GameEntry> recordPath(const QUuid& id, const QString& path);
    void waitForDownload(const GameEntry& game, const QString& folder, const Date& start, std::optional<bool> resume,
                         bool skipControllerNotice);
    void applySearchResult(const std::optional<QString>& path, const GameEntry& game, std::optional<bool> resume,
                           bool skipControllerNotice);
    void relaunch(const GameEntry& game, std::optional<bool> resume, bool skipControllerNotice);
    LibraryStore::MovedFileContext movedFileContext(const GameEntry& game) const;

    LibraryStore& store_;
    quint64 launchSerial_ = 0; // the identity of the latest launch
    quint64 launchingSerial_ = 0; // the launch whose record `launching` holds
    QSet<quint64> awaitingApplication_; // launches handed to the launcher, application not yet seen
    QSet<quint64> cancelledLaunches_;
};

} // namespace quelm
