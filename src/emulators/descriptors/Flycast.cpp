#include "emulators/descriptors/Descriptors.h"

#include "l10n/Localization.h"

namespace quelm::Emulators::Descriptors {

EmulatorDescriptor flycast() {
    EmulatorDescriptor d;
    d.id = EmulatorID::flycast;
    d.name = QStringLiteral("Flycast");
    d.appNames = {QStringLiteral("Flycast")};
    d.bundleIDs = {QStringLiteral("com.flyinghead.Flycast")};
    d.website = QStringLiteral("https://github.com/flyinghead/flycast/releases");
    d.folders = {applicationSupport(QStringLiteral("Flycast"))};
    d.gameArguments = gamePathOnly;
    QualityScale quality;
    quality.values = {480, 960, 1920};
    quality.nativeHeight = 480;
    quality.value = QualityScale::Value::height;
    quality.files = {{QStringLiteral("emu.cfg"), QualityFile::Format::ini, QStringLiteral("config"), {}, QStringLiteral("rend.Resolution"), QStringLiteral(" = ")}};
    d.quality = quality;
    d.controller = ControllerSetupKind::detectedByEmulator;
    return d;
}

} // namespace quelm::Emulators::Descriptors
