#pragma once

// The controller test over the whole screen: every button lights up in the live tester (shown 1.4
// times larger), nothing else happens, and it is left by clicking both sticks at once (read as state
// 20 times a second), by the "Leave" button, or by Escape on the keyboard. Big Picture shows it from a
// game's Controller tab and drops every pad event while it is open; the window root shows the same
// screen over the desktop.

#include <QWidget>
#include <functional>

class QPushButton;

namespace quelm {

class ControllerInput;
class ControllerLeaveCheck;
class ControllerTester;

class BPControllerTest : public QWidget {
    Q_OBJECT
public:
    static constexpr double kTesterScale = 1.4;

    // `leave` closes the test (at most once per opening by the stick chord). `input` gives the
    // current controller; without it the first connected controller of the shared service is read.
    explicit BPControllerTest(std::function<void()> leave, QWidget* parent = nullptr, ControllerInput* input = nullptr);
    ~BPControllerTest() override;

    ControllerTester* tester() const { return tester_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::function<void()> leave_;
    ControllerLeaveCheck* check_;
    ControllerTester* tester_;
    QPushButton* leaveButton_;
};

} // namespace quelm
