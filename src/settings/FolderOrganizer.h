#pragma once

#include "platform/Background.h"
#include "settings/FolderMoves.h"
#include "settings/FolderPlan.h"
#include "settings/FolderServices.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace quelm {

struct GameEntry;
class LibraryStore;

// The folder organiser: plans a move of every game and emulator application into the Quelm folder,
// carries it out with a journal, undoes it, places new games automatically, gives a legacy folder its
// current name and adopts a Quelm folder brought from elsewhere. A main-thread store; every command
// starts on the main thread.
//
// File work runs off the main thread: planning on a snapshot in a background task; moving, undoing
// and automatic placement in jobs on the organiser's own serial worker. The main thread leads each
// operation: it hands a job what it needs (a run of items, the library's paths, what runs now), and the
// job's hand-back makes the library, the user defaults, the finder's cache and the published fields
// follow, then starts the next job. Nothing waits for the main thread. Destroying the organiser drops
// the hand-backs and joins the worker. No move ever replaces a file or folder.
class FolderOrganizer : public QObject {
    Q_OBJECT
public:
    struct Progress {
        int done = 0;
        int total = 0;
        QString current;
        friend bool operator==(const Progress&, const Progress&) = default;
    };

    explicit FolderOrganizer(QObject* parent = nullptr);
    ~FolderOrganizer() override;

    // What the organiser asks of the emulator table, the application finder, the running applications
    // and the volumes: the real services unless replaced (tests replace them before they plan).
    FolderServices::Hooks& services() { return services_; }

    // ---- Published fields ----------------------------------------------------------------------------
    const std::optional<FolderPlan>& plan() const { return plan_; }
    bool planning() const { return planning_; }
    const std::optional<Progress>& progress() const { return progress_; }
    const std::optional<QString>& report() const { return report_; }

    // ---- Commands -------------------------------------------------------------------------------------

    // Starts a plan for the library's games and the installed emulators; published in plan(). Ignored
    // while a plan is being made.
    void makePlan(LibraryStore& library);
    // Drops the published plan (nothing moves).
    void cancelPlan() { setPlan(std::nullopt); }
    // The plan for one game (see planGame in FolderPlan.h), with the library's protected folders.
    GamePlan planGame(const GameEntry& game, const QString& root, const LibraryStore& library) const;

    // Carries out the published plan: its games, and its emulators when `withEmulators`. Ignored without
    // a plan or while a move or undo runs.
    void applyPlan(LibraryStore& library, bool withEmulators);

    // Puts back what this installation's journal records say was moved. Ignored while a move or undo
    // runs, and when the Quelm folder has no journal of this installation.
    void undoMoves(LibraryStore& library);
    // True when the Quelm folder's journal holds records that this installation can undo (reads it).
    bool undoAvailable() const;

    // Settles, on the worker, whatever an interruption (the program killed or ended in the middle of a
    // move) left behind: an item whose files all reached their new place is finished, any other goes
    // back; an undo under way is finished; the rest of interrupted copies is removed; a game whose file
    // is gone while a journal record names where the file is now is pointed at it. The records change
    // only once the library file holds what they say. Every move, undo and the first placement does the
    // same first. Begins once the library has read its file. The library's start-up work calls it (wired by the
    // app object); `done` runs on the main thread afterwards.
    void recoverInterruptedMoves(LibraryStore& library, std::function<void()> done = {});

    // The start-up work of the library (LibraryStore::setStartupWork): a legacy rename the program's end
    // cut short is finished, then interrupted moves are recovered, then the legacy rename.
    void startUp(LibraryStore& library, std::function<void()> done);

    // At quit (main thread): nothing new starts; waits up to `finishSeconds` for the item under way to
    // finish, then has it stop and go back, waiting up to `rollBackSeconds` for that. The hand-backs
    // are served meanwhile. True when the worker is idle at the end; else its
    // record settles the item at the next start.
    bool finishBeforeQuit(double finishSeconds, double rollBackSeconds);

    // Places a game just added to the library into the Quelm folder, 1.5 s later, when the library lives
    // there ("folderOrganized") and automatic placement is on. The games added within those 1.5 s are
    // placed together, and their new paths handed back to the library in one batch (one save).
    void placeAutomatically(const GameEntry& game, LibraryStore& library);
    // From now on places every game the library announces as added (LibraryStore::gameAdded), for as
    // long as both exist. The app object calls it on the library it makes.
    void placeAdditionsOf(LibraryStore& library);

    // Gives a Quelm folder still named "VuzedEza" the name "Quelm" beside it, and makes every stored
    // path follow. The rename is recorded in the settings before the folder moves, until the library
    // file names the games at their new place: a start that finds it finishes it. Synchronous; stops silently while a game or an application inside the folder runs or
    // the name is taken. Until the library has started (read, its running games taken back, its
    // start-up work done) and while the organiser's own work runs (the start-up recovery, a move, an
    // undo) the rename waits and happens as soon as both are over. Called by the window root each time
    // it is shown, on the app object's organiser, and by the library's start-up work (startUp).
    void renameLegacy(LibraryStore& library);

    // Makes `folder` the Quelm folder and brings in its portable library, emulators, artwork and games
    // folder; answers the message to show. Synchronous (the rescan it starts is not awaited).
    QString adopt(const QString& folder, LibraryStore& library);

    // ---- For tests -------------------------------------------------------------------------------------
    void setFaults(MoveFaults faults) { faults_ = std::move(faults); }
    // True while the worker has moves, undos or placements queued or running, or placements wait.
    bool busy() const { return pendingWork_ > 0; }
    void setReport(std::optional<QString> report, bool failure = false);
    // True when the report tells of something that could not be done (shown as a warning, not a tick).
    bool reportIsFailure() const { return reportFailure_; }

    // How many items of a move or undo are recorded in the journal with one write, at first and at most
    // (the runs grow from the first length, so one item still costs one write and thousands a few).
    static constexpr qsizetype kFirstRun = 16;
    static constexpr qsizetype kLongestRun = 2048;
    // How many items of a run move between two hand-backs (one progress step): at most this many, and an
    // item copied from another volume alone.
    static constexpr qsizetype kStepItems = 256;

Q_SIGNALS:
    void planChanged();
    void planningChanged();
    void progressChanged();
    void reportChanged();
    // The legacy folder was renamed (the stored paths followed).
    void legacyFolderRenamed();

private:
    // The state of one operation, handed between the main thread and the worker (never used by both at
    // once: each hand-over is a job's start or its hand-back).
    struct Operation;
    struct Recovery;
    struct MoveRun;
    struct UndoRun;
    struct PlaceRun;

    void setPlan(std::optional<FolderPlan> plan);
    void setPlanning(bool on);
    void setProgress(std::optional<Progress> progress);
    // Runs `work` on the worker, then `then` on the main thread (never once the organiser is stopping or
    // gone). Counted as busy until `then` has been called.
    void job(std::function<void()> work, std::function<void()> then);
    // One operation fewer under way; the last one lets a waiting legacy rename happen.
    void endWork();
    // `then` (main thread) once the library has read its file, or has gone (`then` is told which).
    void whenLibraryRead(const QPointer<LibraryStore>& lib, std::function<void(bool read)> then);
    // Has the library write what it was told at once; `then` (main thread, a later turn) learns whether
    // it reached the disk. False when the write failed or the library went: what depends on it stays
    // recorded for the next start.
    void whenLibrarySaved(const QPointer<LibraryStore>& lib, std::function<void(bool saved)> then);

    // Settles what an interruption left in `root` (see recoverInterruptedMoves): the files on the worker,
    // the library and the settings on the main thread, the records once the library file has them.
    // `then` gets the number of items that could not be put whole in one place.
    void recover(const QString& root, const QPointer<LibraryStore>& lib, std::function<void(int unrecovered)> then);
    void recoverNamed(std::shared_ptr<Recovery> recovery);
    void recoverFollow(std::shared_ptr<Recovery> recovery);

    void moveNextRun(std::shared_ptr<MoveRun> move);
    void moveNextStep(std::shared_ptr<MoveRun> move);
    void moveEnd(std::shared_ptr<MoveRun> move);
    void undoNextRun(std::shared_ptr<UndoRun> undo);
    void undoNextStep(std::shared_ptr<UndoRun> undo);
    void undoEnd(std::shared_ptr<UndoRun> undo);
    void placeNextRun(std::shared_ptr<PlaceRun> place);
    void placeNextStep(std::shared_ptr<PlaceRun> place);
    void placeEnd(std::shared_ptr<PlaceRun> place);

    // The rename waiting for the library's start.
    void renameWhenStarted();
    // The rename's own steps, without waiting for anything.
    void renameLegacyNow(LibraryStore& library);
    // A rename recorded as under way when the program ended: finished when the folder moved, forgotten
    // when it did not. At start, before anything else reads the folder.
    void finishInterruptedRename(LibraryStore& library);
    // What follows the folder's move: the settings, the library, the journal and the portable library
    // name the new place; the record of the rename goes once the library file is written.
    void followRename(LibraryStore& library, const QString& folder, const QString& renamed);
    SafeMover mover() const;
    // Whether an item's files are in use now: its game runs, or a running application lies in (or is)
    // one of its sources, given as comparable paths. Main thread.
    bool inUse(const FolderPlanItem& item, const LibraryStore* library, const QStringList& runningApps) const;
    // The running applications' paths, comparable, asked for once for many items. Main thread.
    QStringList runningComparable() const;
    // Places `games` on the worker, one after another, and hands their new paths back in one batch.
    void placeBatch(const QList<GameEntry>& games, LibraryStore& library);

    // The placing file holds the records of the placements and undos under way and of those whose outcome
    // the library was told but has not written yet (keepUntilSaved): these, to write with the others.
    QList<FolderMove> keptRecords() const;
    // The library was told the outcome of `records` (and asked to save): they stay in the placing file
    // until the library file holding that outcome is on disk (or, when the library is gone, until the
    // next start settles them). Main thread.
    void keepUntilSaved(const QString& root, const QList<FolderMove>& records, const QPointer<LibraryStore>& lib);

    FolderServices::Hooks services_ = FolderServices::defaults();
    std::optional<FolderPlan> plan_;
    bool planning_ = false;
    std::optional<Progress> progress_;
    std::optional<QString> report_;
    bool reportFailure_ = false;
    // Games waiting for their automatic placement, by library.
    QHash<LibraryStore*, QList<GameEntry>> placements_;

    MoveFaults faults_;
    int pendingWork_ = 0;
    // The library whose legacy rename waits for the organiser's work to end.
    QPointer<LibraryStore> renameWaiting_;
    std::atomic<bool> stopping_{false}; // the organiser is going (or the program ends): nothing goes on
    std::atomic<bool> quitting_{false}; // no new item starts
    std::atomic<bool> cancelItem_{false}; // the item under way stops and goes back
    bool recovered_ = false;
    // Records kept by keepUntilSaved, each with the number of its hand-back.
    QList<std::pair<quint64, FolderMove>> placedUnsaved_;
    quint64 handBacks_ = 0;
    // Last: destroyed (joined) first, while everything its jobs touch is still there.
    SerialWorker worker_;
};

// The path rule applied to the library: every game's path and source folder, and the watched folders
// (stored under "romFolders"), then one save.
void rewriteLibraryPaths(LibraryStore& library, const QString& oldFolder, const QString& newFolder);

} // namespace quelm
