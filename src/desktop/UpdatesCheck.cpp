/*
 * Runs one check of the installed emulators' updates at a time and serves the Updates card's texts
 * and actions from its result. check() clears the scratch lists (found_, failing_, asking_),
 * queues the emulators on the checked road, and next() asks about them one at a time. finish()
 * copies the scratch lists into the shown ones, and into the shared KeptUpdates only when no
 * lookup failed; appear() reuses that kept result instead of asking again. Row actions and "Update
 * all" leave running emulators alone and hand downloads to the update scripts with the kept
 * shadPS4 installer.
 */
#include "desktop/UpdatesCheck.h"

#include "emulators/EmulatorLookup.h"
#include "emulators/EmulatorUpdateScript.h"
#include "l10n/Localization.h"
#include "platform/Browser.h"
#include "platform/TextFormat.h"

#include <algorithm>

namespace quelm {

UpdatesCheck::UpdatesCheck(KeptUpdates& kept, QObject* parent)
    : QObject(parent),
      kept_(kept) {}

UpdatesCheck::~UpdatesCheck() {
    // Only a lookup in flight is cancelled; the emulators still in remaining_ are never asked, and
    // finish() is not reached, so nothing of this check is kept.
    if (call_) call_->cancel();
}

void UpdatesCheck::appear() {
    // A kept result is shown as if just checked; failed_ stays empty, since a result is only kept
    // when nothing failed.
    if (kept_.result) {
        updates_ = *kept_.result;
        asked_ = kept_.asked;
        checked_ = true;
        Q_EMIT changed();
        return;
    }
    check();
}

void UpdatesCheck::check() {
    // A second call during a check does nothing, so the running check's scratch lists are not
    // cleared under it.
    if (checking_) return;
    checking_ = true;
    found_.clear();
    failing_.clear();
    asking_.clear();
    // Every queued id goes into asking_ before any answer, so asked_ also holds emulators whose
    // lookup failed; upToDate() drops those through failed_.
    remaining_ = installedOn(UpdateRoad::checked);
    for (const auto& pair : remaining_) asking_ << pair.first->id;
    Q_EMIT changed();
    next();
}

void UpdatesCheck::next() {
    // A lookup with nothing to ask answers inside the call; the loop takes the next one at once.
    while (!remaining_.isEmpty()) {
        const auto [def, app] = remaining_.takeFirst();
        // lookUpUpdate may answer before it returns or later. While `inside` is true the callback
        // only records and returns, and `answered` lets this loop go on; a later answer finds
        // `inside` false and restarts the loop itself. With three emulators where the first
        // answers at once and the second later, the loop handles the first, returns after the
        // second, and that answer's next() asks the third.
        auto inside = std::make_shared<bool>(true);
        auto answered = std::make_shared<bool>(false);
        call_ = lookUpUpdate(*def, app, this, [this, def, inside, answered](const UpdateLookup& result) {
            *answered = true;
            if (result.update) found_ << *result.update;
            if (result.failed) failing_ << def->name;
            if (*inside) return;
            call_.reset();
            next();
        });
        *inside = false;
        if (!*answered) return;
        call_.reset();
    }
    finish();
}

void UpdatesCheck::finish() {
    // A check with failures still shows what it found and the names it could not reach, but only
    // on this object.
    updates_ = found_;
    failed_ = failing_;
    asked_ = asking_;
    // A check that could not reach every emulator is not kept: the next showing asks again.
    if (failed_.isEmpty()) {
        kept_.result = updates_;
        kept_.asked = asked_;
    }
    checking_ = false;
    checked_ = true;
    Q_EMIT changed();
}

QString UpdatesCheck::title() const {
    // Order matters: updates found win over failures, so a partly failed check with updates still
    // titles its count.
    if (checking_) return localized(QStringLiteral("Looking for updates…"));
    if (!updates_.isEmpty())
        return format(localizedCount(QStringLiteral("%ld update(s) available"), updates_.size()), updates_.size());
    if (checked_ && !failed_.isEmpty()) return localized(QStringLiteral("Couldn't check for updates"));
    if (checked_) return localized(QStringLiteral("No update found for the emulators Quelm checks"));
    return localized(QStringLiteral("Emulator updates"));
}

QString UpdatesCheck::failureLine() const {
    // Empty during a new check, so the previous check's failures are not shown over it.
    if (failed_.isEmpty() || checking_) return {};
    return format(localized(QStringLiteral("Couldn't check: %@")), failed_.join(QStringLiteral(", ")));
}

QList<std::pair<const EmulatorDescriptor*, QString>> UpdatesCheck::installedOn(UpdateRoad road) {
    QList<std::pair<const EmulatorDescriptor*, QString>> out;
    for (const auto& pair : installedEmulatorApps())
        if (updateRoadOf(*pair.first, pair.second) == road) out << pair;
    return out;
}

QList<std::pair<const EmulatorDescriptor*, QString>> UpdatesCheck::upToDate() const {
    QList<std::pair<const EmulatorDescriptor*, QString>> out;
    if (checking_ || !checked_) return out;
    for (const auto& pair : installedOn(UpdateRoad::checked)) {
        const auto& [def, app] = pair;
        // Only what was asked and answered: an emulator found since, or one that could not be asked, is not.
        if (!asked_.contains(def->id) || failed_.contains(def->name)) continue;
        // An emulator counts as updated when an update carries the same descriptor pointer.
        if (std::any_of(updates_.cbegin(), updates_.cend(), [&](const EmulatorUpdate& u) { return u.def == def; }))
            continue;
        out << pair;
    }
    return out;
}

QString UpdatesCheck::roadLabel(UpdateRoad road) {
    switch (road) {
    case UpdateRoad::checked: return {};
    case UpdateRoad::itself: return localized(QStringLiteral("Update themselves:"));
    case UpdateRoad::packageManager: return localized(QStringLiteral("Updated by your system's package manager:"));
    case UpdateRoad::flatpak: return localized(QStringLiteral("Updated with “flatpak update”:"));
    case UpdateRoad::elsewhere: return localized(QStringLiteral("Quelm can't check these:"));
    }
    // Reached only for a value outside the enum.
    return {};
}

QString UpdatesCheck::roadNote(UpdateRoad road) {
    switch (road) {
    case UpdateRoad::itself:
        return localized(
            QStringLiteral("These have their own updater: open one and accept its update when it offers it."));
    case UpdateRoad::packageManager:
        return localized(QStringLiteral("They update with the rest of your system (your software updater, or "
                                        "“sudo apt upgrade” in a terminal)."));
    case UpdateRoad::flatpak:
        return localized(QStringLiteral("Run “flatpak update” in a terminal, or update them in your software center."));
    case UpdateRoad::elsewhere: return localized(QStringLiteral("Update them the way you installed them."));
    case UpdateRoad::checked: return {};
    }
    return {};
}

bool UpdatesCheck::isRunning(const EmulatorUpdate& update) {
    // An update without a descriptor counts as not running.
    return update.def && Emulators::lookup().isRunning(update.def->id);
}

QString UpdatesCheck::rowButtonTitle(const EmulatorUpdate& update) {
    // opensApp wins over a download, and a download over the page.
    if (update.opensApp) return format(localized(QStringLiteral("Update in %@")), update.def->name);
    if (update.download) return localized(QStringLiteral("Update"));
    return localized(QStringLiteral("Download page"));
}

QString UpdatesCheck::rowButtonToolTip(const EmulatorUpdate& update) {
    if (isRunning(update)) return localized(QStringLiteral("Quit your games first."));
    if (update.opensApp)
        return format(localized(QStringLiteral("%@ downloads and installs it itself: answer Yes when it asks.")),
                      update.def->name);
    return {};
}

std::optional<QString> UpdatesCheck::runRow(const EmulatorUpdate& update) const {
    // A running emulator's row does nothing and reports no problem.
    if (isRunning(update)) return std::nullopt;
    if (update.opensApp)
        Emulators::lookup().openApplication(update.app);
    else if (update.download)
        return runEmulatorUpdates({update}, kept_.shadPS4);
    else
        Browser::shared().openURL(update.page);
    return std::nullopt;
}

std::optional<QString> UpdatesCheck::updateAll() const {
    QList<EmulatorUpdate> idle;
    for (const EmulatorUpdate& u : updates_)
        if (!isRunning(u)) idle << u;
    std::optional<QString> problem = runEmulatorUpdates(idle, kept_.shadPS4);
    // The apps that update themselves are opened after the script run, whatever problem it
    // returned.
    for (const EmulatorUpdate& u : idle)
        if (u.opensApp) Emulators::lookup().openApplication(u.app);
    return problem;
}

} // namespace quelm
