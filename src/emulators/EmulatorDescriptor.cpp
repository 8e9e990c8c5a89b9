#include "emulators/EmulatorDescriptor.h"

#include "emulators/descriptors/Descriptors.h"
#include "platform/Files.h"

namespace quelm {

QString EmulatorDescriptor::folder() const { return folders.isEmpty() ? QString() : files::underHome(folders.first()); }

QStringList EmulatorDescriptor::allFolders() const {
    QStringList out;
    for (const QString& relative : folders) out << files::underHome(relative);
    return out;
}

QString EmulatorDescriptor::pathInFolder(const QString& relative) const { return folder() + QLatin1Char('/') + relative; }

namespace Emulators::Descriptors {

QList<EmulatorDescriptor> every() {
    return {openEmu(), mGBA(), duckStation(), flycast(), pcsx2(), dolphin(), xemu(),
            melonDS(), ppsspp(), rpcs3(), azahar(), cemu(), shadPS4()};
}

QString applicationSupport(const QString& name) { return QStringLiteral("Library/Application Support/") + name; }

QStringList gamePathOnly(const QString& gamePath) { return {gamePath}; }

} // namespace Emulators::Descriptors

} // namespace quelm
