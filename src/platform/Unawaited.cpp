#include "platform/Unawaited.h"

#include <algorithm>

namespace quelm {

QThreadPool* unawaitedPool() {
    // Never destroyed: destroying a pool waits for its jobs.
    static QThreadPool* const pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(std::max(2, QThread::idealThreadCount() / 2));
        return p;
    }();
    return pool;
}

} // namespace quelm
