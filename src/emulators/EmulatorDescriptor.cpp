/*
 * Works out where each emulator keeps its files for whichever install of it was found. An install
 * path is first sorted into a Flatpak folder, a bundle, an AppImage or a program. pathsInFolders
 * then takes one of three routes: the descriptor's home-relative folders (no install, a bundle, or
 * no Linux places), a single portable folder found through the descriptor's markers, or the XDG
 * base folder of the place whose part is the longest prefix of the requested path. The Descriptors
 * helpers build the pieces the per-emulator descriptor files are assembled from.
 */
#include "emulators/EmulatorDescriptor.h"

#include "emulators/Emulators.h"
#include "emulators/descriptors/Descriptors.h"
#include "platform/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quelm {

// Checks run in order, so a folder under "app" that holds "current" is a Flatpak whatever its
// suffix; e.g. ".../flatpak/app/org.example.Emu" gives kind flatpak with id "org.example.Emu".
EmulatorInstall EmulatorInstall::fromPath(const QString& path) {
    const QString clean = QDir::cleanPath(path);
    const QFileInfo info(clean);
    const QDir parent = info.dir();
    // A Flatpak installation holds "app/<id>/current" (the usual ones are named "flatpak").
    if (info.isDir() && parent.dirName() == QLatin1String("app") &&
        (QFileInfo(parent.absolutePath()).dir().dirName() == QLatin1String("flatpak") ||
         QFileInfo::exists(clean + QStringLiteral("/current"))))
        return {InstallKind::flatpak, clean, info.fileName()};
    if (info.suffix().compare(QLatin1String("app"), Qt::CaseInsensitive) == 0) return {InstallKind::bundle, clean, {}};
    if (info.suffix().compare(QLatin1String("appimage"), Qt::CaseInsensitive) == 0)
        return {InstallKind::appImage, clean, {}};
    // Anything else, including a path that does not exist, is taken as a program.
    return {InstallKind::program, clean, {}};
}

namespace {

// A folder beside an AppImage that its runtime takes in place of a standard one, when it is there and
// writable (else the runtime ignores it).
std::optional<QString> besideAppImage(const EmulatorInstall& install, const char* suffix) {
    if (install.kind != InstallKind::appImage) return std::nullopt;
    // The suffix goes straight onto the file's path: "/opt/Emu.AppImage" with ".home" gives
    // "/opt/Emu.AppImage.home".
    const QString folder = QDir::cleanPath(install.path) + QLatin1String(suffix);
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isWritable()) return std::nullopt;
    return folder;
}

} // namespace

// Falls back to the user's home when the portable folder is absent or not writable, and for every
// install that is not an AppImage.
QString EmulatorInstall::homeFolder() const { return besideAppImage(*this, ".home").value_or(Files::homeFolder()); }

std::optional<QString> EmulatorInstall::portableConfigFolder() const { return besideAppImage(*this, ".config"); }

namespace {

// An XDG base folder: the variable's value when it is an absolute path, else the default under the
// install's home.
QString xdgFolder(const char* variable, const QString& home, const QString& fallback) {
    // An unset or relative variable (e.g. "cfg") is ignored and the default under home is used;
    // home is the AppImage's portable home when it has one.
    const QString value = qEnvironmentVariable(variable);
    return QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : QDir::cleanPath(home + QLatin1Char('/') + fallback);
}

QString baseFolder(LinuxPlace::Base base, const EmulatorInstall& install) {
    if (install.kind == InstallKind::flatpak) {
        // A Flatpak's XDG folders are its own, under ~/.var/app/<id>/.
        const QString own = Files::underHome(QStringLiteral(".var/app/") + install.flatpakID);
        // For a Flatpak, configWhenSet also lands in "/config", since only data picks "/data"; no
        // environment variable is read.
        return own + (base == LinuxPlace::Base::data ? QStringLiteral("/data") : QStringLiteral("/config"));
    }
    // An AppImage with a portable configuration folder has it as its XDG config folder.
    const std::optional<QString> portableConfig = install.portableConfigFolder();
    const QString home = install.homeFolder();
    switch (base) {
    case LinuxPlace::Base::config:
        // A portable config folder wins over XDG_CONFIG_HOME; data places never use it.
        return portableConfig.value_or(xdgFolder("XDG_CONFIG_HOME", home, QStringLiteral(".config")));
    case LinuxPlace::Base::data: return xdgFolder("XDG_DATA_HOME", home, QStringLiteral(".local/share"));
    case LinuxPlace::Base::configWhenSet:
        // Unlike config, an unset XDG_CONFIG_HOME leads here to ~/.local/share under home.
        return portableConfig.value_or(xdgFolder("XDG_CONFIG_HOME", home, QStringLiteral(".local/share")));
    }
    return {};
}

QString joined(const QString& folder, const QString& relative) {
    // An empty relative path returns the folder without cleaning, so folder() gives the base
    // folder itself.
    return relative.isEmpty() ? folder : QDir::cleanPath(folder + QLatin1Char('/') + relative);
}

// The folder a portable-mode marker of the install moves every file into, when one is there.
std::optional<QString> portableFolder(const EmulatorDescriptor& emulator, const EmulatorInstall& install) {
    // Bundles and Flatpaks never use portable markers; markers are tried in the descriptor's order
    // and the first one present decides.
    if (install.kind != InstallKind::program && install.kind != InstallKind::appImage) return std::nullopt;
    for (const PortableMarker& marker : emulator.portableMarkers) {
        QString where;
        switch (marker.where) {
        case PortableMarker::Where::besideProgram:
            // An AppImage skips a beside-program marker unless the descriptor says it can see it.
            if (install.kind == InstallKind::appImage && !marker.seenBesideAppImage) continue;
            where = QFileInfo(install.path).absolutePath();
            break;
        case PortableMarker::Where::workingDirectory: where = Emulators::workingDirectory(install); break;
        case PortableMarker::Where::home: where = install.homeFolder(); break;
        case PortableMarker::Where::environment: {
            // The variable reaches the emulator with the program's own environment; a relative folder
            // is taken from the folder it starts in.
            const QString value = qEnvironmentVariable(marker.name.toLocal8Bit().constData());
            if (value.isEmpty()) continue;
            // The variable counts without checking that the folder exists; e.g. "data" with
            // working directory "/games" and root "user" gives "/games/data/user".
            return joined(QDir(Emulators::workingDirectory(install)).absoluteFilePath(value), marker.root);
        }
        }
        const QString path = where + QLatin1Char('/') + marker.name;
        if (!QFileInfo::exists(path)) continue;
        // Only the first line is read, capped at 4096 bytes; an unreadable file or an empty line
        // falls back to root, and a named folder is resolved against the marker's folder.
        if (marker.rootInMarker) {
            QFile file(path);
            const QString named =
                file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readLine(4096)).trimmed() : QString();
            if (!named.isEmpty()) return QDir::cleanPath(QDir(where).absoluteFilePath(named));
        }
        return joined(where, marker.root);
    }
    return std::nullopt;
}

} // namespace

QString EmulatorDescriptor::folder() const { return pathInFolder(QString()); }

QString EmulatorDescriptor::pathInFolder(const QString& relative) const {
    // Resolves against the install Emulators::foundInstall reports for this descriptor.
    return pathInFolder(relative, Emulators::foundInstall(*this));
}

QStringList EmulatorDescriptor::pathsInFolders(const QString& relative) const {
    return pathsInFolders(relative, Emulators::foundInstall(*this));
}

QString EmulatorDescriptor::pathInFolder(const QString& relative, const std::optional<EmulatorInstall>& install) const {
    const QStringList paths = pathsInFolders(relative, install);
    // An empty QString when no path resolves, e.g. no folders, or no place matching relative.
    return paths.isEmpty() ? QString() : paths.first();
}

QStringList EmulatorDescriptor::pathsInFolders(const QString& relative,
                                               const std::optional<EmulatorInstall>& install) const {
    QStringList out;
    // Without an install, for a bundle, or when the descriptor gives no Linux places, each of
    // folders yields one path under home, in order.
    if (!install || install->kind == InstallKind::bundle || linuxPlaces.isEmpty()) {
        for (const QString& name : folders) out << joined(Files::underHome(name), relative);
        return out;
    }
    // A portable folder replaces every place and name with a single path.
    if (const auto portable = portableFolder(*this, *install)) return {joined(*portable, relative)};
    // The place of the longest part the path begins with.
    const LinuxPlace* place = nullptr;
    // An empty part matches every path; with parts "" and "config/", "config/x.ini" picks
    // "config/" and leaves "x.ini" as the rest.
    for (const LinuxPlace& candidate : linuxPlaces)
        if (relative.startsWith(candidate.part) && (!place || candidate.part.size() > place->part.size()))
            place = &candidate;
    // No matching place gives an empty list, so pathInFolder returns an empty string.
    if (!place) return out;
    const QString base = baseFolder(place->base, *install);
    const QString rest = relative.mid(place->part.size());
    // One path per name, current name first, all under the same base folder.
    for (const QString& name : place->names) out << joined(base + QLatin1Char('/') + name, rest);
    return out;
}

namespace Emulators::Descriptors {

QList<EmulatorDescriptor> every() {
    // Fourteen descriptors in a fixed order; anything scanning this list meets them in this order.
    return {openEmu(), mGBA(),   duckStation(), flycast(), pcsx2(), dolphin(), xemu(),
            melonDS(), ppsspp(), rpcs3(),       azahar(),  cemu(),  shadPS4(), retroArch()};
}

EmulatorDescriptor described(QLatin1StringView id, const QString& name, const QStringList& appNames,
                             const QString& bundleID, const QString& website, const std::optional<QString>& cask) {
    EmulatorDescriptor d;
    d.id = id;
    d.name = name;
    d.appNames = appNames;
    // Only one bundle id is stored here; every field not passed keeps its default.
    d.bundleIDs = {bundleID};
    d.website = website;
    d.cask = cask;
    return d;
}

QString applicationSupport(const QString& name) { return QStringLiteral("Library/Application Support/") + name; }

LinuxPlace linuxConfig(const QStringList& names, const QString& part) {
    return LinuxPlace{part, LinuxPlace::Base::config, names};
}

LinuxPlace linuxData(const QStringList& names, const QString& part) {
    return LinuxPlace{part, LinuxPlace::Base::data, names};
}

QStringList gamePathOnly(const QString& gamePath) { return {gamePath}; }

QStringList batchArguments(const QString& gamePath) {
    return {QStringLiteral("-batch"), QStringLiteral("--"), gamePath};
}

// The game path is ignored and loadAfterLaunch is left untouched; without a recorded state no
// arguments are given.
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
    // Captions stay empty, so they are worked out from the height.
    scale.value = value;
    return scale;
}

QualityFile iniQualityFile(const QString& file, const QString& section, const QString& key) {
    // No fixed pairs; the value is written as "key = value" in the given section.
    return QualityFile{file, QualityFile::Format::ini, section, {}, key, QStringLiteral(" = ")};
}

} // namespace Emulators::Descriptors

} // namespace quelm
