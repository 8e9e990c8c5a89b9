/*
 * Tests the placeholder formatter and the file helpers in Files: folder paths under the test home,
 * atomic replacement with a file mode, and error reporting. It also covers moving a file aside
 * without overwriting and strict path containment. Write failures are forced with
 * ScopedFileSizeLimit, which lowers the process's file size limit so a write fails with EFBIG, as
 * one on a full disk fails with ENOSPC.
 */
#include "platform/Files.h"
#include "platform/TextFormat.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace quelm;

TEST(TextFormatTest, FillsPlaceholdersInOnePass) {
    struct Case {
        const char* format;
        QList<FormatArg> args;
        const char* expected;
    };
    // The text substituted in one pass is not scanned again, so the arguments "A %@ B" and "%ld"
    // appear literally. %02ld of -3 gives -3, because sign and digit already fill the width, while
    // %03d pads to -03. A missing argument leaves nothing, and an unknown %q stays as written.
    const Case cases[] = {
        {"%@ added to your library.", {"Zelda"}, "Zelda added to your library."},
        {"%ld h %02ld min", {2, 5}, "2 h 05 min"},
        {"%ld h %02ld min", {12, 30}, "12 h 30 min"},
        {"%d%%", {50}, "50%"},
        {"%ld%%", {7}, "7%"},
        {"%@ of %@: thanks", {"A %@ B", "%ld"}, "A %@ B of %ld: thanks"},
        {"%02ld", {-3}, "-3"},
        {"%03d", {-3}, "-03"},
        {"%@ and %@", {"one"}, "one and "},
        {"100%", {}, "100%"},
        {"%.1f GB", {1.25}, "1.2 GB"},
        {"%q?", {}, "%q?"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatText(QString::fromUtf8(c.format), c.args), QString::fromUtf8(c.expected)) << c.format;
    EXPECT_EQ(format(QStringLiteral("Where is “%@” now?"), QStringLiteral("Ōkami")),
              QStringLiteral("Where is “Ōkami” now?"));
}

class FilesTest : public test::HomeTest {};

TEST_F(FilesTest, NamedFoldersFollowHome) {
    // Every named folder is derived from the home that HomeTest sets up.
    EXPECT_EQ(Files::homeFolder(), home.path());
    EXPECT_EQ(Files::supportFolder(), home(QStringLiteral("Library/Application Support/VuzedEza")));
    EXPECT_EQ(Files::logsFolder(), home(QStringLiteral("Library/Logs")));
    EXPECT_EQ(Files::picturesFolder(), home(QStringLiteral("Pictures")));
}

TEST_F(FilesTest, AtomicWriteReplacesWholeAndSetsMode) {
    const QString path = home(QStringLiteral("x/file.command"));
    Files::makeFolder(home(QStringLiteral("x")));
    // The second write replaces the first whole, and the 0755 mode is checked against the
    // permission bits only.
    ASSERT_TRUE(Files::atomicWrite(path, "one", nullptr, 0755));
    ASSERT_TRUE(Files::atomicWrite(path, "two", nullptr, 0755));
    EXPECT_EQ(test::readFile(path), QByteArray("two"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    QString error;
    // A missing parent folder is not created: the write fails and fills in the error.
    EXPECT_FALSE(Files::atomicWrite(home(QStringLiteral("missing/dir/f")), "x", &error));
    EXPECT_FALSE(error.isEmpty());
}

namespace {
// Files of this process may grow to `bytes` at most while it lives: a write past that fails with EFBIG,
// as one on a full disk fails with ENOSPC (the signal such a write sends is ignored meanwhile).
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &before_);
        // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of ending the
        // process.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered; the hard limit is kept so the destructor can restore the
        // old value.
        const rlimit limited{bytes, before_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~ScopedFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit before_{};
    void (*previousHandler_)(int) = SIG_DFL;
};
} // namespace

// A write that does not fit leaves the file as it was and says why, for a text that fits in one buffer
// as for a large one.
TEST_F(FilesTest, AWriteThatDoesNotFitKeepsTheOldFileAndSaysWhy) {
    const QString path = test::writeFile(home(QStringLiteral("library.json")), "the good library");
    // Both sizes exceed the 4096-byte limit: 8000 fits in one buffer, while 100000 needs several
    // writes.
    for (const qsizetype size : {qsizetype(8000), qsizetype(100000)}) {
        SCOPED_TRACE(size);
        QString error;
        int code = 0;
        bool written = true;
        {
            // Scoped to the braces, so the limit is lifted before the file is read back for the
            // checks.
            ScopedFileSizeLimit limit(4096);
            written = Files::atomicWrite(path, QByteArray(size, 'x'), &error, std::nullopt, &code);
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(code, EFBIG);
        EXPECT_EQ(error, QStringLiteral("File too large"));
        EXPECT_EQ(test::readFile(path), QByteArray("the good library"));
        // The failed write removes its temporary file, so library.json stays the only file.
        EXPECT_EQ(QDir(home(QString())).entryList(QDir::Files), QStringList{QStringLiteral("library.json")})
            << "no temporary file is left";
    }
    // The folder missing: its error number too.
    int code = 0;
    // Without an error text, the error number is still reported.
    EXPECT_FALSE(Files::atomicWrite(home(QStringLiteral("missing/dir/f")), "x", nullptr, std::nullopt, &code));
    EXPECT_EQ(code, ENOENT);
}

TEST_F(FilesTest, MoveAsideNeverReplaces) {
    const QString path = test::writeFile(home(QStringLiteral("library.json")), "broken");
    // Each move aside picks a new name. The second therefore keeps the first file instead of
    // replacing it.
    auto first = Files::moveAsideDated(path);
    ASSERT_TRUE(first.has_value());
    EXPECT_FALSE(QFileInfo::exists(path));
    test::writeFile(path, "broken again");
    auto second = Files::moveAsideDated(path);
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(*first, *second);
    EXPECT_EQ(test::readFile(*first), QByteArray("broken"));
    EXPECT_EQ(test::readFile(*second), QByteArray("broken again"));
}

TEST(PathsTest, InsideIsStrict) {
    EXPECT_TRUE(Files::isInside(QStringLiteral("/q/Games/a.iso"), QStringLiteral("/q")));
    EXPECT_TRUE(Files::isInside(QStringLiteral("/q/x/../Games/a.iso"), QStringLiteral("/q/")));
    // Containment is strict: a folder is not inside itself. Names are compared whole, so /quelm is
    // not inside /q. .. is resolved first, so /q/../a lies outside.
    EXPECT_FALSE(Files::isInside(QStringLiteral("/q"), QStringLiteral("/q")));
    EXPECT_FALSE(Files::isInside(QStringLiteral("/quelm/a"), QStringLiteral("/q")));
    EXPECT_FALSE(Files::isInside(QStringLiteral("/q/../a"), QStringLiteral("/q")));
    EXPECT_EQ(Files::standardized(QStringLiteral("/a/./b/../c//d")), QStringLiteral("/a/c/d"));
}
