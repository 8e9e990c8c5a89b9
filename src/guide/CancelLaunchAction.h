#pragma once

namespace quelm {

class GuideOverlay;
class LibraryStore;

// Stand-in: the action of the launch progress's "Cancel the launch" button. It asks the guide to
// cancel the launch (dropping its answer), or the library itself when there is no guide. The guide's
// full cancel (the curtain, the pending question, ending the application being started, the toast)
// comes with the work on quitting and cancelling launches.
void cancelLaunchAction(GuideOverlay* guide, LibraryStore* library);

} // namespace quelm
