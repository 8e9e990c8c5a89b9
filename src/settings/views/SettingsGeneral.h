#pragma once

#include "settings/views/SettingsSheet.h"

#include <QWidget>

class QPushButton;

namespace quelm {

class SettingsMenuChoiceView;
class SettingsRow;
class SwitchToggle;

// The program's own updates: the version with its status line and the update button, and the switch
// of automatic checks. Follows the updater's state while shown.
class UpdateSettings : public QWidget {
    Q_OBJECT
public:
    UpdateSettings(UpdateControls* updates, AppState* appState, const QString& shortVersion, QWidget* parent = nullptr);

    SettingsRow* versionRow() const { return version_; }
    SwitchToggle* automaticSwitch() const { return auto_; }
    // "See the update" while a release is on offer, else "Check now".
    QPushButton* updateButton() const { return button_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    QPointer<UpdateControls> updates_;
    QPointer<AppState> appState_;
    QString shortVersion_;
    SettingsRow* version_;
    SettingsRow* automatic_;
    SwitchToggle* auto_;
    QPushButton* button_ = nullptr;
};

// The General page: the interface language, the three start-up screens (switches over flags of negative
// sense), the updates and the privacy block.
class SettingsGeneral : public QWidget {
    Q_OBJECT
public:
    explicit SettingsGeneral(const SettingsContext& context, QWidget* parent = nullptr);

    SettingsMenuChoiceView* languageChoice() const { return language_; }
    SwitchToggle* introSwitch() const { return intro_; }
    SwitchToggle* bannerSwitch() const { return banner_; }
    SwitchToggle* reminderSwitch() const { return reminder_; }
    UpdateSettings* updates() const { return updates_; }

private:
    SettingsMenuChoiceView* language_;
    SwitchToggle* intro_;
    SwitchToggle* banner_;
    SwitchToggle* reminder_;
    UpdateSettings* updates_;
};

} // namespace quelm
