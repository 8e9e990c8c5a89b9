#pragma once

// Stand-in: the privacy block of the anonymous statistics. Its switch (stored inverted under "statsOff");
// "See what's sent" comes with the statistics work.

#include "l10n/Localization.h"
#include "platform/UserDefaults.h"
#include "ui/views/SettingsRows.h"

namespace quelm {

class StatsSettings : public SettingsRow {
public:
    explicit StatsSettings(QWidget* parent = nullptr)
        : SettingsRow(localized(QStringLiteral("Share anonymous statistics")),
                      localized(QStringLiteral("Once a day: Quelm's version, your Mac and how much each console is "
                                               "played, to know what to improve. Never your name, email, game titles "
                                               "or files.")),
                      nullptr, parent) {
        setObjectName(QStringLiteral("StatsSettings"));
        auto* toggle = new SwitchToggle(!UserDefaults::standard().boolValue(QStringLiteral("statsOff")),
                                        localized(QStringLiteral("Share anonymous statistics")));
        QObject::connect(toggle, &QAbstractButton::toggled, toggle,
                         [](bool on) { UserDefaults::standard().set(QStringLiteral("statsOff"), !on); });
        setControl(toggle);
    }
};

} // namespace quelm
