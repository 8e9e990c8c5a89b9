#pragma once

// Stand-in: the problem-report sheet. Shows the note it was opened with; the form and the upload come
// with the notices and reports work.

#include "library/ReportRequest.h"
#include "ui/views/StandIn.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quelm {

class ReportProblemSheet : public StandInSheet {
public:
    explicit ReportProblemSheet(const ReportRequest& request, QWidget* parent = nullptr)
        : StandInSheet(QStringLiteral("ReportProblemSheet"), QStringLiteral("Describe the problem and send it."),
                       parent),
          request(request) {
        if (!request.note.isEmpty()) {
            auto* note = new QLabel(request.note, this);
            note->setObjectName(QStringLiteral("reportNote"));
            note->setWordWrap(true);
            body()->addWidget(note);
        }
    }
    ReportRequest request;
};

} // namespace quelm
