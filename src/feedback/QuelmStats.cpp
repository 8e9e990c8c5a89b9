#include "feedback/QuelmStats.h"

#include "library/LibraryStore.h"

namespace quelm {

QuelmStats& QuelmStats::shared() {
    static QuelmStats stats;
    return stats;
}

void QuelmStats::start(LibraryStore* library) { library_ = library; }

LibraryStore* QuelmStats::library() const { return library_.data(); }

} // namespace quelm
