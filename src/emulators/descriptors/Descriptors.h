#pragma once

#include "emulators/EmulatorDescriptor.h"

#include <QList>
#include <QString>

// The descriptor of each supported emulator, one file each.

namespace quelm::Emulators::Descriptors {

EmulatorDescriptor openEmu();
EmulatorDescriptor mGBA();
EmulatorDescriptor duckStation();
EmulatorDescriptor flycast();
EmulatorDescriptor pcsx2();
EmulatorDescriptor dolphin();
EmulatorDescriptor xemu();
EmulatorDescriptor melonDS();
EmulatorDescriptor ppsspp();
EmulatorDescriptor rpcs3();
EmulatorDescriptor azahar();
EmulatorDescriptor cemu();
EmulatorDescriptor shadPS4();
EmulatorDescriptor retroArch();

// Every descriptor above.
QList<EmulatorDescriptor> every();

// A descriptor with its identity filled in: id, name, application names, bundle identifier, website
// and Homebrew cask.
EmulatorDescriptor described(QLatin1StringView id, const QString& name, const QStringList& appNames,
                             const QString& bundleID, const QString& website,
                             const std::optional<QString>& cask = std::nullopt);

// "Library/Application Support/<name>": the place of an application's own files, under the home folder.
QString applicationSupport(const QString& name);

// The places of an install that is not a bundle: the files of `part` (everything by default) in the
// folder `names` (the current name first) under the XDG config or data folder.
LinuxPlace linuxConfig(const QStringList& names, const QString& part = QString());
LinuxPlace linuxData(const QStringList& names, const QString& part = QString());

// The game file as the only argument.
QStringList gamePathOnly(const QString& gamePath);
// "-batch -- <game>": the game, and the emulator quits with it.
QStringList batchArguments(const QString& gamePath);
// "-state 1" when there is a state (the emulator's slot 1 holds it); nothing is loaded afterwards.
QStringList stateOfSlot1(const QString& gamePath, const std::optional<QString>& state, bool* loadAfterLaunch);

// A quality scale: the numbers written for minimum, medium and maximum, the native picture height, the
// files they are written into and what the numbers are.
QualityScale qualityScale(const std::array<int, 3>& values, int nativeHeight, const QList<QualityFile>& files = {},
                          QualityScale::Value value = QualityScale::Value::multiple);
// An INI-style quality file: `key = <value>` in `section`.
QualityFile iniQualityFile(const QString& file, const QString& section, const QString& key);

} // namespace quelm::Emulators::Descriptors
