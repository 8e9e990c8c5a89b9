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

// Every descriptor above.
QList<EmulatorDescriptor> every();

// "Library/Application Support/<name>": the place of an application's own files, under the home folder.
QString applicationSupport(const QString& name);

// The game file as the only argument.
QStringList gamePathOnly(const QString& gamePath);

} // namespace quelm::Emulators::Descriptors
