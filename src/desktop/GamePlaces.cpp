/*
 * Keeps an index and id for each listed game and resolves entries from the library on demand,
 * trying the stored position first and then searching by id.
 */
#include "desktop/GamePlaces.h"

#include "library/LibraryStore.h"

namespace quelm {

GamePlaces::GamePlaces(const LibraryStore& library, const QList<qsizetype>& positions)
    : library_(&library) {
    const QList<GameEntry>& games = library.games();
    refs_.reserve(positions.size());
    // Each position must be a valid index into the library's games when the list is built; it is
    // not checked.
    for (qsizetype i : positions) refs_.append({i, games[i].id});
}

const GameEntry* GamePlaces::at(qsizetype i) const {
    if (!library_ || i < 0 || i >= refs_.size()) return nullptr;
    const Ref& ref = refs_[i];
    const QList<GameEntry>& games = library_->games();
    // The fast path is taken only while the same id still sits at that position. Otherwise the
    // game is found again by its id.
    if (ref.position < games.size() && games[ref.position].id == ref.id) return &games[ref.position];
    const std::optional<qsizetype> moved = library_->index(ref.id);
    return moved ? &games[*moved] : nullptr;
}

QList<GameEntry> GamePlaces::toList() const {
    QList<GameEntry> out;
    out.reserve(refs_.size());
    for (qsizetype i = 0; i < refs_.size(); ++i)
        if (const GameEntry* g = at(i)) out.append(*g);
    return out;
}

bool GamePlaces::sameGames(const GamePlaces& other) const {
    if (refs_.size() != other.refs_.size()) return false;
    for (qsizetype i = 0; i < refs_.size(); ++i)
        if (refs_[i].id != other.refs_[i].id) return false;
    return true;
}

} // namespace quelm
