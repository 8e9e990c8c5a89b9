#include "library/LibraryWriter.h"

#include "platform/Log.h"
#include "platform/Scheduler.h"

#include <QPointer>

#include <algorithm>

namespace quelm {

LibraryWriter::LibraryWriter(QString path, std::function<QList<GameEntry>()> snapshot, QObject* parent)
    : QObject(parent),
      snapshot_(std::move(snapshot)),
      file_(std::move(path)) {}

LibraryWriter::~LibraryWriter() {
    ending_ = true;
    if (timer_ && timerScheduler_ == &Scheduler::shared()) timerScheduler_->cancel(timer_);
    flush();
    worker_.waitForDone();
    failNowWaits();
}

bool LibraryWriter::savesBlocked() const {
    std::lock_guard lock(fileMutex_);
    return file_.savesBlocked();
}

void LibraryWriter::load(std::function<void(LibraryFile::LoadResult)> then) {
    loadThen_ = std::move(then);
    // The result waits in readResult_ so that flush() can take it over when the program ends before the
    // event loop hands it back.
    runInBackground(
        this, worker_,
        [this] {
            std::lock_guard lock(fileMutex_);
            LibraryFile::LoadResult result = file_.load();
            readResult_ = std::move(result);
        },
        [this] { handOverLoad(); });
}

void LibraryWriter::handOverLoad() {
    std::optional<LibraryFile::LoadResult> result;
    {
        std::lock_guard lock(fileMutex_);
        if (!readResult_) return; // not read yet, or handed over already
        result = std::move(readResult_);
        readResult_.reset();
    }
    loaded_ = true;
    const auto then = std::move(loadThen_);
    loadThen_ = nullptr;
    if (then) then(std::move(*result));
    if (isDirty() && !ending_) schedule(nowWaits_.isEmpty() ? kGatherDelay : 0);
}

void LibraryWriter::markDirty() {
    ++changed_;
    // Nothing is written before the file was read: an unreadable one must be kept aside first.
    if (!loaded_ || ending_) return;
    if (!timer_ && !inFlight_) schedule(kGatherDelay);
}

void LibraryWriter::schedule(double delay) {
    if (timer_ && timerScheduler_ == &Scheduler::shared()) timerScheduler_->cancel(timer_);
    if (delay <= 0) {
        // At once: not through the scheduler, whose time may stand still (tests).
        timer_ = 0;
        startWrite();
        return;
    }
    timerScheduler_ = &Scheduler::shared();
    QPointer<LibraryWriter> self(this);
    timer_ = timerScheduler_->after(delay, [self] {
        if (!self) return;
        self->timer_ = 0;
        self->startWrite();
    });
}

void LibraryWriter::startWrite() {
    if (inFlight_ || !isDirty()) return;
    inFlight_ = true;
    const quint64 generation = changed_;
    const quint64 attempt = ++attempts_;
    // A share of the list: the writer's thread reads it while the main thread goes on (a change made
    // meanwhile copies the list once for itself).
    using Result = std::pair<bool, std::optional<SaveFailure>>;
    runInBackground(
        this, worker_,
        [this, games = snapshot_(), generation] {
            std::optional<SaveFailure> failure;
            const bool ok = write(games, generation, &failure);
            return Result(ok, std::move(failure));
        },
        [this, attempt](Result result) {
            inFlight_ = false;
            runWrittenWaits();
            if (attempt != attempts_) {
                // A flush wrote (or tried to) after this write began: its result holds, and only what is
                // still not on disk goes on.
                if (isDirty() && !timer_) schedule(failure_ ? retryDelay(failures_) : kGatherDelay);
                return;
            }
            const bool ok = result.first;
            noteResult(ok, std::move(result.second));
            if (!ok) {
                failNowWaits();
                // A file the library must not be written over refuses saves: the next change asks again.
                if (!savesBlocked()) schedule(retryDelay(failures_));
            } else if (isDirty()) {
                schedule(nowWaits_.isEmpty() ? kGatherDelay : 0);
            }
        });
}

double LibraryWriter::retryDelay(int failures) {
    double delay = kRetryDelay;
    for (int i = 1; i < failures && delay < kMaxRetryDelay; ++i) delay *= 2;
    return std::min(delay, kMaxRetryDelay);
}

void LibraryWriter::retryNow() {
    if (!failure_ || inFlight_ || ending_ || !loaded_) return;
    if (timer_ && timerScheduler_ == &Scheduler::shared()) timerScheduler_->cancel(timer_);
    timer_ = 0;
    startWrite();
}

void LibraryWriter::noteResult(bool ok, std::optional<SaveFailure> failure) {
    failures_ = ok ? 0 : failures_ + 1;
    if (ok) failure.reset();
    if (failure == failure_) return;
    failure_ = std::move(failure);
    Q_EMIT failureChanged();
}

bool LibraryWriter::write(const QList<GameEntry>& games, quint64 generation, std::optional<SaveFailure>* failure) {
    std::lock_guard lock(fileMutex_);
    // A newer state may already be on disk (a flush ran meanwhile).
    if (written_.load() >= generation) return true;
    ++writes_;
    if (!file_.save(games)) {
        *failure = file_.lastFailure();
        return false;
    }
    written_.store(generation);
    return true;
}

void LibraryWriter::writePortable() {
    if (!loaded_) return;
    runInBackground(
        this, worker_,
        [this, games = snapshot_()] {
            std::lock_guard lock(fileMutex_);
            file_.writePortableLibrary(games);
        },
        [] {});
}

bool LibraryWriter::flush() {
    // A write, a portable copy or the reading under way finishes first.
    worker_.waitForDone();
    // Read but not handed over yet (the program ends before its event loop got to it): hand it over
    // now, so that changes made meanwhile join the library's own games instead of being lost.
    if (!loaded_) handOverLoad();
    // Never read: nothing may be written over a file that was not looked at.
    if (!loaded_) return !isDirty();
    if (!isDirty()) {
        if (failure_) noteResult(true, std::nullopt); // a write under way got everything there
        runWrittenWaits();
        return true;
    }
    std::optional<SaveFailure> failure;
    ++attempts_;
    const bool ok = write(snapshot_(), changed_, &failure);
    if (!ok && ending_)
        Log::system(QStringLiteral("The library could not be written before the end; it stays as last saved."));
    noteResult(ok, std::move(failure));
    // Not the end after all (the user chose to stay): the retries go on.
    if (!ok && !ending_ && !timer_ && !savesBlocked()) schedule(retryDelay(failures_));
    runWrittenWaits();
    return ok;
}

void LibraryWriter::whenWritten(std::function<void()> then) {
    if (!isDirty()) {
        then();
        return;
    }
    writtenWaits_.append({changed_, std::move(then)});
}

void LibraryWriter::writeNow(std::function<void(bool)> then) {
    if (!isDirty()) {
        then(true);
        return;
    }
    nowWaits_.append({changed_, std::move(then)});
    // Before the file was read nothing is written: the write follows the reading at once.
    if (!loaded_ || ending_ || inFlight_) return;
    schedule(0);
}

void LibraryWriter::failNowWaits() {
    const auto failed = std::exchange(nowWaits_, {});
    for (const auto& wait : failed) wait.second(false);
}

void LibraryWriter::runWrittenWaits() {
    const quint64 written = written_.load();
    // Taken out first: a wait may ask for another.
    QList<std::function<void()>> ready;
    for (qsizetype i = 0; i < writtenWaits_.size();) {
        if (writtenWaits_[i].first <= written) {
            ready.append(std::move(writtenWaits_[i].second));
            writtenWaits_.removeAt(i);
        } else {
            ++i;
        }
    }
    QList<std::function<void(bool)>> readyNow;
    for (qsizetype i = 0; i < nowWaits_.size();) {
        if (nowWaits_[i].first <= written) {
            readyNow.append(std::move(nowWaits_[i].second));
            nowWaits_.removeAt(i);
        } else {
            ++i;
        }
    }
    for (const auto& then : std::as_const(ready)) then();
    for (const auto& then : std::as_const(readyNow)) then(true);
}

} // namespace quelm
