#pragma once

namespace quelm {

class GuideOverlay;
class LibraryStore;

// The cancel action of the launch progress and of the calibration curtain: asks the guide to call the
// launch off (`GuidePlacement::cancelLaunch`), dropping its answer; the library's own cancel when there
// is no guide.
void cancelLaunchAction(GuideOverlay* guide, LibraryStore* library);

} // namespace quelm
