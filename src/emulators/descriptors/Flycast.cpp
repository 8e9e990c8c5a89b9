#include "emulators/descriptors/Descriptors.h"

namespace quelm::Emulators::Descriptors {

EmulatorDescriptor flycast() {
    EmulatorDescriptor d = described(EmulatorID::flycast, QStringLiteral("Flycast"), {QStringLiteral("Flycast")},
                                     QStringLiteral("com.flyinghead.Flycast"),
                                     QStringLiteral("https://github.com/flyinghead/flycast/releases"));
    d.folders = {applicationSupport(QStringLiteral("Flycast"))};
    d.programs = {QStringLiteral("flycast")};
    d.flatpakIDs = {QStringLiteral("org.flycast.Flycast")};
    d.appImageNames = {QStringLiteral("flycast")};
    d.linuxPlaces = {linuxConfig({QStringLiteral("flycast")}),
                     linuxData({QStringLiteral("flycast")}, QStringLiteral("data"))};
    d.gameArguments = gamePathOnly;
    d.quality = qualityScale(
        {480, 960, 1920}, 480,
        {iniQualityFile(QStringLiteral("emu.cfg"), QStringLiteral("config"), QStringLiteral("rend.Resolution"))},
        QualityScale::Value::height);
    d.controller = ControllerSetupKind::detectedByEmulator;
    // Its window has no menu the accessibility bus shows, and no state keys of its own by default: the
    // guide cannot reach its states.
    d.saveStates = SaveStateAccess::unreachable;
    return d;
}

} // namespace quelm::Emulators::Descriptors
