/*
 * Builds the settings row that starts a problem report and holds its action. The row's button
 * calls open, which clears the app state's settings and then, through the shared scheduler 0.4 s
 * later, sets a report request with no game and the "other" category.
 */
#include "feedback/views/ReportProblemRow.h"

#include "l10n/Localization.h"
#include "library/AppState.h"
#include "platform/Scheduler.h"
#include "ui/views/LabelledButton.h"

#include <QPointer>
#include <QPushButton>

namespace quelm {

ReportProblemRow::ReportProblemRow(AppState* appState, QWidget* parent)
    : SettingsRow(localized(QStringLiteral("Report a problem")),
                  localized(QStringLiteral(
                      "A bug, a game that won't start, a strange controller: tell me, it goes straight to me.")),
                  nullptr, parent) {
    setObjectName(QStringLiteral("ReportProblemRow"));
    QPushButton* button = makeLabelledButton(QStringLiteral("Report…"), QStringLiteral("ladybug.fill"), false, this);
    button->setObjectName(QStringLiteral("reportProblem"));
    // A guarded pointer: if the AppState is destroyed before the button is clicked, the lambda
    // passes null and open returns at once.
    QPointer<AppState> state(appState);
    connect(button, &QPushButton::clicked, this, [state] { open(state); });
    setControl(button);
}

void ReportProblemRow::open(AppState* appState) {
    QPointer<AppState> state(appState);
    if (!state) return;
    state->setSettings(std::nullopt);
    // The state is checked again inside the delayed call, because it may be destroyed during the
    // 0.4 s wait.
    Scheduler::shared().after(0.4, [state] {
        if (state) state->setReport(ReportRequest::make(std::nullopt, BugReport::Category::other));
    });
}

} // namespace quelm
