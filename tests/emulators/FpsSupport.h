#pragma once

#include "Golden.h"
#include "emulators/FPSPatch.h"
#include "l10n/Localization.h"
#include "support/LocalServer.h"
#include "support/ScopedService.h"
#include "support/SfoBytes.h"
#include "support/TestSupport.h"
#include "support/fakes/FakeSystemLocale.h"

#include <QDateTime>
#include <QFile>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace quelm::test {

// Every patch service pointed at `base` (owner "community").
inline FPSPatch::Endpoints localEndpoints(const QUrl& base) {
    FPSPatch::Endpoints e;
    e.gitHubAPI = base;
    e.gitHubArchive = base;
    e.rpcs3Site = base;
    e.repositoryOwner = QStringLiteral("community");
    return e;
}

// A temporary home, English texts and every patch service pointed at a local server.
class PatchServiceTest : public HomeTest {
protected:
    FakeSystemLocale systemLocale; // prefers US English
    ScopedService<SystemLocale> systemLocaleInPlace{systemLocale};
    LocalServer server;
    FPSPatch::Endpoints endpoints = localEndpoints(QUrl(server.base()));
    ScopedService<FPSPatch::Endpoints> endpointsInPlace{endpoints};
    ClosedPort closed;
    QObject requester; // the context lookups and refreshes answer
};

// One entry of an archive built for a test.
struct ArchiveEntry {
    enum class Type { file, folder, symlink, hardlink };
    QByteArray path;
    QByteArray data; // file content, or the link target
    Type type = Type::file;
};

// Builds an archive in memory: zip (the format of the repository download) or ustar (for hard links).
inline QByteArray makeArchive(const QList<ArchiveEntry>& entries, bool zip = true) {
    QByteArray buffer(8 << 20, '\0');
    size_t used = 0;
    struct archive* a = archive_write_new();
    if (zip)
        archive_write_set_format_zip(a);
    else
        archive_write_set_format_ustar(a);
    archive_write_open_memory(a, buffer.data(), size_t(buffer.size()), &used);
    for (const ArchiveEntry& entry : entries) {
        struct archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, entry.path.constData());
        archive_entry_set_perm(e, 0644);
        switch (entry.type) {
        case ArchiveEntry::Type::file:
            archive_entry_set_filetype(e, AE_IFREG);
            archive_entry_set_size(e, entry.data.size());
            break;
        case ArchiveEntry::Type::folder:
            archive_entry_set_filetype(e, AE_IFDIR);
            archive_entry_set_perm(e, 0755);
            break;
        case ArchiveEntry::Type::symlink:
            archive_entry_set_filetype(e, AE_IFLNK);
            archive_entry_set_symlink(e, entry.data.constData());
            break;
        case ArchiveEntry::Type::hardlink:
            archive_entry_set_filetype(e, AE_IFREG);
            archive_entry_set_hardlink(e, entry.data.constData());
            archive_entry_set_size(e, 0);
            break;
        }
        archive_write_header(a, e);
        if (entry.type == ArchiveEntry::Type::file)
            archive_write_data(a, entry.data.constData(), size_t(entry.data.size()));
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
    buffer.resize(qsizetype(used));
    return buffer;
}

// A patch file of the repository.
inline QByteArray patchXml(const QStringList& serials, const QList<QList<std::pair<QString, QString>>>& patches) {
    QByteArray out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Patch>\n    <TitleID>\n";
    for (const QString& s : serials) out += "        <ID>" + s.toUtf8() + "</ID>\n";
    out += "    </TitleID>\n";
    for (const auto& attributes : patches) {
        out += "    <Metadata";
        for (const auto& [k, v] : attributes) out += " " + k.toUtf8() + "=\"" + v.toHtmlEscaped().toUtf8() + "\"";
        out += ">\n        <PatchList>\n            <Line Type=\"bytes\" Address=\"0x00a1b2c3\" Value=\"9090\"/>\n"
               "        </PatchList>\n    </Metadata>\n";
    }
    return out + "</Patch>\n";
}

// A PARAM.SFO with the given text entries.
inline QByteArray sfo(const QList<std::pair<QByteArray, QByteArray>>& entries) {
    QList<SfoItem> items;
    for (const auto& [k, v] : entries) items.append({k, v + QByteArray(1, '\0')});
    return sfoBytes(items);
}

// Writes a PS4 game folder "<root>/<name>" with its PARAM.SFO and eboot.bin; returns the folder.
inline QString writePS4Game(const QString& root, const QString& name, const QByteArray& serial,
                            const std::optional<QByteArray>& version = std::nullopt) {
    QList<std::pair<QByteArray, QByteArray>> entries{{"TITLE_ID", serial}, {"TITLE", "Bloodlines"}};
    if (version) entries.append({"APP_VER", *version});
    const QString folder = root + QLatin1Char('/') + name;
    writeFile(folder + QStringLiteral("/sce_sys/param.sfo"), sfo(entries));
    writeFile(folder + QStringLiteral("/eboot.bin"), "ELF");
    return folder;
}

// Sets a file's modification date to `days` days before now.
inline void ageFile(const QString& path, double days) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(qint64(-days * 86400)),
                                 QFileDevice::FileModificationTime));
}

} // namespace quelm::test
