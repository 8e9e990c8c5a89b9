#pragma once

#include <QUrl>

namespace quelm {

// The maker's donation page and community invitation, opened in the default browser. An address that
// cannot be formed does nothing; a failure to open is ignored. No amount or anything else is appended.
QUrl donationPageURL();
QUrl communityInviteURL();
void openDonationPage();
void openCommunityInvite();

// The donation action the donate buttons, the support row and Big Picture's social section hand to
// their controls: opens the donation page.
inline void openDonationPageForwarder() { openDonationPage(); }

} // namespace quelm
