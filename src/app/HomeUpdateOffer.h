#pragma once

#include "app/QuelmUpdater.h"
#include "desktop/UpdateCardModel.h"

#include <QPointer>

namespace quelm {

// The Home tab's view of the app object's updater: its release and phase, the program's version, and
// the three answers; `changed` follows every change of the release or the phase.
class HomeUpdateOffer final : public UpdateOffer {
    Q_OBJECT
public:
    explicit HomeUpdateOffer(QuelmUpdater* updater, QObject* parent = nullptr);

    std::optional<UpdateRelease> release() const override;
    UpdatePhase phase() const override;
    QString installedVersion() const override;
    std::optional<QString> installBlocked() const override;
    void installNow() override;
    void later() override;
    void skipVersion() override;

private:
    QPointer<QuelmUpdater> updater_;
};

} // namespace quelm
