/*
 * Gives RetroArch's system-wide places on Linux: the folders its cores may be installed in, with
 * the architecture's multiarch folder first, and its skeleton config file. shared() returns the
 * object held in `replacement` when there is one, else one instance for the whole process.
 */
#include "emulators/RetroArch.h"

#include <QSysInfo>

namespace quelm::Emulators::RetroArch {

namespace {

// The architecture's folder of Debian's multiarch layout.
QString multiarchTriplet() {
    // This is the architecture Qt was built for, not necessarily the running machine's.
    const QString cpu = QSysInfo::buildCpuArchitecture();
    if (cpu == QLatin1String("x86_64")) return QStringLiteral("x86_64-linux-gnu");
    if (cpu == QLatin1String("arm64")) return QStringLiteral("aarch64-linux-gnu");
    if (cpu == QLatin1String("i386")) return QStringLiteral("i386-linux-gnu");
    if (cpu == QLatin1String("arm")) return QStringLiteral("arm-linux-gnueabihf");
    // Any other architecture falls back to "<cpu>-linux-gnu"; "riscv64", for example, gives
    // "riscv64-linux-gnu".
    return cpu + QStringLiteral("-linux-gnu");
}

} // namespace

SystemPlaces::~SystemPlaces() = default;

QStringList SystemPlaces::coreFolders() const {
    // On x86_64 the first folder is "/usr/lib/x86_64-linux-gnu/libretro".
    return {QStringLiteral("/usr/lib/") + multiarchTriplet() + QStringLiteral("/libretro"),
            QStringLiteral("/usr/lib/libretro"), QStringLiteral("/usr/lib64/libretro"),
            QStringLiteral("/usr/local/lib/libretro")};
}

QString SystemPlaces::skeletonConfig() const { return QStringLiteral("/etc/retroarch.cfg"); }

SystemPlaces& SystemPlaces::shared() {
    // The function-local static is only built when no replacement is set at the first call.
    if (SystemPlaces* standIn = replacement.get()) return *standIn;
    static SystemPlaces system;
    return system;
}

} // namespace quelm::Emulators::RetroArch
