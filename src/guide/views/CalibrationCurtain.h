#pragma once

#include "guide/GuidePlacement.h"

#include <QPushButton>
#include <QWidget>
#include <functional>

class QVariantAnimation;

namespace quelm {

class GuidePlacement;
class ProgressSpinner;

// The curtain's "Cancel the launch" button: a capsule of white at 8 % with a thin white outline, the
// red "B" badge and the text. Drawn without any system chrome; takes clicks only, never the focus.
class CurtainCancelButton final : public QPushButton {
    Q_OBJECT
public:
    explicit CurtainCancelButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// What covers the screen while a launched game's window is moved there and made full screen: black at
// 94 %, a blue glow, the logo with its blue shadow, a spinner, the two sentences and the cancel button.
// It only draws and runs `cancel` on each click of its button.
class CalibrationCurtain final : public QWidget {
    Q_OBJECT
public:
    explicit CalibrationCurtain(std::function<void()> cancel, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Layout {
        QRectF logo, spinner, title, line, button;
    };
    Layout layout() const;
    void placeChildren();

    std::function<void()> cancel_;
    CurtainCancelButton* button_ = nullptr;
    ProgressSpinner* spinner_ = nullptr; // turns while the curtain is on screen
};

// The curtain's window: frameless, above every other window (outside the window manager's control, so
// above a full-screen game too), shown without taking the focus; made once and reused.
class CurtainWindow final : public QWidget, public GuideCurtain {
    Q_OBJECT
public:
    explicit CurtainWindow(GuidePlacement& placement);

    void show(const QRectF& screen) override;
    void fade(double seconds) override;
    void orderOut() override;
    bool isVisible() const override;

    CalibrationCurtain* content() const { return content_; }

private:
    CalibrationCurtain* content_ = nullptr;
    QVariantAnimation* fade_ = nullptr;
    class KeptInFront* inFront_ = nullptr;
};

// The factory the app object hands the guide.
GuideCurtainFactory curtainFactory();

} // namespace quelm
