#pragma once

#include "feedback/WelcomeTour.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QPushButton;

namespace quelm {

class AppState;
class ControllerInput;

// The welcome tour: six full-window pages over the desktop window (welcome, adding games, the emulators
// found, the three permissions, the controller, the buttons to remember), with "Skip the tour", the
// page dots, "Back" and the forward button. The arrows, Return and Escape drive it, and so does the
// controller, which it holds while it is on screen; the keys start on the forward button, and Return
// presses the button that has them. `finish` is the window root's end of the tour.
class OnboardingView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kPageSeconds = 0.45;
    static constexpr int kMaxPageWidth = 980;

    OnboardingView(std::function<void()> finish, AppState* appState, ControllerInput* controller,
                   QWidget* parent = nullptr);
    ~OnboardingView() override;

    WelcomeTour& tour() { return tour_; }
    int step() const { return tour_.step(); }
    // The page shown now.
    QWidget* page() const { return page_; }
    QPushButton* skipButton() const { return skip_; }
    QPushButton* backButton() const { return back_; }
    QPushButton* forwardButton() const { return forward_; }
    // "Test my controller" on the controller page while a controller is connected; else null.
    QPushButton* testButton() const;
    // What the live part of the page shows: the permission rows granted or not (page 3).
    const QList<bool>& shownGranted() const { return shownGranted_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makePage(int step);
    void fillLive(int step);
    void refreshLive();
    void changePage(int step, int from);
    void updateFooter();
    void placePages();

    WelcomeTour tour_;
    QPointer<AppState> appState_;
    QPointer<ControllerInput> controller_;
    QWidget* stage_ = nullptr;
    QPointer<QWidget> page_;
    QPointer<QWidget> leaving_;
    double slide_ = 1; // 0 -> 1 while a page comes in
    QPointer<QWidget> live_; // the live part of the page shown
    QList<bool> shownGranted_;
    QString shownController_;
    int shownCount_ = -1;
    QWidget* dots_ = nullptr;
    QPushButton* skip_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* forward_ = nullptr;
};

} // namespace quelm
