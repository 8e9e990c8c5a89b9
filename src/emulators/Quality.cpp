/*
 * Turns the quality scale in an emulator's descriptor into the value to write, the settings files
 * to write it into, and the captions shown for each preset. Every public function starts from
 * scale(), which finds no scale for unknown emulators and for those without presets; each then
 * falls back to a neutral answer: 1, nothing, no targets, or a generic caption. qualityTargets
 * builds the list of files, applyQuality writes that list, and qualityCaption and heightLabel turn
 * the scale's numbers into text.
 */
#include "emulators/Quality.h"

#include "emulators/Emulators.h"
#include "l10n/Localization.h"
#include "platform/TextFormat.h"

namespace quelm::Emulators {

namespace {

// Null when the emulator is unknown or its descriptor has no quality scale; otherwise it points
// into the descriptor itself.
const QualityScale* scale(const QString& emulatorID) {
    const EmulatorDescriptor* emulator = find(emulatorID);
    return emulator && emulator->quality ? &*emulator->quality : nullptr;
}

// Position of a preset in the scale's three-slot values and captions arrays; a value outside the
// enum counts as medium.
int index(QualityPreset preset) {
    switch (preset) {
    case QualityPreset::minimum: return 0;
    case QualityPreset::medium: return 1;
    case QualityPreset::maximum: return 2;
    }
    return 1;
}

} // namespace

// With scale values 1, 2 and 4, the maximum preset gives 4; an emulator without a scale always
// gives 1.
int qualityMultiplier(const QString& emulatorID, QualityPreset preset) {
    const QualityScale* q = scale(emulatorID);
    return q ? q->values[size_t(index(preset))] : 1;
}

std::optional<int> nativeHeight(const QString& emulatorID) {
    const QualityScale* q = scale(emulatorID);
    if (!q) return std::nullopt;
    return q->nativeHeight;
}

bool hasQualityPresets(const QString& emulatorID) { return scale(emulatorID) != nullptr; }

// Targets come folder by folder, and file by file within a folder. With two files, the first in
// folders A and B and the second only in A, the order is file 1 in A, file 2 in A, then file 1 in
// B.
QList<QualityTarget> qualityTargets(const QString& emulatorID, QualityPreset preset) {
    const QualityScale* q = scale(emulatorID);
    if (!q) return {};
    const QString value = QString::number(qualityMultiplier(emulatorID, preset));
    QList<QualityTarget> targets;
    // Each file in each of the emulator's folders, folder by folder.
    const EmulatorDescriptor* emulator = find(emulatorID);
    // pathsOfFiles[i] lines up with q->files[i]; folders is the longest of these lists, so a file
    // found in fewer folders is skipped by the check inside the loop.
    QList<QStringList> pathsOfFiles;
    qsizetype folders = 0;
    for (const QualityFile& file : q->files) {
        pathsOfFiles << emulator->pathsInFolders(file.file);
        folders = std::max(folders, pathsOfFiles.last().size());
    }
    for (qsizetype folder = 0; folder < folders; ++folder)
        for (qsizetype i = 0; i < q->files.size(); ++i) {
            const QualityFile& file = q->files[i];
            if (folder >= pathsOfFiles[i].size()) continue;
            const auto format =
                file.format == QualityFile::Format::yaml ? QualityTarget::Format::yaml : QualityTarget::Format::ini;
            // The pairs are the file's fixed pairs followed by its key with the preset's
            // multiplier.
            targets << QualityTarget{pathsOfFiles[i][folder], format, file.section,
                                     INIPairs(file.fixedPairs) << std::pair{file.key, value}, file.separator};
        }
    return targets;
}

// One result per target, in target order. A yaml target writes only the first of its pairs.
QList<EditResult> applyQuality(const QString& emulatorID, QualityPreset preset) {
    QList<EditResult> results;
    for (const QualityTarget& t : qualityTargets(emulatorID, preset)) {
        if (t.format == QualityTarget::Format::yaml)
            results << setYAMLValue(t.path, t.section, t.pairs.front().first, t.pairs.front().second);
        else
            results << ConfigFiles::mergeINIFile(t.path, t.section, t.pairs, t.separator);
    }
    return results;
}

// Precedence: a caption the descriptor gives for this preset, then a height computed from the
// scale, then a generic text by preset.
QString qualityCaption(const QString& emulatorID, QualityPreset preset) {
    if (const QualityScale* q = scale(emulatorID); q && !q->captions[size_t(index(preset))].isEmpty())
        return localized(q->captions[size_t(index(preset))]);
    if (const QualityScale* q = scale(emulatorID)) {
        const qint64 m = qualityMultiplier(emulatorID, preset);
        // Computed in 64 bits. A native height of 480 with multiplier 2 gives 960, shown as
        // "1080p". For a percent scale, 720 × 150 / 100 = 1080. For a height scale, the multiplier
        // is itself the height.
        qint64 shown = qint64(q->nativeHeight) * m;
        if (q->value == QualityScale::Value::percent)
            shown = shown / 100;
        else if (q->value == QualityScale::Value::height)
            shown = m;
        const QString label = heightLabel(int(shown));
        // Only the minimum preset is worded as the original resolution; medium and maximum read
        // "About …".
        if (preset == QualityPreset::minimum)
            return format(localized(QStringLiteral("Original resolution (%@)")), label);
        return format(localized(QStringLiteral("About %@")), label);
    }
    switch (preset) {
    case QualityPreset::minimum: return localized(QStringLiteral("Runs on any Mac"));
    case QualityPreset::medium: return localized(QStringLiteral("Sharp, for most Macs"));
    case QualityPreset::maximum: return localized(QStringLiteral("The best picture, for powerful Macs"));
    }
    return {};
}

// 480 gives "480p", 900 gives "1080p", 2160 gives "4K"; the bands are inclusive at their upper
// ends.
QString heightLabel(int height) {
    if (height <= 599) return QString::number(height) + QLatin1Char('p');
    if (height <= 849) return QStringLiteral("720p");
    if (height <= 1249) return QStringLiteral("1080p");
    if (height <= 1699) return QStringLiteral("1440p");
    return QStringLiteral("4K");
}

QString retroConsoleQualityText() {
    return localized(QStringLiteral("Retro consoles look the same on any Mac: nothing to set."));
}

// Checked in order: emulators with presets get nothing, then a descriptor's own text, then the
// native Switch case, then a generic text.
std::optional<QString> qualityNotHandledText(const QString& emulatorID) {
    if (hasQualityPresets(emulatorID)) return std::nullopt;
    if (const EmulatorDescriptor* emulator = find(emulatorID); emulator && emulator->qualityNotHandled)
        return emulator->qualityNotHandled();
    if (emulatorID == EmulatorID::nxnative)
        return localized(QStringLiteral("Native Switch games run at their own resolution."));
    return localized(QStringLiteral("Quality isn't handled for this emulator yet."));
}

} // namespace quelm::Emulators
