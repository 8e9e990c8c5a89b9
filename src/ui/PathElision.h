#pragma once

#include <QFontMetricsF>
#include <QString>

namespace quelm {

// A folder or file path cut to `width` at its separators, as a reader follows it: the first folder, "…"
// for the folders left out, and as many of the last ones as fit ("~/Jeux/…/PlayStation 2/Ico"). Only
// when the first and last parts alone do not fit is the last one cut in its middle. The whole path
// when it fits.
QString elidedPath(const QString& path, const QFontMetricsF& metrics, double width);

} // namespace quelm
