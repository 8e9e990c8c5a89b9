#pragma once

#include "platform/ProcessPause.h"

#include <QList>
#include <QSet>
#include <QStringList>

namespace quelm {

// For tests: records each signal ("stop 42", "cont 42") and keeps the set of paused processes; the ids
// in `refused` cannot be signalled.
class FakeProcessPause final : public ProcessPause {
public:
    bool pause(qint64 pid) override {
        signals_ << QStringLiteral("stop %1").arg(pid);
        if (refused.contains(pid)) return false;
        paused.insert(pid);
        return true;
    }
    bool resume(qint64 pid) override {
        signals_ << QStringLiteral("cont %1").arg(pid);
        if (refused.contains(pid)) return false;
        paused.remove(pid);
        return true;
    }
    void forget(qint64 pid) override {
        signals_ << QStringLiteral("forget %1").arg(pid);
        paused.remove(pid);
    }
    const QStringList& sent() const { return signals_; }
    void clear() { signals_.clear(); }

    QSet<qint64> paused;
    QSet<qint64> refused;

private:
    QStringList signals_;
};

} // namespace quelm
