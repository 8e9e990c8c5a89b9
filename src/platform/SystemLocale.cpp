/*
 * Answers locale queries from Qt's system locale; shared() returns a test's replacement when one
 * is in place, else one instance made on first use and never deleted.
 */
#include "platform/SystemLocale.h"

#include <QLocale>

namespace quelm {

SystemLocale::~SystemLocale() = default;

QStringList SystemLocale::preferredLanguages() const { return QLocale::system().uiLanguages(); }

QString SystemLocale::region() const {
    const QLocale::Territory territory = QLocale::system().territory();
    if (territory == QLocale::AnyTerritory) return {};
    return QLocale::territoryToCode(territory);
}

SystemLocale& SystemLocale::shared() {
    if (SystemLocale* s = replacement.get()) return *s;
    static SystemLocale* system = new SystemLocale();
    return *system;
}

} // namespace quelm
