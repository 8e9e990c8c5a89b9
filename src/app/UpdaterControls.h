#pragma once

#include "app/QuelmUpdater.h"
#include "settings/UpdateSettingsModel.h"

#include <QPointer>

namespace quelm {

// The settings pages' view of the app object's updater: its published state as an UpdateStatus, a
// user-initiated check, and the framework's automatic-check flag.
class UpdaterControls final : public UpdateControls {
    Q_OBJECT
public:
    explicit UpdaterControls(QuelmUpdater* updater, QObject* parent = nullptr);

    UpdateStatus status() const override;
    void checkNow() override;
    void setAutomaticChecks(bool on) override;

private:
    QPointer<QuelmUpdater> updater_;
};

} // namespace quelm
