#pragma once

#include "platform/ServiceReplacement.h"

#include <QString>
#include <QStringList>

namespace quelm {

// The system's language and region preferences, as the interface language and the formatting locale
// start from them.
class SystemLocale {
public:
    virtual ~SystemLocale();
    // The user's preferred languages, most preferred first ("fr-FR", "en-US", …).
    virtual QStringList preferredLanguages() const;
    // The region code of the system's locale ("FR", "US"); empty when the system names none.
    virtual QString region() const;

    // The process-wide service (the system's locale unless a test installed another).
    static SystemLocale& shared();
    // What tests put in its place (see ServiceReplacement).
    static inline ServiceReplacement<SystemLocale> replacement;
};

} // namespace quelm
