/*
 * Builds the settings view for one game as a sheet's content, with a default host and, when a
 * build store exists, an unlocker parented to the view so it is deleted with it.
 */
#include "desktop/views/GameSettingsSheet.h"

#include "emulators/views/GameSettingsView.h"
#include "switchbuild/BuildStoreUnlocker.h"

namespace quelm {

QWidget* gameSettingsSheetContent(const GameEntry& game, const RootStores& stores) {
    auto* unlocker = stores.buildStore ? new BuildStoreUnlocker(*stores.buildStore) : nullptr;
    auto* view = new GameSettingsView(game, GameSettingsModel::Host{}, *stores.library, *stores.appState,
                                      stores.artwork, unlocker);
    if (unlocker) unlocker->setParent(view);
    return view;
}

} // namespace quelm
