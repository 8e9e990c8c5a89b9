#include "platform/FileContents.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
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
