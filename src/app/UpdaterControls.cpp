/*
 * Adapts the app's QuelmUpdater to the settings pages' UpdateControls interface. The constructor
 * relays the updater's phase, release and last-check signals as changed(). status() then builds a
 * fresh snapshot on every call rather than caching one. The updater is held through a QPointer, so
 * once it is destroyed every method returns a default status or does nothing.
 */
#include "app/UpdaterControls.h"

namespace quelm {

namespace {
// Maps each updater phase kind to the settings model's phase of the same name; the trailing return
// gives idle for a value outside the enumerators.
UpdateStatus::Phase statusPhase(QuelmUpdater::Phase::Kind kind) {
    using Kind = QuelmUpdater::Phase::Kind;
    using Phase = UpdateStatus::Phase;
    switch (kind) {
    case Kind::downloading: return Phase::downloading;
    case Kind::failed: return Phase::failed;
    case Kind::idle: return Phase::idle;
    case Kind::checking: return Phase::checking;
    case Kind::upToDate: return Phase::upToDate;
    case Kind::available: return Phase::available;
    case Kind::installing: return Phase::installing;
    }
    return Phase::idle;
}
} // namespace

UpdaterControls::UpdaterControls(QuelmUpdater* updater, QObject* parent)
    : UpdateControls(parent),
      updater_(updater) {
    // With no updater, no signal is connected and status() returns a default-constructed status.
    if (!updater) return;
    connect(updater, &QuelmUpdater::phaseChanged, this, &UpdateControls::changed);
    connect(updater, &QuelmUpdater::releaseChanged, this, &UpdateControls::changed);
    connect(updater, &QuelmUpdater::lastCheckChanged, this, &UpdateControls::changed);
}

UpdateStatus UpdaterControls::status() const {
    UpdateStatus status;
    if (!updater_) return status;
    status.hasUpdater = updater_->updater() != nullptr;
    status.phase = statusPhase(updater_->phase().kind);
    const QString& failure = updater_->phase().message;
    // Only a non-empty message is passed through updateFailureText; an empty one leaves failure
    // empty.
    status.failure = failure.isEmpty() ? QString() : updateFailureText(failure);
    status.releaseOnOffer = updater_->release().has_value();
    status.lastCheck = updater_->lastCheck();
    // The short-circuit keeps the framework updater from being dereferenced when hasUpdater is
    // false.
    status.automaticChecks = status.hasUpdater && updater_->updater()->automaticallyChecksForUpdates();
    return status;
}

void UpdaterControls::checkNow() {
    if (updater_) updater_->checkNow();
}

void UpdaterControls::setAutomaticChecks(bool on) {
    if (!updater_ || !updater_->updater()) return;
    updater_->updater()->setAutomaticallyChecksForUpdates(on);
    // Emitted by hand because no updater signal reports this flag; without it the pages would not
    // read status() again.
    Q_EMIT changed();
}

} // namespace quelm
