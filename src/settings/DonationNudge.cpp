#include "settings/DonationNudge.h"

#include <atomic>

namespace quelm {

namespace {
std::atomic<DonationNudge*> g_override{nullptr};
}

DonationNudge::~DonationNudge() = default;

void DonationNudge::sessionEnded(const QString&, double) {}

DonationNudge& DonationNudge::shared() {
    if (DonationNudge* n = g_override.load()) return *n;
    static DonationNudge* standIn = new DonationNudge();
    return *standIn;
}

void DonationNudge::setShared(DonationNudge* nudge) { g_override.store(nudge); }

} // namespace quelm
