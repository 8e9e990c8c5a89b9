/*
 * Forms the two fixed web addresses and opens each only when the browser service accepts it as a
 * web address; the result of the open call is discarded.
 */
#include "settings/CommunityLinks.h"

#include "platform/Browser.h"

namespace quelm {

QUrl donationPageURL() { return QUrl(QStringLiteral("https://quelm.app/support")); }
QUrl communityInviteURL() { return QUrl(QStringLiteral("https://quelm.app/discord")); }

void openDonationPage() {
    const QUrl url = donationPageURL();
    if (Browser::isWebAddress(url)) Browser::shared().openURL(url);
}

void openCommunityInvite() {
    const QUrl url = communityInviteURL();
    if (Browser::isWebAddress(url)) Browser::shared().openURL(url);
}

} // namespace quelm
