/*
 * Indexes inside the amount table get their euro amount; every other index, negative ones too,
 * reads "Other".
 */
#include "settings/DonationChoice.h"

#include "l10n/Localization.h"

namespace quelm {

QString donationAmountLabel(int index) {
    if (index >= 0 && index < int(DonationChoice::kAmounts.size()))
        return QString::number(DonationChoice::kAmounts[std::size_t(index)]) + QStringLiteral(" €");
    return localized(QStringLiteral("Other"));
}

} // namespace quelm
