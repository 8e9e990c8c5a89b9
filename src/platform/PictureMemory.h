#pragma once

#include <cstddef>

namespace quelm {

// Memory for pictures' pixels (covers at tile size, kept tiles, backdrops).
//
// A picture made in ordinary memory touches a fresh 4 KB page every 4 KB, and on some systems (virtual
// machines above all) each first touch costs several microseconds: a screen of new tiles spent more
// time in page faults than in drawing. Pictures of about one size share blocks cut from 2 MB runs;
// when a view says a screenful of pictures of one size is coming (`expectPictures`), those runs are huge
// pages, so that the screenful is a handful of faults. A block given back returns its pages to the
// system at once (what the pictures hold is what they use) and is the next one handed out for its size;
// a run with no block in use is unmapped. Pictures past half a huge page get a mapping of their own, in
// huge pages as far as they fill them. Without huge pages it is ordinary mapped memory. Any thread.
struct PictureBlock {
    void* pixels = nullptr;
    size_t bytes = 0;
};

// A block of at least `bytes`, page-aligned and reading as zeros; `pixels` is null when the system has
// no memory.
PictureBlock takePictureMemory(size_t bytes);
// Gives back a block `takePictureMemory` returned for the same `bytes`.
void givePictureMemory(void* pixels, size_t bytes);

// `count` pictures of `bytes` each are about to be made (a grid about to draw a screenful of tiles).
void expectPictures(size_t bytes, size_t count);

// What the pictures hold from the system: bytes mapped (whole huge pages shared by blocks included) and
// bytes in blocks handed out. For tests and measurements.
struct PictureMemoryUse {
    size_t mapped = 0;
    size_t inUse = 0;
};
PictureMemoryUse pictureMemoryUse();

} // namespace quelm
