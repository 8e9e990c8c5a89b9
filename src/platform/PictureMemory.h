#pragma once

#include <cstddef>

namespace quelm {

// Memory for pictures' pixels (covers at tile size, kept tiles, backdrops), taken from the system in
// 2 MB huge pages where it can be and handed back to it as soon as a whole page is unused.
//
// A picture made in ordinary memory touches a fresh 4 KB page every 4 KB, and on some systems (virtual
// machines above all) each first touch costs several microseconds: a screen of new tiles spent more
// time in page faults than in drawing. Pictures of one size share huge pages cut into equal blocks, so
// that a screenful is a handful of faults, and a freed block is used again by the next picture of its
// size. Pictures past half a huge page get a mapping of their own, in huge pages as far as they fill
// them. Without huge pages it is ordinary mapped memory. Any thread.
struct PictureBlock {
    void* pixels = nullptr;
    size_t bytes = 0;
    // The block reads as zeros (never used since the system gave it).
    bool zeroed = false;
};

// A block of at least `bytes`, aligned to 64 bytes; `pixels` is null when the system has no memory.
PictureBlock takePictureMemory(size_t bytes);
// Gives back a block `takePictureMemory` returned for the same `bytes`.
void givePictureMemory(void* pixels, size_t bytes);

// What the pictures hold from the system: bytes mapped (whole huge pages shared by blocks included) and
// bytes in blocks handed out. For tests and measurements.
struct PictureMemoryUse {
    size_t mapped = 0;
    size_t inUse = 0;
};
PictureMemoryUse pictureMemoryUse();

} // namespace quelm
