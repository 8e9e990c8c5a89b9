#include "platform/Archive.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

// One entry of a test archive: a file with its bytes, a symbolic link or a hard link to a path.
struct Entry {
    QByteArray name;
    QByteArray data;
    enum Kind { file, symlink, hardlink } kind = file;
    QByteArray target;
};

Entry file(const QByteArray& name, const QByteArray& data) { return {name, data, Entry::file, {}}; }
Entry symLink(const QByteArray& name, const QByteArray& target) { return {name, {}, Entry::symlink, target}; }
Entry hardLink(const QByteArray& name, const QByteArray& target) { return {name, {}, Entry::hardlink, target}; }

QString writeTar(const QString& path, const QList<Entry>& entries) {
    struct archive* a = archive_write_new();
    archive_write_set_format_pax_restricted(a);
    archive_write_open_filename(a, QFile::encodeName(path).constData());
    for (const Entry& entry : entries) {
        struct archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, entry.name.constData());
        archive_entry_set_perm(e, 0644);
        if (entry.kind == Entry::symlink) {
            archive_entry_set_filetype(e, AE_IFLNK);
            archive_entry_set_symlink(e, entry.target.constData());
        } else {
            archive_entry_set_filetype(e, AE_IFREG);
            if (entry.kind == Entry::hardlink) archive_entry_set_hardlink(e, entry.target.constData());
            archive_entry_set_size(e, entry.kind == Entry::hardlink ? 0 : entry.data.size());
        }
        archive_write_header(a, e);
        if (entry.kind == Entry::file) archive_write_data(a, entry.data.constData(), size_t(entry.data.size()));
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
    return path;
}

// Every link under `folder`, resolved, stays inside it.
void expectEveryLinkStaysInside(const QString& folder) {
    const QString root = QFileInfo(folder).canonicalFilePath();
    QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        if (!info.isSymLink()) continue;
        const QString resolved = info.canonicalFilePath();
        if (resolved.isEmpty()) continue; // dangling: leads nowhere
        EXPECT_TRUE(resolved == root || resolved.startsWith(root + QLatin1Char('/')))
            << info.fileName().toStdString() << " -> " << resolved.toStdString();
    }
}

} // namespace

using UnpackTest = test::HomeTest;

TEST_F(UnpackTest, RefusesPathsThatLeaveTheFolder) {
    const QString good =
        writeTar(home(QStringLiteral("good.tar")), {file("Quelm.app/Contents/Info.plist", "<plist/>")});
    EXPECT_EQ(unpackArchive(good, home(QStringLiteral("out"))), std::nullopt);
    EXPECT_EQ(test::readFile(home(QStringLiteral("out/Quelm.app/Contents/Info.plist"))), QByteArray("<plist/>"));

    for (const QByteArray& evil :
         {QByteArray("../escaped.txt"), QByteArray("a/../../escaped.txt"), QByteArray("/tmp/quelm-escaped.txt")}) {
        const QString tar = writeTar(home(QStringLiteral("evil.tar")), {file(evil, "gotcha")});
        const auto error = unpackArchive(tar, home(QStringLiteral("out2")));
        EXPECT_TRUE(error.has_value()) << evil.constData();
    }
    EXPECT_FALSE(QFile::exists(home(QStringLiteral("escaped.txt"))));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/quelm-escaped.txt")));

    test::writeFile(home(QStringLiteral("garbage.zip")), "this is no archive");
    EXPECT_TRUE(unpackArchive(home(QStringLiteral("garbage.zip")), home(QStringLiteral("out3"))).has_value());
}

TEST_F(UnpackTest, LinksThatChainTheirWayOutAreRefused) {
    struct Case {
        const char* what;
        QList<Entry> entries;
    };
    const Case cases[] = {
        {"a link through a link to the folder itself",
         {symLink("d", "."), symLink("c", "d/.."), symLink("e", "c/secret")}},
        {"a link climbing through a link into a sub-folder",
         {file("sub/keep.txt", "k"), symLink("sub/up", ".."), symLink("out", "sub/up/..")}},
        {"a file written under a link", {symLink("d", "."), file("d/file.txt", "x")}},
        {"a hard link to a link", {file("a/keep.txt", "k"), symLink("a/l", ".."), hardLink("m", "a/l")}},
        {"a link leaving the folder at once", {symLink("x", "../outside")}},
    };
    for (const Case& c : cases) {
        const QString out = home(QStringLiteral("out-%1").arg(qHash(QString::fromLatin1(c.what))));
        const QString tar = writeTar(home(QStringLiteral("links.tar")), c.entries);
        EXPECT_TRUE(unpackArchive(tar, out).has_value()) << c.what;
        expectEveryLinkStaysInside(out);
    }

    // Links that stay inside, without passing through another link, are kept.
    const QString fine =
        writeTar(home(QStringLiteral("fine.tar")),
                 {file("lib/libx.so.1", "elf"), symLink("lib/libx.so", "libx.so.1"), symLink("top", "lib/libx.so.1")});
    ASSERT_EQ(unpackArchive(fine, home(QStringLiteral("fine"))), std::nullopt);
    EXPECT_EQ(test::readFile(home(QStringLiteral("fine/top"))), QByteArray("elf"));
    EXPECT_EQ(test::readFile(home(QStringLiteral("fine/lib/libx.so"))), QByteArray("elf"));
}

TEST_F(UnpackTest, UnpacksIntoAFolderReachedThroughALink) {
    // The home folder reached through a link, as on systems that keep it under /var/home.
    ASSERT_TRUE(QDir().mkpath(home(QStringLiteral("var/home/user"))));
    ASSERT_TRUE(QFile::link(home(QStringLiteral("var/home")), home(QStringLiteral("linked-home"))));
    const QString target = home(QStringLiteral("linked-home/user/Patches/fresh"));
    const QString tar = writeTar(home(QStringLiteral("patches.tar")), {file("patches/patch.yml", "Version: 1.2")});
    ASSERT_EQ(unpackArchive(tar, target), std::nullopt);
    EXPECT_EQ(test::readFile(target + QStringLiteral("/patches/patch.yml")), QByteArray("Version: 1.2"));
}
