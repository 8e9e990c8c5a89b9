#include "ui/PathElision.h"

#include <QStringList>

namespace quelm {

QString elidedPath(const QString& path, const QFontMetricsF& metrics, double width) {
    if (metrics.horizontalAdvance(path) <= width) return path;
    const QString ellipsis = QString(QChar(0x2026));
    const QChar slash = QLatin1Char('/');
    // A trailing separator stays with the last part; an absolute path's empty first part keeps its "/".
    const bool trailing = path.endsWith(slash) && path.size() > 1;
    QStringList parts = (trailing ? path.chopped(1) : path).split(slash);
    const QString end = trailing ? QString(slash) : QString();
    if (parts.size() >= 3) {
        const QString head = parts.first() + slash + ellipsis + slash;
        // The most last parts that fit after the head.
        for (qsizetype from = 2; from < parts.size(); ++from) {
            const QString candidate = head + QStringList(parts.mid(from)).join(slash) + end;
            if (metrics.horizontalAdvance(candidate) <= width) return candidate;
        }
        // Only the last part then, cut in its middle.
        const QString last = parts.last() + end;
        const double room = width - metrics.horizontalAdvance(head);
        if (room > metrics.horizontalAdvance(ellipsis) * 3)
            return head + metrics.elidedText(last, Qt::ElideMiddle, room);
    }
    return metrics.elidedText(path, Qt::ElideMiddle, width);
}

} // namespace quelm
