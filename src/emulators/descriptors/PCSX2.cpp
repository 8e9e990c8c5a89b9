#include "emulators/descriptors/Descriptors.h"

namespace quelm::Emulators::Descriptors {

EmulatorDescriptor pcsx2() {
    EmulatorDescriptor d =
        described(EmulatorID::pcsx2, QStringLiteral("PCSX2"), {QStringLiteral("PCSX2")},
                  QStringLiteral("net.pcsx2.pcsx2"), QStringLiteral("https://pcsx2.net"), QStringLiteral("pcsx2"));
    d.folders = {applicationSupport(QStringLiteral("PCSX2"))};
    d.programs = {QStringLiteral("pcsx2-qt")};
    d.flatpakIDs = {QStringLiteral("net.pcsx2.PCSX2")};
    d.appImageNames = {QStringLiteral("pcsx2")};
    d.linuxPlaces = {linuxConfig({QStringLiteral("PCSX2")})};
    // Portable beside its program: "portable.ini", or "portable.txt" whose line may name a folder there.
    // An AppImage looks inside its own image, so only its "-portable" argument (never given) would do.
    d.portableMarkers = {
        {QStringLiteral("portable.ini"), PortableMarker::Where::besideProgram, QString(), false, false},
        {QStringLiteral("portable.txt"), PortableMarker::Where::besideProgram, QString(), true, false}};
    d.gameArguments = batchArguments;
    d.fullScreenArguments = {QStringLiteral("-fullscreen")};
    d.resumeArguments = stateOfSlot1;
    d.stateFolder = QStringLiteral("sstates");
    d.quality = qualityScale({1, 2, 4}, 448,
                             {iniQualityFile(QStringLiteral("inis/PCSX2.ini"), QStringLiteral("EmuCore/GS"),
                                             QStringLiteral("upscale_multiplier"))});
    d.controller = ControllerSetupKind::bindingsWritten;
    d.bindingsFile = QStringLiteral("inis/PCSX2.ini");
    return d;
}

} // namespace quelm::Emulators::Descriptors
