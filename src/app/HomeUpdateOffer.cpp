/*
 * Adapts QuelmUpdater to the UpdateOffer interface for the Home tab: release and phase are
 * translated from the updater's types on each call, and its release and phase signals are
 * forwarded to changed. Every method tolerates a missing or destroyed updater through the
 * QPointer, returning empty values or doing nothing.
 */
#include "app/HomeUpdateOffer.h"

#include "app/QuelmApp.h"

namespace quelm {

HomeUpdateOffer::HomeUpdateOffer(QuelmUpdater* updater, QObject* parent)
    : UpdateOffer(parent),
      updater_(updater) {
    // Without an updater nothing is connected, so changed never fires.
    if (!updater) return;
    connect(updater, &QuelmUpdater::releaseChanged, this, &UpdateOffer::changed);
    connect(updater, &QuelmUpdater::phaseChanged, this, &UpdateOffer::changed);
}

std::optional<UpdateRelease> HomeUpdateOffer::release() const {
    if (!updater_) return std::nullopt;
    // A failed download or installation still shows the release it was for, with the failure.
    const std::optional<QuelmUpdater::Release>& current =
        updater_->release() ? updater_->release() : updater_->failedRelease();
    // With neither an offered nor a failed release, there is nothing to show.
    if (!current) return std::nullopt;
    const QuelmUpdater::Release& r = *current;
    return UpdateRelease{r.version, r.notes, r.size};
}

UpdatePhase HomeUpdateOffer::phase() const {
    if (!updater_) return {};
    const QuelmUpdater::Phase& p = updater_->phase();
    using From = QuelmUpdater::Phase::Kind;
    using To = UpdatePhase::Kind;
    // Each updater kind maps to the same-named kind; idle is only the starting value.
    To kind = To::idle;
    switch (p.kind) {
    case From::downloading: kind = To::downloading; break;
    case From::failed: kind = To::failed; break;
    case From::idle: kind = To::idle; break;
    case From::checking: kind = To::checking; break;
    case From::upToDate: kind = To::upToDate; break;
    case From::available: kind = To::available; break;
    case From::installing: kind = To::installing; break;
    }
    // An empty message stays empty; any other message is passed through updateFailureText to be
    // shown localised.
    return UpdatePhase{kind, p.fraction, p.message.isEmpty() ? QString() : updateFailureText(p.message)};
}

QString HomeUpdateOffer::installedVersion() const { return appShortVersion(); }

std::optional<QString> HomeUpdateOffer::installBlocked() const {
    return updater_ ? updater_->installBlocked() : std::nullopt;
}

void HomeUpdateOffer::installNow() {
    if (updater_) updater_->installNow();
}

void HomeUpdateOffer::later() {
    if (updater_) updater_->later();
}

void HomeUpdateOffer::skipVersion() {
    if (updater_) updater_->skipVersion();
}

} // namespace quelm
