#pragma once

namespace quelm {

// Hands the pages the allocator holds free back to the system (the freed middle of the heap included,
// which it otherwise keeps for later). Costs a walk over the free lists; call it at rest points, not
// per frame.
void returnFreeMemory();

// The same `seconds` from now on the shared scheduler, once for a burst of calls (the last one's
// time): after something big and short-lived has gone, such as a screen faded out with its pictures
// and the images the fade drew through. Main thread.
void returnFreeMemorySoon(double seconds);

} // namespace quelm
