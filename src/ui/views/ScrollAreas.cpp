/*
 * Applies one shared configuration to a QScrollArea; resizing the widget to the area with the
 * horizontal bar off keeps the content exactly as wide as the viewport.
 */
#include "ui/views/ScrollAreas.h"

#include <QScrollArea>

namespace quelm {

void setUpScrollArea(QScrollArea& area, Qt::ScrollBarPolicy verticalBar) {
    area.setFrameShape(QFrame::NoFrame);
    area.setWidgetResizable(true);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setVerticalScrollBarPolicy(verticalBar);
    area.setAutoFillBackground(false);
    area.viewport()->setAutoFillBackground(false);
}

} // namespace quelm
