#include "settings/FolderOrganizer.h"

#include "l10n/Localization.h"
#include "library/GameEntry.h"
#include "library/LibraryFile.h"
#include "library/LibraryStore.h"
#include "library/PlaySessions.h"
#include "library/QuelmFolder.h"
#include "platform/AppBundle.h"
#include "platform/Background.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "platform/TextFormat.h"
#include "platform/UserDefaults.h"
#include "settings/FolderArtwork.h"
#include "settings/FolderServices.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <unistd.h>

namespace quelm {

namespace {

const QString kFolderOrganized = QStringLiteral("folderOrganized");
// The legacy rename under way: the folder's path before and after ("from", "to"), from before the folder
// moves until the library file names the games at their new place.
const QString kRenaming = QStringLiteral("legacyRenameUnderWay");
const QString kEmulatorPath = QStringLiteral("emulatorPath.");

QString runningReason() { return localized(QStringLiteral("Open right now: quit it first")); }

// True when making the folders above `path` would start inside a folder where disks are mounted (the
// disk that held it is not plugged in): such a folder is never made again.
bool underMissingMount(const QString& path) {
    QString current = Files::standardized(path);
    while (current != QLatin1String("/") && !Files::exists(current)) current = QFileInfo(current).path();
    static const QStringList mountRoots{QStringLiteral("/Volumes"), QStringLiteral("/media"), QStringLiteral("/mnt"),
                                        QStringLiteral("/run/media")};
    for (const QString& mount : mountRoots) {
        if (current == mount) return true;
        // "/media/<user>" and "/run/media/<user>" hold the mount points of one user's disks.
        if (mount != QLatin1String("/Volumes") && mount != QLatin1String("/mnt") && QFileInfo(current).path() == mount)
            return true;
    }
    return false;
}

const QString kMoving = QStringLiteral("moving");
const QString kUndoing = QStringLiteral("undoing");
// An undo whose files are back and whose library was told, kept until the library file has it on disk.
const QString kUndone = QStringLiteral("undone");

bool lexists(const QString& path) { return Files::exists(path); }

// Removes the rest of interrupted copies (".quelm-partial-…") from the folders given.
void removePartialCopies(const QStringList& folders) {
    QSet<QString> seen;
    for (const QString& folder : folders) {
        if (seen.contains(folder)) continue;
        seen.insert(folder);
        const QStringList names =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& name : names) {
            if (!name.startsWith(partialCopyPrefix)) continue;
            removeTree(folder + QLatin1Char('/') + name);
            Log::system(QStringLiteral("Quelm: removed the rest of an interrupted copy: %1/%2").arg(folder, name));
        }
    }
}

QStringList foldersOf(const FolderMove& record) {
    QStringList folders;
    for (const QStringList& pair : record.moves)
        for (const QString& path : pair) folders << QFileInfo(path).path();
    return folders;
}

// Removes the folders an interrupted item made in the Quelm folder, now empty (deepest first).
void removeEmptyFolders(const FolderMove& record, const QString& root) {
    QStringList folders;
    for (const QStringList& pair : record.moves) {
        if (pair.size() < 2) continue;
        // The Quelm folder's own top folders ("Games", "Emulators") stay.
        for (QString folder = QFileInfo(pair[1]).path();
             pathInside(folder, root) && pathInside(QFileInfo(folder).path(), root); folder = QFileInfo(folder).path())
            if (!folders.contains(folder)) folders << folder;
    }
    std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& folder : folders) ::rmdir(QFile::encodeName(folder).constData());
}

// Where a pair's file is after bringBack.
enum class Back {
    before, // whole at its place before
    after, // whole at its place after (it stays there)
    split, // neither place holds it whole; nothing of it was removed
};

// Moves one (before, after) pair back to its place before, or, with `stay`, leaves it at its place
// after. When both places hold something, only a copy known to be the same is removed: a file of the
// same size and content, or the part of a folder whose every entry the other place holds the same (an
// interrupted copy across volumes, or the rest of its removal); anything else in both places is left
// as it is. `stay` is honoured only for two same copies.
Back bringBack(const QStringList& pair, const SafeMover& safe, bool stay) {
    const QString before = Files::standardized(pair[0]), after = Files::standardized(pair[1]);
    const bool atBefore = lexists(before), atAfter = lexists(after);
    if (!atAfter) return atBefore ? Back::before : Back::split;
    if (!atBefore && stay) return Back::after;
    if (atBefore) {
        const bool afterHeld = heldWhollyIn(after, before), beforeHeld = heldWhollyIn(before, after);
        if (afterHeld && beforeHeld && stay) {
            removeTree(before);
            return lexists(before) ? Back::split : Back::after;
        }
        if (afterHeld) {
            removeTree(after);
            return lexists(after) ? Back::split : Back::before;
        }
        if (!beforeHeld) {
            Log::system(QStringLiteral("Quelm: %1 and %2 hold different files; both are kept").arg(before, after));
            return Back::split;
        }
        removeTree(before);
        if (lexists(before)) return Back::split;
    }
    const QString holder = QFileInfo(before).path();
    if (!Files::isDirectory(holder) && !underMissingMount(holder)) Files::makeFolder(holder);
    return Files::isDirectory(holder) && bool(safe.move(after, before)) ? Back::before : Back::split;
}

// Whether an item caught with its files in both places stays at its new place: the library (or the
// emulator's stored location) names it there, every file is there, and those also at their old place
// are the same there. Otherwise the item goes back.
bool staysAfter(const FolderMove& record, const QString& libraryPath) {
    if (libraryPath.isEmpty() || record.moves.isEmpty()) return false;
    bool named = false, inBoth = false;
    for (const QStringList& pair : record.moves) {
        if (pair.size() < 2) return false;
        const QString before = Files::standardized(pair[0]), after = Files::standardized(pair[1]);
        if (comparablePath(libraryPath) == comparablePath(after) || pathInside(libraryPath, after)) named = true;
        if (!lexists(after)) return false;
        if (!lexists(before)) continue;
        if (!heldWhollyIn(after, before) || !heldWhollyIn(before, after)) return false;
        inBoth = true;
    }
    return named && inBoth;
}

// Where an item's files are once every pair was brought back (or left, with `stay`): all in one place,
// or split.
Back bringBackItem(const FolderMove& record, const SafeMover& safe, bool stay) {
    bool allBefore = true, allAfter = true;
    for (qsizetype p = record.moves.size() - 1; p >= 0; --p) {
        const Back where = record.moves[p].size() < 2 ? Back::split : bringBack(record.moves[p], safe, stay);
        if (where != Back::before) allBefore = false;
        if (where != Back::after) allAfter = false;
    }
    if (record.moves.isEmpty()) return Back::split;
    return allBefore ? Back::before : allAfter ? Back::after : Back::split;
}

} // namespace

// =====================================================================================================
// Making the organiser
// =====================================================================================================

FolderOrganizer::FolderOrganizer(QObject* parent)
    : QObject(parent) {}

FolderOrganizer::~FolderOrganizer() {
    {
        QMutexLocker lock(&stepMutex_);
        stopping_ = true;
        stepDone_.wakeAll();
    }
    worker_.waitForDone();
}

void FolderOrganizer::setPlan(std::optional<FolderPlan> plan) {
    plan_ = std::move(plan);
    Q_EMIT planChanged();
}

void FolderOrganizer::setPlanning(bool on) {
    if (planning_ == on) return;
    planning_ = on;
    Q_EMIT planningChanged();
}

void FolderOrganizer::setProgress(std::optional<Progress> progress) {
    if (progress_ == progress) return;
    progress_ = std::move(progress);
    Q_EMIT progressChanged();
}

void FolderOrganizer::setReport(std::optional<QString> report, bool failure) {
    failure = failure && report;
    if (report_ == report && reportFailure_ == failure) return;
    report_ = std::move(report);
    reportFailure_ = failure;
    Q_EMIT reportChanged();
}

bool FolderOrganizer::onMain(const std::function<void()>& step) {
    QMutexLocker lock(&stepMutex_);
    if (stopping_) return false;
    // The step is queued on this organiser, so it never runs once the organiser is gone (and while it
    // is being destroyed the main thread runs no queued steps at all). `done` is guarded by stepMutex_.
    auto done = std::make_shared<bool>(false);
    postTo(this, [this, step, done] {
        step();
        QMutexLocker stepLock(&stepMutex_);
        *done = true;
        stepDone_.wakeAll();
    });
    while (!*done && !stopping_) stepDone_.wait(&stepMutex_);
    return *done;
}

void FolderOrganizer::runOnWorker(std::function<void()> work, std::function<void()> then) {
    ++pendingWork_;
    // The job reaches into the organiser (its main-thread steps); the worker is joined before the
    // organiser's members go, so it never outlives them.
    runInBackground(
        this, worker_,
        [this, work = std::move(work)] {
            if (!stopping_) work();
        },
        [this, then = std::move(then)] {
            --pendingWork_;
            if (pendingWork_ == 0 && !progress_ && renameWaiting_ && renameWaiting_->started()) {
                LibraryStore* library = renameWaiting_.data();
                renameWaiting_.clear();
                renameLegacy(*library);
            }
            if (then) then();
        });
}

bool FolderOrganizer::waitOnMain(const std::function<void(std::function<void(bool)> wake)>& armed) {
    // 0: waiting, 1: woken with true, 2: woken with false. Shared with the wake-up call, which may come
    // after the wait gave up (the organiser going).
    auto outcome = std::make_shared<int>(0);
    QPointer<FolderOrganizer> self(this);
    auto wake = [self, outcome](bool ok) {
        if (!self) return;
        QMutexLocker lock(&self->stepMutex_);
        if (*outcome == 0) *outcome = ok ? 1 : 2;
        self->stepDone_.wakeAll();
    };
    if (!onMain([&] { armed(wake); })) return false;
    QMutexLocker lock(&stepMutex_);
    while (*outcome == 0 && !stopping_) stepDone_.wait(&stepMutex_);
    return *outcome == 1;
}

bool FolderOrganizer::waitForLibrary(const QPointer<LibraryStore>& lib) {
    return waitOnMain([lib](std::function<void(bool)> wake) {
        if (!lib) return wake(false);
        if (!lib->loading()) return wake(true);
        auto woken = std::make_shared<QMetaObject::Connection>();
        auto destroyed = std::make_shared<QMetaObject::Connection>();
        LibraryStore* library = lib.data();
        *woken = QObject::connect(library, &LibraryStore::loadingChanged, library, [library, wake, woken, destroyed] {
            if (library->loading()) return;
            QObject::disconnect(*woken);
            QObject::disconnect(*destroyed);
            wake(true);
        });
        *destroyed = QObject::connect(library, &QObject::destroyed, [wake, woken, destroyed] {
            QObject::disconnect(*woken);
            QObject::disconnect(*destroyed);
            wake(false);
        });
    });
}

bool FolderOrganizer::waitUntilSaved(const QPointer<LibraryStore>& lib) {
    return waitOnMain([lib](std::function<void(bool)> wake) {
        if (!lib) return wake(false);
        lib->saveNow(wake);
    });
}

SafeMover FolderOrganizer::mover() const { return SafeMover(services_.volumeIdentifier, faults_); }

// =====================================================================================================
// Interrupted moves
// =====================================================================================================

void FolderOrganizer::recoverInterruptedMoves(LibraryStore& library, std::function<void()> done) {
    const QString root = quelmFolderPath();
    QPointer<LibraryStore> lib(&library);
    const SafeMover safe = mover();
    runOnWorker(
        [this, root, lib, safe] {
            recover(root, lib, safe);
            recovered_ = true;
        },
        std::move(done));
}

void FolderOrganizer::startUp(LibraryStore& library, std::function<void()> done) {
    // A rename that the program's end cut short is finished first: the paths to recover are the renamed
    // folder's.
    finishInterruptedRename(library);
    QPointer<LibraryStore> lib(&library);
    recoverInterruptedMoves(library, [this, lib, done = std::move(done)] {
        // The library is read, its running games are known and nothing half-moved is left: the rename
        // now, before the library scans its folders (the scans start when `done` is called).
        if (lib && !progress_ && pendingWork_ == 0) renameLegacyNow(*lib);
        done();
    });
}

bool FolderOrganizer::settleRecord(const FolderMove& record, bool finished, const QPointer<LibraryStore>& lib) {
    // Finished: the library follows the files to their new place. Rolled back (or undone): back to the
    // old one, unless the library already names another place.
    bool changed = false;
    onMain([&] {
        if (record.gameID && lib) {
            const auto at = lib->index(*record.gameID);
            if (!at) return;
            GameEntry game = lib->games().at(*at);
            const QString wanted = finished ? record.newPath.value_or(game.path.toString()) : record.oldPath;
            if (wanted.isEmpty() || game.path == wanted) return;
            if (!finished && record.newPath && game.path != *record.newPath && game.path != record.oldPath) return;
            game.path = wanted;
            lib->setGame(*at, game);
            lib->save();
            changed = true;
        } else if (record.emulatorID) {
            const QString key = kEmulatorPath + *record.emulatorID;
            const QString wanted = finished ? record.newPath.value_or(QString()) : record.oldPath;
            if (wanted.isEmpty() || UserDefaults::standard().string(key) == wanted) return;
            if (!finished && !UserDefaults::standard().string(key)) return;
            UserDefaults::standard().set(key, wanted);
            services_.clearAppURLCache();
            changed = true;
        }
    });
    return changed;
}

int FolderOrganizer::recover(const QString& root, const QPointer<LibraryStore>& lib, const SafeMover& safe) {
    if (!Files::isDirectory(root)) return 0;
    // Every step below reads or changes the library's games: they must be there.
    if (!waitForLibrary(lib)) return 0;
    int unrecovered = 0;

    // Where the library (or the emulator's stored location) names a record's item now.
    auto namedPath = [&](const FolderMove& record) {
        QString path;
        onMain([&] {
            if (record.gameID) {
                if (lib)
                    if (const auto game = lib->game(*record.gameID)) path = game->path.toString();
            } else if (record.emulatorID) {
                path = UserDefaults::standard().string(kEmulatorPath + *record.emulatorID).value_or(QString());
            }
        });
        return path;
    };

    // An item interrupted on its way: finished when every file reached its new place, else rolled back.
    // A record whose files never left (or had all arrived and the library follows already) is settled
    // without a word. The library follows only an item whole in one place.
    auto settleMoving = [&](FolderMove& record) -> bool /* finished */ {
        bool allMoved = !record.moves.isEmpty();
        bool anyMoved = false;
        for (const QStringList& pair : record.moves) {
            if (pair.size() < 2 || lexists(pair[0]) || !lexists(pair[1])) allMoved = false;
            if (pair.size() >= 2 && lexists(pair[1])) anyMoved = true;
        }
        removePartialCopies(foldersOf(record));
        if (allMoved) {
            if (settleRecord(record, true, lib))
                Log::system(QStringLiteral("Quelm: finished an interrupted move to %1")
                                .arg(record.newPath.value_or(QString())));
            return true;
        }
        const Back where = bringBackItem(record, safe, anyMoved && staysAfter(record, namedPath(record)));
        removePartialCopies(foldersOf(record));
        if (where == Back::after) return true; // the library names it there already
        removeEmptyFolders(record, root);
        const bool whole = where == Back::before;
        const bool followed = whole && settleRecord(record, false, lib);
        if (!whole) ++unrecovered;
        if (anyMoved || followed || !whole)
            Log::system(
                QStringLiteral("Quelm: rolled back an interrupted move of %1%2")
                    .arg(record.oldPath, whole ? QString() : QStringLiteral(" (some files could not go back)")));
        return false;
    };
    // An item interrupted on its way back: its undo is finished, unless the item is whole in both places
    // and the library still names the new one (it then stays, and keeps its journal record).
    auto settleUndoing = [&](const FolderMove& record) -> Back {
        // An item the undo had not reached yet (nothing of it at its old place) stays, with its record.
        const bool untouched =
            !record.moves.isEmpty() && std::all_of(record.moves.begin(), record.moves.end(), [](const QStringList& p) {
                return p.size() >= 2 && lexists(p[1]) && !lexists(p[0]);
            });
        if (untouched) {
            removePartialCopies(foldersOf(record));
            return Back::after;
        }
        const Back where = bringBackItem(record, safe, staysAfter(record, namedPath(record)));
        removePartialCopies(foldersOf(record));
        if (where == Back::before) settleRecord(record, false, lib);
        return where;
    };
    // An undo whose files were back and whose library was told, before the library file had it: the
    // library follows only when nothing has changed since (the item's new place is empty, its old place
    // holds it, and the library still names the new place). Files are never touched.
    auto settleUndone = [&](const FolderMove& record) {
        if (!record.gameID) return;
        QString newPlace;
        for (const QStringList& pair : record.moves)
            if (pair.size() >= 2 && comparablePath(pair[0]) == comparablePath(record.oldPath)) newPlace = pair[1];
        if (newPlace.isEmpty() || lexists(newPlace) || !lexists(record.oldPath)) return;
        onMain([&] {
            if (!lib) return;
            const auto at = lib->index(*record.gameID);
            if (!at) return;
            GameEntry game = lib->games().at(*at);
            if (comparablePath(game.path.toString()) != comparablePath(newPlace)) return;
            game.path = record.oldPath;
            lib->setGame(*at, game);
            lib->save();
        });
    };

    // The placing file: automatic placements and undos under way.
    const JournalRead placing = readPlacing(root);
    QList<FolderMove> undone; // records whose undo was finished here, to leave the journal
    QList<FolderMove> settled; // the placing records as settled, kept should the library not be written
    if (placing.status == JournalRead::Status::read) {
        for (FolderMove record : placing.records) {
            if (record.state == kUndone) {
                settleUndone(record);
            } else if (record.state == kUndoing) {
                const Back where = settleUndoing(record);
                if (where == Back::before) {
                    undone << record;
                    record.state = kUndone; // finished: never to be undone again
                } else if (where == Back::split) {
                    ++unrecovered;
                } else {
                    continue; // it stayed, whole, where the library names it: the undo is off
                }
            } else {
                settleMoving(record);
            }
            settled << record;
        }
    } else if (placing.status == JournalRead::Status::unreadable) {
        const QString path = root + QLatin1Char('/') + placingFileName;
        if (const auto aside = Files::moveAsideDated(path))
            Log::system(QStringLiteral("Quelm: the placement record could not be read and was kept as ") + *aside);
    }

    // The journal: items of a plan's move still marked as moving.
    const JournalRead journal = readJournal(root);
    QList<FolderMove> records;
    bool changed = false;
    if (journal.status == JournalRead::Status::read) {
        for (FolderMove record : journal.records) {
            auto sameMoves = [&](const FolderMove& other) { return other.moves == record.moves; };
            if (std::any_of(undone.begin(), undone.end(), sameMoves)) {
                changed = true;
                continue;
            }
            if (record.state == kMoving) {
                changed = true;
                if (!settleMoving(record)) continue; // rolled back: nothing left to undo
                record.state.reset();
                record.newPath.reset();
            }
            records << record;
        }
        // A game whose file is gone, while a record names where it is (the library file was not
        // written after its move, or after its way back).
        repairFromJournal(records, lib);
    }

    // The records change only once the library file holds what they were settled to: should the program
    // end before, the next start settles them again.
    if (placing.status != JournalRead::Status::read && !changed) return unrecovered;
    const bool saved = waitUntilSaved(lib);
    if (stopping_ || !lib) return unrecovered;
    if (placing.status == JournalRead::Status::read) {
        // A library file that cannot be written now: the placing file keeps what the library was told
        // until it can (the journal's own records are pointed at again by the next start).
        placedUnsaved_.clear();
        if (!saved && !settled.isEmpty()) keepUntilSaved(root, settled, lib);
        writePlacingKeeping(root, {});
    }
    if (changed) {
        if (records.isEmpty())
            QFile::remove(root + QLatin1Char('/') + journalFileName);
        else
            writeJournal(root, records);
    }
    return unrecovered;
}

bool FolderOrganizer::repairFromJournal(const QList<FolderMove>& records, const QPointer<LibraryStore>& lib) {
    // The games' paths in one step, the files looked at here, the changes in one step.
    QHash<QUuid, QString> paths;
    for (const FolderMove& record : records)
        if (record.gameID) paths.insert(*record.gameID, QString());
    if (paths.isEmpty()) return false;
    if (!onMain([&] {
            for (auto it = paths.begin(); it != paths.end(); ++it)
                if (lib)
                    if (const auto at = lib->index(it.key())) *it = lib->games().at(*at).path.toString();
        }))
        return false;
    QHash<QUuid, std::pair<QString, QString>> repairs; // id -> (path named, path where the file is)
    for (const FolderMove& record : records) {
        if (!record.gameID) continue;
        const QString named = paths.value(*record.gameID);
        if (named.isEmpty() || repairs.contains(*record.gameID) || lexists(named)) continue;
        for (const QStringList& pair : record.moves) {
            if (pair.size() < 2) continue;
            // Moved (after) or brought back (before): whichever of the pair's places holds the file.
            for (const auto& [from, to] : {std::pair{pair[0], pair[1]}, std::pair{pair[1], pair[0]}}) {
                const QString found = rewriteFolderPath(named, from, to);
                if (found != named && lexists(found)) {
                    repairs.insert(*record.gameID, {named, found});
                    break;
                }
            }
            if (repairs.contains(*record.gameID)) break;
        }
    }
    if (repairs.isEmpty()) return false;
    bool changed = false;
    onMain([&] {
        if (!lib) return;
        for (auto it = repairs.cbegin(); it != repairs.cend(); ++it) {
            const auto at = lib->index(it.key());
            if (!at) continue;
            GameEntry game = lib->games().at(*at);
            if (game.path != it->first) continue; // changed meanwhile
            game.path = it->second;
            lib->setGame(*at, game);
            changed = true;
            Log::system(QStringLiteral("Quelm: %1 named %2, where its file no longer is; it names %3 again")
                            .arg(game.title.toString(), it->first, it->second));
        }
        if (changed) lib->save();
    });
    return changed;
}

bool FolderOrganizer::finishBeforeQuit(double finishSeconds, double rollBackSeconds) {
    quitting_ = true;
    auto waitFor = [this](double limit) {
        QDeadlineTimer deadline(qint64(limit * 1000));
        // The worker may need the main thread for a step: keep serving it while waiting.
        while (pendingWork_ > 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return pendingWork_ == 0;
    };
    bool finished = waitFor(finishSeconds);
    if (!finished) {
        // Out of time: the item under way stops at its next file and goes back.
        cancelItem_ = true;
        finished = waitFor(rollBackSeconds);
    }
    if (!finished) {
        // Still busy (one file too large to finish in time): its record settles it at the next start.
        QMutexLocker lock(&stepMutex_);
        stopping_ = true;
        stepDone_.wakeAll();
        return false;
    }
    quitting_ = false;
    cancelItem_ = false;
    return true;
}

bool FolderOrganizer::inUse(const FolderPlanItem& item, const LibraryStore* library) const {
    return inUse(item, library, services_.runningApplicationPaths());
}

bool FolderOrganizer::inUse(const FolderPlanItem& item, const LibraryStore* library, const QStringList& running) const {
    if (item.kind.isGame() && library && library->sessions().running().contains(item.kind.gameID)) return true;
    for (const QString& app : running) {
        const QString a = comparablePath(app);
        for (const QString& source : item.sources) {
            if (a == comparablePath(source) || pathInside(a, source)) return true;
        }
    }
    return false;
}

// =====================================================================================================
// Planning
// =====================================================================================================

GamePlan FolderOrganizer::planGame(const GameEntry& game, const QString& root, const LibraryStore& library) const {
    return quelm::planGame(game, root, PlanContext{library.protectedFolders(), services_.volumeIdentifier});
}

void FolderOrganizer::makePlan(LibraryStore& library) {
    if (planning_) return;
    setPlanning(true);
    setReport(std::nullopt);

    // The snapshot, taken on the main thread.
    struct Installed {
        QString id, name, path;
    };
    const QString root = quelmFolderPath();
    const QList<GameEntry> games = library.games();
    const PlanContext context{library.protectedFolders(), services_.volumeIdentifier};
    QList<FolderServices::EmulatorRow> rows = services_.emulators();
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return plainTextCompare(a.name, b.name) < 0; });
    QList<Installed> installed;
    for (const auto& row : std::as_const(rows)) {
        if (const auto app = services_.appPath(row.id)) installed.append({row.id, row.name, Files::standardized(*app)});
    }
    QSet<QString> running;
    for (const QString& app : services_.runningApplicationPaths()) running.insert(comparablePath(app));

    runInBackground(
        this,
        [root, games, context, installed, running] {
            FolderPlan plan;
            plan.root = root;
            for (const GameEntry& game : games) {
                GamePlan one = quelm::planGame(game, root, context);
                if (one.item)
                    plan.games.append(*one.item);
                else if (one.reason)
                    plan.stay.append({game.title.toString(), *one.reason});
            }
            std::stable_sort(plan.games.begin(), plan.games.end(), folderItemOrder);
            for (const Installed& emulator : installed) {
                if (pathInside(emulator.path, root)) continue;
                if (emulator.path.startsWith(QLatin1String("/System/"))) continue;
                if (running.contains(comparablePath(emulator.path))) {
                    plan.stay.append({emulator.name, localized(QStringLiteral("Open right now: quit it first"))});
                    continue;
                }
                const QByteArray holder = QFile::encodeName(QFileInfo(emulator.path).path());
                if (::access(holder.constData(), W_OK | X_OK) != 0) {
                    plan.stay.append(
                        {emulator.name, localized(QStringLiteral("Protected by macOS (installed for every user)"))});
                    continue;
                }
                FolderPlanItem item;
                item.id = QUuid::createUuid();
                item.kind = FolderPlanItem::Kind::emulator(emulator.id);
                item.title = emulator.name;
                item.group = QStringLiteral("Emulators");
                item.sources = {emulator.path};
                item.destDir = root + QStringLiteral("/Emulators");
                item.newPath = item.destDir + QLatin1Char('/') + QFileInfo(emulator.path).fileName();
                item.bytes = fileSize(emulator.path);
                const auto a = context.volumeIdentifier(emulator.path);
                const auto b = context.volumeIdentifier(root);
                item.crossVolume = (a || b) && (!a || !b || *a != *b);
                plan.emulators.append(item);
            }
            return plan;
        },
        [this](FolderPlan plan) {
            setPlan(std::move(plan));
            setPlanning(false);
        });
}

// =====================================================================================================
// Moving
// =====================================================================================================

void FolderOrganizer::applyPlan(LibraryStore& library, bool withEmulators) {
    if (!plan_ || progress_) return;
    QList<FolderPlanItem> items = plan_->games;
    if (withEmulators) items.append(plan_->emulators);
    const QString root = plan_->root;
    setPlan(std::nullopt);
    setProgress(Progress{0, int(items.size()), QString()});
    const QString tag = installationTag();
    QPointer<LibraryStore> lib(&library);
    const SafeMover safe = mover();

    runOnWorker([this, items, root, tag, lib, safe] {
        // Whatever an interruption left half-moved is settled before anything else moves.
        recover(root, lib, safe);
        // The root is made only where its parent exists: never again under the mount point of a disk
        // that is not plugged in.
        FileResult rootReady = FileResult::ok();
        if (!Files::isDirectory(root)) {
            const QString parent = QFileInfo(root).path();
            if (!Files::isDirectory(parent) || underMissingMount(root))
                rootReady = FileResult::fail(ENOENT);
            else if (!QDir().mkdir(root) && !Files::isDirectory(root))
                rootReady = FileResult::fail(EACCES);
        }
        if (rootReady) makeFolderUnder(root, root + QStringLiteral("/Games"));

        // The journal so far. One that cannot be read is moved aside before anything is written over it;
        // when that fails nothing moves (the moves could not be recorded).
        QList<FolderMove> records;
        if (rootReady) {
            const JournalRead journal = readJournal(root);
            if (journal.status == JournalRead::Status::read) records = journal.records;
            if (journal.status == JournalRead::Status::unreadable) {
                const QString path = root + QLatin1Char('/') + journalFileName;
                if (const auto aside = Files::moveAsideDated(path)) {
                    Log::system(QStringLiteral("Quelm: the move journal could not be read and was kept as ") + *aside);
                } else {
                    rootReady = FileResult::fail(EACCES);
                }
            }
        }

        QStringList failures;
        int moved = 0;
        const bool journalExisted = Files::exists(root + QLatin1Char('/') + journalFileName);
        // The journal in memory: the records so far, then this move's. An item's record is marked
        // "moving" from before its first file moves until the library file holds its new place; the
        // items go in runs, each recorded in one write, and the records of what moved are marked done
        // in one write per run, once the library file has them.
        QList<bool> live(records.size(), true); // false: an item that did not move
        QList<qsizetype> awaiting; // records of games moved whose new place may not be on disk yet
        bool journalWritten = false;
        auto liveRecords = [&] {
            QList<FolderMove> out;
            out.reserve(records.size());
            for (qsizetype r = 0; r < records.size(); ++r)
                if (live[r]) out.append(records[r]);
            return out;
        };
        auto settleSaved = [&] {
            if (awaiting.isEmpty()) return;
            // A library file that cannot be written at all does not hold the journal back: a start points
            // a game whose file is gone at the place its done record names.
            waitUntilSaved(lib);
            if (stopping_) return;
            for (qsizetype r : std::as_const(awaiting)) {
                records[r].state.reset();
                records[r].newPath.reset();
            }
            awaiting.clear();
        };

        struct Step {
            qsizetype item = 0;
            qsizetype record = -1; // -1: not recorded (it could not be made ready)
            PreparedMove move;
        };
        qsizetype next = 0;
        qsizetype runLength = kFirstRun;
        while (next < items.size() && !quitting_ && !stopping_) {
            const qsizetype end = std::min(items.size(), next + runLength);
            runLength = std::min(runLength * 2, kLongestRun);
            if (!rootReady) {
                for (; next < end; ++next)
                    failures.append(items[next].title + QStringLiteral(" : ") + rootReady.error.value_or(QString()));
                continue;
            }
            // The run's games as the library names them now.
            QHash<QUuid, QString> libraryPaths;
            if (!onMain([&] {
                    if (!lib) return;
                    for (qsizetype k = next; k < end; ++k)
                        if (items[k].kind.isGame())
                            if (const auto at = lib->index(items[k].kind.gameID))
                                libraryPaths.insert(items[k].kind.gameID, lib->games().at(*at).path.toString());
                }))
                return;
            QList<Step> run;
            QSet<QString> reserved; // destinations chosen in this run, none of them taken yet
            for (qsizetype k = next; k < end; ++k) {
                const FolderPlanItem& item = items[k];
                Step step{k, -1, prepareItemMove(item, root, &reserved)};
                if (!step.move.error) {
                    FolderMove record;
                    record.installation = tag;
                    record.oldPath = item.kind.isGame() ? libraryPaths.value(item.kind.gameID,
                                                                             Files::standardized(item.sources.first()))
                                                        : Files::standardized(item.sources.first());
                    if (item.kind.isGame())
                        record.gameID = item.kind.gameID;
                    else
                        record.emulatorID = item.kind.emulatorID;
                    record.moves = step.move.planned;
                    record.state = kMoving;
                    record.newPath = step.move.newPath;
                    records.append(record);
                    live.append(true);
                    step.record = records.size() - 1;
                }
                run.append(std::move(step));
            }
            next = end;
            // Recorded before the first file of the run moves, so an interruption can always be finished or
            // rolled back. The items of the run before it that moved are marked done in the same write,
            // once the library file holds them.
            settleSaved();
            if (stopping_) return;
            const bool recorded = writeJournal(root, liveRecords());
            journalWritten = true;

            for (const Step& step : std::as_const(run)) {
                const FolderPlanItem& item = items[step.item];
                if (quitting_ || stopping_) {
                    // Not started: it stays where it is.
                    if (step.record >= 0) {
                        abandonPreparedMove(step.move);
                        live[step.record] = false;
                    }
                    continue;
                }
                bool busy = false;
                QString oldPath;
                if (!onMain([&] {
                        setProgress(Progress{int(step.item), int(items.size()), item.title});
                        busy = inUse(item, lib.data());
                        if (item.kind.isGame() && lib)
                            if (const auto at = lib->index(item.kind.gameID))
                                oldPath = lib->games().at(*at).path.toString();
                    }))
                    return;
                if (step.record < 0) {
                    failures.append(item.title + QStringLiteral(" : ") + step.move.error.value_or(QString()));
                    continue;
                }
                // Checked again now: what runs at this moment stays where it is.
                const std::optional<QString> refused =
                    !recorded ? std::optional(localized(QStringLiteral("The move journal couldn't be written.")))
                    : busy    ? std::optional(runningReason())
                              : std::nullopt;
                if (refused) {
                    abandonPreparedMove(step.move);
                    live[step.record] = false;
                    failures.append(item.title + QStringLiteral(" : ") + *refused);
                    continue;
                }
                if (!oldPath.isEmpty()) records[step.record].oldPath = oldPath;
                const ItemMoveResult result = carryOutMove(step.move, safe, &cancelItem_);
                if (result.error) {
                    live[step.record] = false;
                    failures.append(item.title + QStringLiteral(" : ") + *result.error);
                    continue;
                }
                ++moved;
                records[step.record].moves = result.pairs;
                records[step.record].newPath = result.newPath;
                if (item.kind.isGame()) {
                    onMain([&] {
                        if (!lib) return;
                        const auto at = lib->index(item.kind.gameID);
                        if (!at) return;
                        GameEntry game = lib->games().at(*at);
                        game.path = result.newPath;
                        lib->setGame(*at, game);
                        lib->save();
                    });
                    awaiting.append(step.record);
                } else {
                    onMain([&] {
                        UserDefaults::standard().set(kEmulatorPath + item.kind.emulatorID, result.newPath);
                        services_.clearAppURLCache();
                    });
                    records[step.record].state.reset();
                    records[step.record].newPath.reset();
                }
            }
        }
        if (stopping_) return;
        // The last run's items are done once the library file has them; until then their records stay
        // marked, and a start settles them.
        settleSaved();
        if (stopping_) return;
        if (journalWritten) {
            const QList<FolderMove> out = liveRecords();
            if (out.isEmpty() && !journalExisted)
                QFile::remove(root + QLatin1Char('/') + journalFileName);
            else
                writeJournal(root, out);
        }

        onMain([&] {
            UserDefaults::standard().set(kFolderOrganized, true);
            if (lib) lib->writePortableLibrary();
            copyArtworkIntoQuelmFolder();
            services_.clearAppURLCache();
            setProgress(std::nullopt);
            if (failures.isEmpty())
                setReport(format(localizedCount(QStringLiteral("Done: %ld items are now in the Quelm folder."), moved),
                                 qint64(moved)));
            else
                setReport(format(localizedCount(QStringLiteral("%ld items moved. These couldn't be: %@"), moved),
                                 qint64(moved), failures.join(QStringLiteral(" \u00B7 "))),
                          true);
        });
    });
}

// =====================================================================================================
// Undoing
// =====================================================================================================

namespace {

bool isForeign(const FolderMove& record, const QString& tag) {
    return record.installation && *record.installation != tag;
}

} // namespace

bool FolderOrganizer::undoAvailable() const {
    const JournalRead journal = readJournal(quelmFolderPath());
    if (journal.status != JournalRead::Status::read) return false;
    const QString tag = installationTag();
    if (journal.records.isEmpty()) return true;
    return std::any_of(journal.records.begin(), journal.records.end(),
                       [&](const FolderMove& r) { return !isForeign(r, tag); });
}

void FolderOrganizer::undoMoves(LibraryStore& library) {
    if (progress_) return;
    const QString root = quelmFolderPath();
    const JournalRead journal = readJournal(root);
    // A missing or unreadable journal offers nothing to undo (and is left as it is).
    if (journal.status != JournalRead::Status::read) return;
    const QString tag = installationTag();
    // A journal written by another installation (a folder brought from another machine) offers no undo:
    // its old places belong to that machine.
    const qsizetype ours = std::count_if(journal.records.begin(), journal.records.end(),
                                         [&](const FolderMove& r) { return !isForeign(r, tag); });
    if (!journal.records.isEmpty() && ours == 0) return;

    setProgress(Progress{0, int(ours), QString()});
    QPointer<LibraryStore> lib(&library);
    const SafeMover safe = mover();

    runOnWorker([this, root, tag, lib, safe] {
        // What an interruption left half-moved is settled first; what cannot be put whole anywhere
        // counts as not brought back.
        int failedOurs = recover(root, lib, safe);
        const JournalRead journal = readJournal(root);
        const QList<FolderMove> records =
            journal.status == JournalRead::Status::read ? journal.records : QList<FolderMove>();
        const qsizetype ours =
            std::count_if(records.begin(), records.end(), [&](const FolderMove& r) { return !isForeign(r, tag); });
        QList<FolderMove> kept; // records that stay, in the order the undo met them
        // The run's records whose items are back, while the library file may still name their places in
        // the Quelm folder: they stay in the journal, and marked in the placing file, until it holds their
        // old ones.
        QList<FolderMove> backUnsaved;
        // The journal while the undo runs: the records not reached yet, then those that stay. The records
        // go back in runs: each run is marked in the placing file in one write, and leaves the journal in
        // one write once the library file has it.
        auto writeRemaining = [&](qsizetype notReached) {
            const QList<FolderMove> remaining = records.mid(0, notReached) + kept;
            if (remaining.isEmpty())
                QFile::remove(root + QLatin1Char('/') + journalFileName);
            else
                writeJournal(root, remaining);
        };
        int position = 0;
        qsizetype r = records.size() - 1;
        qsizetype runLength = kFirstRun;
        while (r >= 0) {
            QList<qsizetype> run;
            QList<FolderMove> marked;
            for (; r >= 0 && run.size() < runLength; --r) {
                run.append(r);
                if (isForeign(records[r], tag) || quitting_) continue;
                FolderMove mark = records[r];
                mark.state = kUndoing;
                marked.append(mark);
            }
            runLength = std::min(runLength * 2, kLongestRun);
            // On their way back the records are kept in the placing file too, so an interruption is
            // finished at the next start.
            if (!marked.isEmpty()) writePlacingKeeping(root, marked);
            for (qsizetype at : std::as_const(run)) {
                const FolderMove& record = records[at];
                if (isForeign(record, tag) || quitting_ || stopping_) {
                    kept.append(record);
                    continue;
                }
                if (!onMain([&] { setProgress(Progress{position, int(ours), QFileInfo(record.oldPath).fileName()}); }))
                    return;
                ++position;
                bool failed = false;
                for (qsizetype p = record.moves.size() - 1; p >= 0; --p) {
                    const QStringList& pair = record.moves[p];
                    // Only what this organiser put into the Quelm folder goes back, and only to an absolute
                    // place that is free.
                    if (pair.size() < 2 || !pair[0].startsWith(QLatin1Char('/')) || !pathInside(pair[1], root) ||
                        !Files::exists(pair[1]) || Files::exists(pair[0])) {
                        failed = true;
                        continue;
                    }
                    const QString holder = QFileInfo(Files::standardized(pair[0])).path();
                    if (!Files::isDirectory(holder) && !underMissingMount(holder)) Files::makeFolder(holder);
                    if (!Files::isDirectory(holder) ||
                        !safe.move(Files::standardized(pair[1]), Files::standardized(pair[0]))) {
                        failed = true;
                        continue;
                    }
                }
                if (failed) {
                    kept.append(record);
                    ++failedOurs;
                    continue;
                }
                if (record.gameID) {
                    onMain([&] {
                        if (!lib || record.oldPath.isEmpty()) return;
                        const auto at = lib->index(*record.gameID);
                        if (!at) return;
                        GameEntry game = lib->games().at(*at);
                        game.path = record.oldPath;
                        lib->setGame(*at, game);
                        lib->save();
                    });
                } else if (record.emulatorID) {
                    onMain([&] {
                        UserDefaults::standard().set(kEmulatorPath + *record.emulatorID, record.oldPath);
                        services_.clearAppURLCache();
                    });
                }
                backUnsaved.append(record);
            }
            if (stopping_) return;
            // The run leaves the journal once the library file has its games at their old places. A record
            // leaves the journal before it leaves the placing file. A library file that cannot be written
            // now does not hold the undo back: the placing file keeps the records, as undone, until it is.
            const bool saved = waitUntilSaved(lib);
            if (stopping_) return;
            QList<FolderMove> over;
            if (!saved)
                for (FolderMove record : std::as_const(backUnsaved))
                    if (record.gameID) {
                        record.state = kUndone;
                        over << record;
                    }
            backUnsaved.clear();
            writeRemaining(r + 1);
            if (!over.isEmpty() && lib) keepUntilSaved(root, over, lib);
            writePlacingKeeping(root, {});
        }
        if (records.isEmpty()) writeRemaining(0);

        onMain([&] {
            UserDefaults::standard().set(kFolderOrganized, false);
            services_.clearAppURLCache();
            setProgress(std::nullopt);
            if (failedOurs == 0)
                setReport(localized(QStringLiteral("Everything is back where it was.")));
            else if (failedOurs == 1)
                setReport(localized(QStringLiteral("1 item couldn't go back (its old place is taken or gone).")), true);
            else
                setReport(format(localizedCount(
                                     QStringLiteral("%ld items couldn't go back (their old place is taken or gone)."),
                                     failedOurs),
                                 qint64(failedOurs)),
                          true);
        });
    });
}

// =====================================================================================================
// Automatic placement
// =====================================================================================================

void FolderOrganizer::placeAdditionsOf(LibraryStore& library) {
    connect(&library, &LibraryStore::gameAdded, this,
            [this, lib = &library](const GameEntry& game) { placeAutomatically(game, *lib); });
}

void FolderOrganizer::placeAutomatically(const GameEntry& game, LibraryStore& library) {
    if (!UserDefaults::standard().boolValue(kFolderOrganized) || !autoPlaceEnabled()) return;
    QList<GameEntry>& waiting = placements_[&library];
    waiting.append(game);
    if (waiting.size() > 1) return; // the batch's placement is already on its way
    QPointer<LibraryStore> lib(&library);
    ++pendingWork_;
    QPointer<FolderOrganizer> self(this);
    Scheduler::shared().after(1.5, [self, lib, key = &library] {
        if (!self) return;
        FolderOrganizer* organizer = self.data();
        const QList<GameEntry> games = organizer->placements_.take(key);
        if (lib && !games.isEmpty()) organizer->placeBatch(games, *lib);
        --organizer->pendingWork_;
    });
}

void FolderOrganizer::placeBatch(const QList<GameEntry>& games, LibraryStore& library) {
    const QString root = quelmFolderPath();
    const PlanContext context{library.protectedFolders(), services_.volumeIdentifier};
    QPointer<LibraryStore> lib(&library);
    const SafeMover safe = mover();
    runOnWorker([this, games, root, context, lib, safe] {
        // The root must be there: a folder on a disk that is not plugged in is never made again.
        if (!Files::isDirectory(root) || quitting_) return;
        if (!recovered_) {
            recover(root, lib, safe);
            recovered_ = true;
        }
        // The games go in runs. Every placement of a run is given its destination and recorded, with
        // those of the earlier runs, in one write before the run's first file moves; the records stay
        // until the library file holding the new paths is on disk (an interruption in between is settled
        // at the next start). The runs grow from kFirstRun games, so a batch of thousands is recorded in
        // a handful of writes while a single game still costs one.
        constexpr qsizetype kFirstRun = 16, kLongestRun = 2048;
        // Whether an item is in use is asked just before it moves: for up to kAskedTogether items that
        // move by a rename at once, alone for an item copied from another volume (which takes a while).
        constexpr qsizetype kAskedTogether = 64;
        struct Placement {
            QUuid id;
            FolderPlanItem item;
            PreparedMove move;
        };
        QList<FolderMove> placing; // this batch's records, in the placing file while it runs
        QList<FolderMove> placedRecords; // the records of what moved
        QList<std::pair<QUuid, QString>> placed;
        qsizetype next = 0;
        qsizetype runLength = kFirstRun;
        while (next < games.size() && !quitting_ && !stopping_) {
            QList<Placement> run;
            QSet<QString> reserved; // the destinations chosen in this run, none of them taken yet
            QList<FolderMove> records;
            for (; next < games.size() && run.size() < runLength; ++next) {
                const GameEntry& game = games[next];
                const GamePlan plan = quelm::planGame(game, root, context);
                if (!plan.item) continue;
                Placement placement{game.id, *plan.item, prepareItemMove(*plan.item, root, &reserved)};
                if (placement.move.error) continue;
                FolderMove record;
                record.gameID = game.id;
                record.oldPath = game.path.toString();
                record.moves = placement.move.planned;
                record.state = kMoving;
                record.newPath = placement.move.newPath;
                records.append(record);
                run.append(std::move(placement));
            }
            runLength = std::min(runLength * 2, kLongestRun);
            if (run.isEmpty()) continue;
            if (!writePlacingKeeping(root, placing + records)) {
                // Not recorded: nothing of the run moves.
                for (const Placement& placement : std::as_const(run)) abandonPreparedMove(placement.move);
                continue;
            }
            placing += records;

            QList<bool> busy(run.size(), false);
            qsizetype askedUpTo = 0; // the items [.., askedUpTo) have been asked about
            for (qsizetype i = 0; i < run.size(); ++i) {
                const Placement& placement = run[i];
                if (quitting_ || stopping_) {
                    abandonPreparedMove(placement.move);
                    continue;
                }
                if (i >= askedUpTo) {
                    qsizetype end = i + 1;
                    if (!placement.item.crossVolume)
                        while (end < run.size() && end - i < kAskedTogether && !run[end].item.crossVolume) ++end;
                    if (!onMain([&] {
                            const QStringList running = services_.runningApplicationPaths();
                            for (qsizetype k = i; k < end; ++k) busy[k] = inUse(run[k].item, lib.data(), running);
                        })) {
                        abandonPreparedMove(placement.move);
                        continue;
                    }
                    askedUpTo = end;
                }
                if (busy[i]) {
                    // Open right now: it stays where it is (its record settles nothing).
                    abandonPreparedMove(placement.move);
                    continue;
                }
                const ItemMoveResult result = carryOutMove(placement.move, safe, &cancelItem_);
                if (result.error) continue; // everything went back; its record settles nothing
                placed.append({placement.id, result.newPath});
                placedRecords.append(records[i]);
            }
        }
        if (placing.isEmpty()) return;
        bool told = false;
        if (!placed.isEmpty()) {
            // One hand-back for the batch: the new paths, then one save.
            told = onMain([&] {
                if (!lib) return;
                bool changed = false;
                for (const auto& [id, newPath] : std::as_const(placed)) {
                    const auto at = lib->index(id);
                    if (!at) continue;
                    GameEntry current = lib->games().at(*at);
                    current.path = newPath;
                    lib->setGame(*at, current);
                    changed = true;
                }
                if (changed) lib->save();
            });
        }
        if (stopping_) return;
        if (told) keepUntilSaved(root, placedRecords, lib);
        // The records of what did not move go now.
        if (!told || placedRecords.size() < placing.size()) writePlacingKeeping(root, {});
    });
}

bool FolderOrganizer::writePlacingKeeping(const QString& root, const QList<FolderMove>& records) {
    QList<FolderMove> all;
    all.reserve(placedUnsaved_.size() + records.size());
    for (const auto& kept : std::as_const(placedUnsaved_)) all.append(kept.second);
    all += records;
    return writePlacing(root, all);
}

void FolderOrganizer::keepUntilSaved(const QString& root, const QList<FolderMove>& records,
                                     const QPointer<LibraryStore>& lib) {
    if (records.isEmpty()) return;
    const quint64 ticket = ++handBacks_;
    for (const FolderMove& record : records) placedUnsaved_.append({ticket, record});
    QPointer<FolderOrganizer> self(this);
    onMain([&] {
        // A library that went without writing them leaves them to the next start.
        if (!lib) return;
        lib->whenSaved([self, root, ticket] {
            if (!self || self->stopping_) return;
            FolderOrganizer* organizer = self.data();
            organizer->runOnWorker([organizer, root, ticket] {
                const qsizetype before = organizer->placedUnsaved_.size();
                organizer->placedUnsaved_.removeIf([ticket](const auto& kept) { return kept.first <= ticket; });
                if (organizer->placedUnsaved_.size() != before) organizer->writePlacingKeeping(root, {});
            });
        });
    });
}

// =====================================================================================================
// The legacy rename
// =====================================================================================================

void rewriteLibraryPaths(LibraryStore& library, const QString& oldFolder, const QString& newFolder) {
    QList<GameEntry> games = library.games();
    for (GameEntry& game : games) {
        game.path = rewriteFolderPath(game.path.toString(), oldFolder, newFolder);
        if (game.sourceFolder)
            game.sourceFolder = rewriteFolderPath(game.sourceFolder->toString(), oldFolder, newFolder);
    }
    library.setGames(games);
    QStringList folders = library.romFolders();
    for (QString& folder : folders) folder = rewriteFolderPath(folder, oldFolder, newFolder);
    library.setRomFolders(folders);
    library.save();
}

void FolderOrganizer::renameLegacy(LibraryStore& library) {
    // Not before the library has read its games and settled them (the paths to rewrite are its), nor
    // while files are being moved into or out of the folder: once both are over.
    if (!library.started() || progress_ || pendingWork_ > 0) {
        renameWaiting_ = &library;
        connect(&library, &LibraryStore::startupDone, this, &FolderOrganizer::renameWhenStarted, Qt::UniqueConnection);
        return;
    }
    renameLegacyNow(library);
}

void FolderOrganizer::renameWhenStarted() {
    if (!renameWaiting_ || !renameWaiting_->started()) return;
    LibraryStore* library = renameWaiting_.data();
    if (progress_ || pendingWork_ > 0) return; // the worker's end asks again
    renameWaiting_.clear();
    renameLegacyNow(*library);
}

void FolderOrganizer::renameLegacyNow(LibraryStore& library) {
    renameWaiting_.clear();
    const QString folder = Files::standardized(quelmFolderPath());
    if (QFileInfo(folder).fileName() != QLatin1String("VuzedEza")) return;
    if (!Files::exists(folder)) return;
    const QString renamed = QFileInfo(folder).path() + QStringLiteral("/Quelm");
    if (Files::exists(renamed)) return;
    if (!library.sessions().running().isEmpty()) return;
    for (const QString& app : services_.runningApplicationPaths()) {
        if (pathInside(app, folder)) return;
    }
    // Recorded before the folder moves: should the program end before the library file names the games
    // at their new place, the next start finishes the rename from this record. A rename that cannot be
    // recorded does not happen.
    UserDefaults& defaults = UserDefaults::standard();
    defaults.set(kRenaming, QVariantMap{{QStringLiteral("from"), folder}, {QStringLiteral("to"), renamed}});
    if (defaults.lastWriteFailed()) {
        defaults.remove(kRenaming);
        Log::system(QStringLiteral("Quelm: could not rename the folder: the settings file could not be written"));
        return;
    }
    const FileResult result = mover().renameNoReplace(folder, renamed);
    if (!result) {
        defaults.remove(kRenaming);
        Log::system(QStringLiteral("Quelm: could not rename the folder: ") + result.error.value_or(QString()));
        return;
    }
    followRename(library, folder, renamed);
}

void FolderOrganizer::finishInterruptedRename(LibraryStore& library) {
    UserDefaults& defaults = UserDefaults::standard();
    const QVariant stored = defaults.object(kRenaming);
    if (!stored.isValid()) return;
    const QVariantMap record = stored.toMap();
    const QString from = record.value(QStringLiteral("from")).toString();
    const QString to = record.value(QStringLiteral("to")).toString();
    // The folder never moved (it is still there under its legacy name; a rename either happens whole or
    // not at all), or the record names nothing: there is nothing to finish.
    if (from.isEmpty() || to.isEmpty() || Files::exists(from)) {
        defaults.remove(kRenaming);
        return;
    }
    // Neither place is there (the disk that holds it is not plugged in): a later start finishes it.
    if (!Files::exists(to)) return;
    Log::system(QStringLiteral("Quelm: finished the interrupted rename of %1 to %2").arg(from, to));
    followRename(library, from, to);
}

void FolderOrganizer::followRename(LibraryStore& library, const QString& folder, const QString& renamed) {
    // Every step gives the same result when taken again: a start that finds the rename recorded takes
    // them all again.
    UserDefaults& defaults = UserDefaults::standard();
    defaults.set(QStringLiteral("quelmFolder"), renamed);
    rewriteLibraryPaths(library, folder, renamed);

    const QVariantMap all = defaults.dictionaryRepresentation();
    auto rewriteKey = [&](const QString& key) {
        const QVariant value = defaults.object(key);
        if (value.typeId() != QMetaType::QString) return;
        const QString before = value.toString();
        const QString after = rewriteFolderPath(before, folder, renamed);
        if (after != before) defaults.set(key, after);
    };
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (it.key().startsWith(kEmulatorPath)) rewriteKey(it.key());
    }
    rewriteKey(QStringLiteral("nxnativePath"));
    rewriteKey(QStringLiteral("keysPath"));

    const JournalRead journal = readJournal(renamed);
    if (journal.status == JournalRead::Status::read) {
        QList<FolderMove> records = journal.records;
        for (FolderMove& record : records) {
            for (QStringList& pair : record.moves) {
                for (QString& path : pair) path = rewriteFolderPath(path, folder, renamed);
            }
        }
        writeJournal(renamed, records);
    }

    portableLibraryPath(renamed);
    library.writePortableLibrary();
    services_.clearAppURLCache();
    setReport(localized(QStringLiteral("Your folder is now called “Quelm”: games, emulators and settings followed.")));
    Q_EMIT legacyFolderRenamed();

    // The record goes once the library file names the games at their new place.
    const QVariantMap record{{QStringLiteral("from"), folder}, {QStringLiteral("to"), renamed}};
    auto forget = [record] {
        UserDefaults& d = UserDefaults::standard();
        if (d.object(kRenaming).toMap() == record) d.remove(kRenaming);
    };
    QPointer<LibraryStore> lib(&library);
    library.saveNow([lib, forget](bool written) {
        if (written)
            forget();
        else if (lib)
            lib->whenSaved(forget); // once a later write gets through
    });
}

// =====================================================================================================
// Adopting a folder
// =====================================================================================================

QString FolderOrganizer::adopt(const QString& folder, LibraryStore& library) {
    const QString portable = portableLibraryPath(folder);
    const bool hasLibrary = Files::exists(portable);
    if (!hasLibrary && !Files::exists(folder + QStringLiteral("/Games")))
        return localized(QStringLiteral("This isn't a Quelm folder (no “Games” folder or library inside)."));

    // The portable library is read before anything changes: one that cannot be read refuses the folder
    // and stays as it is.
    QList<GameEntry> entries;
    if (hasLibrary) {
        QFile file(portable);
        std::optional<QList<GameEntry>> decoded;
        if (file.open(QIODevice::ReadOnly)) decoded = decodeGames(file.readAll());
        if (!decoded)
            return localized(
                QStringLiteral("Quelm can't read this folder's library (“Quelm Library.json”): nothing was changed."));
        entries = *decoded;
    }

    UserDefaults& defaults = UserDefaults::standard();
    defaults.set(QStringLiteral("quelmFolder"), folder);
    defaults.set(kFolderOrganized, true);

    qint64 games = 0;
    if (hasLibrary) {
        QList<GameEntry> merged;
        for (GameEntry entry : std::as_const(entries)) {
            if (!entry.path.startsWith(QLatin1Char('/'))) {
                // A relative path names a place inside the folder; one that would lead out of it is not
                // taken.
                const QString resolved = Files::standardized(folder + QLatin1Char('/') + entry.path.toString());
                if (!pathInside(resolved, folder)) continue;
                entry.path = resolved;
            }
            merged.append(entry);
        }
        games = library.mergeEntries(merged);
    }

    qint64 emulators = 0;
    const QList<FolderServices::EmulatorRow> rows = services_.emulators();
    const QStringList apps =
        QDir(folder + QStringLiteral("/Emulators"))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : apps) {
        if (QFileInfo(name).suffix() != QLatin1String("app")) continue;
        const QString app = folder + QStringLiteral("/Emulators/") + name;
        const std::optional<AppBundleInfo> info = AppBundle::read(app);
        const FolderServices::EmulatorRow* found = nullptr;
        if (info && info->identifier) {
            for (const auto& row : rows) {
                if (row.bundleIDs.contains(*info->identifier)) {
                    found = &row;
                    break;
                }
            }
        }
        if (!found) {
            for (const auto& row : rows) {
                if (FolderServices::matchesAppFile(app, row)) {
                    found = &row;
                    break;
                }
            }
        }
        if (!found) continue;
        defaults.set(kEmulatorPath + found->id, app);
        services_.clearAppURLCache();
        ++emulators;
    }

    copyArtworkFromFolder(folder);
    services_.clearAppURLCache();

    const QString gamesFolder = folder + QStringLiteral("/Games");
    if (!library.romFolders().contains(gamesFolder)) {
        QStringList folders = library.romFolders();
        folders.append(gamesFolder);
        library.setRomFolders(folders);
    }
    QPointer<LibraryStore> lib(&library);
    postTo(&library, [lib] {
        if (lib) lib->rescan(true);
    });

    return format(localized(QStringLiteral("Done: %ld games and %ld emulators found in the folder.")), games,
                  emulators);
}

} // namespace quelm
