#include "platform/FileContents.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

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
