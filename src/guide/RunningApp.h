#pragma once

#include <QString>
#include <cstdint>

namespace quelm {

// A running application as the guide's helpers need it: its process and what it is. Two values stand for
// the same application when their process ids are equal.
struct RunningApp {
    std::int32_t pid = 0;
    QString bundleIdentifier; // "org.openemu.OpenEmu"; empty when unknown
    QString bundlePath;       // the application bundle; empty when unknown
    QString name;             // the shown name; empty when unknown

    bool operator==(const RunningApp& other) const { return pid == other.pid; }
};

} // namespace quelm
