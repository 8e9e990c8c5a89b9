#include "settings/DonationNudge.h"

namespace quelm {

DonationNudge& DonationNudge::shared() {
    static DonationNudge* nudge = new DonationNudge;
    return *nudge;
}

} // namespace quelm
