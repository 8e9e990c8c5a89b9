#include "app/views/MainWindow.h"

#include <QPainter>
#include <QRadialGradient>

namespace quelm {

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Quelm"));
    setMinimumSize(1000, 700);
    resize(1200, 800);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgbF(0.027f, 0.031f, 0.051f));
    pal.setColor(QPalette::WindowText, QColor::fromRgbF(0.96f, 0.96f, 0.98f));
    setPalette(pal);
    setAutoFillBackground(true);
}

void MainWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgbF(0.027f, 0.031f, 0.051f));
    QRadialGradient glow(QPointF(width() * 0.5, 0), width() * 0.6);
    QColor blue = QColor::fromRgbF(0.25f, 0.52f, 1.0f);
    blue.setAlphaF(0.18f);
    glow.setColorAt(0, blue);
    glow.setColorAt(1, Qt::transparent);
    p.fillRect(rect(), glow);
}

} // namespace quelm
