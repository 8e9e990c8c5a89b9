#include "emulators/Bios.h"

#include "emulators/AddOnFiles.h"
#include "emulators/EmulatorLookup.h"
#include "l10n/Localization.h"
#include "platform/Files.h"
#include "platform/TextFormat.h"

#include <QDir>
#include <QFileInfo>

namespace quelm::Emulators {

namespace {

const QString checkMark = QStringLiteral("✓ ");

} // namespace

QString installBIOS(const QString& droppedPath, const BiosReq& requirement) {
    if (requirement.dest.kind == BiosDest::Kind::ps3Firmware) {
        const std::optional<QString> rpcs3 = lookup().appPath(QStringLiteral("rpcs3"));
        if (!rpcs3) return localized(QStringLiteral("Install RPCS3 first."));
        addonfiles::openApplicationWithArguments(*rpcs3, {QStringLiteral("--installfw"), QFileInfo(droppedPath).absoluteFilePath()});
        return checkMark + localized(QStringLiteral("RPCS3 is installing the firmware… follow its window."));
    }

    const auto failed = [](const QString& why) { return format(localized(QStringLiteral("Could not copy the BIOS: %@")), why); };
    const QString folder = files::underHome(requirement.dest.path);
    QString error;
    if (!addonfiles::makeFolder(folder, &error)) return failed(error);
    const QString name = QFileInfo(droppedPath).fileName();
    const QString destination = folder + QLatin1Char('/') + name;
    if (addonfiles::isAlreadyInstalled(droppedPath, destination)) return checkMark + localized(QStringLiteral("Installed"));
    if (!addonfiles::replaceWithCopy(droppedPath, destination, addonfiles::OldCopy::remove, &error)) return failed(error);
    return checkMark + format(localized(QStringLiteral("%@ copied to %@")), name, requirement.dest.path);
}

bool isBiosInstalled(const BiosReq& requirement) {
    if (requirement.dest.kind == BiosDest::Kind::ps3Firmware)
        return files::exists(files::underHome(QString::fromLatin1(ps3FirmwareFolder)));
    const QDir folder(files::underHome(requirement.dest.path));
    if (!folder.exists()) return false;
    const QStringList entries = folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& e : entries)
        if (!e.startsWith(QLatin1Char('.'))) return true;
    return false;
}

} // namespace quelm::Emulators
