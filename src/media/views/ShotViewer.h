#pragma once

#include "media/ScreenshotStore.h"

#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QMessageBox;
class QPushButton;

namespace quelm {

class ShotThumb;

// What the viewer is opened on: the list to step through (as the caller shows it) and where to start.
struct ShotViewerRequest {
    QUuid id = QUuid::createUuid(); // new for every request, so each one presents the viewer anew
    QList<Screenshot> shots;
    int index = 0;
};

// "It goes to the Trash: you can still put it back from there." in the interface language; the message
// of every screenshot delete confirmation.
QString deleteShotMessage();

// The window-modal alert that asks before a screenshot goes to the Trash ("Delete this screenshot?",
// "Move to Trash", "Cancel" as the default and Escape button), deleted when closed, not yet open.
// `confirmed` runs with true for "Move to Trash" and false for "Cancel".
QMessageBox* deleteShotAlert(QWidget* parent, std::function<void(bool confirmed)> confirmed);

// One screenshot at a time, large, with its title, date and position: the arrow keys and the chevrons
// step through the list, "Show in Finder" shows the file in the file manager, Delete (or Backspace)
// asks before moving it to the Trash, Escape closes. Presented by its caller as a sheet; closing runs
// the dismiss action (by default it closes the sheet that holds the viewer).
class ShotViewer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 1100;
    static constexpr int kHeight = 720;
    static constexpr int kMargin = 22;
    static constexpr int kSpacing = 14;
    static constexpr int kStagePixels = 2400;
    static constexpr double kStageCorner = 14;

    ShotViewer(const ShotViewerRequest& request, ScreenshotStore& store, QWidget* parent = nullptr);

    void setDismiss(std::function<void()> dismiss) { dismiss_ = std::move(dismiss); }

    // The list stepped through: the viewer's own copy once it has one, else the request's.
    const QList<Screenshot>& list() const { return shots_.isEmpty() ? request_.shots : shots_; }
    // The current position: the index limited to the list.
    int position() const;
    std::optional<Screenshot> current() const;

    // Moves the position by `delta`, never past either end.
    void step(int delta);
    // Opens the window-modal confirmation for the current screenshot.
    void askToDelete();
    // The confirmation while it is open.
    QMessageBox* deleteConfirmation() const;
    // Moves `shot` to the Trash and, when that worked, shows `list` without its element `position`:
    // the screenshot that took its place, or the new last one; the viewer closes when none is left.
    void deleteCurrent(const Screenshot& shot, QList<Screenshot> list, int position);

    QString titleText() const;
    QString dateLine() const;
    QAbstractButton* previousButton() const { return previous_; }
    QAbstractButton* nextButton() const { return next_; }
    QPushButton* revealButton() const { return reveal_; }
    QAbstractButton* closeButton() const { return close_; }
    ShotThumb* stage() const { return stage_; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKey(int key);
    void refresh();
    void dismiss();

    ScreenshotStore& store_;
    ShotViewerRequest request_;
    QList<Screenshot> shots_;
    int index_ = 0;
    std::function<void()> dismiss_;
    QPointer<QMessageBox> confirmation_;

    QLabel* title_ = nullptr;
    QLabel* date_ = nullptr;
    QPushButton* reveal_ = nullptr;
    QPushButton* delete_ = nullptr;
    QAbstractButton* close_ = nullptr;
    QAbstractButton* previous_ = nullptr;
    QAbstractButton* next_ = nullptr;
    QWidget* stageHolder_ = nullptr;
    ShotThumb* stage_ = nullptr;
};

} // namespace quelm
