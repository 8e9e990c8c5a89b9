#pragma once

#include "platform/ServiceReplacement.h"

#include <QString>
#include <QStringList>

namespace quelm {

// An application-modal question: the caller waits for the answer.
struct ModalAlertRequest {
    QString messageText;
    QString informativeText;
    QStringList buttons; // in the order they are added; the first is the default button
};

// Shows a modal alert and waits. The answer is the index of the pressed button, or -1 when the alert
// was closed another way (or could not be shown). The real service is installed by the window layer;
// without it nothing can be shown and the answer is -1.
class ModalAlert {
public:
    virtual ~ModalAlert() = default;
    virtual int run(const ModalAlertRequest& request) = 0;

    static ModalAlert& shared();
    // The window layer's alerts (nullptr when they go). The caller keeps ownership.
    static void installWindowAlerts(ModalAlert* alerts);
    // What tests put in its place (see ServiceReplacement).
    static inline ServiceReplacement<ModalAlert> replacement;
};

} // namespace quelm
