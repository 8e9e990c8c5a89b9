#pragma once

// Stand-in with the real timing: the controller banner with a progress bar that runs linearly over
// 10 s; after 10 s, or when the user dismisses it (a click), it hides with an ease-in of 0.35 s and
// calls `close` 0.35 s later. Its full design comes with the launch sheets work.

#include <QWidget>
#include <functional>

namespace quelm {

class XboxBanner : public QWidget {
    Q_OBJECT
public:
    static constexpr double kShown = 10.0;
    static constexpr double kHide = 0.35;

    explicit XboxBanner(std::function<void()> close, QWidget* parent = nullptr);
    void dismiss();
    QSize sizeHint() const override { return {560, 96}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::function<void()> close_;
    bool scheduled_ = false;
    bool hiding_ = false;
    double progress_ = 0;
    double hide_ = 0;
};

} // namespace quelm
