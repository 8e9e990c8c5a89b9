#pragma once

// The three kinds of access the controller input and the in-game menu rely on, as the permissions card
// and the welcome tour list them.

#include "platform/PrivacyAccess.h"

#include <QList>
#include <QString>
#include <functional>

namespace quelm {

struct PermissionItem {
    QString title; // the access's name (translated when the list is built)
    QString detail; // what the program needs it for (translated when the list is built)
    QString pane; // the anchor of its settings page where the system has one; never translated
    PrivacyKind kind = PrivacyKind::inputMonitoring;
    std::function<bool()> granted; // asks the system now; never prompts
    std::function<void()> request; // asks the system for it; empty where the system has no prompt
    QString howToGrant; // one line on what grants it here (translated; shown instead of "Allow…")
};

// Input Monitoring, Accessibility and Screen Recording, in that order, built (and translated) anew on
// every call.
QList<PermissionItem> permissionItems();

} // namespace quelm
