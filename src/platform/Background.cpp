/*
 * Tracks background jobs with a process-wide atomic counter that detail::addPending and
 * detail::removePending adjust, and lets a thread pump events until it reaches zero. SerialWorker
 * owns a one-thread pool whose thread never expires, so its jobs run one at a time; its destructor
 * waits for them.
 */
#include "platform/Background.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>

namespace quelm {

namespace {
QAtomicInteger<int> pendingJobs{0};
} // namespace

namespace Background {

int pendingCount() { return pendingJobs.loadAcquire(); }

bool waitUntilIdle(int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (pendingCount() > 0) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents does not run deferred deletions, so they are sent here, letting objects
        // released by finished jobs go away inside the wait.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (pendingCount() > 0) QThread::yieldCurrentThread();
    }
    return true;
}

namespace detail {
void addPending() { pendingJobs.fetchAndAddOrdered(1); }
void removePending() { pendingJobs.fetchAndSubOrdered(1); }
} // namespace detail

} // namespace Background

bool isMainThread() {
    auto* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

SerialWorker::SerialWorker() {
    pool_.setMaxThreadCount(1);
    pool_.setExpiryTimeout(-1);
}

SerialWorker::~SerialWorker() { pool_.waitForDone(); }

} // namespace quelm
