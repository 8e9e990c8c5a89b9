#pragma once

#include <QString>
#include <functional>

// The start of OpenEmu's launch road: OpenEmu is made ready with none of its windows open (its
// windows closed when it runs, or it is opened in the background and its first window closed), then
// the continuation runs on the main thread with whether OpenEmu is ready. Until the window automation
// lands this stores OpenEmu's two answers and continues at once as ready (listed among the stand-ins
// in docs/architecture.md).

namespace quelm::Emulators {

void launchInOpenEmu(const QString& openEmuAppPath, std::function<void(bool ready)> continuation);

} // namespace quelm::Emulators
