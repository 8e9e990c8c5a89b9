#include "settings/DonationNudge.h"

#include <atomic>

namespace quelm {

namespace {
std::atomic<DonationNudge*> g_override{nullptr};
}

DonationNudge& DonationNudge::shared() {
    if (DonationNudge* n = g_override.load()) return *n;
    static DonationNudge* nudge = new DonationNudge;
    return *nudge;
}

void DonationNudge::setShared(DonationNudge* nudge) { g_override.store(nudge); }

void DonationNudge::sessionEnded(const QString&, double) {}

} // namespace quelm
