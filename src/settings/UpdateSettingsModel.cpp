/*
 * Turns the updater's published status into the single status line of the General page, translated
 * through localized and filled in with format.
 */
#include "settings/UpdateSettingsModel.h"

#include "l10n/DateTexts.h"
#include "l10n/Localization.h"
#include "platform/TextFormat.h"

namespace quelm {

QString updateStatusText(const UpdateStatus& status) {
    using Phase = UpdateStatus::Phase;
    if (!status.hasUpdater) return localized(QStringLiteral("Updates aren't available in this build."));
    if (status.phase == Phase::failed) return format(localized(QStringLiteral("Couldn't check: %@")), status.failure);
    if (status.phase == Phase::checking) return localized(QStringLiteral("Checking…"));
    if (status.phase == Phase::upToDate) return localized(QStringLiteral("Quelm is up to date."));
    // The phases not tested above (idle, available, downloading and installing) all fall through
    // to the last-check text.
    if (status.lastCheck)
        return format(localized(QStringLiteral("Last checked %@")), relativeDateText(*status.lastCheck));
    return localized(QStringLiteral("Never checked yet."));
}

} // namespace quelm
