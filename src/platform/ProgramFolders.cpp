/*
 * Finds installed programs and Flatpak applications by looking in a list of folders. The list
 * follows the search path, the games folders and two Flatpak installations, unless a test put
 * another list in place. askFlatpak instead runs the flatpak program found in those folders and
 * cuts the install folder out of its answer. Every lookup reads the folders anew through
 * current().
 */
#include "platform/ProgramFolders.h"

#include "platform/Files.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace quelm::ProgramFolders {

namespace {

// How long "flatpak info" may take before its answer counts as none.
constexpr int kFlatpakWaitMs = 10000;

// Rejects ids that would step out of "app/" ("/", ".", "..") and ids that flatpak could read as an
// option (a leading "-").
bool validApplicationID(const QString& id) {
    return !id.isEmpty() && !id.contains(QLatin1Char('/')) && !id.startsWith(QLatin1Char('-')) && id != u".." &&
           id != u".";
}

} // namespace

Folders systemFolders() {
    Folders f;
    // Relative and empty entries are skipped, and entries are compared after cleaning, so
    // "/usr/bin:/usr/bin/:bin" gives "/usr/bin" once.
    for (const QString& folder : qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(folder) && !f.programs.contains(QDir::cleanPath(folder)))
            f.programs << QDir::cleanPath(folder);
    for (const QString& games : {QStringLiteral("/usr/games"), QStringLiteral("/usr/local/games")})
        if (!f.programs.contains(games)) f.programs << games;
    f.flatpakInstallations = {Files::underHome(QStringLiteral(".local/share/flatpak")),
                              QStringLiteral("/var/lib/flatpak")};
    return f;
}

Folders current() {
    if (const Folders* standIn = Folders::replacement.get()) return *standIn;
    return systemFolders();
}

std::optional<QString> findProgram(const QString& name) {
    // A name with a slash would reach outside the program folders. Otherwise the first folder in
    // order that holds an executable file of that name wins, as with the search path.
    if (name.isEmpty() || name.contains(QLatin1Char('/'))) return std::nullopt;
    for (const QString& folder : current().programs) {
        const QFileInfo candidate(folder + QLatin1Char('/') + name);
        if (candidate.isFile() && candidate.isExecutable()) return candidate.absoluteFilePath();
    }
    return std::nullopt;
}

std::optional<QString> findFlatpak(const QString& applicationID) {
    if (!validApplicationID(applicationID)) return std::nullopt;
    for (const QString& installation : current().flatpakInstallations) {
        const QString folder = QDir::cleanPath(installation + QStringLiteral("/app/") + applicationID);
        if (QFileInfo(folder).isDir()) return folder;
    }
    return std::nullopt;
}

std::optional<QString> askFlatpak(const QString& applicationID) {
    if (!validApplicationID(applicationID)) return std::nullopt;
    const std::optional<QString> flatpak = findProgram(QStringLiteral("flatpak"));
    if (!flatpak) return std::nullopt;
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(*flatpak, {QStringLiteral("info"), QStringLiteral("--show-location"), applicationID});
    if (!process.waitForStarted()) return std::nullopt;
    // Closing its input keeps flatpak from waiting on it; on timeout the process is killed and
    // waited for before giving up.
    process.closeWriteChannel();
    if (!process.waitForFinished(kFlatpakWaitMs)) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return std::nullopt;
    // The deployed copy, "<installation>/app/<id>/<arch>/<branch>/<commit>": the install folder is the
    // part up to the id.
    const QString location =
        QDir::cleanPath(QString::fromUtf8(process.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0).trimmed());
    const QString marker = QStringLiteral("/app/") + applicationID;
    const qsizetype at = location.indexOf(marker + QLatin1Char('/'));
    // The id must be followed by "/" or end the path, so "org.example.Emu2" is never taken for
    // "org.example.Emu". For example, "/var/lib/flatpak/app/org.example.Emu/x86_64/stable/abc" is
    // cut after the id, giving "/var/lib/flatpak/app/org.example.Emu".
    const qsizetype end = at >= 0 ? at + marker.size() : (location.endsWith(marker) ? location.size() : -1);
    if (!QDir::isAbsolutePath(location) || end < 0) return std::nullopt;
    const QString folder = location.left(end);
    if (!QFileInfo(folder).isDir()) return std::nullopt;
    return folder;
}

} // namespace quelm::ProgramFolders
