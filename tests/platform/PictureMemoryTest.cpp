#include "platform/PictureMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace quelm;

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

uintptr_t hugePageOf(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer) / kHugePage; }

bool allZero(const void* pixels, size_t bytes) {
    const auto* first = static_cast<const unsigned char*>(pixels);
    return std::all_of(first, first + bytes, [](unsigned char byte) { return byte == 0; });
}

} // namespace

// Pictures of one size share a run of pages, a freed block is the next one handed out (its pages given back
// meanwhile: it reads as zeros again), and a page nobody uses goes back at once.
TEST(PictureMemoryTest, BlocksOfOneSizeShareAPageAndComeBackToTheSystemWhenAllAreFree) {
    const PictureMemoryUse before = pictureMemoryUse();
    const size_t tile = 232 * 332 * 4;
    expectPictures(tile, 2);
    const PictureBlock first = takePictureMemory(tile);
    const PictureBlock second = takePictureMemory(tile);
    ASSERT_NE(first.pixels, nullptr);
    ASSERT_NE(second.pixels, nullptr);
    EXPECT_TRUE(allZero(first.pixels, tile));
    EXPECT_EQ(hugePageOf(first.pixels), hugePageOf(second.pixels));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first.pixels) % 64, 0u);
    EXPECT_GE(std::abs(static_cast<const char*>(second.pixels) - static_cast<const char*>(first.pixels)),
              std::ptrdiff_t(tile));
    EXPECT_EQ(pictureMemoryUse().mapped - before.mapped, kHugePage);

    std::memset(first.pixels, 0xab, tile);
    givePictureMemory(first.pixels, tile);
    const PictureBlock again = takePictureMemory(tile);
    EXPECT_EQ(again.pixels, first.pixels);
    EXPECT_TRUE(allZero(again.pixels, tile));

    givePictureMemory(again.pixels, tile);
    givePictureMemory(second.pixels, tile);
    EXPECT_EQ(pictureMemoryUse().mapped, before.mapped);
    EXPECT_EQ(pictureMemoryUse().inUse, before.inUse);
}

// A page full of blocks leads to a second page; sizes a little apart share a size class; a picture past
// half a huge page (a full-screen backdrop) has its own mapping, given back with it.
TEST(PictureMemoryTest, FullPagesLargePicturesAndNearSizes) {
    const PictureMemoryUse before = pictureMemoryUse();
    const size_t size = 300 * 1024;
    std::vector<PictureBlock> blocks;
    for (int i = 0; i < 8; ++i) blocks.push_back(takePictureMemory(size - size_t(i) * 1024));
    for (const PictureBlock& block : blocks) {
        ASSERT_NE(block.pixels, nullptr);
        std::memset(block.pixels, 0x11, block.bytes);
    }
    EXPECT_EQ(pictureMemoryUse().mapped - before.mapped, 2 * kHugePage);

    const size_t screen = size_t(1920) * 1080 * 4;
    const PictureBlock backdrop = takePictureMemory(screen);
    ASSERT_NE(backdrop.pixels, nullptr);
    EXPECT_TRUE(allZero(backdrop.pixels, screen));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(backdrop.pixels) % kHugePage, 0u);
    std::memset(backdrop.pixels, 0x22, screen);
    givePictureMemory(backdrop.pixels, screen);

    for (const PictureBlock& block : blocks) givePictureMemory(block.pixels, block.bytes);
    EXPECT_EQ(pictureMemoryUse().mapped, before.mapped);
}

// Covers are scaled on worker threads while the main thread draws tiles: blocks taken and given from
// several threads at once all come back.
TEST(PictureMemoryTest, ThreadsTakeAndGiveAtOnce) {
    const PictureMemoryUse before = pictureMemoryUse();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            std::vector<PictureBlock> held;
            for (int i = 0; i < 200; ++i) {
                const size_t bytes = size_t(64 + 32 * ((i + t) % 5)) * 1024;
                held.push_back(takePictureMemory(bytes));
                static_cast<unsigned char*>(held.back().pixels)[bytes - 1] = 1;
                if (i % 3 == 2) {
                    givePictureMemory(held.front().pixels, held.front().bytes);
                    held.erase(held.begin());
                }
            }
            for (const PictureBlock& block : held) givePictureMemory(block.pixels, block.bytes);
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(pictureMemoryUse().mapped, before.mapped);
    EXPECT_EQ(pictureMemoryUse().inUse, before.inUse);
}
