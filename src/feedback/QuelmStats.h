#pragma once

#include <QPointer>

namespace quelm {

class LibraryStore;

// The daily anonymous statistics. Stand-in: keeps the library it is given and nothing else; the
// statistics subsystem replaces it with the real checks and uploads.
class QuelmStats {
public:
    // The single statistics object, made on first use.
    static QuelmStats& shared();

    // Keeps `library` weakly. (The real object also schedules its checks on the first call.)
    void start(LibraryStore* library);

    LibraryStore* library() const;

private:
    QuelmStats() = default;
    QPointer<LibraryStore> library_;
};

} // namespace quelm
