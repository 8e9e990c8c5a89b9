#pragma once

#include "emulators/EmulatorLookup.h"

#include <QSet>
#include <QString>

namespace quelm::test {

// The emulator finder as the screens ask it: an emulator's application counts as found when its id is
// in `found` (at "/Applications/<id>.app"), and a console's emulator is its first found one. The real
// lookups come back at the end of the scope.
class ScopedFoundEmulators {
public:
    explicit ScopedFoundEmulators(QSet<QString> ids = {})
        : found(std::move(ids)) {
        Emulators::lookup().appPath = [this](const QString& id) -> std::optional<QString> {
            if (!found.contains(id)) return std::nullopt;
            return QStringLiteral("/Applications/") + id + QStringLiteral(".app");
        };
        Emulators::lookup().installedEmulator = [this](const Console& console) -> std::optional<FoundEmulator> {
            for (const QString& id : console.emulators)
                if (found.contains(id))
                    return FoundEmulator{id, id, QStringLiteral("/Applications/") + id + QStringLiteral(".app")};
            return std::nullopt;
        };
    }
    ~ScopedFoundEmulators() { Emulators::resetLookup(); }
    ScopedFoundEmulators(const ScopedFoundEmulators&) = delete;
    ScopedFoundEmulators& operator=(const ScopedFoundEmulators&) = delete;

    QSet<QString> found;
};

} // namespace quelm::test
