#pragma once

#include "emulators/EmulatorLookup.h"
#include "support/ScopedService.h"

#include <QSet>
#include <QString>

namespace quelm::test {

// The emulator finder as the screens ask it: an emulator's application counts as found when its id is
// in `found` (at "/Applications/<id>.app"), and a console's emulator is its first found one. The rest of
// the lookup is the one in place before; that one comes back at the end of the scope.
class ScopedFoundEmulators {
public:
    explicit ScopedFoundEmulators(QSet<QString> ids = {})
        : found(std::move(ids)) {}
    ScopedFoundEmulators(const ScopedFoundEmulators&) = delete;
    ScopedFoundEmulators& operator=(const ScopedFoundEmulators&) = delete;

    QSet<QString> found;

private:
    Emulators::Lookup standIn_ = [this] {
        Emulators::Lookup l = Emulators::lookup();
        l.appPath = [this](const QString& id) -> std::optional<QString> {
            if (!found.contains(id)) return std::nullopt;
            return QStringLiteral("/Applications/") + id + QStringLiteral(".app");
        };
        l.installedEmulator = [this](const Console& console) -> std::optional<FoundEmulator> {
            for (const QString& id : console.emulators)
                if (found.contains(id))
                    return FoundEmulator{id, id, QStringLiteral("/Applications/") + id + QStringLiteral(".app")};
            return std::nullopt;
        };
        return l;
    }();
    ScopedService<Emulators::Lookup> inPlace_{standIn_};
};

} // namespace quelm::test
