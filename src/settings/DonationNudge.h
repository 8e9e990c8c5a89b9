#pragma once

#include <QString>

namespace quelm {

// The donation prompts. Stand-in until the settings subsystem lands: told of every finished play
// session, it shows nothing. Tests install a subclass with setShared.
class DonationNudge {
public:
    virtual ~DonationNudge();
    // A play session of `title` has ended after `seconds`.
    virtual void sessionEnded(const QString& title, double seconds);

    // The one process-wide prompt scheduler, made on first use.
    static DonationNudge& shared();
    // Installs `nudge` as the shared one (nullptr restores the default). The caller keeps ownership.
    static void setShared(DonationNudge* nudge);
};

} // namespace quelm
