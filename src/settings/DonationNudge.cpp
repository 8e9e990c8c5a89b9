#include "settings/DonationNudge.h"

namespace quelm {

DonationNudge::DonationNudge(QObject* parent)
    : QObject(parent) {}

DonationNudge::~DonationNudge() = default;

void DonationNudge::sessionEnded(const QString&, double seconds) {
    ++sessionsSeen_;
    if (seconds > 0) secondsPlayed_ += seconds;
}

} // namespace quelm
