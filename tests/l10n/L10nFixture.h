#pragma once

#include "l10n/Localization.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/fakes/FakeSystemLocale.h"

#include <ostream>

// Readable texts in failure messages.
#include "support/QStringPrinter.h"

namespace quelm::test {

// A temporary home, no stored language choice, and a system that prefers US English until a test
// says otherwise. Each test starts with the current language not yet made (the new home's settings
// have not been read).
class L10nTest : public HomeTest {
protected:
    void preferSystemLanguages(const QStringList& tags) { systemLocale.languages = tags; }
    void setSystemRegion(const QString& region) { systemLocale.regionCode = region; }

    FakeSystemLocale systemLocale;
    ScopedService<SystemLocale> systemLocaleInPlace{systemLocale};
};

} // namespace quelm::test
