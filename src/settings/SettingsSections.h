#pragma once

#include "library/AppState.h"
#include "platform/RawValues.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

namespace quelm {

inline constexpr RawName<SettingsSection> kSettingsSectionNames[] = {
    {SettingsSection::general, u"general"},         {SettingsSection::games, u"games"},
    {SettingsSection::folder, u"folder"},           {SettingsSection::controller, u"controller"},
    {SettingsSection::permissions, u"permissions"}, {SettingsSection::reminders, u"reminders"},
    {SettingsSection::notices, u"notices"},         {SettingsSection::appearance, u"appearance"},
    {SettingsSection::storage, u"storage"},         {SettingsSection::about, u"about"},
};

// The case name ("general", "games", ...).
inline QString rawValue(SettingsSection section) { return rawValueIn(kSettingsSectionNames, section, u"general"); }

// Every section, in the order the sheet lists them.
inline const QList<SettingsSection>& allSettingsSections() {
    static const QList<SettingsSection> all{
        SettingsSection::general,     SettingsSection::games,     SettingsSection::folder,  SettingsSection::controller,
        SettingsSection::permissions, SettingsSection::reminders, SettingsSection::notices, SettingsSection::appearance,
        SettingsSection::storage,     SettingsSection::about};
    return all;
}

// Exactly one of the case names (case-sensitive); nothing otherwise.
inline std::optional<SettingsSection> settingsSectionFromRaw(const QString& raw) {
    return fromRawValueIn(kSettingsSectionNames, raw);
}

// The title of a section of the settings sheet, translated now.
QString sectionTitle(SettingsSection section);
// The symbol on its tile.
QString sectionIcon(SettingsSection section);
// The colour of its tile.
QColor sectionColor(SettingsSection section);

// Where the gear of the top bar opens the settings: the notices while one is unread, else General.
SettingsSection gearSection();

} // namespace quelm
