#pragma once

#include <Qt>

class QScrollArea;

namespace quelm {

// The set-up every scrolling screen shares: no frame, the content as wide as the area (no horizontal
// bar), the vertical bar as given, and see-through: neither the area nor its viewport fills a background.
void setUpScrollArea(QScrollArea& area, Qt::ScrollBarPolicy verticalBar = Qt::ScrollBarAsNeeded);

} // namespace quelm
