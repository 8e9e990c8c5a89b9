/*
 * Answers whether game paths exist by checking them off the main thread in batches, each answer
 * tagged with the library generation it was made under. isMissing queues unknown or stale paths
 * and posts one flush. flush moves the queued paths to inFlight_ and checks them in the
 * background. The result handler stores the answers and emits changed only when one differs from
 * what was shown. A change of the library's games bumps the generation, so older answers turn
 * stale but are still returned until they are checked again.
 */
#include "desktop/PathPresence.h"

#include "library/LibraryStore.h"
#include "platform/Background.h"

#include <QFileInfo>

namespace quelm {

PathPresence::PathPresence(const LibraryStore& library, QObject* parent)
    : QObject(parent) {
    connect(&library, &LibraryStore::gamesChanged, this, [this] { ++generation_; });
}

bool PathPresence::isKnown(const QString& path) const {
    const auto it = answers_.constFind(path);
    return it != answers_.constEnd() && it->generation == generation_;
}

bool PathPresence::isMissing(const QString& path) {
    const auto it = answers_.constFind(path);
    const bool known = it != answers_.constEnd();
    // A path already being checked is not queued again, even when its answer is stale.
    if ((!known || it->generation != generation_) && !inFlight_.contains(path)) {
        pending_.insert(path);
        if (!flushQueued_) {
            flushQueued_ = true;
            // Only one flush is posted per burst of asks, so all the rows drawn in one pass share
            // a batch.
            postTo(this, [this] { flush(); });
        }
    }
    return known && it->missing;
}

void PathPresence::flush() {
    flushQueued_ = false;
    if (pending_.isEmpty()) return;
    const QStringList paths(pending_.cbegin(), pending_.cend());
    pending_.clear();
    for (const QString& path : paths) inFlight_.insert(path);
    // The generation is taken when the batch starts, so answers to a batch that straddled a
    // library change arrive already stale and are checked again on the next ask.
    const quint64 generation = generation_;
    runInBackground(
        this,
        [paths] {
            QHash<QString, bool> missing;
            for (const QString& path : paths) missing.insert(path, !QFileInfo::exists(path));
            return missing;
        },
        [this, generation](const QHash<QString, bool>& missing) {
            bool differs = false;
            for (auto it = missing.cbegin(); it != missing.cend(); ++it) {
                inFlight_.remove(it.key());
                const auto old = answers_.constFind(it.key());
                // A path with no earlier answer differs only when it is missing, since "present"
                // was shown for it.
                if (old == answers_.constEnd() ? it.value() : old->missing != it.value()) differs = true;
                answers_.insert(it.key(), {it.value(), generation});
            }
            if (differs) Q_EMIT changed();
        });
}

} // namespace quelm
