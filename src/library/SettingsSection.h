/*
 * Names the settings sheet's pages and converts each to and from its case name.
 * kSettingsSectionNames holds the pairs for both directions. rawValue reads a page's name, with
 * "general" passed as the fallback. settingsSectionFromRaw looks a name up in the same table, and
 * allSettingsSections lists the pages in the enum's order.
 */
#pragma once

#include "platform/RawValues.h"

#include <QList>
#include <QString>
#include <optional>

namespace quelm {

// The pages of the settings sheet, in the order the sheet lists them.
enum class SettingsSection {
    general,
    games,
    folder,
    controller,
    permissions,
    reminders,
    notices,
    appearance,
    storage,
    about
};

// rawValue and settingsSectionFromRaw both look names up in this one table, so a page and its name
// are changed together here.
inline constexpr RawName<SettingsSection> kSettingsSectionNames[] = {
    {SettingsSection::general, u"general"},         {SettingsSection::games, u"games"},
    {SettingsSection::folder, u"folder"},           {SettingsSection::controller, u"controller"},
    {SettingsSection::permissions, u"permissions"}, {SettingsSection::reminders, u"reminders"},
    {SettingsSection::notices, u"notices"},         {SettingsSection::appearance, u"appearance"},
    {SettingsSection::storage, u"storage"},         {SettingsSection::about, u"about"},
};

// The case name ("general", "games", ...).
inline QString rawValue(SettingsSection section) { return rawValueIn(kSettingsSectionNames, section, u"general"); }

// Built once on the first call and kept from then on; its order repeats the enum's by hand, so a
// new page goes in both places.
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

} // namespace quelm
