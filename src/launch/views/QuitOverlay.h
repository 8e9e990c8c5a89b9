#pragma once

#include "platform/Scheduler.h"

#include <QWidget>

namespace quelm {

// The closing screen while the program quits: the logo pulsing (0.55 s each way, for ever) over black
// with a blue glow, and "Closing" with dots counting up four times a second. No controls, no input.
class QuitOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr double kPulse = 0.55;
    static constexpr double kRefresh = 0.25;

    explicit QuitOverlay(QWidget* parent = nullptr);
    ~QuitOverlay() override;

    // The title shown now.
    const QString& title() const { return title_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void startPulse();
    void refresh();

    QString title_;
    double pulse_ = 0; // 0 at rest, 1 pulsed
    bool started_ = false;
    Scheduler::TimerId refreshTimer_ = 0;
};

} // namespace quelm
