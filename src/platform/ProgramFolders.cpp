#include "platform/ProgramFolders.h"

#include "platform/Files.h"

#include <QDir>
#include <QFileInfo>

namespace quelm::ProgramFolders {

namespace {

Folders systemFolders() {
    Folders f;
    for (const QString& folder : qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(folder) && !f.programs.contains(QDir::cleanPath(folder)))
            f.programs << QDir::cleanPath(folder);
    for (const QString& games : {QStringLiteral("/usr/games"), QStringLiteral("/usr/local/games")})
        if (!f.programs.contains(games)) f.programs << games;
    f.flatpakInstallations = {Files::underHome(QStringLiteral(".local/share/flatpak")),
                              QStringLiteral("/var/lib/flatpak")};
    return f;
}

std::optional<Folders>& replaced() {
    static std::optional<Folders> folders;
    return folders;
}

} // namespace

const Folders& current() {
    if (replaced()) return *replaced();
    // Read anew each time: the user's installation follows the home folder.
    static Folders folders;
    folders = systemFolders();
    return folders;
}

void set(Folders folders) { replaced() = std::move(folders); }

void reset() { replaced().reset(); }

std::optional<QString> findProgram(const QString& name) {
    if (name.isEmpty() || name.contains(QLatin1Char('/'))) return std::nullopt;
    for (const QString& folder : current().programs) {
        const QFileInfo candidate(folder + QLatin1Char('/') + name);
        if (candidate.isFile() && candidate.isExecutable()) return candidate.absoluteFilePath();
    }
    return std::nullopt;
}

std::optional<QString> findFlatpak(const QString& applicationID) {
    if (applicationID.isEmpty() || applicationID.contains(QLatin1Char('/'))) return std::nullopt;
    for (const QString& installation : current().flatpakInstallations) {
        const QString folder = QDir::cleanPath(installation + QStringLiteral("/app/") + applicationID);
        if (QFileInfo(folder).isDir()) return folder;
    }
    return std::nullopt;
}

} // namespace quelm::ProgramFolders
