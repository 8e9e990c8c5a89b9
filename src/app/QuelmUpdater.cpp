#include "app/QuelmUpdater.h"

namespace quelm {

QuelmUpdater& QuelmUpdater::shared() {
    static QuelmUpdater* updater = new QuelmUpdater;
    return *updater;
}

} // namespace quelm
