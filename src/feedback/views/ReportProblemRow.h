#pragma once

#include "ui/views/SettingsRows.h"

namespace quelm {

class AppState;

// A settings row that opens the problem-report sheet: it closes the settings sheet, then 0.4 s later asks
// for a new report about something else, with no game and no note.
class ReportProblemRow : public SettingsRow {
    Q_OBJECT
public:
    explicit ReportProblemRow(AppState* appState, QWidget* parent = nullptr);
    // The row's action.
    static void open(AppState* appState);
};

} // namespace quelm
