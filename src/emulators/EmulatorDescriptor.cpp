#include "emulators/EmulatorDescriptor.h"

#include "emulators/descriptors/Descriptors.h"
#include "platform/Files.h"

namespace quelm {

QString EmulatorDescriptor::folder() const { return folders.isEmpty() ? QString() : Files::underHome(folders.first()); }

QStringList EmulatorDescriptor::allFolders() const {
    QStringList out;
    for (const QString& relative : folders) out << Files::underHome(relative);
    return out;
}

QString EmulatorDescriptor::pathInFolder(const QString& relative) const {
    return folder() + QLatin1Char('/') + relative;
}

namespace Emulators::Descriptors {

QList<EmulatorDescriptor> every() {
    return {openEmu(), mGBA(),   duckStation(), flycast(), pcsx2(), dolphin(), xemu(),
            melonDS(), ppsspp(), rpcs3(),       azahar(),  cemu(),  shadPS4()};
}

EmulatorDescriptor described(QLatin1StringView id, const QString& name, const QStringList& appNames,
                             const QString& bundleID, const QString& website, const std::optional<QString>& cask) {
    EmulatorDescriptor d;
    d.id = id;
    d.name = name;
    d.appNames = appNames;
    d.bundleIDs = {bundleID};
    d.website = website;
    d.cask = cask;
    return d;
}

QString applicationSupport(const QString& name) { return QStringLiteral("Library/Application Support/") + name; }

QStringList gamePathOnly(const QString& gamePath) { return {gamePath}; }

QStringList batchArguments(const QString& gamePath) {
    return {QStringLiteral("-batch"), QStringLiteral("--"), gamePath};
}

QStringList stateOfSlot1(const QString&, const std::optional<QString>& state, bool*) {
    if (!state) return {};
    return {QStringLiteral("-state"), QStringLiteral("1")};
}

QualityScale qualityScale(const std::array<int, 3>& values, int nativeHeight, const QList<QualityFile>& files,
                          QualityScale::Value value) {
    QualityScale scale;
    scale.values = values;
    scale.nativeHeight = nativeHeight;
    scale.files = files;
    scale.value = value;
    return scale;
}

QualityFile iniQualityFile(const QString& file, const QString& section, const QString& key) {
    return QualityFile{file, QualityFile::Format::ini, section, {}, key, QStringLiteral(" = ")};
}

} // namespace Emulators::Descriptors

} // namespace quelm
