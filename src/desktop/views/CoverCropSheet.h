#pragma once

// Frames a chosen picture before it becomes a game's cover: the picture under a fixed 330 x 440
// portrait frame with a rule-of-thirds grid, moved by dragging and zoomed by pinching, scrolling over
// the frame or the slider. "Use this cover" (Return) cuts the framed part out of the picture's own
// pixels and hands it to the artwork store; "Cancel" (Escape) writes nothing. The window root shows
// one sheet per crop request and clears the request when the sheet closes.

#include "desktop/CoverCrop.h"
#include "media/ArtworkStore.h"

#include <QPointer>
#include <QWidget>

class QPushButton;
class QSlider;

namespace quelm {

class CoverCropFrame;

class CoverCropSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 480;
    static constexpr int kMargin = 30;
    static constexpr int kCompactMargin = 20;
    static constexpr int kDragThreshold = 10;

    // `artwork` receives the framed cover; without one nothing is written.
    CoverCropSheet(const CropRequest& request, ArtworkStore* artwork, QWidget* parent = nullptr);
    ~CoverCropSheet() override;

    const CropRequest& request() const { return request_; }
    const CoverFraming& framing() const { return framing_; }
    CoverFraming& framing() { return framing_; }
    QPushButton* resetButton() const { return reset_; }
    QPushButton* cancelButton() const { return cancel_; }
    // Whether the pointer is over the frame (scrolling zooms only then).
    bool hovering() const;
    // The zoom and offset drawn now (they differ from the framing's while "Reset" springs back).
    double shownZoom() const;
    QSizeF shownOffset() const;
    // Tightened to fit a short window (the instructions line hidden).
    bool compact() const { return compact_; }
    // Whether the scroll watch is in place (while the sheet is on screen).
    bool watchingWheel() const { return watching_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // "Use this cover": the framed pixels to the artwork store, then the sheet closes in every case.
    void useCover();
    // "Cancel": closes, writing nothing.
    void cancel();
    // "Reset": zoom 1 and the picture centred, with a spring.
    void resetFraming();
    // The framing changed from outside (tests, the frame's gestures): the slider and frame follow.
    void framingChanged();

Q_SIGNALS:
    // The sheet asked to close ("Use this cover" or "Cancel").
    void finished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void close();
    void setWatching(bool on);
    void fitWindow();

    CropRequest request_;
    QPointer<ArtworkStore> artwork_;
    CoverFraming framing_;
    CoverCropFrame* frame_;
    QSlider* slider_;
    QPushButton* reset_;
    QPushButton* cancel_;
    QPushButton* use_;
    std::optional<double> shownZoom_;
    QSizeF shownOffset_;
    QWidget* subtitle_ = nullptr;
    int fullHeight_ = 0;
    bool compact_ = false;
    bool watching_ = false;
    bool syncing_ = false;
    bool closed_ = false;
};

// The frame: the picture at the framing's scale and offset, clipped to a rounded rectangle, with the
// thirds grid and a white border. Takes the drag, pinch and hover.
class CoverCropFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr double kRadius = 22;

    CoverCropFrame(CoverCropSheet& sheet, QWidget* parent);
    bool hovering() const { return hovering_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    CoverCropSheet& sheet_;
    bool hovering_ = false;
    bool pressed_ = false;
    bool dragging_ = false;
    QPointF pressAt_;
    double magnification_ = 1;
    bool pinching_ = false;
};

} // namespace quelm
