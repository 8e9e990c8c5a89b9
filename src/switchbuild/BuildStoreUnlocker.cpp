/*
 * Passes the per-game settings' 60 FPS request and building state to the build store; once the
 * store is gone, it answers "not building", "no rebuild here" and a failed pass.
 */
#include "switchbuild/BuildStoreUnlocker.h"

#include "switchbuild/BuildStore.h"

namespace quelm {

BuildStoreUnlocker::BuildStoreUnlocker(BuildStore& store, QObject* parent)
    : FPSUnlocker(parent),
      store_(&store) {
    // Every build state change is announced as buildingChanged, so listeners read isBuilding
    // again.
    connect(&store, &BuildStore::stateChanged, this, &FPSUnlocker::buildingChanged);
}

void BuildStoreUnlocker::unlock60FPS(const QString& folder, Answer then) {
    if (!store_) return then(false, QString());
    store_->unlock60FPS(folder, std::move(then));
}

bool BuildStoreUnlocker::isBuilding() const { return store_ && store_->isBuilding(); }

bool BuildStoreUnlocker::rebuildsHere() const { return store_ && store_->toolChainAvailable(); }

} // namespace quelm
