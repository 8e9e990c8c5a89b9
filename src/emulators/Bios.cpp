/*
 * Lists a console's installed emulators and places BIOS and firmware for them. The PS3 firmware
 * goes through RPCS3's own installer. Every other BIOS file is copied with AddOnFiles into the
 * folder biosFolder works out. Results come back as translated text, with checkMark in front on
 * success.
 */
#include "emulators/Bios.h"

#include "emulators/AddOnFiles.h"
#include "emulators/RetroArch.h"
#include "l10n/Localization.h"
#include "platform/Files.h"
#include "platform/TextFormat.h"
#include "platform/Workspace.h"

#include <QDir>
#include <QFileInfo>

namespace quelm::Emulators {

namespace {

const QString checkMark = QStringLiteral("✓ ");

} // namespace

QList<InstalledEmulator> installedEmulators(const Console& console) {
    QList<InstalledEmulator> out;
    for (const QString& id : console.emulators) {
        // Ids without a descriptor or a found application are left out; the order follows
        // console.emulators.
        const EmulatorDescriptor* row = find(id);
        if (!row) continue;
        if (const std::optional<QString> app = appPath(*row)) out.append({*row, *app});
    }
    return out;
}

QString ps3FirmwareFolder() { return find(EmulatorID::rpcs3)->pathInFolder(QStringLiteral("dev_flash/vsh")); }

QString biosFolder(const BiosDest& destination) {
    // A folder inside an emulator's folder is that folder of the emulator's install.
    for (const EmulatorDescriptor& emulator : all())
        for (const QString& name : emulator.folders) {
            // Matches an emulator folder name itself or a path under it. Example: folder "Emu"
            // with destination "Emu/bios" gives pathInFolder("bios"), and a destination of just
            // "Emu" gives pathInFolder(""). The first match in all() wins.
            if (destination.path != name && !destination.path.startsWith(name + QLatin1Char('/'))) continue;
            // Where OpenEmu cannot be, RetroArch plays its consoles: their BIOS files go to its system folder.
            if (emulator.id == EmulatorID::openemu && !installableHere(emulator))
                return RetroArch::foundSettings().systemFolder;
            return emulator.pathInFolder(destination.path.mid(name.size() + 1));
        }
    // A destination under no emulator's folder is taken relative to the home folder.
    return Files::underHome(destination.path);
}

QString installBIOS(const QString& droppedPath, const BiosReq& requirement) {
    if (requirement.dest.kind == BiosDest::Kind::ps3Firmware) {
        const EmulatorDescriptor* row = find(EmulatorID::rpcs3);
        const std::optional<QString> rpcs3 = row ? appPath(*row) : std::nullopt;
        if (!rpcs3) return localized(QStringLiteral("Install RPCS3 first."));
        OpenConfiguration configuration;
        // RPCS3 starts as a new instance with the firmware's absolute path, and the answer returns
        // at once without waiting for it.
        configuration.arguments = {QStringLiteral("--installfw"), QFileInfo(droppedPath).absoluteFilePath()};
        configuration.createsNewInstance = true;
        openEmulator(row, EmulatorInstall::fromPath(*rpcs3), configuration, [](RunningApp) {});
        return checkMark + localized(QStringLiteral("RPCS3 is installing the firmware… follow its window."));
    }

    const auto failed = [](const QString& why) {
        return format(localized(QStringLiteral("Could not copy the BIOS: %@")), why);
    };
    const QString folder = biosFolder(requirement.dest);
    QString error;
    if (!AddOnFiles::makeFolder(folder, &error)) return failed(error);
    const QString name = QFileInfo(droppedPath).fileName();
    const QString destination = folder + QLatin1Char('/') + name;
    // Dropping the installed file itself counts as installed, with nothing copied.
    if (AddOnFiles::isAlreadyInstalled(droppedPath, destination))
        return checkMark + localized(QStringLiteral("Installed"));
    if (!AddOnFiles::replaceWithCopy(droppedPath, destination, AddOnFiles::OldCopy::remove, &error))
        return failed(error);
    return checkMark + format(localized(QStringLiteral("%@ copied to %@")), name, requirement.dest.path);
}

bool isBiosInstalled(const BiosReq& requirement) {
    // For the firmware, only the existence of RPCS3's dev_flash/vsh folder is checked.
    if (requirement.dest.kind == BiosDest::Kind::ps3Firmware) return Files::exists(ps3FirmwareFolder());
    const QDir folder(biosFolder(requirement.dest));
    if (!folder.exists()) return false;
    // QDir::System also lists special files. Names starting with a dot are then skipped, so a
    // folder holding only hidden entries counts as not installed.
    const QStringList entries = folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& e : entries)
        if (!e.startsWith(QLatin1Char('.'))) return true;
    return false;
}

} // namespace quelm::Emulators
