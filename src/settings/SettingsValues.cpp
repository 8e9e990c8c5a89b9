/*
 * Thin accessors for a few app settings over the shared UserDefaults store; each call reads or
 * writes its key directly, with no copy kept here.
 */
#include "settings/SettingsValues.h"

#include "platform/UserDefaults.h"

#include <QVariant>

namespace quelm {

void setDefaultQualityPreset(QualityPreset preset) {
    UserDefaults::standard().set(QStringLiteral("defaultQuality"), rawValue(preset));
}

qint64 bigPictureTileSize() {
    const QVariant stored = UserDefaults::standard().object(QStringLiteral("bpTileSize"));
    // Only the integer variant types count, so a stored double or string, such as 2.0 or "2",
    // gives 1.
    switch (stored.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return stored.toLongLong();
    default: return 1;
    }
}

bool default60FPS() { return UserDefaults::standard().boolValue(QStringLiteral("default60FPS")); }

void setDefault60FPS(bool on) { UserDefaults::standard().set(QStringLiteral("default60FPS"), on); }

// An unset flag reads as false, so the switch starts on.
bool invertedSwitch(const QString& key) { return !UserDefaults::standard().boolValue(key); }

void setInvertedSwitch(const QString& key, bool on) { UserDefaults::standard().set(key, !on); }

} // namespace quelm
