// The placement log: its line form, appending, and writers at the same time.
#include "guide/PlacementLog.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtConcurrent>
#include <sys/stat.h>

using namespace quelm;

namespace {

class PlacementLogTest : public test::HomeTest {};

// The same 13:04:05 is written in three locales: en_US gives a 12-hour time with a space before
// PM, while fr_FR and de_DE give 24-hour times. In each case two spaces separate the time from the
// message.
TEST_F(PlacementLogTest, LineFormInTheInterfaceLocale) {
    const QTime t(13, 4, 5);
    struct Case {
        const char* locale;
        QString line;
    } cases[] = {
        {"en_US", QStringLiteral("1:04:05\u202fPM  start Emu pid 42\n")},
        {"fr_FR", QStringLiteral("13:04:05  start Emu pid 42\n")},
        {"de_DE", QStringLiteral("13:04:05  start Emu pid 42\n")},
    };
    for (const Case& c : cases) {
        QString line = placementLogLine(QStringLiteral("start Emu pid 42"), t, QLocale(QString::fromLatin1(c.locale)));
        // Every single space turns into U+202F, then each doubled U+202F turns back into two
        // spaces. Both sides are treated alike, so the check holds whether the locale puts a plain
        // or a narrow space before PM, and the two-space separator still counts.
        line.replace(QLatin1Char(' '), QChar(0x202f)).replace(QStringLiteral("\u202f\u202f"), QStringLiteral("  "));
        QString expected = c.line;
        expected.replace(QLatin1Char(' '), QChar(0x202f)).replace(QStringLiteral("\u202f\u202f"), QStringLiteral("  "));
        EXPECT_EQ(line, expected) << c.locale;
    }
    // No date and no time zone.
    const QString text = placementTimeText(t, QLocale(QStringLiteral("en_GB")));
    // en_GB gives only the 24-hour clock time.
    EXPECT_EQ(text, QStringLiteral("13:04:05"));
}

TEST_F(PlacementLogTest, FirstWriteCreatesTheFileThenLinesAreAppended) {
    const QString path = home(QStringLiteral("Library/Logs/Quelm-placement.log"));
    EXPECT_EQ(placementLogPath(), path);
    EXPECT_FALSE(QFileInfo::exists(path));
    placementLog(QStringLiteral("first"));
    ASSERT_TRUE(QFileInfo::exists(path));
    // The mode is checked right after the first write: owner read and write only (0600).
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The inode is kept so that the second write can be shown to append to the same file rather
    // than write a new file in its place.
    const auto inode = info.st_ino;

    placementLog(QStringLiteral("second"));
    const QStringList lines = QString::fromUtf8(test::readFile(path)).split(QLatin1Char('\n'));
    // The final line feed leaves an empty third piece, because this split keeps empty parts.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("  first")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("  second")));
    EXPECT_EQ(lines[2], QString());
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_ino, inode); // the same file, never replaced
}

TEST_F(PlacementLogTest, ExistingContentIsNeverLost) {
    const QString path = home(QStringLiteral("Library/Logs/Quelm-placement.log"));
    // Older content with no final line feed must stay as it was at the start of the file.
    test::writeFile(path, QByteArray("earlier report\nwithout a final line feed"));
    placementLog(QStringLiteral("é ü 日本"));
    const QByteArray bytes = test::readFile(path);
    EXPECT_TRUE(bytes.startsWith("earlier report\nwithout a final line feed"));
    // Non-ASCII text is checked as UTF-8 bytes at the end of the file.
    EXPECT_TRUE(bytes.endsWith(QStringLiteral("  é ü 日本\n").toUtf8()));
}

TEST_F(PlacementLogTest, ConcurrentWritersEachLandWhole) {
    // 8 writers × 150 lines = 1200 lines, each carrying 40 x's so that a torn write would show.
    const int writers = 8, perWriter = 150;
    QList<QFuture<void>> futures;
    for (int w = 0; w < writers; ++w)
        futures.append(QtConcurrent::run([w] {
            for (int i = 0; i < perWriter; ++i)
                placementLog(QStringLiteral("writer %1 line %2 %3").arg(w).arg(i).arg(QString(40, QLatin1Char('x'))));
        }));
    for (auto& f : futures) f.waitForFinished();

    const QStringList lines =
        QString::fromUtf8(test::readFile(placementLogPath())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), writers * perWriter);
    // A whole line is a time that starts with no space, two spaces, then the full message. An
    // interleaved write breaks either this form or the count.
    static const QRegularExpression form(QStringLiteral("^\\S.*  writer (\\d) line (\\d+) x{40}$"));
    QSet<QString> seen;
    for (const QString& line : lines) {
        const auto m = form.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        // The key "writer/line" is unique per message, so 1200 distinct keys means no line was
        // lost or written twice.
        seen.insert(m.captured(1) + QLatin1Char('/') + m.captured(2));
    }
    EXPECT_EQ(seen.size(), writers * perWriter);
}

TEST_F(PlacementLogTest, FailuresAreSwallowed) {
    // "Library/Logs" is a file: nothing can be written, and nothing is thrown or reported.
    test::writeFile(home(QStringLiteral("Library/Logs")), QByteArray("not a folder"));
    placementLog(QStringLiteral("lost"));
    // The file standing in for the folder is left untouched.
    EXPECT_EQ(test::readFile(home(QStringLiteral("Library/Logs"))), QByteArray("not a folder"));
}

} // namespace
