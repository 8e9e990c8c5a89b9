#include "platform/FileContents.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

using namespace quelm;

namespace {

// Bytes that differ at every position, so that a page read twice or skipped shows.
QByteArray patterned(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) bytes[i] = char((i * 131 + i / 4096) & 0xFF);
    return bytes;
}

TEST(FileContentsTest, ReadsEveryByteWhateverTheSize) {
    test::TempHome home;
    // Empty, small, just under and at the size read into its own mapping, and well past it.
    for (const qsizetype size : {qsizetype(0), qsizetype(5), FileContents::kLargeFile - 1, FileContents::kLargeFile,
                                 FileContents::kLargeFile * 2 + 12345}) {
        const QByteArray expected = patterned(size);
        const QString path = test::writeFile(home(QStringLiteral("f%1.bin").arg(size)), expected);
        QString error;
        std::optional<FileContents> contents = FileContents::read(path, &error);
        ASSERT_TRUE(contents) << size << " " << error.toStdString();
        EXPECT_EQ(contents->size(), size);
        EXPECT_TRUE(contents->bytes() == expected) << size;
        // Moved, the bytes stay where they are and valid.
        FileContents moved = std::move(*contents);
        EXPECT_TRUE(moved.bytes() == expected) << size;
    }
}

TEST(FileContentsTest, AMissingFileOrAFolderGivesTheReason) {
    test::TempHome home;
    for (const QString& path : {home(QStringLiteral("nothing.json")), home.path()}) {
        QString error;
        EXPECT_FALSE(FileContents::read(path, &error)) << path.toStdString();
        EXPECT_FALSE(error.isEmpty()) << path.toStdString();
    }
}

} // namespace

TEST(FileContentsTest, PreparingMemoryForFillingKeepsWhatItHolds) {
    // Only a hint to the kernel: whatever the range (small, big, not aligned to anything), every byte
    // inside and around it keeps its value, and the memory stays writable.
    const size_t size = 24 * 1024 * 1024;
    std::vector<unsigned char> block(size);
    for (size_t i = 0; i < size; ++i) block[i] = static_cast<unsigned char>(i * 131 + 7);
    const struct {
        size_t offset;
        size_t length;
    } ranges[] = {{0, 0}, {1, 100}, {4095, 4098}, {3, 9 * 1024 * 1024 + 5}, {12345, size - 12345 - 17}};
    for (const auto& r : ranges) {
        prepareForFilling(block.data() + r.offset, r.length);
        size_t changed = 0;
        for (size_t i = 0; i < size; ++i) changed += block[i] != static_cast<unsigned char>(i * 131 + 7);
        EXPECT_EQ(changed, 0u) << r.offset << "+" << r.length;
    }
    prepareForFilling(nullptr, 100);
    std::fill(block.begin(), block.end(), 0xAB);
    EXPECT_EQ(std::count(block.begin(), block.end(), 0xAB), qsizetype(size));
}

TEST(FileContentsTest, AllocationsMadeInARoomAreOrdinaryAndKeepWhatTheyHold) {
    // Blocks made before, inside and after rooms of several sizes (none, smaller than a huge page, some
    // megabytes) keep their contents while rooms come and go, and are freed as usual in any order.
    std::vector<std::pair<unsigned char*, size_t>> blocks;
    std::mt19937 random(5);
    const auto make = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const size_t size = 16 + random() % 400;
            auto* b = static_cast<unsigned char*>(std::malloc(size));
            ASSERT_NE(b, nullptr);
            std::memset(b, int(blocks.size() % 251), size);
            blocks.emplace_back(b, size);
        }
    };
    const auto intact = [&] {
        size_t wrong = 0;
        for (size_t i = 0; i < blocks.size(); ++i)
            wrong += size_t(std::count_if(blocks[i].first, blocks[i].first + blocks[i].second,
                                          [&](unsigned char c) { return c != i % 251; }));
        return wrong;
    };
    make(1000);
    for (const size_t room : {size_t(0), size_t(100000), size_t(6) << 20, size_t(20) << 20}) {
        {
            const AllocationRoom r(room);
            EXPECT_LE(r.readyBytes(), room + (size_t(4) << 20)) << room;
            make(20000);
            EXPECT_EQ(intact(), 0u) << room;
        }
        make(1000);
        EXPECT_EQ(intact(), 0u) << room;
        // Every other block freed, the rest kept for the next room.
        std::vector<std::pair<unsigned char*, size_t>> kept;
        for (size_t i = 0; i < blocks.size(); ++i) {
            if (i % 2)
                std::free(blocks[i].first);
            else
                kept.push_back(blocks[i]);
        }
        blocks.clear();
        for (auto& [b, size] : kept) {
            std::memset(b, int(blocks.size() % 251), size);
            blocks.emplace_back(b, size);
        }
    }
    EXPECT_EQ(intact(), 0u);
    for (auto& [b, size] : blocks) std::free(b);
}
