/*
 * Maps each SettingsSection to its translated title, its tile symbol name and its tile colour,
 * with one switch per attribute. Each switch lists every enumerator and has no default, so
 * compilers can warn when a new case goes unhandled. The return after each switch gives an empty
 * value for a value outside the enumerators. gearSection picks the section the gear opens from the
 * unread-notices state at the time of the call.
 */
#include "settings/SettingsSections.h"

#include "feedback/Notices.h"
#include "l10n/Localization.h"
#include "ui/Palette.h"

namespace quelm {

// Translated on each call, so titles follow the current language.
QString sectionTitle(SettingsSection section) {
    switch (section) {
    case SettingsSection::general: return localized(QStringLiteral("General"));
    case SettingsSection::games: return localized(QStringLiteral("Games"));
    case SettingsSection::folder: return localized(QStringLiteral("Quelm folder"));
    case SettingsSection::controller: return localized(QStringLiteral("Controller"));
    case SettingsSection::permissions: return localized(QStringLiteral("Permissions"));
    case SettingsSection::reminders: return localized(QStringLiteral("Reminders"));
    case SettingsSection::notices: return localized(QStringLiteral("Information"));
    case SettingsSection::appearance: return localized(QStringLiteral("Appearance"));
    case SettingsSection::storage: return localized(QStringLiteral("Storage"));
    case SettingsSection::about: return localized(QStringLiteral("About"));
    }
    // Reached only for a value that is not one of the enumerators.
    return {};
}

// Symbol names are returned as plain strings for the view to resolve.
QString sectionIcon(SettingsSection section) {
    switch (section) {
    case SettingsSection::general: return QStringLiteral("gearshape.fill");
    case SettingsSection::games: return QStringLiteral("sparkles");
    case SettingsSection::folder: return QStringLiteral("folder.fill");
    case SettingsSection::controller: return QStringLiteral("gamecontroller.fill");
    case SettingsSection::permissions: return QStringLiteral("lock.shield.fill");
    case SettingsSection::reminders: return QStringLiteral("lightbulb.fill");
    case SettingsSection::notices: return QStringLiteral("info.circle.fill");
    case SettingsSection::appearance: return QStringLiteral("paintpalette.fill");
    case SettingsSection::storage: return QStringLiteral("internaldrive.fill");
    case SettingsSection::about: return QStringLiteral("questionmark.circle.fill");
    }
    return {};
}

// Colours come from Palette at call time.
QColor sectionColor(SettingsSection section) {
    switch (section) {
    case SettingsSection::general: return Palette::systemGrey();
    case SettingsSection::games: return Palette::purple();
    case SettingsSection::folder: return Palette::systemTeal();
    case SettingsSection::controller: return Palette::green();
    case SettingsSection::permissions: return Palette::red();
    case SettingsSection::reminders: return Palette::systemYellow();
    case SettingsSection::notices: return Palette::blue();
    case SettingsSection::appearance: return Palette::systemPink();
    case SettingsSection::storage: return Palette::systemOrange();
    case SettingsSection::about: return Palette::systemIndigo();
    }
    return {};
}

// Read on each call, so it reflects the notices at that moment.
SettingsSection gearSection() { return hasUnreadNotices() ? SettingsSection::notices : SettingsSection::general; }

} // namespace quelm
