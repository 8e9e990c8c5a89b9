#pragma once

#include "platform/ServiceReplacement.h"

#include <QString>

namespace quelm {

// The three kinds of access the in-game menu relies on.
enum class PrivacyKind {
    inputMonitoring, // controller input while another application is in front
    accessibility, // key strokes reaching other applications' windows
    screenRecording, // capturing the screen
};

// Whether this program has each kind of access now. There is no prompt or settings page on this
// system, so instead of asking, a missing access is explained by one line on what grants it.
class PrivacyAccess {
public:
    virtual ~PrivacyAccess() = default;
    // Asks the system at the moment of the call; never prompts. Main thread.
    virtual bool isGranted(PrivacyKind kind) = 0;
    // One English line on what grants the access on this system (a text of the translation tables).
    virtual QString howToGrant(PrivacyKind kind) const;

    // The process-wide service (this system's unless a test installed another).
    static PrivacyAccess& shared();
    // What tests put in its place (see ServiceReplacement).
    static inline ServiceReplacement<PrivacyAccess> replacement;
};

// This system's answers: input monitoring is the controller service's access to the input devices; the
// accessibility access is the accessibility bus answering (other applications' menus and questions) with
// an X display that offers the XTEST extension (key strokes); the screen can be captured when the X
// display lets this program read its root window.
class SystemPrivacyAccess final : public PrivacyAccess {
public:
    bool isGranted(PrivacyKind kind) override;
};

// The X display named by DISPLAY answers for the two X checks (false without a display).
bool displayOffersXTest();
bool displayCanBeCaptured();

} // namespace quelm
