#include "emulators/Emulators.h"

namespace quelm::Emulators {

namespace {
int calls = 0;
}

const QList<EmulatorDef>& all() {
    static const QList<EmulatorDef> table;
    return table;
}

std::optional<EmulatorDef> find(const QString& id) {
    for (const EmulatorDef& e : all()) {
        if (e.id == id)
            return e;
    }
    return std::nullopt;
}

std::optional<QString> appURL(const EmulatorDef&) { return std::nullopt; }

void findMissingApps() { ++calls; }
int findMissingAppsCalls() { return calls; }

std::optional<QString> setupProblem(const QString&) { return std::nullopt; }

const QSet<QString>& withoutSaveStates() {
    static const QSet<QString> ids{QStringLiteral("cemu"), QStringLiteral("shadps4")};
    return ids;
}

} // namespace quelm::Emulators
