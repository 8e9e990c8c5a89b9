#pragma once

// Stand-in: the full-screen controller interface. While shown it holds the controller's screen handler
// (B or Menu leave) and offers a way back to the desktop; the library, sections and focus movement
// come with the Big Picture work.

#include "ui/RootStores.h"

#include <QWidget>

namespace quelm {

class BigPictureView : public QWidget {
    Q_OBJECT
public:
    explicit BigPictureView(const RootStores& stores, QWidget* parent = nullptr);
    ~BigPictureView() override;
    // Leaves Big Picture the way Big Picture does (nothing while a switch is pending).
    void leave();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    RootStores stores_;
    QWidget* back_;
};

} // namespace quelm
