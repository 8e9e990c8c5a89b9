#include "emulators/descriptors/Descriptors.h"

#include "l10n/Localization.h"

namespace quelm::Emulators::Descriptors {

namespace {

// The state of slot 1 when there is a state; nothing is loaded afterwards.
QStringList resumeArguments(const QString&, const std::optional<QString>& state, bool*) {
    if (!state) return {};
    return {QStringLiteral("-state"), QStringLiteral("1")};
}

} // namespace

EmulatorDescriptor pcsx2() {
    EmulatorDescriptor d;
    d.id = EmulatorID::pcsx2;
    d.name = QStringLiteral("PCSX2");
    d.appNames = {QStringLiteral("PCSX2")};
    d.bundleIDs = {QStringLiteral("net.pcsx2.pcsx2")};
    d.website = QStringLiteral("https://pcsx2.net");
    d.cask = QStringLiteral("pcsx2");
    d.folders = {applicationSupport(QStringLiteral("PCSX2"))};
    d.gameArguments = [](const QString& path) { return QStringList{QStringLiteral("-batch"), QStringLiteral("--"), path}; };
    d.fullScreenArguments = {QStringLiteral("-fullscreen")};
    d.resumeArguments = resumeArguments;
    d.stateFolder = QStringLiteral("sstates");
    QualityScale quality;
    quality.values = {1, 2, 4};
    quality.nativeHeight = 448;
    quality.files = {{QStringLiteral("inis/PCSX2.ini"), QualityFile::Format::ini, QStringLiteral("EmuCore/GS"), {}, QStringLiteral("upscale_multiplier"), QStringLiteral(" = ")}};
    d.quality = quality;
    d.controller = ControllerSetupKind::bindingsWritten;
    d.bindingsFile = QStringLiteral("inis/PCSX2.ini");
    return d;
}

} // namespace quelm::Emulators::Descriptors
