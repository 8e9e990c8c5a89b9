#pragma once

#include "launch/OverlayController.h"
#include "library/GameEntry.h"
#include "library/LibraryLaunch.h"
#include "library/LibraryStore.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

class QLabel;

namespace quelm {

class ArtworkStore;
class ControllerInput;
class GuideOverlay;

// The indeterminate bar of the launch progress: a faint track and a gradient segment 0.32 of its width
// that slides through it every 1.4 s, placed from `time` alone.
class LoadingBar : public QWidget {
    Q_OBJECT
public:
    LoadingBar(const QColor& color, QWidget* parent = nullptr);
    void setTime(double seconds);
    double time() const { return time_; }
    QSize sizeHint() const override { return {360, 8}; }
    static void paint(QPainter& painter, const QRectF& rect, double time, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    double time_ = 0;
};

// The screen over the window while a game starts: the cover over its own blurred picture, "Starting
// %@", the status line, the loading bar with the seconds and, after 12 s, a note on slow first
// launches, and the buttons "Cancel the launch" (B) and "Hide" (X). It holds the controller (X hides,
// everything else is used up) but not the keyboard focus. Only the progress block repaints at display
// rate; the rest follows the launch state.
class LaunchingView : public QWidget {
    Q_OBJECT
public:
    LaunchingView(const GameEntry& game, LibraryStore* library, ArtworkStore* artwork, ControllerInput* controller,
                  GuideOverlay* guide, QWidget* parent = nullptr);
    ~LaunchingView() override;

    const GameEntry& game() const { return game_; }
    const LibraryLaunch::Launching& launching() const { return launching_; }
    // Releases the controller, then clears the published launch; the launch itself goes on.
    void hide();
    void cancelLaunch();
    void handlePad(PadEvent event);
    QString statusText() const;
    // Seconds since the launch began, by the shared clock.
    double elapsed() const;
    bool noteShown() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Progress;
    void follow();
    void makeBackdrop();

    GameEntry game_;
    LibraryLaunch::Launching launching_;
    QPointer<LibraryStore> library_;
    QPointer<ArtworkStore> artwork_;
    QPointer<ControllerInput> controller_;
    QPointer<GuideOverlay> guide_;
    QColor accent_;
    OverlayToken token_;
    bool captured_ = false;
    QImage backdrop_;
    QLabel* status_ = nullptr;
    Progress* progress_ = nullptr;
};

} // namespace quelm
