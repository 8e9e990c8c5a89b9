#include "library/LibraryStore.h"
#include "library/LibraryFiles.h"
#include "library/LibraryOrder.h"
#include "library/LibraryWriter.h"

#include "l10n/Localization.h"
#include "library/LaunchGuide.h"
#include "library/LibraryLaunch.h"
#include "library/PlaySessions.h"
#include "library/Published.h"
#include "library/QuelmFolder.h"
#include "library/RomScanner.h"
#include "platform/AppBundle.h"
#include "platform/Background.h"
#include "platform/Files.h"
#include "platform/FirstFrame.h"
#include "platform/Log.h"
#include "platform/Memory.h"
#include "platform/TextFormat.h"
#include "platform/UserDefaults.h"

#include <QCollator>
#include <QMetaObject>
#include <QPointer>

#include <algorithm>

namespace quelm {

namespace {

// A library this big gives back the memory its reading left free (a few milliseconds of work), once the
// screens have built their first lists from it.
constexpr qsizetype kTrimAfterLoad = 5000;
constexpr double kTrimDelay = 1.0;

const QString romFoldersKey = QStringLiteral("romFolders");

// Paths are compared as text, canonically equivalent forms being equal.
QString pathKey(const QString& path) {
    // Latin-1 text is already in its normal form (no character of it decomposes): no normaliser for it.
    if (std::all_of(path.cbegin(), path.cend(), [](QChar c) { return c.unicode() < 0x100; })) return path;
    return path.normalized(QString::NormalizationForm_C);
}

// The same as a key of the path index. Latin-1 text is always in its normal form (no character of it
// decomposes), so a game's own path is its key and the index holds no copy of it.
PackedText pathKey(const PackedText& path) {
    if (path.isLatin1()) return path;
    return PackedText(path.toString().normalized(QString::NormalizationForm_C));
}

// Games that share an id are told apart: each game after the first of its id gets a fresh id, unless it
// names the same file (the same game written twice, made one with its history by mergeDuplicates()).
// An id stands for one game everywhere (the organiser's moves, the running games, every screen), so two
// games under one id would take each other's files and play time. `index`, when given, is left holding
// the position of the first game of each id. Returns how many games got a new id.
qsizetype giveRepeatedIdsFreshOnes(QList<GameEntry>& games, QHash<QUuid, qsizetype>* index = nullptr) {
    QHash<QUuid, qsizetype> local;
    QHash<QUuid, qsizetype>& first = index ? *index : local;
    first.clear();
    first.reserve(games.size());
    qsizetype renamed = 0;
    for (qsizetype i = 0; i < games.size(); ++i) {
        const auto it = first.constFind(games.at(i).id);
        if (it == first.constEnd()) {
            first.insert(games.at(i).id, i);
            continue;
        }
        // The same file: the same game written twice, made one with its history by mergeDuplicates().
        if (pathKey(games.at(*it).path) == pathKey(games.at(i).path)) continue;
        QUuid fresh;
        do fresh = QUuid::createUuid();
        while (first.contains(fresh));
        games[i].id = fresh;
        first.insert(fresh, i);
        ++renamed;
    }
    return renamed;
}

// Runs `work` off the main thread and hands its result to `then` on the store, counted in `pending`
// until it is handed back.
template <typename Work, typename Then>
void runCounted(LibraryStore* store, int* pending, Work work, Then then) {
    ++*pending;
    runInBackground(store, std::move(work), [pending, then = std::move(then)](auto result) mutable {
        --*pending;
        then(std::move(result));
    });
}

} // namespace

// =====================================================================================================
// Making the store
// =====================================================================================================

LibraryStore::Environment LibraryStore::Environment::standard() {
    Environment env;
    env.applicationFolders = AppBundle::applicationFolders();
    return env;
}

LibraryStore::LibraryStore(QObject* parent)
    : LibraryStore(Environment::standard(), parent) {}

LibraryStore::LibraryStore(Environment environment, QObject* parent)
    : QObject(parent),
      env_(std::move(environment)),
      writer_(std::make_unique<LibraryWriter>(env_.libraryPath.isEmpty() ? libraryFilePath() : env_.libraryPath,
                                              [this] { return games_; })),
      launch_(std::make_unique<LibraryLaunch>(*this)),
      scanMemory_(std::make_shared<RomScanner::Memory>()),
      playSessions_(std::make_unique<PlaySessions>(*this)) {
    connect(writer_.get(), &LibraryWriter::failureChanged, this, &LibraryStore::saveFailureChanged);
    start();
}

LibraryStore::~LibraryStore() {
    // The last state goes to disk; the store tells nothing more and starts nothing on its way out (a
    // library that arrives only now is merged silently).
    ending_ = true;
    blockSignals(true);
    writer_->endWithOwner();
    flush();
}

void LibraryStore::start() {
    // Watched folders: a list of strings, else nothing (not written back).
    romFolders_ = UserDefaults::standard().stringList(romFoldersKey).value_or(QStringList());

    // Library file, read off the main thread: an unreadable one is kept aside by LibraryFile and never
    // overwritten. The reading starts once the window is on screen: a big library's pages and decoding
    // would otherwise hold up the window's first frame.
    FirstFrame::later(this, [this] {
        ++pendingTasks_;
        writer_->load([this](LibraryFile::LoadResult result) {
            --pendingTasks_;
            libraryArrived(std::move(result));
        });
    });
}

void LibraryStore::libraryArrived(LibraryFile::LoadResult result) {
    // Games added while the file was read come after the library's own (the same id or path once).
    QList<GameEntry> meanwhile = std::move(games_);
    games_ = std::move(result.games);
    result.games = {};
    load_ = std::move(result);
    gamesDidChange(true, true);
    const qsizetype renamed = giveRepeatedIdsFreshOnes(games_, &idIndex_);
    idIndexValid_ = true;
    if (renamed > 0)
        Log::system(QStringLiteral("Quelm: %1 games had the id of an earlier game with another file; each was given an "
                                   "id of its own")
                        .arg(renamed));
    if (load_.status == LibraryFile::LoadStatus::unreachable)
        setLastError(format(localized(QStringLiteral("Your library couldn't be read (%@). It was left as it is, and "
                                                     "nothing is saved until Quelm is opened again with it readable.")),
                            load_.problem));
    bool added = false;
    for (const GameEntry& g : std::as_const(meanwhile)) {
        if (index(g.id) || indexOfPath(g.path.toString())) continue;
        games_.append(g);
        gamesDidChange(true, true);
        added = true;
    }
    loading_ = false;
    Q_EMIT loadingChanged();
    Q_EMIT gamesChanged();
    if (added || renamed > 0 || saveCount_ > 0) save();
    // Reading a big library leaves freed memory behind (the file's text, the reader's scratch, what the
    // screens build their first lists from, which happens as soon as the window takes its next events):
    // give the pages back to the system once, when that is done.
    if (games_.size() >= kTrimAfterLoad) returnFreeMemorySoon(kTrimDelay);

    if (ending_) return;
    // Games an earlier run left running are followed again.
    playSessions_->takeBackRunningGames();
    // Then the work of the layers above that reads or changes games (settling interrupted moves, the
    // legacy rename), before anything scans for files: a rescan would otherwise add a second game for a
    // file whose game is about to be pointed at it.
    if (!startupWork_) {
        finishStart();
        return;
    }
    ++pendingTasks_;
    QPointer<LibraryStore> self(this);
    startupWork_([self] {
        if (!self) return;
        --self->pendingTasks_;
        if (!self->started_) self->finishStart();
    });
}

void LibraryStore::finishStart() {
    mergeDuplicates();
    started_ = true;
    Q_EMIT startupDone();
    if (ending_) return;
    // Native games: those in the application folders, listed off the main thread.
    scanNativeApps();

    // Quiet rescan of the watched folders.
    if (!romFolders_.isEmpty()) initialRescan();
}

void LibraryStore::setEmulators(EmulatorHooks emulators) { emulators_ = std::move(emulators); }

void LibraryStore::setGuide(LaunchGuide* guide) { guide_ = guide; }

LaunchGuide& LibraryStore::guide() const {
    static LaunchGuide standIn;
    return guide_ ? *guide_ : standIn;
}

// =====================================================================================================
// Published fields
// =====================================================================================================

void LibraryStore::setGames(QList<GameEntry> games) {
    games_ = std::move(games);
    gamesDidChange(true, true);
    Q_EMIT gamesChanged();
}

void LibraryStore::setGame(qsizetype index, const GameEntry& game) {
    if (index < 0 || index >= games_.size()) return;
    GameEntry& slot = games_[index];
    const bool idChanged = slot.id != game.id;
    const bool pathChanged = slot.path != game.path;
    const bool titleChanged = slot.title != game.title;
    slot = game;
    if (idChanged || pathChanged || titleChanged)
        gamesDidChange(idChanged, pathChanged, titleChanged || idChanged);
    else
        gameChangedInPlace(index);
    Q_EMIT gamesChanged();
}

void LibraryStore::setLastError(std::optional<QString> value) {
    setPublished(*this, lastError_, std::move(value), &LibraryStore::lastErrorChanged);
}
void LibraryStore::setJustAdded(std::optional<GameEntry> value) {
    setPublished(*this, justAdded_, std::move(value), &LibraryStore::justAddedChanged);
}
void LibraryStore::setScanSummary(std::optional<ScanSummary> value) {
    setPublished(*this, scanSummary_, std::move(value), &LibraryStore::scanReportChanged);
}

void LibraryStore::setScanning(bool on) {
    if (scanning_ == on) return;
    scanning_ = on;
    Q_EMIT scanningChanged();
}

void LibraryStore::setRomFolders(QStringList folders) {
    const bool changed = romFolders_ != folders;
    romFolders_ = std::move(folders);
    // Every assignment is written, also an unchanged or empty list.
    QVariantList stored;
    stored.reserve(romFolders_.size());
    for (const QString& f : romFolders_) stored.append(f);
    UserDefaults::standard().set(romFoldersKey, stored);
    if (changed) Q_EMIT romFoldersChanged();
}

// =====================================================================================================
// Lookups
// =====================================================================================================

void LibraryStore::gamesDidChange(bool idsChanged, bool pathsChanged, bool titlesChanged) {
    ++generation_;
    if (titlesChanged) ++titleGeneration_;
    if (idsChanged) idIndexValid_ = false;
    if (pathsChanged) pathIndexValid_ = false;
}

void LibraryStore::gameChangedInPlace(qsizetype index) {
    const bool sortedCurrent = titleSorted_.generation == generation_ && titleOrderGeneration_ == titleGeneration_;
    gamesDidChange(false, false, false);
    if (!sortedCurrent) return;
    titleSorted_.games[titleRank_[index]] = games_[index];
    titleSorted_.generation = generation_;
}

void LibraryStore::rebuildIdIndex() const {
    idIndex_.clear();
    idIndex_.reserve(games_.size());
    // Walk backwards so that the first entry of an id wins.
    for (qsizetype i = games_.size() - 1; i >= 0; --i) idIndex_[games_[i].id] = i;
    idIndexValid_ = true;
}

void LibraryStore::rebuildPathIndex() const {
    pathIndex_.clear();
    pathIndex_.reserve(games_.size());
    for (qsizetype i = games_.size() - 1; i >= 0; --i) pathIndex_[pathKey(games_[i].path)] = i;
    pathIndexValid_ = true;
}

std::optional<qsizetype> LibraryStore::index(const QUuid& id) const {
    if (!idIndexValid_) rebuildIdIndex();
    const auto it = idIndex_.constFind(id);
    if (it == idIndex_.constEnd()) return std::nullopt;
    return *it;
}

std::optional<GameEntry> LibraryStore::game(const QUuid& id) const {
    const std::optional<qsizetype> i = index(id);
    if (!i) return std::nullopt;
    return games_[*i];
}

std::optional<qsizetype> LibraryStore::indexOfPath(const QString& path) const {
    if (!pathIndexValid_) rebuildPathIndex();
    const auto it =
        PackedText::forLookup(pathKey(path), [&](const PackedText& key) { return pathIndex_.constFind(key); });
    if (it == pathIndex_.constEnd()) return std::nullopt;
    return *it;
}

// =====================================================================================================
// Saving
// =====================================================================================================

void LibraryStore::save() {
    ++saveCount_;
    writer_->markDirty();
}

bool LibraryStore::flush() { return writer_->flush(); }

void LibraryStore::whenSaved(std::function<void()> then) { writer_->whenWritten(std::move(then)); }

void LibraryStore::saveNow(std::function<void(bool)> then) { writer_->writeNow(std::move(then)); }
const std::optional<SaveFailure>& LibraryStore::saveFailure() const { return writer_->failure(); }

QString LibraryStore::saveFailureReason() const {
    return writer_->failure() ? quelm::saveFailureReason(*writer_->failure(), writer_->path()) : QString();
}

void LibraryStore::retrySave() { writer_->retryNow(); }

void LibraryStore::writePortableLibrary() { writer_->writePortable(); }

// =====================================================================================================
// Adding, importing and removing
// =====================================================================================================

std::pair<GameEntry, bool> LibraryStore::upsert(const QString& title, const QString& consoleID, const QString& path,
                                                const std::optional<QString>& sourceFolder) {
    if (const std::optional<qsizetype> i = indexOfPath(path)) {
        GameEntry& existing = games_[*i];
        existing.title = title;
        existing.consoleID = consoleID;
        if (sourceFolder) existing.sourceFolder = sourceFolder;
        gamesDidChange(false, false);
        return {existing, false};
    }
    GameEntry entry = GameEntry::make(title, consoleID, path);
    entry.sourceFolder = sourceFolder;
    const qsizetype at = games_.size();
    games_.append(entry);
    // Keep the indexes current: an appended game is found only when no earlier one has its id or path.
    const bool idsValid = idIndexValid_, pathsValid = pathIndexValid_;
    gamesDidChange(false, false);
    if (idsValid && !idIndex_.contains(entry.id)) idIndex_.insert(entry.id, at);
    if (pathsValid) {
        const PackedText key = pathKey(entry.path);
        if (!pathIndex_.contains(key)) pathIndex_.insert(key, at);
    }
    return {entry, true};
}

GameEntry LibraryStore::add(const QString& title, const QString& consoleID, const QString& path,
                            const std::optional<QString>& sourceFolder) {
    auto [entry, isNew] = upsert(title, consoleID, path, sourceFolder);
    Q_EMIT gamesChanged();
    save();
    if (isNew) Q_EMIT gameAdded(entry);
    return entry;
}

void LibraryStore::rescan(bool silent) {
    // Not before the start-up work has settled where the games' files are.
    if (scanning_ || !started_) return;
    setScanning(true);
    const QStringList folders = romFolders_;
    // The paths the library holds now (a share of the index): files already known are dropped off the
    // main thread.
    if (!pathIndexValid_) rebuildPathIndex();
    // The scans remember each folder, so a folder that did not change costs a listing (one scan runs at
    // a time: scanning_ holds the next one back).
    runCounted(
        this, &pendingTasks_,
        [folders, known = pathIndex_, memory = scanMemory_] {
            RomScanner::Result result = RomScanner::scan(folders, memory.get());
            // Usually none is new: the remembered list stays shared, nothing is copied.
            QList<RomScanner::Hit> unknown;
            for (const RomScanner::Hit& hit : std::as_const(result.hits))
                if (!PackedText::forLookup(pathKey(hit.url),
                                           [&](const PackedText& key) { return known.contains(key); }))
                    unknown.append(hit);
            result.hits = std::move(unknown);
            return result;
        },
        [this, silent](const RomScanner::Result& result) { addScanned(result, silent); });
}

qsizetype LibraryStore::addHits(const QList<RomScanner::Hit>& hits) {
    // One batch: every new file is added, then the library is saved once. Nothing can look at the
    // library between two additions of the batch, so this is the same as saving after each.
    QList<GameEntry> added;
    for (const RomScanner::Hit& hit : hits) {
        if (indexOfPath(hit.url)) continue; // added meanwhile, or earlier in the batch
        added.append(upsert(hit.title, hit.consoleID, hit.url, std::nullopt).first);
    }
    if (!added.isEmpty()) {
        Q_EMIT gamesChanged();
        save();
        for (const GameEntry& entry : std::as_const(added)) Q_EMIT gameAdded(entry);
    }
    return added.size();
}

void LibraryStore::addScanned(const RomScanner::Result& result, bool silent) {
    const qsizetype added = addHits(result.hits);
    setScanning(false);
    if (silent && added == 0 && result.cutShort.isEmpty()) return;
    reportScan(added, result);
}

namespace {

QString cutShortText(const QString& folder) {
    return format(
        localizedCount(QStringLiteral("The scan of “%@” stopped after %ld files: its other files were not read."),
                       RomScanner::maxFilesPerFolder),
        folder, qint64(RomScanner::maxFilesPerFolder));
}

} // namespace

void LibraryStore::reportScan(qsizetype added, const RomScanner::Result& result) {
    // A folder over the file cap: the games after the cap were never looked at, and the user must know.
    // The report says it every time; the window tells it once per folder and run (the log every time).
    QStringList newlyCut;
    for (const QString& folder : result.cutShort) {
        if (!toldCutShort_.contains(folder)) {
            toldCutShort_.insert(folder);
            newlyCut << cutShortText(folder);
        }
    }
    if (!newlyCut.isEmpty()) setLastError(newlyCut.join(QLatin1Char('\n')));
    setScanSummary(ScanSummary{added, result.unrecognised, result.cutShort});
}

std::optional<QString> LibraryStore::scanReport() const {
    if (!scanSummary_) return std::nullopt;
    const ScanSummary& summary = *scanSummary_;
    QString report = format(localizedCount(QStringLiteral("%ld new game(s) found"), summary.added), summary.added);
    if (summary.unrecognised > 0) {
        report += QStringLiteral(" · ") +
                  format(localizedCount(QStringLiteral("%ld file(s) skipped (console unknown)"), summary.unrecognised),
                         summary.unrecognised);
    }
    for (const QString& folder : summary.cutShort) report += QStringLiteral(" · ") + cutShortText(folder);
    return report;
}

void LibraryStore::scanNativeApps(std::function<void()> done) {
    const QStringList folders = env_.applicationFolders;
    runCounted(
        this, &pendingTasks_, [folders] { return findNativeApps(folders); },
        [this, done = std::move(done)](const QList<NativeApp>& apps) {
            addNativeApps(apps);
            if (done) done();
        });
}

void LibraryStore::addNativeApps(const QList<NativeApp>& apps) {
    bool changed = false;
    for (const NativeApp& app : apps) {
        if (const std::optional<qsizetype> i = indexOfPath(app.path)) {
            GameEntry& existing = games_[*i];
            if (existing.consoleID == QLatin1String("switch") && app.consoleID == QLatin1String("switch2")) {
                existing.consoleID = app.consoleID;
                gameChangedInPlace(*i);
                changed = true;
            }
            continue;
        }
        upsert(app.title, app.consoleID, app.path, std::nullopt);
        changed = true;
    }
    if (!changed) return;
    Q_EMIT gamesChanged();
    save();
}

namespace {

// `into` takes the history of `other`, another game of the same file that comes after it.
void takeHistory(GameEntry& into, const GameEntry& other) {
    auto sum = []<class T>(const std::optional<T>& a, const std::optional<T>& b) -> std::optional<T> {
        if (!a) return b;
        if (!b) return a;
        return *a + *b;
    };
    into.playSeconds = sum(std::optional<double>(into.playSeconds), std::optional<double>(other.playSeconds));
    into.sessionCount = sum(std::optional<qint64>(into.sessionCount), std::optional<qint64>(other.sessionCount));
    if (other.daily) {
        DailyPlay days = into.daily ? *into.daily : DailyPlay();
        other.daily->forEachEntry([&](qint32 packed, double seconds) { days.add(DailyPlay::dayText(packed), seconds); },
                                  [&](const QString& key, double seconds) { days.add(key, seconds); });
        into.daily = days;
    }
    // The latest play brings the length of its session.
    if (other.lastPlayed && (!into.lastPlayed || *into.lastPlayed < *other.lastPlayed)) {
        into.lastPlayed = other.lastPlayed;
        if (other.lastSessionSeconds) into.lastSessionSeconds = other.lastSessionSeconds;
    } else if (!into.lastSessionSeconds) {
        into.lastSessionSeconds = other.lastSessionSeconds;
    }
    if (other.stateSavedAt && (!into.stateSavedAt || *into.stateSavedAt < *other.stateSavedAt)) {
        into.stateSavedAt = other.stateSavedAt;
        into.statePath = other.statePath;
    } else if (!into.statePath) {
        into.statePath = other.statePath;
    }
    if (other.addedAt < into.addedAt) into.addedAt = other.addedAt;
    if (other.favorite && (!into.favorite || *other.favorite)) into.favorite = other.favorite;
    if (!into.settings) into.settings = other.settings;
    if (!into.status) into.status = other.status;
    if (!into.sourceFolder) into.sourceFolder = other.sourceFolder;
}

} // namespace

qsizetype LibraryStore::mergeDuplicates() {
    const QSet<QUuid>& running = playSessions_->running();
    QHash<PackedText, qsizetype> first;
    first.reserve(games_.size());
    QList<bool> gone;
    qsizetype merged = 0;
    for (qsizetype i = 0; i < games_.size(); ++i) {
        const PackedText key = pathKey(games_[i].path);
        const auto it = first.constFind(key);
        if (it == first.constEnd()) {
            first.insert(key, i);
            continue;
        }
        if (gone.isEmpty()) gone.resize(games_.size(), false);
        GameEntry& keep = games_[*it];
        const GameEntry& other = games_[i];
        // A game that runs keeps its id: its session goes on under it.
        if (running.contains(other.id) && !running.contains(keep.id)) keep.id = other.id;
        takeHistory(keep, other);
        gone[i] = true;
        ++merged;
    }
    if (merged == 0) return 0;
    qsizetype at = 0;
    games_.removeIf([&](const GameEntry&) { return gone[at++]; });
    gamesDidChange(true, true);
    Q_EMIT gamesChanged();
    save();
    Log::system(
        QStringLiteral("Quelm: %1 games named a file that another game names; each became one with it").arg(merged));
    return merged;
}

qsizetype LibraryStore::mergeEntries(const QList<GameEntry>& given) {
    // Entries of the file that share an id are as many games, each with its own history (see
    // giveRepeatedIdsFreshOnes): each is matched by its own id.
    QList<GameEntry> entries = given;
    giveRepeatedIdsFreshOnes(entries);
    bool changed = false;
    for (const GameEntry& entry : std::as_const(entries)) {
        const std::optional<qsizetype> byId = index(entry.id);
        const std::optional<qsizetype> byPath = indexOfPath(entry.path.toString());
        std::optional<qsizetype> found = byId;
        if (byPath && (!found || *byPath < *found)) found = byPath;
        if (found) {
            GameEntry& existing = games_[*found];
            if (existing.path != entry.path) {
                existing.path = entry.path;
                gamesDidChange(false, true, false);
                changed = true;
            }
            continue;
        }
        const qsizetype at = games_.size();
        games_.append(entry);
        const bool idsValid = idIndexValid_, pathsValid = pathIndexValid_;
        gamesDidChange(false, false);
        if (idsValid && !idIndex_.contains(entry.id)) idIndex_.insert(entry.id, at);
        if (pathsValid) {
            const PackedText key = pathKey(entry.path);
            if (!pathIndex_.contains(key)) pathIndex_.insert(key, at);
        }
        changed = true;
    }
    if (changed) Q_EMIT gamesChanged();
    save();
    return entries.size();
}

void LibraryStore::remove(const QUuid& id) {
    const qsizetype removed = games_.removeIf([&](const GameEntry& g) { return g.id == id; });
    if (removed > 0) {
        gamesDidChange(true, true);
        Q_EMIT gamesChanged();
    }
    save();
}

void LibraryStore::rename(const QUuid& id, const QString& title) {
    const std::optional<qsizetype> i = index(id);
    if (!i) return;
    const bool hasCharacter = std::any_of(title.cbegin(), title.cend(),
                                          [](QChar c) { return c != QLatin1Char(' ') && c != QLatin1Char('\t'); });
    if (!hasCharacter) return;
    games_[*i].title = title;
    gamesDidChange(false, false);
    Q_EMIT gamesChanged();
    save();
}

void LibraryStore::setSourceFolder(const QUuid& id, const std::optional<QString>& folder) {
    const std::optional<qsizetype> i = index(id);
    if (!i) return;
    games_[*i].sourceFolder = folder;
    gameChangedInPlace(*i);
    Q_EMIT gamesChanged();
    save();
}

void LibraryStore::removeRomFolder(const QString& folder) {
    const QString key = pathKey(folder);
    QStringList kept;
    for (const QString& f : romFolders_) {
        if (pathKey(f) != key) kept.append(f);
    }
    setRomFolders(kept);
}

void LibraryStore::toggleFavorite(const QUuid& id) {
    const std::optional<qsizetype> i = index(id);
    if (!i) return;
    GameEntry& g = games_[*i];
    g.favorite = !g.favorite.value_or(false);
    gameChangedInPlace(*i);
    Q_EMIT gamesChanged();
    save();
}

void LibraryStore::markStateSaved(const QUuid& id, const std::optional<QString>& statePath) {
    const std::optional<qsizetype> at = index(id);
    if (!at) return;
    GameEntry updated = games_[*at];
    updated.stateSavedAt = quelm::now();
    if (statePath) updated.statePath = statePath;
    setGame(*at, updated);
    save();
}

void LibraryStore::clearSaveState(const QUuid& id) {
    const std::optional<qsizetype> at = index(id);
    if (!at) return;
    GameEntry updated = games_[*at];
    updated.stateSavedAt.reset();
    updated.statePath.reset();
    setGame(*at, updated);
    save();
}

// =====================================================================================================
// Lists
// =====================================================================================================

const QList<qsizetype>& LibraryStore::titleOrder() const {
    if (titleOrderGeneration_ == titleGeneration_) return titleOrder_;
    const QCollator collator = titleCollatorFor(titleLocale());
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(games_.size()));
    for (const GameEntry& g : games_) keys.push_back(collator.sortKey(g.title.toString()));
    titleOrder_.resize(games_.size());
    for (qsizetype i = 0; i < games_.size(); ++i) titleOrder_[i] = i;
    std::stable_sort(titleOrder_.begin(), titleOrder_.end(),
                     [&](qsizetype a, qsizetype b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
    titleRank_.resize(games_.size());
    for (qsizetype r = 0; r < titleOrder_.size(); ++r) titleRank_[titleOrder_[r]] = r;
    titleOrderGeneration_ = titleGeneration_;
    return titleOrder_;
}

QList<GameEntry> LibraryStore::titleSortedGames() const {
    if (titleSorted_.generation != generation_ || titleOrderGeneration_ != titleGeneration_) {
        const QList<qsizetype>& order = titleOrder();
        titleSorted_.games.clear();
        titleSorted_.games.reserve(order.size());
        for (qsizetype i : order) titleSorted_.games.append(games_[i]);
        titleSorted_.generation = generation_;
    }
    return titleSorted_.games;
}

QList<GameEntry> LibraryStore::favorites() const {
    if (favorites_.generation != generation_) {
        favorites_.games.clear();
        // Filtering the stable title order keeps it a stable title order of the favourites.
        for (qsizetype i : titleOrder()) {
            if (games_[i].isFavorite()) favorites_.games.append(games_[i]);
        }
        favorites_.generation = generation_;
    }
    return favorites_.games;
}

QList<GameEntry> LibraryStore::consoleGames(const QString& consoleID) const {
    CachedList& cached = consoleGames_[consoleID];
    if (cached.generation != generation_) {
        cached.games.clear();
        for (qsizetype i : titleOrder()) {
            if (games_[i].consoleID == consoleID) cached.games.append(games_[i]);
        }
        cached.generation = generation_;
    }
    return cached.games;
}

void LibraryStore::releaseLists() {
    titleSorted_ = {};
    favorites_ = {};
    consoleGames_.clear();
    consoleGames_.squeeze();
}

QList<GameEntry> LibraryStore::gamesWithStatus(GameStatus status) const {
    QList<GameEntry> out;
    for (const GameEntry& g : games_) {
        if (g.status == status) out.append(g);
    }
    return out;
}

// =====================================================================================================
// Files of a game
// =====================================================================================================

QStringList LibraryStore::protectedFolders() const {
    QStringList folders{Files::homeFolder(), Files::supportFolder(), quelmFolderPath()};
    folders.append(romFolders_);
    return folders;
}

void LibraryStore::footprint(const QUuid& id, std::function<void(std::optional<GameFootprint>)> done) const {
    const std::optional<GameEntry> g = game(id);
    const std::optional<Console> console = g ? Console::find(g->consoleID) : std::nullopt;
    if (!g || !console) {
        postTo(const_cast<LibraryStore*>(this), [done = std::move(done)] { done(std::nullopt); });
        return;
    }
    const QStringList guarded = protectedFolders();
    auto* self = const_cast<LibraryStore*>(this);
    runCounted(
        self, &self->pendingTasks_,
        [game = *g, console = *console, guarded] { return gameFootprint(game, console, guarded); },
        [done = std::move(done)](const std::optional<GameFootprint>& fp) { done(fp); });
}

} // namespace quelm
