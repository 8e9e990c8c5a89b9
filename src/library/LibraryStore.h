#pragma once

#include "library/Console.h"
#include "library/EmulatorHooks.h"
#include "library/GameEntry.h"
#include "library/LibraryFile.h"
#include "platform/Date.h"
#include "platform/RunningApplications.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace quelm {

class LibraryWriter;

class LaunchGuide;
class LibraryLaunch;
struct GameFootprint; // LibraryFiles.h
struct NativeApp;
class PlaySessions;
namespace RomScanner {
struct Hit;
class Memory;
struct Result;
} // namespace RomScanner

// The one game library of the process: a main-thread store. Every published field has a getter and a
// change signal, sent after the value changed. Screens change a game by writing a changed copy back
// with setGame(index(id), copy) and then calling save().
//
// The store's own files hold the game list, its indexes and saving. The launch sequence and what it
// shows (launches(): LibraryLaunch) and the play sessions with the set of running games (sessions():
// PlaySessions) are collaborators it owns and hands out; each publishes its own fields. What the
// library needs from the layers above it is handed in by the app object: the emulator launcher
// (setEmulators) and the in-game guide (setGuide); what it tells them goes out as signals (gameAdded
// for the automatic placement, sessionEnded for the donation prompt).
class LibraryStore : public QObject {
    Q_OBJECT
public:
    // ---- Making the store ---------------------------------------------------------------------------

    // Where the store looks. The defaults are the real places; tests give temporary ones.
    struct Environment {
        QString libraryPath; // empty: libraryFilePath()
        QStringList applicationFolders; // searched for natively built games
        static Environment standard(); // library.json in the support folder; "/Applications", "~/Applications"
    };

    // Makes the store: reads the watched folders, then the library file off the main thread (the store
    // is `loading` until the games are handed over in one step). Once they are in, in this order: the
    // games an earlier run left running are taken back, the start-up work of the layers above runs
    // (setStartupWork), games that name one file become one (mergeDuplicates), the store is started
    // (startupDone), and it lists the application folders for natively built games and starts the
    // quiet rescan of the watched folders (when there are any).
    explicit LibraryStore(QObject* parent = nullptr);
    explicit LibraryStore(Environment environment, QObject* parent = nullptr);
    ~LibraryStore() override;

    // How the library file was found at start (its games are in games(); the result keeps none).
    const LibraryFile::LoadResult& loadResult() const { return load_; }
    // True until the library file has been read and its games handed to the store.
    bool loading() const { return loading_; }
    // True once the library is read and its start-up work is over (startupDone() was sent).
    bool started() const { return started_; }

    // The start-up work of the layers above that reads or changes games (the folder organiser's
    // recovery of interrupted moves and the legacy rename): the store runs it once the library is read
    // and the running games are taken back, and goes on with its own start when `done` is called (main
    // thread). Set before the library arrives (the app object sets it when it makes the store).
    using StartupWork = std::function<void(std::function<void()> done)>;
    void setStartupWork(StartupWork work) { startupWork_ = std::move(work); }
    const Environment& environment() const { return env_; }

    // ---- Services of the layers above (wired by the app object; tests hand fakes) -------------------

    // The emulator launcher the launch goes through; until one is set, a library without emulators.
    void setEmulators(EmulatorHooks emulators);
    const EmulatorHooks& emulators() const { return emulators_; }
    // The in-game guide of the launch and the play sessions; nullptr (the default) is the stand-in
    // LaunchGuide, which does nothing. The guide must outlive the store.
    void setGuide(LaunchGuide* guide);
    LaunchGuide& guide() const;

    // ---- Published fields ---------------------------------------------------------------------------

    const QList<GameEntry>& games() const { return games_; }
    const std::optional<QString>& lastError() const { return lastError_; }
    const QStringList& romFolders() const { return romFolders_; }
    bool scanning() const { return scanning_; }
    // The summary of the last scan or folder import, in the language of the moment: it reads anew after a
    // change of language.
    std::optional<QString> scanReport() const;
    const std::optional<GameEntry>& justAdded() const { return justAdded_; }

    // Replaces the whole list (not saved: call save()).
    void setGames(QList<GameEntry> games);
    // Replaces the game at `index` (0 <= index < games().size()) by `game` (not saved: call save()).
    void setGame(qsizetype index, const GameEntry& game);
    void setLastError(std::optional<QString> error);
    // Every assignment also writes the list to the user default "romFolders".
    void setRomFolders(QStringList folders);
    void setJustAdded(std::optional<GameEntry> game);
    // What the last scan or folder import found: games added, files of no known console, and the folders
    // cut short by the file cap.
    struct ScanSummary {
        qsizetype added = 0;
        qsizetype unrecognised = 0;
        QStringList cutShort;
        bool operator==(const ScanSummary&) const = default;
    };
    void setScanSummary(std::optional<ScanSummary> summary);

    // ---- Lookups ------------------------------------------------------------------------------------

    // A copy of the first game with that id; nothing when there is none. O(1) on average.
    std::optional<GameEntry> game(const QUuid& id) const;
    // The position of the first game with that id; nothing when there is none. O(1) on average.
    std::optional<qsizetype> index(const QUuid& id) const;
    // The position of the first game whose path equals `path` (canonically equivalent texts are
    // equal); nothing when there is none. O(1) on average.
    std::optional<qsizetype> indexOfPath(const QString& path) const;

    // ---- Saving -------------------------------------------------------------------------------------

    // Marks the library changed: the library writer writes all games to library.json (atomically) a
    // moment later off the main thread, then the portable copy when the library lives in the Quelm
    // folder; the changes of a burst are written once. An unreadable library file found at start is
    // never overwritten (LibraryFile). A change made while the library is loading is kept and saved
    // with the library once it is in.
    void save();
    // Writes now, on the calling thread, what is not on disk yet (before the program ends). True when
    // everything is on disk.
    bool flush();
    // Runs `then` (main thread) once every change saved so far is on disk in library.json; at once when
    // nothing waits to be written, never while the file cannot be written.
    void whenSaved(std::function<void()> then);
    // Writes every change saved so far at once (without the gather delay) and tells `then` (main thread)
    // whether it reached library.json: true once it is on disk, false when the write failed.
    void saveNow(std::function<void(bool written)> then);
    // Why the changes could not be written to library.json the last time it was tried, while they are
    // not on disk; nothing otherwise. The writer keeps trying on its own (LibraryWriter).
    const std::optional<SaveFailure>& saveFailure() const;
    // The same in the user's words: what went wrong ("The disk that holds … is full.").
    QString saveFailureReason() const;
    // After a failed save: tries again now (the user made room).
    void retrySave();
    // Writes the portable copy of the games into the Quelm folder (off the main thread).
    void writePortableLibrary();
    // How many times save() was asked for.
    qint64 saveCount() const { return saveCount_; }
    // The writer of the library file (its write count, its dirty state).
    const LibraryWriter& writer() const { return *writer_; }
    // Background tasks (scans, listings, footprints) whose results have not been handed back yet.
    int pendingTasks() const { return pendingTasks_; }

    // ---- Adding, importing and removing -------------------------------------------------------------

    // Upsert by path: an existing game gets the title and console id (and the source folder when one
    // is given); otherwise a new game is appended, saved and handed to the automatic placement.
    GameEntry add(const QString& title, const QString& consoleID, const QString& path,
                  const std::optional<QString>& sourceFolder = std::nullopt);

    // Adds the hits of a folder scan in one batch and saves once: a hit whose path is in the library at
    // the moment it is reached (an earlier hit of the batch included) is passed over; every other one
    // is appended in order and handed to the automatic placement. Returns the number added.
    qsizetype addHits(const QList<RomScanner::Hit>& hits);

    // Sets the scan report of a scan that added `added` games: "%ld new game(s) found", the files
    // skipped, and the folders cut short by the file cap (also raised as the last error).
    void reportScan(qsizetype added, const RomScanner::Result& result);

    // Rescans the watched folders off the main thread and adds the new files in one batch (one save).
    // A request while a rescan runs is dropped. Silent: no report unless games were added.
    void rescan(bool silent);
    // The quiet rescan started when the store is made.
    void initialRescan() { rescan(true); }

    // Lists the application folders off the main thread and adds the natively built games found there
    // (one save, only when something changed). `done`, when given, runs on the main thread afterwards.
    void scanNativeApps(std::function<void()> done = {});

    // Makes the games that name one file (their paths compared as indexOfPath does) one game, at the
    // place of the first, keeping the history of all: play time, sessions and days played are added
    // up; the latest play, session and save state, the earliest addition and any favourite mark are
    // kept; settings, list, source folder win in library order. The game that runs keeps its id. Saves
    // when any was merged; returns the number of games that went.
    qsizetype mergeDuplicates();

    // Merges entries of an adopted Quelm folder: a game with the same id or path gets the entry's path;
    // other entries are appended whole. Saves once. Returns the number of entries given.
    qsizetype mergeEntries(const QList<GameEntry>& entries);

    // Removes every game with that id, then saves (also when none was found).
    void remove(const QUuid& id);
    // Gives the game the title exactly as given, when it still holds a character once blanks and tabs
    // are cut from both ends; otherwise nothing changes.
    void rename(const QUuid& id, const QString& title);
    void setSourceFolder(const QUuid& id, const std::optional<QString>& folder);
    // Stops watching `folder` (every equal entry); its games stay in the library.
    void removeRomFolder(const QString& folder);
    void toggleFavorite(const QUuid& id);

    // ---- Lists --------------------------------------------------------------------------------------

    // Every game in title order (kept between calls; a change that keeps every title and the set of
    // games does not sort again).
    QList<GameEntry> titleSortedGames() const;
    // The favourites, in title order.
    QList<GameEntry> favorites() const;
    // The games of one console (case-sensitive id), in title order.
    QList<GameEntry> consoleGames(const QString& consoleID) const;
    // The games on one list, in library order.
    QList<GameEntry> gamesWithStatus(GameStatus status) const;
    // Forgets the lists above kept between calls (copies of the entries: the whole library for the
    // title-sorted list), keeping the title order itself; the next call builds its list again. For a
    // screen that asked for them and is gone (Big Picture): a list a caller still holds stays its own.
    void releaseLists();

    // ---- Files of a game ----------------------------------------------------------------------------

    // The folders that a game folder may never be: the home folder, the support folder, the Quelm
    // folder and the watched folders (see gameFootprint).
    QStringList protectedFolders() const;
    // gameFootprint of a game, worked out off the main thread; `done` gets it on the main thread.
    void footprint(const QUuid& id, std::function<void(std::optional<GameFootprint>)> done) const;

    // ---- Launching and play sessions ----------------------------------------------------------------

    // The launch sequence and what it publishes (the launch in progress, its questions).
    LibraryLaunch& launches() const { return *launch_; }
    // The play sessions, the running games and the play statistics.
    PlaySessions& sessions() const { return *playSessions_; }
    // A save state of the game was made now (kept at `statePath` when given); saves.
    void markStateSaved(const QUuid& id, const std::optional<QString>& statePath);
    // The game's save state is gone: its record forgets it; saves.
    void clearSaveState(const QUuid& id);

Q_SIGNALS:
    void gamesChanged();
    void loadingChanged();
    // The library is read and its start-up work is over; the scans start right after.
    void startupDone();
    void lastErrorChanged();
    void romFoldersChanged();
    void scanningChanged();
    void scanReportChanged();
    void justAddedChanged();
    void saveFailureChanged();

    // A game new to the library was added by add() or a rescan, and saved (the app object hands it to
    // the folder organiser's automatic placement).
    void gameAdded(const quelm::GameEntry& game);
    // The play session of the game titled `title` ended after `seconds` (the app object tells the
    // donation prompt).
    void sessionEnded(const QString& title, double seconds);

private:
    void start();
    // The library file was read: its games become the list, together with any game added meanwhile.
    void libraryArrived(LibraryFile::LoadResult result);
    // The start-up work is over: duplicates are merged, the store is started and its scans begin.
    void finishStart();
    void setScanning(bool on);
    // Adds without saving; returns the entry and whether it is new.
    std::pair<GameEntry, bool> upsert(const QString& title, const QString& consoleID, const QString& path,
                                      const std::optional<QString>& sourceFolder);
    // The hand-backs of rescan() and scanNativeApps(): the new games in one batch, one save.
    void addScanned(const RomScanner::Result& result, bool silent);
    void addNativeApps(const QList<NativeApp>& apps);
    // After any change of games_: `titlesChanged` false promises that the set of games, their order
    // in games_ and every title stayed as they were.
    void gamesDidChange(bool idsChanged, bool pathsChanged, bool titlesChanged = true);
    // After a change of the one game at `index` that kept its id, path and title: the title-sorted list
    // is patched in place instead of built again.
    void gameChangedInPlace(qsizetype index);
    void rebuildIdIndex() const;
    void rebuildPathIndex() const;
    const QList<qsizetype>& titleOrder() const;

    Environment env_;
    EmulatorHooks emulators_;
    LaunchGuide* guide_ = nullptr;
    LibraryFile::LoadResult load_;
    bool loading_ = true;
    bool started_ = false;
    StartupWork startupWork_;
    bool ending_ = false; // the store is being destroyed
    qint64 saveCount_ = 0;
    int pendingTasks_ = 0;

    QList<GameEntry> games_;
    // Declared after the list it writes, so that it is destroyed (and writes the last state) first.
    std::unique_ptr<LibraryWriter> writer_;
    std::optional<QString> lastError_;
    QStringList romFolders_;
    bool scanning_ = false;
    std::optional<ScanSummary> scanSummary_;
    QSet<QString> toldCutShort_; // folders whose cut-short scan was told in the window
    std::optional<GameEntry> justAdded_;

    // Derived state, rebuilt on demand after a change of games_.
    quint64 generation_ = 0;
    mutable QHash<QUuid, qsizetype> idIndex_;
    mutable bool idIndexValid_ = false;
    mutable QHash<PackedText, qsizetype> pathIndex_; // keyed by the games' own paths where they can be
    mutable bool pathIndexValid_ = false;
    quint64 titleGeneration_ = 0; // bumped only when a title or the set of games changes
    mutable QList<qsizetype> titleOrder_;
    mutable QList<qsizetype> titleRank_; // games_ index -> position in titleOrder_
    mutable quint64 titleOrderGeneration_ = ~quint64(0);
    struct CachedList {
        quint64 generation = ~quint64(0);
        QList<GameEntry> games;
    };
    mutable CachedList titleSorted_;
    mutable CachedList favorites_;
    mutable QHash<QString, CachedList> consoleGames_;

    // Made before start() runs, so the sessions follow terminations from the first moment.
    std::unique_ptr<LibraryLaunch> launch_;
    // What the rescans remember of each watched folder (shared with the scan running now).
    std::shared_ptr<RomScanner::Memory> scanMemory_;
    std::unique_ptr<PlaySessions> playSessions_;
};

} // namespace quelm
