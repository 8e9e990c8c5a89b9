#pragma once

// Stand-in: the setup reminder sheet. Sets the process-wide "shown this run" flag when shown and offers
// its don't-show-again switch; the checklist itself comes with the notices and help work.

#include "feedback/SetupReminder.h"
#include "l10n/Localization.h"
#include "platform/UserDefaults.h"
#include "ui/views/StandIn.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace quelm {

class SetupReminderSheet : public StandInSheet {
public:
    explicit SetupReminderSheet(QWidget* parent = nullptr)
        : StandInSheet(QStringLiteral("SetupReminderSheet"),
                       QStringLiteral("What is left to set up: emulators, BIOS files, permissions."), parent) {
        auto* dontShow = new QCheckBox(localized(QStringLiteral("Don't show again")), this);
        dontShow->setChecked(false);
        QObject::connect(dontShow, &QCheckBox::toggled, this,
                         [](bool on) { UserDefaults::standard().set(QStringLiteral("hideSetupReminder"), on); });
        body()->addWidget(dontShow);
    }

protected:
    void showEvent(QShowEvent* event) override {
        reminderShownThisRun() = true;
        StandInSheet::showEvent(event);
    }
};

} // namespace quelm
