#pragma once

#include "platform/SystemLocale.h"

#include <QString>
#include <QStringList>

namespace quelm {

// A system that prefers the languages and names the region set by hand (US English unless changed).
class FakeSystemLocale final : public SystemLocale {
public:
    QStringList preferredLanguages() const override { return languages; }
    QString region() const override { return regionCode; }

    QStringList languages{QStringLiteral("en-US")};
    QString regionCode = QStringLiteral("US");
};

} // namespace quelm
