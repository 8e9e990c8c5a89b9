/*
 * A flat list model over allSettingsSections(): rows follow that list's order, and data answers
 * each role from the SettingsSections helpers each time it is called.
 */
#include "settings/SettingsSidebarModel.h"

#include "feedback/Notices.h"
#include "settings/SettingsSections.h"

namespace quelm {

int SettingsSidebarModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(allSettingsSections().size());
}

QVariant SettingsSidebarModel::data(const QModelIndex& index, int role) const {
    // Rejects rows beyond the section list.
    if (!index.isValid() || index.row() >= allSettingsSections().size()) return {};
    const SettingsSection section = allSettingsSections()[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return sectionTitle(section);
    case IconRole: return sectionIcon(section);
    case ColorRole: return sectionColor(section);
    // Only the Information row can carry the warning, checked against the notices on every call.
    case WarningRole: return section == SettingsSection::notices && hasUnreadNotices();
    // The raw name, which settingsSectionFromRaw turns back into the section.
    case SectionRole: return rawValue(section);
    default: return {};
    }
}

QModelIndex SettingsSidebarModel::indexOf(SettingsSection section) const {
    // A section missing from the list gives row -1, which index turns into an invalid index.
    return index(int(allSettingsSections().indexOf(section)), 0);
}

} // namespace quelm
