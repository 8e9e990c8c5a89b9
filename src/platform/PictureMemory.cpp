#include "platform/PictureMemory.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <mutex>
#include <sys/mman.h>
#include <unordered_map>
#include <vector>

namespace quelm {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kPage = 4096;
// Blocks this large or larger get a mapping of their own: shared huge pages would waste too much.
constexpr size_t kOwnMappingFrom = kHugePage / 2 + 1;

size_t roundUp(size_t value, size_t to) { return (value + to - 1) / to * to; }

// The size class of a shared block: eight classes per doubling (at most an eighth more than asked),
// in whole pages, so that pictures of nearly the same size share their pages.
size_t blockSize(size_t bytes) {
    const size_t atLeast = std::max(bytes, kPage);
    const size_t step = std::max<size_t>(kPage, std::bit_floor(atLeast) / 8);
    return roundUp(atLeast, step);
}

// `bytes` (whole pages) mapped from a huge page boundary, in huge pages over every whole one it spans
// when `huge`.
char* mapAligned(size_t bytes, bool huge) {
    void* raw = mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = roundUp(start, kHugePage);
    const uintptr_t end = start + bytes + kHugePage;
    if (aligned > start) munmap(raw, aligned - start);
    if (end > aligned + bytes) munmap(reinterpret_cast<void*>(aligned + bytes), end - (aligned + bytes));
    if (const size_t whole = bytes / kHugePage * kHugePage)
        madvise(reinterpret_cast<void*>(aligned), whole, MADV_HUGEPAGE);
    return reinterpret_cast<char*>(aligned);
}

// One huge page cut into blocks of one size.
struct Chunk {
    char* base = nullptr;
    size_t block = 0;
    uint32_t count = 0;
    // Blocks from `fresh` on were never handed out.
    uint32_t fresh = 0;
    uint32_t used = 0;
    std::vector<uint32_t> freed;

    bool hasRoom() const { return !freed.empty() || fresh < count; }
};

// The blocks of one size.
struct SizeClass {
    // Chunks with a block to hand out.
    std::vector<Chunk*> withRoom;
    // Blocks a view said it is about to take.
    size_t expected = 0;
};

struct Pool {
    std::mutex mutex;
    std::unordered_map<uintptr_t, std::unique_ptr<Chunk>> chunks;
    std::unordered_map<size_t, SizeClass> classes;
    PictureMemoryUse use;
};

Pool& pool() {
    static Pool* shared = new Pool; // outlives pictures freed at exit
    return *shared;
}

} // namespace

PictureBlock takePictureMemory(size_t bytes) {
    Pool& p = pool();
    if (bytes >= kOwnMappingFrom) {
        const size_t mapped = roundUp(bytes, kPage);
        char* pixels = mapAligned(mapped, true);
        if (!pixels) return {};
        std::lock_guard lock(p.mutex);
        p.use.mapped += mapped;
        p.use.inUse += mapped;
        return {pixels, bytes};
    }
    const size_t size = blockSize(bytes);
    std::lock_guard lock(p.mutex);
    SizeClass& sizeClass = p.classes[size];
    std::vector<Chunk*>& room = sizeClass.withRoom;
    const size_t perChunk = kHugePage / size;
    if (room.empty()) {
        // A huge page is resident whole: only worth it when the blocks about to be taken fill half of it.
        // Otherwise blocks are ordinary pages, resident as far as they are drawn in.
        char* base = mapAligned(kHugePage, 2 * sizeClass.expected >= perChunk);
        if (!base) return {};
        auto chunk = std::make_unique<Chunk>();
        chunk->base = base;
        chunk->block = size;
        chunk->count = uint32_t(perChunk);
        room.push_back(chunk.get());
        p.chunks.emplace(reinterpret_cast<uintptr_t>(base), std::move(chunk));
        p.use.mapped += kHugePage;
    }
    // The chunk last given room is used first: the fullest stay full and the emptiest can empty.
    Chunk& chunk = *room.back();
    PictureBlock block{nullptr, bytes};
    if (!chunk.freed.empty()) {
        block.pixels = chunk.base + size_t(chunk.freed.back()) * size;
        chunk.freed.pop_back();
    } else {
        block.pixels = chunk.base + size_t(chunk.fresh++) * size;
    }
    ++chunk.used;
    if (sizeClass.expected > 0) --sizeClass.expected;
    p.use.inUse += size;
    if (!chunk.hasRoom()) room.pop_back();
    return block;
}

void givePictureMemory(void* pixels, size_t bytes) {
    if (!pixels) return;
    Pool& p = pool();
    if (bytes >= kOwnMappingFrom) {
        const size_t mapped = roundUp(bytes, kPage);
        munmap(pixels, mapped);
        std::lock_guard lock(p.mutex);
        p.use.mapped -= mapped;
        p.use.inUse -= mapped;
        return;
    }
    // The block's pages go back to the system now (splitting its huge page): what is kept is what is
    // used, and the block reads as zeros when it is handed out again. Before it is listed as free, so
    // nobody draws in it meanwhile.
    madvise(pixels, blockSize(bytes), MADV_DONTNEED);
    const uintptr_t address = reinterpret_cast<uintptr_t>(pixels);
    std::lock_guard lock(p.mutex);
    const auto found = p.chunks.find(address / kHugePage * kHugePage);
    if (found == p.chunks.end()) return;
    Chunk& chunk = *found->second;
    std::vector<Chunk*>& room = p.classes[chunk.block].withRoom;
    const bool hadRoom = chunk.hasRoom();
    chunk.freed.push_back(uint32_t((address - reinterpret_cast<uintptr_t>(chunk.base)) / chunk.block));
    --chunk.used;
    p.use.inUse -= chunk.block;
    if (chunk.used == 0) {
        // A whole huge page unused: back to the system.
        if (hadRoom) room.erase(std::find(room.begin(), room.end(), &chunk));
        munmap(chunk.base, kHugePage);
        p.use.mapped -= kHugePage;
        p.chunks.erase(found);
        return;
    }
    if (!hadRoom) room.push_back(&chunk);
}

void expectPictures(size_t bytes, size_t count) {
    if (bytes >= kOwnMappingFrom) return;
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    SizeClass& sizeClass = p.classes[blockSize(bytes)];
    sizeClass.expected = std::max(sizeClass.expected, count);
}

PictureMemoryUse pictureMemoryUse() {
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    return p.use;
}

} // namespace quelm
