#pragma once

#include "platform/OpenPanel.h"

#include <QPointer>
#include <QWidget>

namespace quelm {

// The open panel as a Qt file dialog, modal to the given window. The window root installs it with
// OpenPanel::installWindowPanel once its window exists.
class FileDialogOpenPanel final : public OpenPanel {
public:
    explicit FileDialogOpenPanel(QWidget* window)
        : window_(window) {}
    void run(const Request& request, Completion completion) override;
    void runMany(const Request& request, ManyCompletion completion) override;

private:
    QPointer<QWidget> window_;
};

} // namespace quelm
