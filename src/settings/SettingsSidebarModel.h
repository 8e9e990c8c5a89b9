#pragma once

#include "settings/SettingsSections.h"

#include <QAbstractListModel>

namespace quelm {

// The sidebar of the settings sheet: the ten sections in order, each with its title, symbol and tile
// colour; the Information row carries the unread-notices warning, read each time a row is asked for.
class SettingsSidebarModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { IconRole = Qt::UserRole + 1, ColorRole, WarningRole, SectionRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QModelIndex indexOf(SettingsSection section) const;
};

} // namespace quelm
