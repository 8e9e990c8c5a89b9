/*
 * Exercises unpackArchive against archives built on the spot with libarchive, as tar (restricted
 * pax) or zip, from Entry values describing files, folders, symbolic links and hard links. Each
 * test writes an archive under the test's home folder, unpacks it into a fresh folder there, and
 * then checks the disk. Paths or chains of links that end outside the folder must give an error
 * and leave nothing outside. Links that stay inside are kept. Stored modes lose their set-id,
 * sticky and others' write bits, and a destination reached through a linked folder still unpacks.
 * Throughout, std::nullopt from unpackArchive means success and any value means an error.
 */
#include "platform/Archive.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace quelm;

namespace {

// One entry of a test archive: a file with its bytes (and mode), a folder, a symbolic link or a hard
// link to a path.
struct Entry {
    // Path stored exactly as given: relative, climbing with .., or absolute, since writeArchive
    // passes it on unchecked.
    QByteArray name;
    // Bytes written only for a file entry; folders, symlinks and hard links are written with no
    // body.
    QByteArray data;
    enum Kind { file, folder, symlink, hardlink } kind = file;
    // For a symlink, the text stored as its target; for a hard link, the archived path it names;
    // empty for files and folders.
    QByteArray target;
    // Octal permission bits handed to archive_entry_set_perm, set-id and sticky bits included, so
    // a test can store 04755 and see what survives.
    int mode = 0644;
};

// The helpers fill Entry in field order; the two link helpers leave mode at 0644, which
// writeArchive still sets on the header.
Entry file(const QByteArray& name, const QByteArray& data, int mode = 0644) {
    return {name, data, Entry::file, {}, mode};
}
Entry folder(const QByteArray& name, int mode = 0755) { return {name, {}, Entry::folder, {}, mode}; }
Entry symLink(const QByteArray& name, const QByteArray& target) { return {name, {}, Entry::symlink, target}; }
Entry hardLink(const QByteArray& name, const QByteArray& target) { return {name, {}, Entry::hardlink, target}; }

enum class Format { tar, zip };

// Writes `entries` in list order to `path` and returns `path`, so a call can sit directly inside
// unpackArchive; the order matters to the cases that make a link before the link it passes
// through.
QString writeArchive(const QString& path, const QList<Entry>& entries, Format format = Format::tar) {
    struct archive* a = archive_write_new();
    if (format == Format::zip)
        archive_write_set_format_zip(a);
    else
        archive_write_set_format_pax_restricted(a);
    // QFile::encodeName turns the Qt path into the local 8-bit form the C library expects.
    archive_write_open_filename(a, QFile::encodeName(path).constData());
    for (const Entry& entry : entries) {
        struct archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, entry.name.constData());
        // Permissions go in first; archive_entry_set_filetype below replaces only the type bits,
        // so both parts end up in the mode.
        archive_entry_set_perm(e, entry.mode);
        if (entry.kind == Entry::symlink) {
            archive_entry_set_filetype(e, AE_IFLNK);
            archive_entry_set_symlink(e, entry.target.constData());
        } else if (entry.kind == Entry::folder) {
            archive_entry_set_filetype(e, AE_IFDIR);
        } else {
            archive_entry_set_filetype(e, AE_IFREG);
            // A hard link is a regular-file header naming its target with size 0 and no data call,
            // so its content comes from the entry it names.
            if (entry.kind == Entry::hardlink) archive_entry_set_hardlink(e, entry.target.constData());
            archive_entry_set_size(e, entry.kind == Entry::hardlink ? 0 : entry.data.size());
        }
        // The header must precede archive_write_data, which then writes at most the size set
        // above.
        archive_write_header(a, e);
        if (entry.kind == Entry::file) archive_write_data(a, entry.data.constData(), size_t(entry.data.size()));
        archive_entry_free(e);
    }
    // Closing writes the format's trailing records (tar's end blocks, zip's central directory)
    // before the handle is freed.
    archive_write_close(a);
    archive_write_free(a);
    return path;
}

QString writeTar(const QString& path, const QList<Entry>& entries) { return writeArchive(path, entries); }

// Every link under `folder`, resolved, stays inside it.
void expectEveryLinkStaysInside(const QString& folder) {
    // Canonical, so a folder reached through links compares equal to the canonical paths of the
    // links inside it.
    const QString root = QFileInfo(folder).canonicalFilePath();
    QDir dir(folder);
    // Only the folder's direct entries are checked, not sub-folders; QDir::System is what makes
    // dangling symlinks show up in the listing.
    for (const QFileInfo& info : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        if (!info.isSymLink()) continue;
        const QString resolved = info.canonicalFilePath();
        if (resolved.isEmpty()) continue; // dangling: leads nowhere
        // Comparing against root plus '/' stops a sibling such as /h/out2/x from passing as inside
        // /h/out.
        EXPECT_TRUE(resolved == root || resolved.startsWith(root + QLatin1Char('/')))
            << info.fileName().toStdString() << " -> " << resolved.toStdString();
    }
}

} // namespace

using UnpackTest = test::HomeTest;

// A valid tar unpacks and its file lands at the same relative path; three names that climb out
// with .. or start at / each give an error; a file with no archive format also gives an error.
TEST_F(UnpackTest, RefusesPathsThatLeaveTheFolder) {
    const QString good =
        writeTar(home(QStringLiteral("good.tar")), {file("Quelm.app/Contents/Info.plist", "<plist/>")});
    EXPECT_EQ(unpackArchive(good, home(QStringLiteral("out"))), std::nullopt);
    EXPECT_EQ(test::readFile(home(QStringLiteral("out/Quelm.app/Contents/Info.plist"))), QByteArray("<plist/>"));

    for (const QByteArray& evil :
         {QByteArray("../escaped.txt"), QByteArray("a/../../escaped.txt"), QByteArray("/tmp/quelm-escaped.txt")}) {
        // evil.tar is rewritten each round and every round unpacks into out2; only the error is
        // checked, not what out2 holds.
        const QString tar = writeTar(home(QStringLiteral("evil.tar")), {file(evil, "gotcha")});
        const auto error = unpackArchive(tar, home(QStringLiteral("out2")));
        EXPECT_TRUE(error.has_value()) << evil.constData();
    }
    // Both ../escaped.txt and a/../../escaped.txt, taken from out2, would land at
    // home/escaped.txt.
    EXPECT_FALSE(QFile::exists(home(QStringLiteral("escaped.txt"))));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/quelm-escaped.txt")));

    // Plain text under a .zip name: the error has to come from the contents, not the extension.
    test::writeFile(home(QStringLiteral("garbage.zip")), "this is no archive");
    EXPECT_TRUE(unpackArchive(home(QStringLiteral("garbage.zip")), home(QStringLiteral("out3"))).has_value());
}

TEST_F(UnpackTest, LinksThatChainTheirWayOutAreRefused) {
    struct Case {
        const char* what;
        QList<Entry> entries;
    };
    // In the first case d points at the folder, so c, though its text d/.. looks like the folder,
    // resolves to its parent, and e = c/secret would reach a file beside the folder; no target
    // text on its own starts outside.
    const Case cases[] = {
        {"a link through a link to the folder itself",
         {symLink("d", "."), symLink("c", "d/.."), symLink("e", "c/secret")}},
        {"a link climbing through a link into a sub-folder",
         {file("sub/keep.txt", "k"), symLink("sub/up", ".."), symLink("out", "sub/up/..")}},
        {"a file written under a link", {symLink("d", "."), file("d/file.txt", "x")}},
        {"a hard link to a link", {file("a/keep.txt", "k"), symLink("a/l", ".."), hardLink("m", "a/l")}},
        {"a link leaving the folder at once", {symLink("x", "../outside")}},
        // A link made before the link it passes through.
        {"a link through a link made after it", {symLink("c", "d/.."), symLink("d", ".")}},
        {"a link through a link made after it in a folder",
         {symLink("x", "p/q/../.."), folder("p"), symLink("p/q", "..")}},
        {"a link through a link made after it, then more entries",
         {symLink("x", "p/q/../.."), folder("p"), symLink("p/q", ".."), file("later.txt", "l")}},
    };
    // Each case gets its own output folder, named from a hash of its description, so leftovers
    // from one case cannot decide another; the archive file itself is reused per format.
    for (const Format format : {Format::tar, Format::zip}) {
        for (const Case& c : cases) {
            // A zip holds no hard links.
            if (format == Format::zip && std::any_of(c.entries.begin(), c.entries.end(),
                                                     [](const Entry& e) { return e.kind == Entry::hardlink; }))
                continue;
            const char* kind = format == Format::zip ? "zip" : "tar";
            const QString out =
                home(QStringLiteral("out-%1-%2").arg(QLatin1String(kind)).arg(qHash(QString::fromLatin1(c.what))));
            const QString archive =
                writeArchive(home(QStringLiteral("links.%1").arg(QLatin1String(kind))), c.entries, format);
            // An error is required, and whatever was written before the refusal may still not hold
            // a link resolving outside.
            EXPECT_TRUE(unpackArchive(archive, out).has_value()) << c.what << " (" << kind << ")";
            expectEveryLinkStaysInside(out);
            // What was refused at the end is not left behind.
            EXPECT_FALSE(QFileInfo(out + QStringLiteral("/x")).isSymLink()) << c.what << " (" << kind << ")";
            EXPECT_FALSE(QFileInfo(out + QStringLiteral("/c")).isSymLink()) << c.what << " (" << kind << ")";
        }
    }

    // Links that stay inside, without passing through another link, are kept; one may end at another,
    // whichever comes first (a library's chain of names).
    const QString fine = writeTar(home(QStringLiteral("fine.tar")),
                                  {file("lib/libx.so.1.2", "elf"), symLink("lib/libx.so", "libx.so.1"),
                                   symLink("lib/libx.so.1", "libx.so.1.2"), symLink("top", "lib/libx.so.1.2")});
    // lib/libx.so names libx.so.1 before that link exists; the chain is accepted because every
    // step stays inside lib.
    ASSERT_EQ(unpackArchive(fine, home(QStringLiteral("fine"))), std::nullopt);
    // Reading through top and through lib/libx.so checks that the chains resolve to the file's
    // bytes, not only that the links exist.
    EXPECT_EQ(test::readFile(home(QStringLiteral("fine/top"))), QByteArray("elf"));
    EXPECT_EQ(test::readFile(home(QStringLiteral("fine/lib/libx.so"))), QByteArray("elf"));
}

// Modes stored in the archive come out without set-id or sticky bits and without others' write
// permission; the rest of the mode (an executable) stays.
TEST_F(UnpackTest, DropsSetIdBitsAndWritesByOthers) {
    // stored is the mode written into the archive, kept the mode expected on disk.
    struct Case {
        const char* name;
        int stored;
        int kept;
    };
    // Traces: 04755 minus setuid is 0755; 01777 minus sticky (01000) and others' write (0002) is
    // 0775; 0666 minus 0002 is 0664; 0644 and 0600 are untouched.
    const Case cases[] = {
        {"setuid", 04755, 0755},  {"setgid", 02755, 0755}, {"sticky", 01777, 0775},
        {"everyone", 0666, 0664}, {"plain", 0644, 0644},   {"private", 0600, 0600},
    };
    for (const Format format : {Format::tar, Format::zip}) {
        QList<Entry> entries;
        for (const Case& c : cases) entries << file(c.name, "x", c.stored);
        // Folders follow the same rule: 0777 and 01777 both end as 0775.
        entries << folder("shared", 0777) << folder("sticky-folder", 01777);
        // Each format unpacks into its own folder, its archive beside it as <folder>.archive, so
        // the zip round starts empty.
        const QString out = home(format == Format::zip ? QStringLiteral("modes-zip") : QStringLiteral("modes-tar"));
        const QString archive = writeArchive(out + QStringLiteral(".archive"), entries, format);
        ASSERT_EQ(unpackArchive(archive, out), std::nullopt);
        for (const Case& c : cases) {
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(out + u'/' + QLatin1String(c.name)).constData(), &st), 0) << c.name;
            // Masking with 07777 keeps the permission, set-id and sticky bits and drops the
            // file-type bits.
            EXPECT_EQ(st.st_mode & 07777, mode_t(c.kept)) << c.name;
        }
        for (const char* name : {"shared", "sticky-folder"}) {
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(out + u'/' + QLatin1String(name)).constData(), &st), 0) << name;
            EXPECT_EQ(st.st_mode & 07777, mode_t(0775)) << name;
        }
    }
}

TEST_F(UnpackTest, UnpacksIntoAFolderReachedThroughALink) {
    // The home folder reached through a link, as on systems that keep it under /var/home.
    ASSERT_TRUE(QDir().mkpath(home(QStringLiteral("var/home/user"))));
    // linked-home points at var/home, so the destination's text differs from its real path;
    // Patches/fresh does not exist yet and must be created through the link.
    ASSERT_TRUE(QFile::link(home(QStringLiteral("var/home")), home(QStringLiteral("linked-home"))));
    const QString target = home(QStringLiteral("linked-home/user/Patches/fresh"));
    const QString tar = writeTar(home(QStringLiteral("patches.tar")), {file("patches/patch.yml", "Version: 1.2")});
    ASSERT_EQ(unpackArchive(tar, target), std::nullopt);
    // The file is read back through the linked path, which shows the unpack went where the link
    // leads.
    EXPECT_EQ(test::readFile(target + QStringLiteral("/patches/patch.yml")), QByteArray("Version: 1.2"));
}
