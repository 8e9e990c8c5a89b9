#include "platform/Log.h"

#include "platform/LogSink.h"

#include <QMutex>

namespace quelm::Log {

namespace {
QMutex g_mutex; // lines from several threads come out whole and one at a time
} // namespace

void system(const QString& message) {
    const QString line = message.startsWith(QLatin1String("Quelm")) ? message : QStringLiteral("Quelm: ") + message;
    QMutexLocker lock(&g_mutex);
    LogSink::shared().write(line);
}

} // namespace quelm::Log
