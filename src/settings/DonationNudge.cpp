#include "settings/DonationNudge.h"

#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"

namespace quelm {

DonationNudge::DonationNudge(QObject* parent)
    : QObject(parent) {}

DonationNudge::~DonationNudge() = default;

bool DonationNudge::afterBuildCardDue() {
    const UserDefaults& defaults = UserDefaults::standard();
    if (defaults.boolValue(QStringLiteral("donationAlreadyGiven"))) return false;
    const std::optional<QDateTime> last = defaults.date(QStringLiteral("donationBuildLast"));
    if (!last) return true;
    return now().secondsSince(Date::fromDateTime(*last)) >= 14 * 24 * 3600;
}

void DonationNudge::sessionEnded(const QString&, double seconds) {
    ++sessionsSeen_;
    if (seconds > 0) secondsPlayed_ += seconds;
}

} // namespace quelm
