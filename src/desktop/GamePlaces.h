#pragma once

#include "library/GameEntry.h"

#include <QList>
#include <QUuid>

namespace quelm {

class LibraryStore;

// Games as places in the library's list (a position and the id found there) instead of copies of the
// entries: a list of every game of a big library costs 24 bytes a game, not a copy of each entry (used
// by Home's shelves and the sidebar's sections). A game is read from the library when it is drawn or
// asked for; after the library changed and before the list is worked out again, a game that moved is
// found by its id, and one that left is no game (null). The library must outlive the list.
class GamePlaces {
public:
    GamePlaces() = default;
    GamePlaces(const LibraryStore& library, const QList<qsizetype>& positions);

    qsizetype size() const { return refs_.size(); }
    bool isEmpty() const { return refs_.isEmpty(); }
    // The game at `i` (0 <= i < size()) as the library has it now; null when it left the library or
    // out of range. Valid until the library changes.
    const GameEntry* at(qsizetype i) const;
    // The id at `i`, also for a game that left the library.
    QUuid id(qsizetype i) const { return refs_[i].id; }
    // The games still in the library, copied, in the list's order.
    QList<GameEntry> toList() const;
    // The same games in the same order (the ids compared).
    bool sameGames(const GamePlaces& other) const;

private:
    struct Ref {
        qsizetype position;
        QUuid id;
    };
    const LibraryStore* library_ = nullptr;
    QList<Ref> refs_;
};

} // namespace quelm
