#pragma once

// Stand-in: every reminder with its switch and "Show everything again". A named card; the list comes
// with the launch sheets and banners work.

#include "ui/views/StandIn.h"

#include <QSet>
#include <functional>

namespace quelm {

class RemindersSheet : public StandInPanel {
public:
    RemindersSheet(bool embedded, std::function<void()> dismiss, QWidget* parent = nullptr)
        : StandInPanel(QStringLiteral("RemindersSheet"), QStringLiteral("Every reminder, each with its switch."),
                       parent),
          embedded(embedded),
          dismiss(std::move(dismiss)) {
        setMinimumHeight(110);
    }
    bool embedded;
    std::function<void()> dismiss;
    int tick = 0;
    bool resetDone = false;
    QSet<QString> expanded;
};

} // namespace quelm
