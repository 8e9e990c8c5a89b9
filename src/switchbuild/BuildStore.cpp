#include "switchbuild/BuildStore.h"

#include "platform/UserDefaults.h"

namespace quelm {

BuildStore::BuildStore(QObject* parent)
    : QObject(parent) {
    auto& defaults = UserDefaults::standard();
    nxnativePath_ = defaults.string(QStringLiteral("nxnativePath")).value_or(QString());
    keysPath_ = defaults.string(QStringLiteral("keysPath")).value_or(QString());
}

void BuildStore::setState(BuildState state) {
    if (state_ == state) return;
    state_ = std::move(state);
    Q_EMIT stateChanged();
}

void BuildStore::setNxnativePath(const QString& path) {
    const bool changed = nxnativePath_ != path;
    nxnativePath_ = path;
    UserDefaults::standard().set(QStringLiteral("nxnativePath"), path);
    if (changed) Q_EMIT nxnativePathChanged();
}

void BuildStore::setKeysPath(const QString& path) {
    const bool changed = keysPath_ != path;
    keysPath_ = path;
    UserDefaults::standard().set(QStringLiteral("keysPath"), path);
    if (changed) Q_EMIT keysPathChanged();
}

} // namespace quelm
