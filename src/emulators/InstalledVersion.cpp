/*
 * Finds the version of an emulator installed at a path, choosing the source by the kind of
 * install: a bundle's metadata, the version of the Debian package that owns the program, a
 * Flatpak's AppStream metadata, or an AppImage's file name with a fallback to the recorded ShadPS4
 * version. Package questions go through PackageManager::shared, which gives a test replacement
 * when one is set and otherwise a single Dpkg object. That object keeps one answer per path, under
 * a mutex, keyed by a stamp of the file and of dpkg's status file. Each dpkg-query run is bounded
 * by kPackageQueryWaitMs, and any failure becomes no answer.
 */
#include "emulators/InstalledVersion.h"

#include "emulators/EmulatorDescriptor.h"
#include "emulators/ShadPS4Install.h"
#include "platform/AppBundle.h"
#include "platform/ProgramFolders.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace quelm::Emulators {

namespace {

// How long one question to dpkg-query may take before its answer counts as none.
constexpr int kPackageQueryWaitMs = 5000;

// The standard output of a short command, none when it cannot start, runs too long or fails.
std::optional<QByteArray> commandOutput(const QString& program, const QStringList& arguments) {
    QProcess process;
    // Error output is discarded, so only standard output is parsed.
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted()) return std::nullopt;
    // The child sees end of input at once instead of waiting on a stdin that nobody writes.
    process.closeWriteChannel();
    if (!process.waitForFinished(kPackageQueryWaitMs)) {
        // After a kill the process is waited for, so it has ended before the QProcess goes out of
        // scope.
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    // A non-zero exit, such as dpkg-query -S on a file no package owns, counts as no answer, just
    // like a crash.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return std::nullopt;
    return process.readAllStandardOutput();
}

// Debian's package database, asked through dpkg-query. Asking which package holds a file reads every
// package's file list (about a second on a loaded machine), and the problem-report sheet asks again
// whenever it shows its details: an answer is kept while the file and the package database are
// unchanged.
class Dpkg final : public PackageManager {
public:
    std::optional<QString> versionOfOwner(const QString& path) override {
        const QFileInfo file(path);
        // The stamp changes when the file is replaced or resized, or when any package is installed
        // or removed, because dpkg's status file is then rewritten.
        const Stamp stamp{file.lastModified(), file.size(),
                          QFileInfo(QStringLiteral("/var/lib/dpkg/status")).lastModified()};
        {
            const QMutexLocker lock(&mutex_);
            // A kept answer is used only when the whole stamp matches; "no package" answers are
            // kept too, so unowned files are not asked about again.
            if (const auto kept = answers_.constFind(path); kept != answers_.cend() && kept->first == stamp)
                return kept->second;
        }
        // dpkg-query runs outside the lock, so other paths are not held up; two callers asking
        // about the same path at once may both run it, and the later insert stands.
        std::optional<QString> version = ask(path);
        const QMutexLocker lock(&mutex_);
        answers_.insert(path, {stamp, version});
        return version;
    }

private:
    struct Stamp {
        QDateTime modified;
        qint64 size = 0;
        QDateTime database;
        bool operator==(const Stamp&) const = default;
    };

    static std::optional<QString> ask(const QString& path) {
        const std::optional<QString> dpkg = ProgramFolders::findProgram(QStringLiteral("dpkg-query"));
        if (!dpkg) return std::nullopt;
        // The file as given, then where its links lead: a package may own either.
        QStringList paths{QFileInfo(path).absoluteFilePath()};
        const QString canonical = QFileInfo(path).canonicalFilePath();
        // The canonical path is empty when the file does not exist. It is added only when it
        // differs from the absolute path, so each candidate is asked about at most once.
        if (!canonical.isEmpty() && !paths.contains(canonical)) paths << canonical;
        for (const QString& candidate : paths) {
            // "dolphin-emu: /usr/games/dolphin-emu"; several packages are listed with commas.
            const std::optional<QByteArray> owners = commandOutput(*dpkg, {QStringLiteral("-S"), candidate});
            if (!owners) continue;
            // Only the first output line is read. The text before ": " is split at commas and the
            // first name is kept, so "a, b: /x" gives "a". A line that begins with ": " is
            // skipped.
            const QString line = QString::fromUtf8(*owners).section(QLatin1Char('\n'), 0, 0);
            const qsizetype colon = line.indexOf(QStringLiteral(": "));
            if (colon <= 0) continue;
            const QString package = line.left(colon).section(QLatin1Char(','), 0, 0).trimmed();
            // A name that begins with '-' is not passed on, so it cannot be taken as an option of
            // the -W call.
            if (package.isEmpty() || package.startsWith(QLatin1Char('-'))) continue;
            const std::optional<QByteArray> version =
                commandOutput(*dpkg, {QStringLiteral("-W"), QStringLiteral("-f=${Version}"), package});
            if (!version) continue;
            const QString text = QString::fromUtf8(*version).trimmed();
            if (!text.isEmpty()) return text;
        }
        return std::nullopt;
    }

    QMutex mutex_;
    QHash<QString, std::pair<Stamp, std::optional<QString>>> answers_;
};

// A Debian version without its epoch ("1:2.0-3" gives 2.0-3).
QString withoutEpoch(const QString& version) {
    // Only a leading run of digits followed by a colon is removed; "2.0:1" is left as it is.
    static const QRegularExpression epoch(QStringLiteral("^\\d+:"));
    return QString(version).remove(epoch);
}

std::optional<QString> flatpakVersion(const EmulatorInstall& install) {
    // The three metadata names are tried in order, and the first file that opens and lists a
    // version wins; at most 4 MiB of each file is read.
    const QString share = install.path + QStringLiteral("/current/active/files/share/");
    for (const QString& file : {QStringLiteral("metainfo/") + install.flatpakID + QStringLiteral(".metainfo.xml"),
                                QStringLiteral("metainfo/") + install.flatpakID + QStringLiteral(".appdata.xml"),
                                QStringLiteral("appdata/") + install.flatpakID + QStringLiteral(".appdata.xml")}) {
        QFile metadata(share + file);
        if (!metadata.open(QIODevice::ReadOnly)) continue;
        if (std::optional<QString> version = versionInAppStream(metadata.read(4 * 1024 * 1024))) return version;
    }
    return std::nullopt;
}

} // namespace

PackageManager& PackageManager::shared() {
    // A test replacement, when set, takes precedence; otherwise a single function-local Dpkg is
    // built on the first call, so every caller shares its kept answers.
    if (PackageManager* p = replacement.get()) return *p;
    static Dpkg dpkg;
    return dpkg;
}

std::optional<QString> versionInAppImageName(const QString& fileName) {
    // The dotted pattern is tried before the digits pattern. For "Emu-v1.17.1-x86_64.AppImage" the
    // stem is "Emu-v1.17.1-x86_64", and the dotted pattern captures 1.17.1. The "_64" never
    // matches, because it has no dot and only two digits.
    static const QRegularExpression dotted(QStringLiteral("(?:^|[-_ ])[vV]?(\\d+(?:\\.\\d+)+)(?=[-_ .+]|$)"));
    static const QRegularExpression digits(QStringLiteral("(?:^|[-_ ])[vV]?(\\d{3,})(?=[-_ .+]|$)"));
    QString stem = fileName;
    // 9 is the length of ".AppImage".
    if (stem.endsWith(QLatin1String(".AppImage"), Qt::CaseInsensitive)) stem.chop(9);
    for (const QRegularExpression* pattern : {&dotted, &digits})
        if (const QRegularExpressionMatch match = pattern->match(stem); match.hasMatch()) return match.captured(1);
    return std::nullopt;
}

std::optional<QString> versionInAppStream(const QByteArray& xml) {
    QXmlStreamReader reader(xml);
    bool inReleases = false;
    // If the XML is malformed, the reader reports atEnd at the error, so the loop ends with no
    // version unless one was already found.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("releases")) inReleases = true;
        if (reader.isEndElement() && reader.name() == QLatin1String("releases")) inReleases = false;
        // A release counts only inside a releases element. The first one with a non-empty version
        // attribute is returned, and empty ones are passed over.
        if (inReleases && reader.isStartElement() && reader.name() == QLatin1String("release")) {
            const QString version = reader.attributes().value(QLatin1String("version")).toString().trimmed();
            if (!version.isEmpty()) return version;
        }
    }
    return std::nullopt;
}

std::optional<QString> installedVersionOf(const QString& appPath) {
    const EmulatorInstall install = EmulatorInstall::fromPath(appPath);
    switch (install.kind) {
    case InstallKind::bundle:
        if (const std::optional<AppBundleInfo> bundle = AppBundle::read(appPath)) return bundle->shortVersion;
        return std::nullopt;
    case InstallKind::program:
        if (const std::optional<QString> version = PackageManager::shared().versionOfOwner(appPath))
            return withoutEpoch(*version);
        return std::nullopt;
    case InstallKind::flatpak: return flatpakVersion(install);
    case InstallKind::appImage:
        if (std::optional<QString> version = versionInAppImageName(QFileInfo(appPath).fileName())) return version;
        // A file name with no version falls back to ShadPS4's recorded version.
        return ShadPS4::installedVersion(appPath);
    }
    // Reached only for a kind value the switch does not list.
    return std::nullopt;
}

} // namespace quelm::Emulators
