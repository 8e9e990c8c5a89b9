/*
 * Answers, for an emulator id, how updates and DLC reach it and which help lines to show. It also
 * copies RPCS3 licence files through AddOnFiles, and reads PS4 titles and application names for
 * emulator lookup. The PARAM.SFO reader is bounded: the file size is checked against
 * maxParamSFOSize, at most titleEntryLimit entries are read, and u16 answers 0 outside the buffer.
 */
#include "emulators/AddOns.h"

#include "emulators/AddOnFiles.h"
#include "l10n/Localization.h"
#include "library/ParamSFO.h"
#include "library/TitleText.h"
#include "platform/Files.h"
#include "platform/TextFormat.h"

#include <QFile>
#include <QFileInfo>

namespace quelm::AddOns {

Mode mode(const QString& emulatorID) {
    const EmulatorDescriptor* emulator = Emulators::find(emulatorID);
    // An id missing from the emulator table falls back to included.
    return emulator ? emulator->addOns : Mode::included;
}

// A descriptor's own addOnSteps wins. Without one, nxnative gets its own line and every other id
// gets the generic line.
QStringList steps(const QString& emulatorID) {
    if (const EmulatorDescriptor* emulator = Emulators::find(emulatorID); emulator && emulator->addOnSteps)
        return emulator->addOnSteps();
    if (emulatorID == EmulatorID::nxnative)
        return {localized(
            QStringLiteral("Switch updates and DLC aren't handled yet: the game is built from its base version."))};
    return {localized(
        QStringLiteral("Games for this console have no separate updates or DLC: the game file is all you need."))};
}

QString rapFolder() {
    return Emulators::find(EmulatorID::rpcs3)->pathInFolder(QStringLiteral("dev_hdd0/home/00000001/exdata"));
}

std::optional<QString> copyRAP(const QString& rapPath) {
    const auto failed = [](const QString& why) { return format(localized(QStringLiteral("Copy failed: %@")), why); };
    const QString folder = rapFolder();
    QString error;
    if (!AddOnFiles::makeFolder(folder, &error)) return failed(error);
    const QString destination = folder + QLatin1Char('/') + QFileInfo(rapPath).fileName();
    // Dropping the file that already is the installed one succeeds without copying it onto itself.
    if (AddOnFiles::isAlreadyInstalled(rapPath, destination)) return std::nullopt;
    // A .rap of the same name is replaced, and deleted only once the new copy is in place.
    if (!AddOnFiles::replaceWithCopy(rapPath, destination, AddOnFiles::OldCopy::remove, &error)) return failed(error);
    return std::nullopt;
}

} // namespace quelm::AddOns

namespace quelm::Emulators {

namespace {

constexpr quint32 titleEntryLimit = 200;

quint16 u16(qint64 offset, const QByteArray& bytes) {
    // Little-endian 16-bit read; an offset whose two bytes do not both lie in the buffer reads as
    // 0.
    if (offset < 0 || offset + 2 > bytes.size()) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + offset;
    return quint16(p[0] | (quint16(p[1]) << 8));
}

std::optional<QString> titleIn(const QString& sfoPath) {
    QFile file(sfoPath);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxParamSFOSize) return std::nullopt;
    const QByteArray bytes = file.readAll();
    // The file must start with the four bytes of "\0PSF", the leading zero byte included, and be
    // longer than the 20-byte header.
    if (bytes.size() < 21 || !bytes.startsWith(QByteArrayLiteral("\0PSF"))) return std::nullopt;
    const qint64 keyTable = sfoUInt32(8, bytes);
    const qint64 dataTable = sfoUInt32(12, bytes);
    // The header gives the key table at offset 8, the data table at 12 and the entry count at 16.
    // The count is clamped to titleEntryLimit.
    const quint32 count = std::min(sfoUInt32(16, bytes), titleEntryLimit);
    for (quint32 i = 0; i < count; ++i) {
        // Each entry takes 16 bytes after the header. Its 16-bit key offset is at +0, its data
        // length at +4 and its data offset at +12, both offsets relative to their tables.
        const qint64 base = 20 + 16 * qint64(i);
        const std::optional<QString> key = sfoText(keyTable + u16(base, bytes), 512, bytes);
        if (key != QStringLiteral("TITLE")) continue;
        // A zero length is raised to 1.
        const qint64 length = std::max<qint64>(1, sfoUInt32(base + 4, bytes));
        const std::optional<QString> value = sfoText(dataTable + sfoUInt32(base + 12, bytes), length, bytes);
        // The first TITLE entry decides: an unreadable or empty value ends the search with
        // nothing, and later entries are not tried.
        if (!value || value->isEmpty()) return std::nullopt;
        QString title = *value;
        // Line feeds become spaces before trimming, so " A\nB " gives "A B".
        title.replace(QLatin1Char('\n'), QLatin1Char(' '));
        qsizetype start = 0, end = title.size();
        const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
        while (start < end && blank(title[start])) ++start;
        while (end > start && blank(title[end - 1])) --end;
        return title.mid(start, end - start);
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> ps4Title(const QString& path) {
    // A trailing slash marks a folder even when it does not exist. Example: "/g/Game/eboot.bin" is
    // looked up in "/g/Game/sce_sys", then "/g/sce_sys", then "/sce_sys".
    const bool folder = path.endsWith(QLatin1Char('/')) || QFileInfo(path).isDir();
    QString dir = folder ? QFileInfo(path).absoluteFilePath() : QFileInfo(path).absolutePath();
    for (int level = 0; level < 3; ++level) {
        if (const auto title = titleIn(dir + QStringLiteral("/sce_sys/param.sfo"))) return title;
        const QString parent = QFileInfo(dir).absolutePath();
        // At the root the parent is the folder itself, so the walk stops early.
        if (parent == dir) break;
        dir = parent;
    }
    return std::nullopt;
}

bool matchesAppFile(const QString& appFilePath, const QStringList& appNames) {
    const QFileInfo info(appFilePath);
    QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // dot > 0 keeps whole a name that only begins with a dot; "RPCS3.app" becomes "RPCS3".
    if (dot > 0) name.truncate(dot);
    const QString key = searchKey(name);
    for (const QString& appName : appNames) {
        const QString folded = searchKey(appName);
        // An empty folded name is skipped, since every key starts with it.
        if (!folded.isEmpty() && key.startsWith(folded)) return true;
    }
    return false;
}

bool matchesAppFile(const QString& appFilePath, const EmulatorDescriptor& emulator) {
    return matchesAppFile(appFilePath, emulator.appNames);
}

} // namespace quelm::Emulators
