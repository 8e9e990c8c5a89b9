/*
 * Builds the xemu descriptor and its setup check. Before a game starts, xemu.toml is read for the
 * boot ROM, flash ROM and hard disk paths. Any path that is unset or points at no file is named in
 * a localized message that says where to set it. The game goes in after "-dvd_path", and the
 * quality preset is written into the same xemu.toml.
 */
#include "emulators/descriptors/Descriptors.h"

#include "emulators/Emulators.h"
#include "l10n/Localization.h"
#include "platform/TextFormat.h"

#include <QFile>
#include <QFileInfo>

namespace quelm::Emulators::Descriptors {

namespace {

// xemu's settings, where it is told its machine files.
const QString settingsFile = QStringLiteral("xemu/xemu.toml");

// Until xemu is told its boot ROM, flash ROM and hard disk image (and they exist), it starts no game.
std::optional<QString> setupProblem() {
    QFile file(find(EmulatorID::xemu)->pathInFolder(settingsFile));
    // An unreadable or absent settings file is not reported as a problem, and the launch goes
    // ahead.
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // Its settings are a few kilobytes; no more than this is read of whatever the file is.
    const QString text = QString::fromUtf8(file.read(1024 * 1024));
    // The labels are kept in English and passed to localized() at each check.
    static const QList<std::pair<QString, QString>> settings = {
        {QStringLiteral("bootrom_path"), QStringLiteral("MCPX Boot ROM")},
        {QStringLiteral("flashrom_path"), QStringLiteral("Flash ROM (BIOS)")},
        {QStringLiteral("hdd_path"), QStringLiteral("Hard disk image")},
    };
    QStringList missing;
    for (const auto& [key, label] : settings) {
        const auto path = tomlValue(key, text);
        // Example: with all three keys set but the hard disk file deleted, missing holds only that
        // label. Two gaps are joined as "MCPX Boot ROM, Hard disk image".
        if (!path || !QFileInfo::exists(*path)) missing.append(localized(label));
    }
    if (missing.isEmpty()) return std::nullopt;
    return format(localized(QStringLiteral("xemu isn't set up yet. Missing: %@. Open xemu → Machine → Settings → "
                                           "System and choose these files, then play again.")),
                  missing.join(QStringLiteral(", ")));
}

} // namespace

EmulatorDescriptor xemu() {
    EmulatorDescriptor d = described(EmulatorID::xemu, QStringLiteral("xemu"), {QStringLiteral("xemu")},
                                     QStringLiteral("xemu.app.0"), QStringLiteral("https://xemu.app"));
    d.folders = {applicationSupport(QStringLiteral("xemu"))};
    d.programs = {QStringLiteral("xemu")};
    d.flatpakIDs = {QStringLiteral("app.xemu.xemu")};
    d.appImageNames = {QStringLiteral("xemu")};
    d.linuxPlaces = {linuxData({QStringLiteral("xemu")})};
    d.gameArguments = [](const QString& path) { return QStringList{QStringLiteral("-dvd_path"), path}; };
    d.fullScreenArguments = {QStringLiteral("-full-screen")};
    d.setupProblem = setupProblem;
    d.saveStates = SaveStateAccess::ownMenu;
    // xemu.toml is written as an ini-style file with " = " between key and value: section
    // "display.quality", key surface_scale, presets 1, 2 and 3.
    d.quality = qualityScale({1, 2, 3}, 480,
                             {{settingsFile,
                               QualityFile::Format::ini,
                               QStringLiteral("display.quality"),
                               {},
                               QStringLiteral("surface_scale"),
                               QStringLiteral(" = ")}});
    d.controller = ControllerSetupKind::detectedByEmulator;
    return d;
}

} // namespace quelm::Emulators::Descriptors
