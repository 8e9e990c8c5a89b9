/*
 * Describes DuckStation: where it is installed and keeps its files, how it starts a game in batch
 * mode, full screen, and resumes from slot 1. It also writes its resolution scale and controller
 * bindings into the same settings.ini.
 */
#include "emulators/descriptors/Descriptors.h"

namespace quelm::Emulators::Descriptors {

EmulatorDescriptor duckStation() {
    EmulatorDescriptor d =
        described(EmulatorID::duckstation, QStringLiteral("DuckStation"), {QStringLiteral("DuckStation")},
                  QStringLiteral("com.github.stenzek.duckstation"), QStringLiteral("https://www.duckstation.org"));
    d.folders = {applicationSupport(QStringLiteral("DuckStation"))};
    d.programs = {QStringLiteral("duckstation-qt")};
    d.flatpakIDs = {QStringLiteral("org.duckstation.DuckStation")};
    d.appImageNames = {QStringLiteral("DuckStation")};
    // Its one Linux place is built directly: every file (empty part) of the "duckstation" folder,
    // with the base configWhenSet.
    d.linuxPlaces = {LinuxPlace{QString(), LinuxPlace::Base::configWhenSet, {QStringLiteral("duckstation")}}};
    // Either "portable.txt" or "settings.ini" beside the program marks a portable install, with no
    // subfolder named.
    d.portableMarkers = {{QStringLiteral("portable.txt"), PortableMarker::Where::besideProgram, QString()},
                         {QStringLiteral("settings.ini"), PortableMarker::Where::besideProgram, QString()}};
    d.gameArguments = batchArguments;
    d.fullScreenArguments = {QStringLiteral("-fullscreen")};
    d.resumeArguments = stateOfSlot1;
    d.stateFolder = QStringLiteral("savestates");
    // Minimum, medium and maximum write 1, 4 and 8 as ResolutionScale in the GPU section; maximum
    // gives 8 × 240 = 1920 lines.
    d.quality = qualityScale(
        {1, 4, 8}, 240,
        {iniQualityFile(QStringLiteral("settings.ini"), QStringLiteral("GPU"), QStringLiteral("ResolutionScale"))});
    // The controller bindings are written into settings.ini, the same file the quality goes into.
    d.controller = ControllerSetupKind::bindingsWritten;
    d.bindingsFile = QStringLiteral("settings.ini");
    return d;
}

} // namespace quelm::Emulators::Descriptors
