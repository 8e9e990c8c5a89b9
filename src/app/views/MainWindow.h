#pragma once

#include <QWidget>

namespace quelm {

// The program's one window: dark, at least 1000 x 700, titled with the product name.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quelm
