#pragma once

#include "emulators/ConfigEditors.h"
#include "library/QualityPreset.h"

#include <QList>
#include <QString>
#include <optional>

// Picture quality presets turned into each emulator's own internal-resolution setting.

namespace quelm::Emulators {

// The number written for a preset (its descriptor's quality values); 1 for an emulator without presets.
int qualityMultiplier(const QString& emulatorID, QualityPreset preset);

// The native picture height of an emulator with presets; nothing for the others.
std::optional<int> nativeHeight(const QString& emulatorID);

// True for the emulators whose quality is set by a preset (eight of them).
bool hasQualityPresets(const QString& emulatorID);

// One file a preset is written into.
struct QualityTarget {
    QString path; // under the home folder
    enum class Format { ini, yaml } format = Format::ini;
    QString section;
    INIPairs pairs; // for yaml: one pair
    QString separator;
};

// The files, sections and values a preset writes for an emulator: each of its quality files in each of
// its folders (empty for dolphin, whose value goes on its command line, and for emulators without
// presets).
QList<QualityTarget> qualityTargets(const QString& emulatorID, QualityPreset preset);

// Writes a preset into the emulator's settings file(s) before a launch. Missing files are skipped
// (never created), unchanged files are not written, and problems are logged; the launch goes on in
// every case. The results, one per file tried, are for callers that want them.
QList<EditResult> applyQuality(const QString& emulatorID, QualityPreset preset);

// What a preset looks like for an emulator ("Original resolution (480p)", "About 1080p", ...), or a
// generic caption for emulators without a native height. Translated.
QString qualityCaption(const QString& emulatorID, QualityPreset preset);

// "448p" up to 599, then "720p", "1080p" (850-1249), "1440p" (1250-1699), "4K" (1700 and above).
QString heightLabel(int height);

// Why quality cannot be chosen for an emulator (translated); nothing for the eight with presets.
std::optional<QString> qualityNotHandledText(const QString& emulatorID);

// Why quality is not chosen for the emulators of retro consoles (translated).
QString retroConsoleQualityText();

} // namespace quelm::Emulators
