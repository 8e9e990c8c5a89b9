#pragma once

#include "l10n/Localization.h"
#include "support/TestSupport.h"

#include <ostream>

// Readable texts in failure messages.
static inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace quelm::test {

// A temporary home, no stored language choice, and a system that prefers US English until a test
// says otherwise. Each test starts with the current language not yet made.
class L10nTest : public HomeTest {
protected:
    void SetUp() override {
        l10n_testing::resetCurrentLanguage();
        l10n_testing::setPreferredLanguagesOverride(QStringList{QStringLiteral("en-US")});
        l10n_testing::setSystemRegionOverride(QStringLiteral("US"));
    }
    void TearDown() override {
        l10n_testing::resetCurrentLanguage();
        l10n_testing::setPreferredLanguagesOverride(std::nullopt);
        l10n_testing::setSystemRegionOverride(std::nullopt);
    }
    static void preferSystemLanguages(const QStringList& tags) { l10n_testing::setPreferredLanguagesOverride(tags); }
    static void setSystemRegion(const QString& region) { l10n_testing::setSystemRegionOverride(region); }
};

} // namespace quelm::test
