#pragma once

#include "platform/Scheduler.h"
#include "settings/ControllerTestState.h"

#include <QPointer>
#include <QWidget>

namespace quelm {

class ControllerInput;
class ControllerService;
class SettingsRow;

// The live controller test: both sticks and the button cells, lit while held. Polls the controller
// service 30 times a second from its first showing until it goes; an idle controller redraws nothing.
class ControllerTester : public QWidget {
    Q_OBJECT
public:
    explicit ControllerTester(QWidget* parent = nullptr);
    ~ControllerTester() override;

    const ControllerTestState& state() const { return state_; }
    bool polling() const { return timer_ != 0; }
    QSize sizeHint() const override { return (QSizeF(560, 168) * scale_).toSize(); }
    QSize minimumSizeHint() const override { return (QSizeF(420, 168) * scale_).toSize(); }
    // Draws everything `scale` times larger about the same layout (Big Picture's test shows it at 1.4).
    void setScale(double scale);
    double scale() const { return scale_; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void poll();

    ControllerTestState state_;
    Scheduler* scheduler_ = nullptr;
    Scheduler::TimerId timer_ = 0;
    double scale_ = 1;
};

// The Controller page: whether a controller is connected (following ControllerInput's name) and the
// controller test.
class SettingsController : public QWidget {
    Q_OBJECT
public:
    explicit SettingsController(ControllerInput* controller, QWidget* parent = nullptr);
    SettingsRow* statusRow() const { return status_; }
    ControllerTester* tester() const { return tester_; }

private:
    void refresh();
    QPointer<ControllerInput> controller_;
    SettingsRow* status_;
    ControllerTester* tester_;
};

} // namespace quelm
