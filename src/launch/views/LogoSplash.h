#pragma once

// Stand-in with the real timing: the logo over the whole window. It begins to close 3.5 s after it is
// shown, or at once on a click or a key; it then zooms out (ease-in-out, 0.45 s) and calls `done` 1.1 s
// after it began to close. A second request to close does nothing. The animation itself comes with
// the launch sheets work.

#include <QWidget>
#include <functional>

class QVariantAnimation;

namespace quelm {

class LogoSplash : public QWidget {
    Q_OBJECT
public:
    static constexpr double kHold = 3.5;
    static constexpr double kZoomOut = 0.45;
    static constexpr double kDoneAfterClose = 1.1;

    explicit LogoSplash(std::function<void()> done, QWidget* parent = nullptr);
    // Begins to close (once).
    void beginClose();
    bool closing() const { return closing_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::function<void()> done_;
    bool closing_ = false;
    bool scheduled_ = false;
    double zoom_ = 0; // 0 at rest, 1 zoomed out
};

} // namespace quelm
