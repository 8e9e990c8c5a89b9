#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>
#include <type_traits>
#include <utility>

namespace quelm {

// Runs `work` on the shared thread pool and hands its result to `then` on `context`'s thread. When
// `context` is destroyed first, `then` is simply never called (the work itself finishes on its own, so
// it must not touch `context`). A QFuture continuation with a context would run against a destroyed
// context here, so a watcher owned by the context carries the result instead.
template <typename Work, typename Then>
void runInBackground(QObject* context, Work work, Then then) {
    using Result = std::invoke_result_t<Work>;
    auto* watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, then = std::move(then)]() mutable {
                         watcher->deleteLater();
                         if constexpr (std::is_void_v<Result>) {
                             then();
                         } else {
                             then(watcher->result());
                         }
                     });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}

} // namespace quelm
