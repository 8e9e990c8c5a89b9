#pragma once

#include "emulators/FPSUnlocker.h"

#include <QPointer>

namespace quelm {

class BuildStore;

// The build store's 60 FPS pass as the per-game settings ask for it. Made by the host of the settings
// view beside the view; the pass it starts answers on its own even when this object is gone.
class BuildStoreUnlocker : public FPSUnlocker {
    Q_OBJECT
public:
    explicit BuildStoreUnlocker(BuildStore& store, QObject* parent = nullptr);

    void unlock60FPS(const QString& folder, Answer then) override;
    bool isBuilding() const override;
    bool rebuildsHere() const override;

private:
    QPointer<BuildStore> store_;
};

} // namespace quelm
