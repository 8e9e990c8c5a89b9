#include "platform/FileContents.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>

using namespace quelm;

namespace {

// Bytes that differ at every position, so that a block read twice or skipped shows.
QByteArray patterned(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) bytes[i] = char((i * 131 + i / 4096) & 0xFF);
    return bytes;
}

// The bytes are the file's, and the spare bytes after them read as zeros.
void expectContents(const FileContents& contents, const QByteArray& expected) {
    EXPECT_EQ(contents.size(), expected.size());
    EXPECT_TRUE(contents.bytes() == expected);
    const char* spare = contents.data() + contents.size();
    EXPECT_TRUE(std::all_of(spare, spare + FileContents::kSpareBytes, [](char c) { return c == 0; }));
}

} // namespace

TEST(FileContentsTest, ReadsEveryByteWhateverTheSize) {
    test::TempHome home;
    for (const qsizetype size : {qsizetype(0), qsizetype(5), qsizetype(4096), qsizetype(10 * 1024 * 1024 + 12345)}) {
        SCOPED_TRACE(size);
        const QByteArray expected = patterned(size);
        const QString path = test::writeFile(home(QStringLiteral("f%1.bin").arg(size)), expected);
        QString error;
        std::optional<FileContents> contents = FileContents::read(path, &error);
        ASSERT_TRUE(contents) << error.toStdString();
        expectContents(*contents, expected);
        // Moved, the bytes stay valid.
        const FileContents moved = std::move(*contents);
        expectContents(moved, expected);
        expectContents(FileContents::copyOf(expected), expected);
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

// With a longest length, a file is read whole up to it and no further: a longer file, or a link to a
// device that never ends, gives nothing and the reason.
TEST(FileContentsTest, AFileLongerThanTheLimitIsNotReadWhole) {
    test::TempHome home;
    const qint64 limit = 64 * 1024;
    for (const qsizetype size : {qsizetype(0), qsizetype(limit - 1), qsizetype(limit)}) {
        SCOPED_TRACE(size);
        const QByteArray expected = patterned(size);
        QString error;
        const std::optional<FileContents> contents =
            FileContents::read(test::writeFile(home(QStringLiteral("ok%1.bin").arg(size)), expected), &error, limit);
        ASSERT_TRUE(contents) << error.toStdString();
        expectContents(*contents, expected);
    }
    const QString endless = home(QStringLiteral("endless.json"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), endless));
    for (const QString& path : {test::writeFile(home(QStringLiteral("long.bin")), patterned(limit + 1)), endless}) {
        QString error;
        EXPECT_FALSE(FileContents::read(path, &error, limit)) << path.toStdString();
        EXPECT_EQ(error, QStringLiteral("the file is larger than 64 kB")) << path.toStdString();
    }
}
