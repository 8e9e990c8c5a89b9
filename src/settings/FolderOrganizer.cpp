#include "settings/FolderOrganizer.h"

#include "l10n/Localization.h"
#include "library/GameEntry.h"
#include "library/LibraryFile.h"
#include "library/LibraryStore.h"
#include "library/QuelmFolder.h"
#include "platform/AppBundle.h"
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
const QString kEmulatorPath = QStringLiteral("emulatorPath.");

QString runningReason() { return localized(QStringLiteral("Open right now: quit it first")); }

void clearFinderCache() { FolderServices::hooks().clearAppURLCache(); }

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

void FolderOrganizer::setReport(std::optional<QString> report) {
    if (report_ == report) return;
    report_ = std::move(report);
    Q_EMIT reportChanged();
}

bool FolderOrganizer::onMain(const std::function<void()>& step) {
    QMutexLocker lock(&stepMutex_);
    if (stopping_) return false;
    // The step is queued on this organiser, so it never runs once the organiser is gone (and while it
    // is being destroyed the main thread runs no queued steps at all). `done` is guarded by stepMutex_.
    auto done = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        this,
        [this, step, done] {
            step();
            QMutexLocker stepLock(&stepMutex_);
            *done = true;
            stepDone_.wakeAll();
        },
        Qt::QueuedConnection);
    while (!*done && !stopping_) stepDone_.wait(&stepMutex_);
    return *done;
}

void FolderOrganizer::runOnWorker(std::function<void()> work) {
    ++pendingWork_;
    // The job reaches into the organiser (its main-thread steps); the worker is joined before the
    // organiser's members go, so it never outlives them.
    runInBackground(
        this, worker_,
        [this, work = std::move(work)] {
            if (!stopping_) work();
        },
        [this] {
            if (--pendingWork_ > 0 || progress_ || !renameWaiting_) return;
            LibraryStore* library = renameWaiting_.data();
            renameWaiting_.clear();
            renameLegacy(*library);
        });
}

SafeMover FolderOrganizer::mover() const { return SafeMover(FolderServices::hooks().volumeIdentifier, faults_); }

// =====================================================================================================
// Interrupted moves
// =====================================================================================================

void FolderOrganizer::recoverInterruptedMoves(LibraryStore& library) {
    const QString root = quelmFolderPath();
    QPointer<LibraryStore> lib(&library);
    const SafeMover safe = mover();
    runOnWorker([this, root, lib, safe] { recover(root, lib, safe); });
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
            clearFinderCache();
            changed = true;
        }
    });
    return changed;
}

int FolderOrganizer::recover(const QString& root, const QPointer<LibraryStore>& lib, const SafeMover& safe) {
    if (!Files::isDirectory(root)) return 0;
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
    if (placing.status == JournalRead::Status::read) {
        QList<FolderMove> settled;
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
        // What the library was told stays recorded until it is on disk (the records here include any
        // kept from earlier hand-backs: the file held them).
        placedUnsaved_.clear();
        keepUntilSaved(root, settled, lib);
        writePlacingKeeping(root, {});
    } else if (placing.status == JournalRead::Status::unreadable) {
        const QString path = root + QLatin1Char('/') + placingFileName;
        if (const auto aside = Files::moveAsideDated(path))
            Log::system(QStringLiteral("Quelm: the placement record could not be read and was kept as ") + *aside);
    }

    // The journal: items of a plan's move still marked as moving.
    const JournalRead journal = readJournal(root);
    if (journal.status != JournalRead::Status::read) return unrecovered;
    QList<FolderMove> records;
    bool changed = false;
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
    if (changed) {
        if (records.isEmpty())
            QFile::remove(root + QLatin1Char('/') + journalFileName);
        else
            writeJournal(root, records);
    }
    return unrecovered;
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
    return inUse(item, library, FolderServices::hooks().runningApplicationPaths());
}

bool FolderOrganizer::inUse(const FolderPlanItem& item, const LibraryStore* library, const QStringList& running) const {
    if (item.kind.isGame() && library && library->running().contains(item.kind.gameID)) return true;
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
    return quelm::planGame(game, root,
                           PlanContext{library.protectedFolders(), FolderServices::hooks().volumeIdentifier});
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
    const PlanContext context{library.protectedFolders(), FolderServices::hooks().volumeIdentifier};
    QList<FolderServices::EmulatorRow> rows = FolderServices::hooks().emulators();
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return plainTextCompare(a.name, b.name) < 0; });
    QList<Installed> installed;
    for (const auto& row : std::as_const(rows)) {
        if (const auto app = FolderServices::hooks().appPath(row.id))
            installed.append({row.id, row.name, Files::standardized(*app)});
    }
    QSet<QString> running;
    for (const QString& app : FolderServices::hooks().runningApplicationPaths()) running.insert(comparablePath(app));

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
        for (int i = 0; i < items.size(); ++i) {
            const FolderPlanItem& item = items[i];
            if (quitting_) break;
            bool busy = false;
            QString oldPath = Files::standardized(item.sources.first());
            if (!onMain([&] {
                    setProgress(Progress{i, int(items.size()), item.title});
                    busy = inUse(item, lib.data());
                    if (item.kind.isGame() && lib)
                        if (const auto at = lib->index(item.kind.gameID))
                            oldPath = lib->games().at(*at).path.toString();
                }))
                return;
            if (!rootReady) {
                failures.append(item.title + QStringLiteral(" : ") + rootReady.error.value_or(QString()));
                continue;
            }
            // Checked again now: what runs at this moment stays where it is.
            if (busy) {
                failures.append(item.title + QStringLiteral(" : ") + runningReason());
                continue;
            }
            FolderMove record;
            record.installation = tag;
            record.oldPath = oldPath;
            if (item.kind.isGame())
                record.gameID = item.kind.gameID;
            else
                record.emulatorID = item.kind.emulatorID;
            bool recorded = false;
            ItemMoveHooks hooks;
            hooks.cancel = &cancelItem_;
            hooks.beforeFirstMove = [&](const QList<QStringList>& planned,
                                        const QString& newPath) -> std::optional<QString> {
                record.moves = planned;
                record.state = kMoving;
                record.newPath = newPath;
                records.append(record);
                if (!writeJournal(root, records)) {
                    records.removeLast();
                    return localized(QStringLiteral("The move journal couldn't be written."));
                }
                recorded = true;
                return std::nullopt;
            };
            const ItemMoveResult result = moveItem(item, root, safe, hooks);
            if (result.error) {
                if (recorded) {
                    records.removeLast();
                    writeJournal(root, records);
                }
                failures.append(item.title + QStringLiteral(" : ") + *result.error);
                continue;
            }
            ++moved;
            record.moves = result.pairs;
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
            } else {
                onMain([&] {
                    UserDefaults::standard().set(kEmulatorPath + item.kind.emulatorID, result.newPath);
                    clearFinderCache();
                });
            }
            // Only now is the item done: an interruption before this line is finished at the next start.
            if (stopping_) return;
            record.state.reset();
            record.newPath.reset();
            records.last() = record;
            writeJournal(root, records);
        }

        const int total = int(items.size());
        onMain([&] {
            UserDefaults::standard().set(kFolderOrganized, true);
            if (lib) lib->writePortableLibrary();
            copyArtworkIntoQuelmFolder();
            clearFinderCache();
            setProgress(std::nullopt);
            if (failures.isEmpty())
                setReport(
                    format(localized(QStringLiteral("Done: %ld items are now in the Quelm folder.")), qint64(moved)));
            else
                setReport(format(localized(QStringLiteral("%ld items moved. These couldn't be: %@")), qint64(moved),
                                 failures.join(QStringLiteral(" \u00B7 "))));
            Q_UNUSED(total);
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
        QList<FolderMove> kept;
        // The journal after each item: the items still to go back, then those that stay. A record leaves
        // the journal before it leaves the placing file.
        auto writeRemaining = [&](qsizetype r) {
            const QList<FolderMove> remaining = records.mid(0, r) + kept;
            if (remaining.isEmpty())
                QFile::remove(root + QLatin1Char('/') + journalFileName);
            else
                writeJournal(root, remaining);
        };
        int position = 0;
        for (qsizetype r = records.size() - 1; r >= 0; --r) {
            const FolderMove& record = records[r];
            if (isForeign(record, tag)) {
                kept.append(record);
                continue;
            }
            if (quitting_) {
                kept.append(record);
                continue;
            }
            if (!onMain([&] { setProgress(Progress{position, int(ours), QFileInfo(record.oldPath).fileName()}); }))
                return;
            ++position;
            // On its way back the record is kept in the placing file too, so an interruption is finished
            // at the next start.
            FolderMove marked = record;
            marked.state = kUndoing;
            writePlacingKeeping(root, {marked});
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
                writeRemaining(r);
                writePlacingKeeping(root, {});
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
                    clearFinderCache();
                });
            }
            if (stopping_) return;
            writeRemaining(r);
            if (record.gameID) {
                // The file holds it until the library has it on disk, as an undo that is over.
                FolderMove over = marked;
                over.state = kUndone;
                keepUntilSaved(root, {over}, lib);
            }
            writePlacingKeeping(root, {});
        }
        const QString journalPath = root + QLatin1Char('/') + journalFileName;
        if (kept.isEmpty())
            QFile::remove(journalPath);
        else
            writeJournal(root, kept);

        onMain([&] {
            UserDefaults::standard().set(kFolderOrganized, false);
            clearFinderCache();
            setProgress(std::nullopt);
            if (failedOurs == 0)
                setReport(localized(QStringLiteral("Everything is back where it was.")));
            else
                setReport(
                    format(localized(QStringLiteral("%ld items couldn't go back (their old place is taken or gone).")),
                           qint64(failedOurs)));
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
    const PlanContext context{library.protectedFolders(), FolderServices::hooks().volumeIdentifier};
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
                            const QStringList running = FolderServices::hooks().runningApplicationPaths();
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
    // Not while files are being moved into or out of the folder: once they are.
    if (progress_ || pendingWork_ > 0) {
        renameWaiting_ = &library;
        return;
    }
    renameWaiting_.clear();
    const QString folder = Files::standardized(quelmFolderPath());
    if (QFileInfo(folder).fileName() != QLatin1String("VuzedEza")) return;
    if (!Files::exists(folder)) return;
    const QString renamed = QFileInfo(folder).path() + QStringLiteral("/Quelm");
    if (Files::exists(renamed)) return;
    if (!library.running().isEmpty()) return;
    for (const QString& app : FolderServices::hooks().runningApplicationPaths()) {
        if (pathInside(app, folder)) return;
    }
    const FileResult result = mover().renameNoReplace(folder, renamed);
    if (!result) {
        Log::system(QStringLiteral("Quelm: could not rename the folder: ") + result.error.value_or(QString()));
        return;
    }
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
    clearFinderCache();
    setReport(localized(QStringLiteral("Your folder is now called “Quelm”: games, emulators and settings followed.")));
    Q_EMIT legacyFolderRenamed();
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
    const QList<FolderServices::EmulatorRow> rows = FolderServices::hooks().emulators();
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
        clearFinderCache();
        ++emulators;
    }

    copyArtworkFromFolder(folder);
    clearFinderCache();

    const QString gamesFolder = folder + QStringLiteral("/Games");
    if (!library.romFolders().contains(gamesFolder)) {
        QStringList folders = library.romFolders();
        folders.append(gamesFolder);
        library.setRomFolders(folders);
    }
    QPointer<LibraryStore> lib(&library);
    QMetaObject::invokeMethod(
        &library,
        [lib] {
            if (lib) lib->rescan(true);
        },
        Qt::QueuedConnection);

    return format(localized(QStringLiteral("Done: %ld games and %ld emulators found in the folder.")), games,
                  emulators);
}

} // namespace quelm
