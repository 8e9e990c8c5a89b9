#pragma once

#include <QWidget>

class QCheckBox;
class QPushButton;

namespace quelm {

class AppState;

// The sheet that asks, at later starts, to set every emulator up on its own before adding games: four
// numbered steps, "Don't show again", "Open Essentials" and "Got it". Return and Escape close it like
// "Got it"; the box is stored only when it closes. Appearing marks it shown for this run.
class SetupReminderSheet : public QWidget {
    Q_OBJECT
public:
    explicit SetupReminderSheet(AppState* appState = nullptr, QWidget* parent = nullptr);

    QCheckBox* dontShowAgainBox() const { return dontShowAgain_; }
    QPushButton* gotItButton() const { return gotIt_; }
    QPushButton* essentialsButton() const { return essentials_; }

    // Stores the box's choice and closes the sheet.
    void close();
    // Closes, then shows the Essentials tab.
    void openEssentials();

    // Its fixed width and the height its wrapped texts take at that width.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppState* appState_;
    QCheckBox* dontShowAgain_ = nullptr;
    QPushButton* gotIt_ = nullptr;
    QPushButton* essentials_ = nullptr;
    bool closed_ = false;
};

} // namespace quelm
