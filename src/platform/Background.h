#pragma once

// The one way to run blocking work off the main thread and hand its result back.
//
//   runInBackground(this, [snapshot] { return slowWork(snapshot); },
//                   [this](Result r) { apply(r); });
//
// The requesting object is the context: `then` runs on the context's thread, and when the context is
// destroyed first, `then` is never called (the work itself finishes on its own, so it only ever
// touches the snapshot it was given, never the context). A `BackgroundToken` held by the requester
// discards stale results: a result whose token generation is no longer current is dropped. `qApp` is
// never a context; free functions that hand results back take the caller's object.
//
// Work normally runs on Qt's global pool; a `SerialWorker` (owned by the requester, joined when it is
// destroyed) runs jobs one at a time in order. A hop without work (onto an object's thread, or to a later
// turn of the main loop) is `postTo(object, fn)`. Tests call `Background::waitUntilIdle()` to let every
// pending job run and be handed back before they look at the result.

#include <QAtomicInteger>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <type_traits>
#include <utility>

namespace quelm {

namespace Background {

// Jobs submitted and not yet handed back (or dropped), across the process.
int pendingCount();

// Processes events on the calling (main) thread until no job is pending or `timeoutMs` passes.
// True when everything was handed back. For tests; the program itself never waits.
bool waitUntilIdle(int timeoutMs = 30000);

namespace detail {
void addPending();
void removePending();

// Counts one job as pending for as long as any copy of it is alive: the worker's and the hand-back's.
struct PendingJob {
    PendingJob() { addPending(); }
    ~PendingJob() { removePending(); }
    PendingJob(const PendingJob&) = delete;
    PendingJob& operator=(const PendingJob&) = delete;
};
} // namespace detail

} // namespace Background

// True on the application's main thread (or when there is no application object yet).
bool isMainThread();

// A generation counter that lets a requester discard results it no longer wants: each request takes
// `next()`; a result applies only while `isCurrent(generation)`. `invalidate()` drops everything in
// flight. Main thread only.
class BackgroundToken {
public:
    quint64 next() { return ++generation_; }
    quint64 current() const { return generation_; }
    bool isCurrent(quint64 generation) const { return generation == generation_; }
    void invalidate() { ++generation_; }

private:
    quint64 generation_ = 0;
};

// One thread that runs jobs in the order they were given. Its owner keeps it; destroying it waits for
// the job that is running (and any queued ones) to finish, so nothing outlives the owner's data.
class SerialWorker {
public:
    SerialWorker();
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    QThreadPool* pool() { return &pool_; }
    // Waits up to `timeoutMs` for every queued job to finish; true when they all did.
    bool waitForDone(int timeoutMs = -1) { return pool_.waitForDone(timeoutMs); }

private:
    QThreadPool pool_;
};

namespace Background::detail {

template <typename Work, typename Then>
void submit(QObject* context, QThreadPool* pool, Work work, Then then) {
    using Result = std::invoke_result_t<Work>;
    auto pending = std::make_shared<PendingJob>();
    auto* watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, pending, then = std::move(then)]() mutable {
                         watcher->deleteLater();
                         if constexpr (std::is_void_v<Result>) {
                             then();
                         } else {
                             then(watcher->result());
                         }
                         pending.reset();
                     });
    auto job = [pending, work = std::move(work)]() mutable { return work(); };
    if (pool) {
        watcher->setFuture(QtConcurrent::run(pool, std::move(job)));
    } else {
        watcher->setFuture(QtConcurrent::run(std::move(job)));
    }
}

} // namespace Background::detail

// Runs `fn` on `context`'s thread in a later turn of its event loop, from any thread; never once
// `context` is gone (nor at all when it is null). From another thread the caller keeps `context` alive
// until postTo returns (its owner joins that thread, or the thread only runs while it lives).
template <typename Fn>
void postTo(QObject* context, Fn&& fn) {
    if (!context) return;
    QMetaObject::invokeMethod(
        context,
        [guard = QPointer<QObject>(context), fn = std::forward<Fn>(fn)]() mutable {
            if (guard) fn();
        },
        Qt::QueuedConnection);
}

// Runs `work` on Qt's global pool and hands its result to `then` on `context`'s thread.
template <typename Work, typename Then>
void runInBackground(QObject* context, Work work, Then then) {
    Background::detail::submit(context, nullptr, std::move(work), std::move(then));
}

// The same on `worker`'s one thread, in order with the worker's other jobs.
template <typename Work, typename Then>
void runInBackground(QObject* context, SerialWorker& worker, Work work, Then then) {
    Background::detail::submit(context, worker.pool(), std::move(work), std::move(then));
}

// Runs `work` and hands back nothing (the context still bounds when the job counts as done).
template <typename Work>
void runInBackground(QObject* context, Work work) {
    Background::detail::submit(context, nullptr, std::move(work), [](auto&&...) {});
}

// Runs `work` and hands its result to `then` only while `generation` is still `token`'s current one.
// The token must outlive the context's hand-back, so it is normally a member of the context.
template <typename Work, typename Then>
void runInBackground(QObject* context, const BackgroundToken& token, quint64 generation, Work work, Then then) {
    using Result = std::invoke_result_t<Work>;
    if constexpr (std::is_void_v<Result>) {
        Background::detail::submit(context, nullptr, std::move(work),
                                   [&token, generation, then = std::move(then)]() mutable {
                                       if (token.isCurrent(generation)) then();
                                   });
    } else {
        Background::detail::submit(context, nullptr, std::move(work),
                                   [&token, generation, then = std::move(then)](Result result) mutable {
                                       if (token.isCurrent(generation)) then(std::move(result));
                                   });
    }
}

} // namespace quelm
