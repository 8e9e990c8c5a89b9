#pragma once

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

// The case name ("general", "games", ...).
inline QString rawValue(SettingsSection section) {
    switch (section) {
    case SettingsSection::general: return QStringLiteral("general");
    case SettingsSection::games: return QStringLiteral("games");
    case SettingsSection::folder: return QStringLiteral("folder");
    case SettingsSection::controller: return QStringLiteral("controller");
    case SettingsSection::permissions: return QStringLiteral("permissions");
    case SettingsSection::reminders: return QStringLiteral("reminders");
    case SettingsSection::notices: return QStringLiteral("notices");
    case SettingsSection::appearance: return QStringLiteral("appearance");
    case SettingsSection::storage: return QStringLiteral("storage");
    case SettingsSection::about: return QStringLiteral("about");
    }
    return QStringLiteral("general");
}

inline const QList<SettingsSection>& allSettingsSections() {
    static const QList<SettingsSection> all{
        SettingsSection::general,     SettingsSection::games,     SettingsSection::folder,  SettingsSection::controller,
        SettingsSection::permissions, SettingsSection::reminders, SettingsSection::notices, SettingsSection::appearance,
        SettingsSection::storage,     SettingsSection::about};
    return all;
}

// Exactly one of the case names (case-sensitive); nothing otherwise.
inline std::optional<SettingsSection> settingsSectionFromRaw(const QString& raw) {
    for (SettingsSection section : allSettingsSections()) {
        if (rawValue(section) == raw) return section;
    }
    return std::nullopt;
}

} // namespace quelm
