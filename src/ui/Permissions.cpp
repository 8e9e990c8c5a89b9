/*
 * Builds the permission entries through one local factory. Because of that, every entry is
 * translated, labelled and wired to the shared PrivacyAccess in the same way, and only the texts,
 * the pane anchor and the kind differ between entries.
 */
#include "ui/Permissions.h"

#include "l10n/Localization.h"

namespace quelm {

QList<PermissionItem> permissionItems() {
    const auto item = [](const char* title, const char* detail, const char* pane, PrivacyKind kind) {
        PermissionItem i;
        i.title = localized(QString::fromUtf8(title));
        i.detail = localized(QString::fromUtf8(detail));
        i.pane = QString::fromLatin1(pane);
        i.kind = kind;
        // Only the kind is captured, and the shared object is asked on each call, so the answer
        // reflects the state at that moment rather than at build time.
        i.granted = [kind] { return PrivacyAccess::shared().isGranted(kind); };
        // No prompt or settings page exists on this system: nothing to request.
        i.howToGrant = localized(PrivacyAccess::shared().howToGrant(kind));
        return i;
    };
    // The list order sets the order the card shows.
    return {
        item("Input Monitoring", "View + Menu opens the menu while a game is in front.", "Privacy_ListenEvent",
             PrivacyKind::inputMonitoring),
        item("Accessibility", "Save / load states, and answering the emulator's question when quitting.",
             "Privacy_Accessibility", PrivacyKind::accessibility),
        item("Screen Recording", "Screenshots from the in-game menu.", "Privacy_ScreenCapture",
             PrivacyKind::screenRecording),
    };
}

} // namespace quelm
