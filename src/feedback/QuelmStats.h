#pragma once

#include <QPointer>

namespace quelm {

class LibraryStore;

// The daily anonymous statistics. Stand-in: keeps the library it is given and nothing else; the
// statistics subsystem replaces it with the real checks and uploads. Owned by the app object.
class QuelmStats {
public:
    // Keeps `library` weakly. (The real object also schedules its checks on the first call.)
    void start(LibraryStore* library);

    LibraryStore* library() const;

private:
    QPointer<LibraryStore> library_;
};

} // namespace quelm
