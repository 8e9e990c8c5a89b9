#pragma once

// Stand-in: the settings row that opens the problem-report sheet. Closes the settings, then asks for a
// new report 0.4 s later; its own texts come with the reports work.

#include "l10n/Localization.h"
#include "library/AppState.h"
#include "platform/Scheduler.h"
#include "ui/views/Pill.h"
#include "ui/views/SettingsRows.h"

#include <QPointer>
#include <QPushButton>

namespace quelm {

class ReportProblemRow : public SettingsRow {
public:
    explicit ReportProblemRow(AppState* appState, QWidget* parent = nullptr)
        : SettingsRow(localized(QStringLiteral("Report a problem")),
                      localized(QStringLiteral(
                          "A bug, a game that won't start, a strange controller: tell me, it goes straight to me.")),
                      nullptr, parent) {
        setObjectName(QStringLiteral("ReportProblemRow"));
        auto* button = new QPushButton(localized(QStringLiteral("Report…")));
        button->setObjectName(QStringLiteral("reportProblem"));
        PillButtonStyle::apply(button, false);
        QPointer<AppState> state(appState);
        QObject::connect(button, &QPushButton::clicked, button, [state] {
            if (!state) return;
            state->setSettings(std::nullopt);
            Scheduler::shared().after(0.4, [state] {
                if (state) state->setReport(ReportRequest::make(std::nullopt, BugReport::Category::other));
            });
        });
        setControl(button);
    }
};

} // namespace quelm
