#pragma once

#include "library/LibraryFile.h"
#include "platform/Background.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

namespace quelm {

// The one writer of the library file. The store marks the library dirty after a change; a short while
// later (so that a burst of changes, a batch of placements, a rescan or a play tick becomes one write)
// the writer takes a snapshot of the games (a copy-on-write share of the list, nothing is encoded on
// the main thread) and encodes and writes it on its own thread, with the portable copy when the folder
// is organised. A write that fails keeps the library dirty, says why (failure()) and is tried again,
// first after kRetryDelay, then after twice as long each time up to kMaxRetryDelay; a later change does
// not hurry it, retryNow() does. flush() writes whatever is not on disk yet before the program ends. The library file's own rules
// hold throughout: a file that could not be read is never overwritten (LibraryFile).
//
// The reading at start runs on the same thread, before any write.
class LibraryWriter : public QObject {
    Q_OBJECT
public:
    // Seconds a burst of changes is gathered before it is written; seconds before a failed write is
    // first tried again, and the longest wait between two tries.
    static constexpr double kGatherDelay = 0.5;
    static constexpr double kRetryDelay = 5.0;
    static constexpr double kMaxRetryDelay = 60.0;

    // `snapshot` hands the games as they are now (called on the main thread when a write starts).
    LibraryWriter(QString path, std::function<QList<GameEntry>()> snapshot, QObject* parent = nullptr);
    // Writes what is not on disk yet (see flush()).
    ~LibraryWriter() override;

    const QString& path() const { return file_.path(); }
    // How an unreadable file is moved aside (LibraryFile::setMoveAside); set before load().
    void setMoveAside(LibraryFile::MoveAside moveAside) { file_.setMoveAside(std::move(moveAside)); }

    // Reads the library file on the writer's thread and hands the result to `then` on the main thread
    // (or inside flush(), when the program ends before the event loop got to it).
    void load(std::function<void(LibraryFile::LoadResult)> then);

    // The games changed: a write follows after kGatherDelay (one write for every change until then).
    void markDirty();
    // Writes the portable copy of the current games on the writer's thread.
    void writePortable();

    // Writes now, on the calling thread, when a change is not on disk yet (waiting first for the
    // writes under way, the portable copy's too, and for the reading: a library read but not handed
    // over yet is handed over first, so changes made while it was read are written with it). True
    // when everything is on disk afterwards.
    bool flush();
    // Runs `then` on the main thread once every change made so far is on disk (at once when none waits).
    // It never runs while the changes cannot be written (they stay dirty), nor after the writer is gone.
    void whenWritten(std::function<void()> then);
    // Writes the changes made so far at once, without the gather delay (right after the write under way,
    // when there is one), and tells `then` on the main thread whether they reached the disk: true once
    // every change made so far is on disk (at once when none waits), false when the write failed or the
    // writer goes before it was written. For records elsewhere that may be settled only once the library
    // file has what they describe.
    void writeNow(std::function<void(bool written)> then);

    // Why the last write failed, while the changes are not on disk; nothing once a write succeeded.
    const std::optional<SaveFailure>& failure() const { return failure_; }
    // After a failed write: tries again now instead of at the next retry.
    void retryNow();
    // Seconds until the next try after `failures` failed writes in a row (1 or more).
    static double retryDelay(int failures);

    // The writer is going with its owner: flush() writes, but schedules nothing more.
    void endWithOwner() { ending_ = true; }

    // True while a change is not on disk yet.
    bool isDirty() const { return changed_ > written_.load(); }
    // Writes of library.json tried so far (successful or not).
    qint64 writeCount() const { return writes_.load(); }
    // True while saves are refused because an unreadable library file is still in place.
    bool savesBlocked() const;

Q_SIGNALS:
    // failure() changed: a write failed for another reason than the one before, or one succeeded
    // after a failure.
    void failureChanged();

private:
    void schedule(double delay);
    void startWrite();
    void handOverLoad();
    // Writes `games` as change number `generation`; any thread, under the file lock. A failure's
    // reason goes to `failure`.
    bool write(const QList<GameEntry>& games, quint64 generation, std::optional<SaveFailure>* failure);
    // Main thread, after a write: keeps its failure (or clears it) and tells.
    void noteResult(bool ok, std::optional<SaveFailure> failure);
    // Runs the waits of whenWritten() and writeNow() whose changes are on disk now.
    void runWrittenWaits();
    // Tells every wait of writeNow() that its changes did not reach the disk.
    void failNowWaits();

    std::function<QList<GameEntry>()> snapshot_;
    mutable std::mutex fileMutex_;
    LibraryFile file_;
    bool loaded_ = false;
    bool ending_ = false;
    std::function<void(LibraryFile::LoadResult)> loadThen_;
    std::optional<LibraryFile::LoadResult> readResult_; // under fileMutex_
    quint64 changed_ = 0; // main thread: the number of the newest change
    std::atomic<quint64> written_{0}; // the newest change on disk
    std::atomic<qint64> writes_{0};
    quint64 timer_ = 0;
    class Scheduler* timerScheduler_ = nullptr;
    bool inFlight_ = false;
    std::optional<SaveFailure> failure_;
    int failures_ = 0; // failed writes in a row
    quint64 attempts_ = 0; // writes begun (main thread): a write's result counts while it is the last
    // whenWritten(): the change number each wait needs on disk, and what it runs then. Main thread.
    QList<std::pair<quint64, std::function<void()>>> writtenWaits_;
    // writeNow(): the same, told of a failure too. While any waits, writes follow each other at once.
    QList<std::pair<quint64, std::function<void(bool)>>> nowWaits_;
    SerialWorker worker_;
};

} // namespace quelm
