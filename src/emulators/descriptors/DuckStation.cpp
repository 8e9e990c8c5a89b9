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

EmulatorDescriptor duckStation() {
    EmulatorDescriptor d;
    d.id = EmulatorID::duckstation;
    d.name = QStringLiteral("DuckStation");
    d.appNames = {QStringLiteral("DuckStation")};
    d.bundleIDs = {QStringLiteral("com.github.stenzek.duckstation")};
    d.website = QStringLiteral("https://www.duckstation.org");
    d.folders = {applicationSupport(QStringLiteral("DuckStation"))};
    d.gameArguments = [](const QString& path) { return QStringList{QStringLiteral("-batch"), QStringLiteral("--"), path}; };
    d.fullScreenArguments = {QStringLiteral("-fullscreen")};
    d.resumeArguments = resumeArguments;
    d.stateFolder = QStringLiteral("savestates");
    QualityScale quality;
    quality.values = {1, 4, 8};
    quality.nativeHeight = 240;
    quality.files = {{QStringLiteral("settings.ini"), QualityFile::Format::ini, QStringLiteral("GPU"), {}, QStringLiteral("ResolutionScale"), QStringLiteral(" = ")}};
    d.quality = quality;
    d.controller = ControllerSetupKind::bindingsWritten;
    d.bindingsFile = QStringLiteral("settings.ini");
    return d;
}

} // namespace quelm::Emulators::Descriptors
