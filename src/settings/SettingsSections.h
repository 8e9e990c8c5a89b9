#pragma once

#include "library/SettingsSection.h"

#include <QColor>
#include <QString>

namespace quelm {

// The title of a section of the settings sheet, translated now.
QString sectionTitle(SettingsSection section);
// The symbol on its tile.
QString sectionIcon(SettingsSection section);
// The colour of its tile.
QColor sectionColor(SettingsSection section);

// Where the gear of the top bar opens the settings: the notices while one is unread, else General.
SettingsSection gearSection();

} // namespace quelm
