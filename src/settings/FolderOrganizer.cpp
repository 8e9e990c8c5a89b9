#include "settings/FolderOrganizer.h"

#include "l10n/Localization.h"
#include "library/GameEntry.h"
#include "library/LibraryFile.h"
#include "library/LibraryFiles.h"
#include "library/LibraryOrder.h"
#include "library/LibraryStore.h"
#include "library/PlaySessions.h"
#include "library/QuelmFolder.h"
#include "platform/AppBundle.h"
#include "platform/Background.h"
#include "platform/FileContents.h"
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
    stopping_ = true;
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

void FolderOrganizer::job(std::function<void()> work, std::function<void()> then) {
    ++pendingWork_;
    // The job reaches only into the state its operation handed it and into the organiser's stop flags;
    // the worker is joined before the organiser's members go, so it never outlives them.
    runInBackground(
        this, worker_,
        [this, work = std::move(work)] {
            if (!stopping_) work();
        },
        [this, then = std::move(then)] {
            endWork();
            if (!stopping_ && then) then();
        });
}

void FolderOrganizer::endWork() {
    --pendingWork_;
    if (pendingWork_ == 0 && !progress_ && renameWaiting_ && renameWaiting_->started()) {
        LibraryStore* library = renameWaiting_.data();
        renameWaiting_.clear();
        renameLegacy(*library);
    }
}

void FolderOrganizer::whenLibraryRead(const QPointer<LibraryStore>& lib, std::function<void(bool)> then) {
    if (!lib || !lib->loading()) {
        then(bool(lib));
        return;
    }
    // Whichever comes first: the games are in, or the library goes.
    auto read = std::make_shared<QMetaObject::Connection>();
    auto gone = std::make_shared<QMetaObject::Connection>();
    LibraryStore* library = lib.data();
    *read = connect(library, &LibraryStore::loadingChanged, this, [library, read, gone, then] {
        if (library->loading()) return;
        disconnect(*read);
        disconnect(*gone);
        then(true);
    });
    *gone = connect(library, &QObject::destroyed, this, [read, gone, then] {
        disconnect(*read);
        disconnect(*gone);
        then(false);
    });
}

void FolderOrganizer::whenLibrarySaved(const QPointer<LibraryStore>& lib, std::function<void(bool)> then) {
    if (!lib) {
        then(false);
        return;
    }
    // Told in a later turn: the library may answer at once, or while it is being destroyed.
    QPointer<FolderOrganizer> self(this);
    lib->saveNow([self, then](bool written) {
        postTo(self.data(), [self, then, written] {
            if (!self->stopping_) then(written);
        });
    });
}

SafeMover FolderOrganizer::mover() const { return SafeMover(services_.volumeIdentifier, faults_); }

// =====================================================================================================
// Interrupted moves
// =====================================================================================================

void FolderOrganizer::recoverInterruptedMoves(LibraryStore& library, std::function<void()> done) {
    ++pendingWork_;
    recover(quelmFolderPath(), &library, [this, done = std::move(done)](int) {
        recovered_ = true;
        endWork();
        if (done) done();
    });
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

namespace {

// What settling a record makes of its game's path, named `named` now: finished, the new place; rolled
// back (or undone), the old one, unless the library already names another place. Nothing when it stays.
std::optional<QString> settledGamePath(const FolderMove& record, bool finished, const QString& named) {
    const QString wanted = finished ? record.newPath.value_or(named) : record.oldPath;
    if (wanted.isEmpty() || named == wanted) return std::nullopt;
    if (!finished && record.newPath && named != *record.newPath && named != record.oldPath) return std::nullopt;
    return wanted;
}

// The same for an emulator's stored location.
std::optional<QString> settledEmulatorPath(const FolderMove& record, bool finished,
                                           const std::optional<QString>& stored) {
    const QString wanted = finished ? record.newPath.value_or(QString()) : record.oldPath;
    if (wanted.isEmpty() || stored == wanted) return std::nullopt;
    if (!finished && !stored) return std::nullopt;
    return wanted;
}

} // namespace

// What every operation holds: the Quelm folder it works in, its library, its mover.
struct FolderOrganizer::Operation {
    Operation(QString root, QPointer<LibraryStore> lib, SafeMover safe)
        : root(std::move(root)),
          lib(std::move(lib)),
          safe(std::move(safe)) {}

    QString root;
    QPointer<LibraryStore> lib;
    SafeMover safe;
};

struct FolderOrganizer::Recovery : Operation {
    using Operation::Operation;

    std::function<void(int)> then;

    // Read by the worker.
    JournalRead placing;
    JournalRead journal;
    // Named by the main thread: the records' games as the library names them, their emulators'
    // locations; the worker keeps them as they will be once its changes are made.
    QHash<QUuid, QString> gamePaths;
    QHash<QString, std::optional<QString>> emulatorPaths;

    // Decided by the worker, made by the main thread in this order.
    struct Change {
        std::optional<FolderMove> record; // a record settled: its game or emulator follows (finished or not)
        bool finished = false;
        QUuid gameID; // otherwise: this game goes from `from` to `to`, when it still names `from`
        QString from, to;
        bool loose = false; // `from` compared as comparable paths
        bool told = false; // logged when made

        static Change settled(const FolderMove& record, bool finished) {
            Change change;
            change.record = record;
            change.finished = finished;
            return change;
        }
        static Change pathIf(const QUuid& gameID, const QString& from, const QString& to, bool loose, bool told) {
            Change change;
            change.gameID = gameID;
            change.from = from;
            change.to = to;
            change.loose = loose;
            change.told = told;
            return change;
        }
    };
    QList<Change> changes;
    QList<FolderMove> records; // the journal once settled
    bool journalChanged = false;
    QList<FolderMove> settled; // the placing records as settled, kept should the library not be written
    int unrecovered = 0;

    // Settles the records' files; decides what follows. Worker.
    void settle();
    // A record settled: its game or emulator follows; true when that changes what it names.
    bool follow(const FolderMove& record, bool finished);
    // Games whose file is gone, while a record names where the file is now.
    void repairFromJournal();
    QString named(const FolderMove& record) const;
};

QString FolderOrganizer::Recovery::named(const FolderMove& record) const {
    if (record.gameID) return gamePaths.value(*record.gameID);
    if (record.emulatorID) return emulatorPaths.value(*record.emulatorID).value_or(QString());
    return {};
}

bool FolderOrganizer::Recovery::follow(const FolderMove& record, bool finished) {
    changes.append(Change::settled(record, finished));
    if (record.gameID) {
        const auto it = gamePaths.find(*record.gameID);
        if (it == gamePaths.end()) return false;
        const auto to = settledGamePath(record, finished, *it);
        if (to) *it = *to;
        return bool(to);
    }
    if (record.emulatorID) {
        std::optional<QString>& stored = emulatorPaths[*record.emulatorID];
        const auto to = settledEmulatorPath(record, finished, stored);
        if (to) stored = *to;
        return bool(to);
    }
    return false;
}

void FolderOrganizer::Recovery::settle() {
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
            if (follow(record, true))
                Log::system(QStringLiteral("Quelm: finished an interrupted move to %1")
                                .arg(record.newPath.value_or(QString())));
            return true;
        }
        const Back where = bringBackItem(record, safe, anyMoved && staysAfter(record, named(record)));
        removePartialCopies(foldersOf(record));
        if (where == Back::after) return true; // the library names it there already
        removeEmptyFolders(record, root);
        const bool whole = where == Back::before;
        const bool followed = whole && follow(record, false);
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
        const Back where = bringBackItem(record, safe, staysAfter(record, named(record)));
        removePartialCopies(foldersOf(record));
        if (where == Back::before) follow(record, false);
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
        changes.append(Change::pathIf(*record.gameID, newPlace, record.oldPath, true, false));
        const auto it = gamePaths.find(*record.gameID);
        if (it != gamePaths.end() && comparablePath(*it) == comparablePath(newPlace)) *it = record.oldPath;
    };

    // The placing file: automatic placements and undos under way.
    QList<FolderMove> undone; // records whose undo was finished here, to leave the journal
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
    }

    // The journal: items of a plan's move still marked as moving.
    if (journal.status == JournalRead::Status::read) {
        for (FolderMove record : journal.records) {
            auto sameMoves = [&](const FolderMove& other) { return other.moves == record.moves; };
            if (std::any_of(undone.begin(), undone.end(), sameMoves)) {
                journalChanged = true;
                continue;
            }
            if (record.state == kMoving) {
                journalChanged = true;
                if (!settleMoving(record)) continue; // rolled back: nothing left to undo
                record.state.reset();
                record.newPath.reset();
            }
            records << record;
        }
        // A game whose file is gone, while a record names where it is (the library file was not
        // written after its move, or after its way back).
        repairFromJournal();
    }
}

void FolderOrganizer::Recovery::repairFromJournal() {
    QSet<QUuid> repaired;
    for (const FolderMove& record : std::as_const(records)) {
        if (!record.gameID || repaired.contains(*record.gameID)) continue;
        const QString named = gamePaths.value(*record.gameID);
        if (named.isEmpty() || lexists(named)) continue;
        for (const QStringList& pair : record.moves) {
            if (pair.size() < 2) continue;
            // Moved (after) or brought back (before): whichever of the pair's places holds the file.
            for (const auto& [from, to] : {std::pair{pair[0], pair[1]}, std::pair{pair[1], pair[0]}}) {
                const QString found = rewriteFolderPath(named, from, to);
                if (found != named && lexists(found)) {
                    changes.append(Change::pathIf(*record.gameID, named, found, false, true));
                    repaired.insert(*record.gameID);
                    break;
                }
            }
            if (repaired.contains(*record.gameID)) break;
        }
    }
}

void FolderOrganizer::recover(const QString& root, const QPointer<LibraryStore>& lib, std::function<void(int)> then) {
    auto recovery = std::make_shared<Recovery>(root, lib, mover());
    recovery->then = std::move(then);
    // Every step reads or changes the library's games: they must be there.
    whenLibraryRead(lib, [this, recovery](bool read) {
        if (!read) return recovery->then(0);
        job(
            [recovery] {
                if (!Files::isDirectory(recovery->root)) return;
                recovery->placing = readPlacing(recovery->root);
                if (recovery->placing.status == JournalRead::Status::unreadable) {
                    const QString path = recovery->root + QLatin1Char('/') + placingFileName;
                    if (const auto aside = Files::moveAsideDated(path))
                        Log::system(QStringLiteral("Quelm: the placement record could not be read and was kept as ") +
                                    *aside);
                }
                recovery->journal = readJournal(recovery->root);
            },
            [this, recovery] { recoverNamed(recovery); });
    });
}

void FolderOrganizer::recoverNamed(std::shared_ptr<Recovery> recovery) {
    const bool placing = recovery->placing.status == JournalRead::Status::read;
    const bool journal = recovery->journal.status == JournalRead::Status::read && !recovery->journal.records.isEmpty();
    if ((!placing && !journal) || !recovery->lib) return recovery->then(0);
    // The records' games and emulators as they are named now.
    LibraryStore& library = *recovery->lib;
    for (const JournalRead* read : {&recovery->placing, &recovery->journal}) {
        for (const FolderMove& record : read->records) {
            if (record.gameID) {
                if (const auto at = library.index(*record.gameID))
                    recovery->gamePaths.insert(*record.gameID, library.games().at(*at).path.toString());
            } else if (record.emulatorID) {
                recovery->emulatorPaths.insert(*record.emulatorID,
                                               UserDefaults::standard().string(kEmulatorPath + *record.emulatorID));
            }
        }
    }
    job([recovery] { recovery->settle(); }, [this, recovery] { recoverFollow(recovery); });
}

void FolderOrganizer::recoverFollow(std::shared_ptr<Recovery> recovery) {
    // The library and the settings follow the files, each change only while what it follows still holds.
    const QPointer<LibraryStore>& lib = recovery->lib;
    bool libraryChanged = false, emulatorsChanged = false;
    for (const Recovery::Change& change : std::as_const(recovery->changes)) {
        if (change.record) {
            const FolderMove& record = *change.record;
            if (record.gameID && lib) {
                const auto at = lib->index(*record.gameID);
                if (!at) continue;
                GameEntry game = lib->games().at(*at);
                const auto to = settledGamePath(record, change.finished, game.path.toString());
                if (!to) continue;
                game.path = *to;
                lib->setGame(*at, game);
                libraryChanged = true;
            } else if (record.emulatorID) {
                const QString key = kEmulatorPath + *record.emulatorID;
                const auto to = settledEmulatorPath(record, change.finished, UserDefaults::standard().string(key));
                if (!to) continue;
                UserDefaults::standard().set(key, *to);
                emulatorsChanged = true;
            }
            continue;
        }
        if (!lib) continue;
        const auto at = lib->index(change.gameID);
        if (!at) continue;
        GameEntry game = lib->games().at(*at);
        const QString named = game.path.toString();
        if (change.loose ? comparablePath(named) != comparablePath(change.from) : named != change.from)
            continue; // changed meanwhile
        game.path = change.to;
        lib->setGame(*at, game);
        libraryChanged = true;
        if (change.told)
            Log::system(QStringLiteral("Quelm: %1 named %2, where its file no longer is; it names %3 again")
                            .arg(game.title.toString(), change.from, change.to));
    }
    if (libraryChanged && lib) lib->save();
    if (emulatorsChanged) services_.clearAppURLCache();

    // The records change only once the library file holds what they were settled to: should the program
    // end before, the next start settles them again.
    const bool placing = recovery->placing.status == JournalRead::Status::read;
    if (!placing && !recovery->journalChanged) return recovery->then(recovery->unrecovered);
    whenLibrarySaved(lib, [this, recovery, placing](bool saved) {
        if (!recovery->lib) return recovery->then(recovery->unrecovered);
        if (placing) {
            // A library file that cannot be written now: the placing file keeps what the library was told
            // until it can (the journal's own records are pointed at again by the next start).
            placedUnsaved_.clear();
            if (!saved && !recovery->settled.isEmpty())
                keepUntilSaved(recovery->root, recovery->settled, recovery->lib);
        }
        const QList<FolderMove> kept = keptRecords();
        job(
            [recovery, placing, kept] {
                if (placing) writePlacing(recovery->root, kept);
                if (recovery->journalChanged) {
                    if (recovery->records.isEmpty())
                        QFile::remove(recovery->root + QLatin1Char('/') + journalFileName);
                    else
                        writeJournal(recovery->root, recovery->records);
                }
            },
            [recovery] { recovery->then(recovery->unrecovered); });
    });
}

bool FolderOrganizer::finishBeforeQuit(double finishSeconds, double rollBackSeconds) {
    quitting_ = true;
    auto waitFor = [this](double limit) {
        QDeadlineTimer deadline(qint64(limit * 1000));
        // The worker's hand-backs lead it to its end: keep serving them while waiting.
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
        stopping_ = true;
        return false;
    }
    quitting_ = false;
    cancelItem_ = false;
    return true;
}

QStringList FolderOrganizer::runningComparable() const {
    QStringList running;
    for (const QString& app : services_.runningApplicationPaths()) running << comparablePath(app);
    return running;
}

bool FolderOrganizer::inUse(const FolderPlanItem& item, const LibraryStore* library, const QStringList& running) const {
    if (item.kind.isGame() && library && library->sessions().running().contains(item.kind.gameID)) return true;
    for (const QString& app : running) {
        for (const QString& source : item.sources) {
            if (app == comparablePath(source) || pathInside(app, source)) return true;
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

struct FolderOrganizer::MoveRun : Operation {
    using Operation::Operation;

    QList<FolderPlanItem> items;
    QString tag;

    FileResult rootReady = FileResult::ok();
    bool journalExisted = false;
    bool journalWritten = false;
    // The journal in memory: the records so far, then this move's. An item's record is marked "moving"
    // from before its first file moves until the library file holds its new place; the items go in
    // runs, each recorded in one write, and the records of what moved are marked done in the next write,
    // once the library file has them.
    QList<FolderMove> records;
    QList<bool> live; // false: an item that did not move
    QList<qsizetype> awaiting; // records of games moved whose new place may not be on disk yet
    QStringList failures;
    int moved = 0;
    qsizetype next = 0; // the first item of the next run
    qsizetype runLength = kFirstRun;

    struct Step {
        qsizetype item = 0;
        qsizetype record = -1; // -1: not recorded (it could not be made ready)
        PreparedMove move;
    };
    QList<Step> run; // the run under way
    qsizetype at = 0; // its next step
    bool recorded = false; // the run is in the journal

    // What a step's hand-back makes the library and the settings follow.
    QList<std::pair<QUuid, QString>> gamesMoved;
    QList<std::pair<QString, QString>> emulatorsMoved;

    QList<FolderMove> liveRecords() const {
        QList<FolderMove> out;
        out.reserve(records.size());
        for (qsizetype r = 0; r < records.size(); ++r)
            if (live[r]) out.append(records[r]);
        return out;
    }
    // The moved items whose new place the library file holds now are done. Worker.
    void settleAwaiting() {
        for (qsizetype r : std::as_const(awaiting)) {
            records[r].state.reset();
            records[r].newPath.reset();
        }
        awaiting.clear();
    }
};

void FolderOrganizer::applyPlan(LibraryStore& library, bool withEmulators) {
    if (!plan_ || progress_) return;
    QList<FolderPlanItem> items = plan_->games;
    if (withEmulators) items.append(plan_->emulators);
    const QString root = plan_->root;
    setPlan(std::nullopt);
    setProgress(Progress{0, int(items.size()), QString()});
    auto move = std::make_shared<MoveRun>(root, &library, mover());
    move->items = items;
    move->tag = installationTag();

    ++pendingWork_;
    // Whatever an interruption left half-moved is settled before anything else moves.
    recover(root, move->lib, [this, move](int) {
        job(
            [move] {
                // The root is made only where its parent exists: never again under the mount point of a
                // disk that is not plugged in.
                const QString& root = move->root;
                if (!Files::isDirectory(root)) {
                    const QString parent = QFileInfo(root).path();
                    if (!Files::isDirectory(parent) || underMissingMount(root))
                        move->rootReady = FileResult::fail(ENOENT);
                    else if (!QDir().mkdir(root) && !Files::isDirectory(root))
                        move->rootReady = FileResult::fail(EACCES);
                }
                if (!move->rootReady) return;
                makeFolderUnder(root, root + QStringLiteral("/Games"));
                // The journal so far. One that cannot be read is moved aside before anything is written
                // over it; when that fails nothing moves (the moves could not be recorded).
                const JournalRead journal = readJournal(root);
                if (journal.status == JournalRead::Status::read) move->records = journal.records;
                if (journal.status == JournalRead::Status::unreadable) {
                    const QString path = root + QLatin1Char('/') + journalFileName;
                    if (const auto aside = Files::moveAsideDated(path))
                        Log::system(QStringLiteral("Quelm: the move journal could not be read and was kept as ") +
                                    *aside);
                    else
                        move->rootReady = FileResult::fail(EACCES);
                }
                move->live = QList<bool>(move->records.size(), true);
                move->journalExisted = Files::exists(root + QLatin1Char('/') + journalFileName);
            },
            [this, move] { moveNextRun(move); });
    });
}

void FolderOrganizer::moveNextRun(std::shared_ptr<MoveRun> move) {
    const QList<FolderPlanItem>& items = move->items;
    qsizetype end = move->next;
    while (true) {
        if (move->next >= items.size() || quitting_ || stopping_) return moveEnd(move);
        end = std::min(items.size(), move->next + move->runLength);
        move->runLength = std::min(move->runLength * 2, kLongestRun);
        if (move->rootReady) break;
        for (; move->next < end; ++move->next)
            move->failures.append(items[move->next].title + QStringLiteral(" : ") +
                                  move->rootReady.error.value_or(QString()));
    }
    // The run's games as the library names them now.
    const qsizetype first = move->next;
    move->next = end;
    QHash<QUuid, QString> libraryPaths;
    if (move->lib) {
        for (qsizetype k = first; k < end; ++k)
            if (items[k].kind.isGame())
                if (const auto at = move->lib->index(items[k].kind.gameID))
                    libraryPaths.insert(items[k].kind.gameID, move->lib->games().at(*at).path.toString());
    }
    job(
        [move, first, end, libraryPaths] {
            move->run.clear();
            move->at = 0;
            QSet<QString> reserved; // destinations chosen in this run, none of them taken yet
            for (qsizetype k = first; k < end; ++k) {
                const FolderPlanItem& item = move->items[k];
                MoveRun::Step step{k, -1, prepareItemMove(item, move->root, &reserved)};
                if (!step.move.error) {
                    FolderMove record;
                    record.installation = move->tag;
                    const QString source = Files::standardized(item.sources.first());
                    record.oldPath = item.kind.isGame() ? libraryPaths.value(item.kind.gameID, source) : source;
                    if (item.kind.isGame())
                        record.gameID = item.kind.gameID;
                    else
                        record.emulatorID = item.kind.emulatorID;
                    record.moves = step.move.planned;
                    record.state = kMoving;
                    record.newPath = step.move.newPath;
                    move->records.append(record);
                    move->live.append(true);
                    step.record = move->records.size() - 1;
                }
                move->run.append(std::move(step));
            }
            // Recorded before the first file of the run moves, so an interruption can always be finished
            // or rolled back. The items of the run before it that moved are marked done in the same
            // write: the library file holds them by now.
            move->settleAwaiting();
            move->recorded = writeJournal(move->root, move->liveRecords());
            move->journalWritten = true;
        },
        [this, move] { moveNextStep(move); });
}

void FolderOrganizer::moveNextStep(std::shared_ptr<MoveRun> move) {
    if (move->at >= move->run.size()) {
        // The run is over: its moved games are marked done in the next journal write, once the library
        // file holds their new places.
        if (move->awaiting.isEmpty()) return moveNextRun(move);
        return whenLibrarySaved(move->lib, [this, move](bool) { moveNextRun(move); });
    }
    // The step: up to kStepItems items that move by a rename, or one copied from another volume. What
    // runs now stays where it is; the progress says which item is under way.
    const qsizetype first = move->at;
    qsizetype end = first + 1;
    if (!move->items[move->run[first].item].crossVolume)
        while (end < move->run.size() && end - first < kStepItems && !move->items[move->run[end].item].crossVolume)
            ++end;
    const FolderPlanItem& lead = move->items[move->run[first].item];
    setProgress(Progress{int(move->run[first].item), int(move->items.size()), lead.title});
    const QStringList running = runningComparable();
    QList<bool> busy;
    QHash<QUuid, QString> oldPaths;
    for (qsizetype k = first; k < end; ++k) {
        const FolderPlanItem& item = move->items[move->run[k].item];
        busy << inUse(item, move->lib.data(), running);
        if (item.kind.isGame() && move->lib)
            if (const auto at = move->lib->index(item.kind.gameID))
                oldPaths.insert(item.kind.gameID, move->lib->games().at(*at).path.toString());
    }
    job(
        [this, move, first, end, busy, oldPaths] {
            for (qsizetype k = first; k < end; ++k) {
                const MoveRun::Step& step = move->run[k];
                const FolderPlanItem& item = move->items[step.item];
                if (quitting_ || stopping_) {
                    // Not started: it stays where it is.
                    if (step.record >= 0) {
                        abandonPreparedMove(step.move);
                        move->live[step.record] = false;
                    }
                    continue;
                }
                if (step.record < 0) {
                    move->failures.append(item.title + QStringLiteral(" : ") + step.move.error.value_or(QString()));
                    continue;
                }
                const std::optional<QString> refused =
                    !move->recorded ? std::optional(localized(QStringLiteral("The move journal couldn't be written.")))
                    : busy[k - first] ? std::optional(runningReason())
                                      : std::nullopt;
                if (refused) {
                    abandonPreparedMove(step.move);
                    move->live[step.record] = false;
                    move->failures.append(item.title + QStringLiteral(" : ") + *refused);
                    continue;
                }
                FolderMove& record = move->records[step.record];
                if (item.kind.isGame()) {
                    const QString oldPath = oldPaths.value(item.kind.gameID);
                    if (!oldPath.isEmpty()) record.oldPath = oldPath;
                }
                const ItemMoveResult result = carryOutMove(step.move, move->safe, &cancelItem_);
                if (result.error) {
                    move->live[step.record] = false;
                    move->failures.append(item.title + QStringLiteral(" : ") + *result.error);
                    continue;
                }
                ++move->moved;
                record.moves = result.pairs;
                record.newPath = result.newPath;
                if (item.kind.isGame()) {
                    move->gamesMoved.append({item.kind.gameID, result.newPath});
                    move->awaiting.append(step.record);
                } else {
                    move->emulatorsMoved.append({item.kind.emulatorID, result.newPath});
                    record.state.reset();
                    record.newPath.reset();
                }
            }
            move->at = end;
        },
        [this, move] {
            // The library and the emulators' locations follow what moved: one save for the step.
            if (move->lib && !move->gamesMoved.isEmpty()) {
                LibraryStore& library = *move->lib;
                for (const auto& [id, newPath] : std::as_const(move->gamesMoved)) {
                    const auto at = library.index(id);
                    if (!at) continue;
                    GameEntry game = library.games().at(*at);
                    game.path = newPath;
                    library.setGame(*at, game);
                }
                library.save();
            }
            for (const auto& [id, newPath] : std::as_const(move->emulatorsMoved))
                UserDefaults::standard().set(kEmulatorPath + id, newPath);
            if (!move->emulatorsMoved.isEmpty()) services_.clearAppURLCache();
            move->gamesMoved.clear();
            move->emulatorsMoved.clear();
            moveNextStep(move);
        });
}

void FolderOrganizer::moveEnd(std::shared_ptr<MoveRun> move) {
    auto finish = [this, move] {
        job(
            [move] {
                // The last run's items are done: the library file has them.
                move->settleAwaiting();
                if (!move->journalWritten) return;
                const QList<FolderMove> out = move->liveRecords();
                if (out.isEmpty() && !move->journalExisted)
                    QFile::remove(move->root + QLatin1Char('/') + journalFileName);
                else
                    writeJournal(move->root, out);
            },
            [this, move] {
                UserDefaults::standard().set(kFolderOrganized, true);
                if (move->lib) move->lib->writePortableLibrary();
                copyArtworkIntoQuelmFolder();
                services_.clearAppURLCache();
                setProgress(std::nullopt);
                const int moved = move->moved;
                if (move->failures.isEmpty())
                    setReport(
                        format(localizedCount(QStringLiteral("Done: %ld items are now in the Quelm folder."), moved),
                               qint64(moved)));
                else
                    setReport(format(localizedCount(QStringLiteral("%ld items moved. These couldn't be: %@"), moved),
                                     qint64(moved), move->failures.join(QStringLiteral(" \u00B7 "))),
                              true);
                endWork();
            });
    };
    // Until the library file has the last run's items, their records stay marked, and a start settles them.
    if (move->awaiting.isEmpty()) return finish();
    whenLibrarySaved(move->lib, [finish](bool) { finish(); });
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

struct FolderOrganizer::UndoRun : Operation {
    using Operation::Operation;

    QString tag;

    int failedOurs = 0; // what cannot be put whole anywhere, or could not go back
    QList<FolderMove> records; // the journal as the undo found it
    qsizetype ours = 0;
    QList<FolderMove> kept; // records that stay, in the order the undo met them
    // The run's records whose items are back, while the library file may still name their places in the
    // Quelm folder: they stay in the journal, and marked in the placing file, until it holds their old
    // ones.
    QList<FolderMove> backUnsaved;
    int position = 0;
    qsizetype r = -1; // the newest record not reached yet
    qsizetype runLength = kFirstRun;
    QList<qsizetype> run; // the run under way, newest first
    qsizetype at = 0; // its next step
    QList<FolderMove> back; // the step's records whose items are back, for the library to follow

    // The journal while the undo runs: the records not reached yet, then those that stay. Worker.
    void writeRemaining(qsizetype notReached) const {
        const QList<FolderMove> remaining = records.mid(0, notReached) + kept;
        if (remaining.isEmpty())
            QFile::remove(root + QLatin1Char('/') + journalFileName);
        else
            writeJournal(root, remaining);
    }
};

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
    auto undo = std::make_shared<UndoRun>(root, &library, mover());
    undo->tag = tag;
    ++pendingWork_;
    // What an interruption left half-moved is settled first; what cannot be put whole anywhere counts as
    // not brought back.
    recover(root, undo->lib, [this, undo](int unrecovered) {
        undo->failedOurs = unrecovered;
        job(
            [undo] {
                const JournalRead journal = readJournal(undo->root);
                if (journal.status == JournalRead::Status::read) undo->records = journal.records;
                undo->ours = std::count_if(undo->records.begin(), undo->records.end(),
                                           [&](const FolderMove& r) { return !isForeign(r, undo->tag); });
                undo->r = undo->records.size() - 1;
            },
            [this, undo] { undoNextRun(undo); });
    });
}

void FolderOrganizer::undoNextRun(std::shared_ptr<UndoRun> undo) {
    if (undo->r < 0) return undoEnd(undo);
    // The records go back in runs: each run is marked in the placing file in one write (so an
    // interruption is finished at the next start), and leaves the journal in one write once the library
    // file has it.
    undo->run.clear();
    undo->at = 0;
    QList<FolderMove> marked;
    for (; undo->r >= 0 && undo->run.size() < undo->runLength; --undo->r) {
        undo->run.append(undo->r);
        const FolderMove& record = undo->records[undo->r];
        if (isForeign(record, undo->tag) || quitting_) continue;
        FolderMove mark = record;
        mark.state = kUndoing;
        marked.append(mark);
    }
    undo->runLength = std::min(undo->runLength * 2, kLongestRun);
    if (marked.isEmpty()) return undoNextStep(undo);
    const QList<FolderMove> kept = keptRecords();
    job([undo, kept, marked] { writePlacing(undo->root, kept + marked); }, [this, undo] { undoNextStep(undo); });
}

void FolderOrganizer::undoNextStep(std::shared_ptr<UndoRun> undo) {
    if (undo->at >= undo->run.size()) {
        // The run leaves the journal once the library file has its games at their old places. A record
        // leaves the journal before it leaves the placing file. A library file that cannot be written now
        // does not hold the undo back: the placing file keeps the records, as undone, until it is.
        return whenLibrarySaved(undo->lib, [this, undo](bool saved) {
            QList<FolderMove> over;
            if (!saved)
                for (FolderMove record : std::as_const(undo->backUnsaved))
                    if (record.gameID) {
                        record.state = kUndone;
                        over << record;
                    }
            undo->backUnsaved.clear();
            if (!over.isEmpty() && undo->lib) keepUntilSaved(undo->root, over, undo->lib);
            const QList<FolderMove> kept = keptRecords();
            const qsizetype notReached = undo->r + 1;
            job(
                [undo, kept, notReached] {
                    undo->writeRemaining(notReached);
                    writePlacing(undo->root, kept);
                },
                [this, undo] { undoNextRun(undo); });
        });
    }
    // The step: up to kStepItems records, a record copied from another volume alone (the job ends the
    // step before it). The progress names the first record of ours.
    const qsizetype first = undo->at;
    const qsizetype end = std::min(undo->run.size(), first + kStepItems);
    for (qsizetype k = first; k < end; ++k) {
        const FolderMove& record = undo->records[undo->run[k]];
        if (isForeign(record, undo->tag)) continue;
        setProgress(Progress{undo->position, int(undo->ours), QFileInfo(record.oldPath).fileName()});
        break;
    }
    job(
        [this, undo, first, end] {
            const QString& root = undo->root;
            // A record that crosses volumes (its files are copied back) goes alone.
            auto copied = [&](const FolderMove& record) {
                return std::any_of(record.moves.begin(), record.moves.end(), [&](const QStringList& pair) {
                    return pair.size() >= 2 && undo->safe.crossVolume(pair[1], pair[0]);
                });
            };
            qsizetype k = first;
            for (; k < end; ++k) {
                const FolderMove& record = undo->records[undo->run[k]];
                if (isForeign(record, undo->tag) || quitting_ || stopping_) {
                    undo->kept.append(record);
                    continue;
                }
                if (k > first && copied(record)) break;
                ++undo->position;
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
                        !undo->safe.move(Files::standardized(pair[1]), Files::standardized(pair[0]))) {
                        failed = true;
                        continue;
                    }
                }
                if (failed) {
                    undo->kept.append(record);
                    ++undo->failedOurs;
                    continue;
                }
                undo->back.append(record);
                undo->backUnsaved.append(record);
                if (copied(record)) {
                    ++k;
                    break;
                }
            }
            undo->at = k;
        },
        [this, undo] {
            // The library and the emulators' locations follow what came back: one save for the step.
            bool libraryChanged = false, emulatorsChanged = false;
            for (const FolderMove& record : std::as_const(undo->back)) {
                if (record.gameID) {
                    if (!undo->lib || record.oldPath.isEmpty()) continue;
                    const auto at = undo->lib->index(*record.gameID);
                    if (!at) continue;
                    GameEntry game = undo->lib->games().at(*at);
                    game.path = record.oldPath;
                    undo->lib->setGame(*at, game);
                    libraryChanged = true;
                } else if (record.emulatorID) {
                    UserDefaults::standard().set(kEmulatorPath + *record.emulatorID, record.oldPath);
                    emulatorsChanged = true;
                }
            }
            undo->back.clear();
            if (libraryChanged) undo->lib->save();
            if (emulatorsChanged) services_.clearAppURLCache();
            undoNextStep(undo);
        });
}

void FolderOrganizer::undoEnd(std::shared_ptr<UndoRun> undo) {
    auto finish = [this, undo] {
        UserDefaults::standard().set(kFolderOrganized, false);
        services_.clearAppURLCache();
        setProgress(std::nullopt);
        const int failed = undo->failedOurs;
        if (failed == 0)
            setReport(localized(QStringLiteral("Everything is back where it was.")));
        else if (failed == 1)
            setReport(localized(QStringLiteral("1 item couldn't go back (its old place is taken or gone).")), true);
        else
            setReport(
                format(localizedCount(QStringLiteral("%ld items couldn't go back (their old place is taken or gone)."),
                                      failed),
                       qint64(failed)),
                true);
        endWork();
    };
    if (!undo->records.isEmpty()) return finish();
    job([undo] { undo->writeRemaining(0); }, finish);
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
        organizer->endWork();
    });
}

struct FolderOrganizer::PlaceRun : Operation {
    using Operation::Operation;

    QList<GameEntry> games;
    PlanContext context;

    // The games go in runs. Every placement of a run is given its destination and recorded, with those of
    // the earlier runs, in one write before the run's first file moves; the records stay until the library
    // file holding the new paths is on disk (an interruption in between is settled at the next start).
    // The runs grow from kFirstRun games, so a batch of thousands is recorded in a handful of writes while
    // a single game still costs one.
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
    QList<Placement> run; // the run under way, recorded
    QList<FolderMove> records; // its records
    qsizetype at = 0; // its next step
};

void FolderOrganizer::placeBatch(const QList<GameEntry>& games, LibraryStore& library) {
    const QString root = quelmFolderPath();
    auto place = std::make_shared<PlaceRun>(root, &library, mover());
    place->games = games;
    place->context = PlanContext{library.protectedFolders(), services_.volumeIdentifier};
    ++pendingWork_;
    auto rootThere = std::make_shared<bool>(false);
    job([root, rootThere] { *rootThere = Files::isDirectory(root); },
        [this, place, rootThere] {
            // The root must be there: a folder on a disk that is not plugged in is never made again.
            if (!*rootThere || quitting_) return endWork();
            if (recovered_) return placeNextRun(place);
            recover(place->root, place->lib, [this, place](int) {
                recovered_ = true;
                placeNextRun(place);
            });
        });
}

void FolderOrganizer::placeNextRun(std::shared_ptr<PlaceRun> place) {
    if (place->next >= place->games.size() || quitting_ || stopping_) return placeEnd(place);
    const QList<FolderMove> kept = keptRecords();
    job(
        [place, kept] {
            place->run.clear();
            place->records.clear();
            place->at = 0;
            QSet<QString> reserved; // the destinations chosen in this run, none of them taken yet
            for (; place->next < place->games.size() && place->run.size() < place->runLength; ++place->next) {
                const GameEntry& game = place->games[place->next];
                const GamePlan plan = quelm::planGame(game, place->root, place->context);
                if (!plan.item) continue;
                PlaceRun::Placement placement{game.id, *plan.item, prepareItemMove(*plan.item, place->root, &reserved)};
                if (placement.move.error) continue;
                FolderMove record;
                record.gameID = game.id;
                record.oldPath = game.path.toString();
                record.moves = placement.move.planned;
                record.state = kMoving;
                record.newPath = placement.move.newPath;
                place->records.append(record);
                place->run.append(std::move(placement));
            }
            place->runLength = std::min(place->runLength * 2, kLongestRun);
            if (place->run.isEmpty()) return;
            if (!writePlacing(place->root, kept + place->placing + place->records)) {
                // Not recorded: nothing of the run moves.
                for (const PlaceRun::Placement& placement : std::as_const(place->run))
                    abandonPreparedMove(placement.move);
                place->run.clear();
                return;
            }
            place->placing += place->records;
        },
        [this, place] { placeNextStep(place); });
}

void FolderOrganizer::placeNextStep(std::shared_ptr<PlaceRun> place) {
    if (place->at >= place->run.size()) return placeNextRun(place);
    // Whether an item is in use is asked just before it moves: for up to kStepItems items that move by a
    // rename at once, alone for an item copied from another volume (which takes a while).
    const qsizetype first = place->at;
    qsizetype end = first + 1;
    if (!place->run[first].item.crossVolume)
        while (end < place->run.size() && end - first < kStepItems && !place->run[end].item.crossVolume) ++end;
    const QStringList running = runningComparable();
    QList<bool> busy;
    for (qsizetype k = first; k < end; ++k) busy << inUse(place->run[k].item, place->lib.data(), running);
    job(
        [this, place, first, end, busy] {
            for (qsizetype k = first; k < end; ++k) {
                const PlaceRun::Placement& placement = place->run[k];
                // Open right now, or the program ends: it stays where it is (its record settles nothing).
                if (quitting_ || stopping_ || busy[k - first]) {
                    abandonPreparedMove(placement.move);
                    continue;
                }
                const ItemMoveResult result = carryOutMove(placement.move, place->safe, &cancelItem_);
                if (result.error) continue; // everything went back; its record settles nothing
                place->placed.append({placement.id, result.newPath});
                place->placedRecords.append(place->records[k]);
            }
            place->at = end;
        },
        [this, place] { placeNextStep(place); });
}

void FolderOrganizer::placeEnd(std::shared_ptr<PlaceRun> place) {
    if (place->placing.isEmpty()) return endWork();
    const QPointer<LibraryStore>& lib = place->lib;
    const bool told = !place->placed.isEmpty();
    if (told && lib) {
        // One hand-back for the batch: the new paths, then one save.
        bool changed = false;
        for (const auto& [id, newPath] : std::as_const(place->placed)) {
            const auto at = lib->index(id);
            if (!at) continue;
            GameEntry current = lib->games().at(*at);
            current.path = newPath;
            lib->setGame(*at, current);
            changed = true;
        }
        if (changed) lib->save();
    }
    if (told) keepUntilSaved(place->root, place->placedRecords, lib);
    // The records of what did not move go now.
    if (told && place->placedRecords.size() == place->placing.size()) return endWork();
    const QList<FolderMove> kept = keptRecords();
    job([place, kept] { writePlacing(place->root, kept); }, [this] { endWork(); });
}

QList<FolderMove> FolderOrganizer::keptRecords() const {
    QList<FolderMove> kept;
    kept.reserve(placedUnsaved_.size());
    for (const auto& record : std::as_const(placedUnsaved_)) kept.append(record.second);
    return kept;
}

void FolderOrganizer::keepUntilSaved(const QString& root, const QList<FolderMove>& records,
                                     const QPointer<LibraryStore>& lib) {
    if (records.isEmpty()) return;
    const quint64 ticket = ++handBacks_;
    for (const FolderMove& record : records) placedUnsaved_.append({ticket, record});
    // A library that went without writing them leaves them to the next start.
    if (!lib) return;
    QPointer<FolderOrganizer> self(this);
    lib->whenSaved([self, root, ticket] {
        if (!self || self->stopping_) return;
        FolderOrganizer* organizer = self.data();
        const qsizetype before = organizer->placedUnsaved_.size();
        organizer->placedUnsaved_.removeIf([ticket](const auto& kept) { return kept.first <= ticket; });
        if (organizer->placedUnsaved_.size() == before) return;
        const QList<FolderMove> kept = organizer->keptRecords();
        organizer->job([root, kept] { writePlacing(root, kept); }, {});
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
        std::optional<QList<GameEntry>> decoded;
        if (const std::optional<FileContents> contents = FileContents::read(portable, nullptr, kMaxLibraryFileBytes))
            decoded = decodeGames(*contents);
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

    return format(localizedCount("Done: %ld games and %ld emulators found in the folder.", games, emulators), games,
                  emulators);
}

} // namespace quelm
