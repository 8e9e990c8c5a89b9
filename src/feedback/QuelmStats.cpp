#include "feedback/QuelmStats.h"

#include "library/LibraryStore.h"

namespace quelm {

void QuelmStats::start(LibraryStore* library) { library_ = library; }

LibraryStore* QuelmStats::library() const { return library_.data(); }

} // namespace quelm
