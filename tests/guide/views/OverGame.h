#pragma once

// Renders of the guide's windows over a stand-in for a game's picture: a green scene with a yellow
// block, so that what the windows let through shows.

#include "support/QStringPrinter.h"
#include "support/ScreenChecks.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

namespace quelm::test {

// Renders `widget` over the stand-in into the output folder and checks the render as a user would.
inline void saveOverGame(QWidget& widget, const QString& name) {
    // The layouts' pending work first, as the event loop does it before a window paints.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(40, 90, 60));
    QPainter p(&image);
    p.fillRect(QRect(widget.width() * 3 / 8, widget.height() / 4, widget.width() / 2, widget.height() / 2),
               QColor(200, 170, 60));
    widget.render(&p, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    p.end();
    EXPECT_TRUE(image.save(outputDir() + QLatin1Char('/') + name));
    expectScreenFits(widget, name);
    EXPECT_EQ(cutDecorations(widget), QStringList()) << name.toStdString();
}

} // namespace quelm::test
