/*
 * Sends the cancel to the guide's placement when there is a guide, else to the library's launches;
 * with neither, it does nothing.
 */
#include "guide/CancelLaunchAction.h"

#include "guide/GuideOverlay.h"
#include "guide/GuidePlacement.h"
#include "library/LibraryLaunch.h"
#include "library/LibraryStore.h"

namespace quelm {

void cancelLaunchAction(GuideOverlay* guide, LibraryStore* library) {
    if (guide) {
        guide->placement().cancelLaunch();
    } else if (library) {
        library->launches().cancelLaunch();
    }
}

} // namespace quelm
