#include "emulators/Quality.h"

#include "l10n/Localization.h"
#include "platform/Files.h"
#include "platform/TextFormat.h"

#include <array>

namespace quelm::Emulators {

namespace {

struct QualityRow {
    const char16_t* id;
    std::array<int, 3> values; // minimum, medium, maximum
    int nativeHeight;
};

// The eight emulators whose quality is set by a preset.
constexpr std::array<QualityRow, 8> kRows{{
    {u"dolphin", {1, 2, 4}, 480},
    {u"pcsx2", {1, 2, 4}, 448},
    {u"duckstation", {1, 4, 8}, 240},
    {u"ppsspp", {1, 4, 8}, 272},
    {u"rpcs3", {100, 150, 300}, 720},
    {u"xemu", {1, 2, 3}, 480},
    {u"azahar", {1, 3, 6}, 240},
    {u"flycast", {480, 960, 1920}, 480},
}};

const QualityRow* row(const QString& id) {
    for (const QualityRow& r : kRows)
        if (id == QStringView(r.id)) return &r;
    return nullptr;
}

int index(QualityPreset preset) {
    switch (preset) {
    case QualityPreset::minimum: return 0;
    case QualityPreset::medium: return 1;
    case QualityPreset::maximum: return 2;
    }
    return 1;
}

QString appSupport(const QString& relative) {
    return files::underHome(QStringLiteral("Library/Application Support/") + relative);
}

QualityTarget ini(const QString& path, const QString& section, const INIPairs& pairs,
                  const QString& separator = QStringLiteral(" = ")) {
    return QualityTarget{path, QualityTarget::Format::ini, section, pairs, separator};
}

} // namespace

int qualityMultiplier(const QString& emulatorID, QualityPreset preset) {
    const QualityRow* r = row(emulatorID);
    return r ? r->values[size_t(index(preset))] : 1;
}

std::optional<int> nativeHeight(const QString& emulatorID) {
    const QualityRow* r = row(emulatorID);
    if (!r) return std::nullopt;
    return r->nativeHeight;
}

bool hasQualityPresets(const QString& emulatorID) { return row(emulatorID) != nullptr; }

QList<QualityTarget> qualityTargets(const QString& id, QualityPreset preset) {
    const QString v = QString::number(qualityMultiplier(id, preset));
    if (id == u"pcsx2")
        return {ini(appSupport(QStringLiteral("PCSX2/inis/PCSX2.ini")), QStringLiteral("EmuCore/GS"),
                    {{QStringLiteral("upscale_multiplier"), v}})};
    if (id == u"duckstation")
        return {ini(appSupport(QStringLiteral("DuckStation/settings.ini")), QStringLiteral("GPU"),
                    {{QStringLiteral("ResolutionScale"), v}})};
    if (id == u"ppsspp")
        return {ini(files::underHome(QStringLiteral(".config/ppsspp/PSP/SYSTEM/ppsspp.ini")), QStringLiteral("Graphics"),
                    {{QStringLiteral("InternalResolution"), v}})};
    if (id == u"xemu")
        return {ini(appSupport(QStringLiteral("xemu/xemu/xemu.toml")), QStringLiteral("display.quality"),
                    {{QStringLiteral("surface_scale"), v}})};
    if (id == u"flycast")
        return {ini(appSupport(QStringLiteral("Flycast/emu.cfg")), QStringLiteral("config"),
                    {{QStringLiteral("rend.Resolution"), v}})};
    if (id == u"azahar") {
        QList<QualityTarget> targets;
        for (const char* folder : {"Azahar", "Lime3DS", "Citra"})
            targets << ini(appSupport(QLatin1String(folder) + QStringLiteral("/config/qt-config.ini")),
                           QStringLiteral("Renderer"),
                           {{QStringLiteral("resolution_factor\\default"), QStringLiteral("false")},
                            {QStringLiteral("resolution_factor"), v}},
                           QStringLiteral("="));
        return targets;
    }
    if (id == u"rpcs3")
        return {QualityTarget{appSupport(QStringLiteral("rpcs3/config.yml")), QualityTarget::Format::yaml,
                              QStringLiteral("Video"), {{QStringLiteral("Resolution Scale"), v}}, QString()}};
    return {};
}

QList<EditResult> applyQuality(const QString& emulatorID, QualityPreset preset) {
    QList<EditResult> results;
    for (const QualityTarget& t : qualityTargets(emulatorID, preset)) {
        if (t.format == QualityTarget::Format::yaml)
            results << setYAMLValue(t.path, t.section, t.pairs.front().first, t.pairs.front().second);
        else
            results << configfiles::mergeINIFile(t.path, t.section, t.pairs, t.separator);
    }
    return results;
}

QString qualityCaption(const QString& emulatorID, QualityPreset preset) {
    if (const auto h = nativeHeight(emulatorID)) {
        const qint64 m = qualityMultiplier(emulatorID, preset);
        qint64 shown = qint64(*h) * m;
        if (emulatorID == u"rpcs3") shown = shown / 100;
        else if (emulatorID == u"flycast") shown = m;
        const QString label = heightLabel(int(shown));
        if (preset == QualityPreset::minimum) return format(localized(QStringLiteral("Original resolution (%@)")), label);
        return format(localized(QStringLiteral("About %@")), label);
    }
    switch (preset) {
    case QualityPreset::minimum: return localized(QStringLiteral("Runs on any Mac"));
    case QualityPreset::medium: return localized(QStringLiteral("Sharp, for most Macs"));
    case QualityPreset::maximum: return localized(QStringLiteral("The best picture, for powerful Macs"));
    }
    return {};
}

QString heightLabel(int height) {
    if (height <= 599) return QString::number(height) + QLatin1Char('p');
    if (height <= 849) return QStringLiteral("720p");
    if (height <= 1249) return QStringLiteral("1080p");
    if (height <= 1699) return QStringLiteral("1440p");
    return QStringLiteral("4K");
}

std::optional<QString> qualityNotHandledText(const QString& id) {
    if (hasQualityPresets(id)) return std::nullopt;
    if (id == u"shadps4")
        return localized(QStringLiteral("shadPS4 shows PS4 games at their own resolution: there is no quality setting to change."));
    if (id == u"cemu")
        return localized(QStringLiteral("Cemu's resolution is set with its graphic packs (Options → Graphic packs): not handled by Quelm yet."));
    if (id == u"mgba" || id == u"openemu")
        return localized(QStringLiteral("Retro consoles look the same on any Mac: nothing to set."));
    if (id == u"melonds") return localized(QStringLiteral("melonDS quality isn't handled by Quelm yet."));
    if (id == u"nxnative") return localized(QStringLiteral("Native Switch games run at their own resolution."));
    return localized(QStringLiteral("Quality isn't handled for this emulator yet."));
}

} // namespace quelm::Emulators
