#include "platform/Log.h"

#include <QMutex>
#include <cstdio>

namespace quelm::Log {

namespace {
QMutex g_mutex;
std::function<void(const QString&)> g_sink;
} // namespace

void system(const QString& message) {
    const QString line = message.startsWith(QLatin1String("Quelm")) ? message : QStringLiteral("Quelm: ") + message;
    QMutexLocker lock(&g_mutex);
    if (g_sink) {
        g_sink(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

void setSink(std::function<void(const QString&)> sink) {
    QMutexLocker lock(&g_mutex);
    g_sink = std::move(sink);
}

} // namespace quelm::Log
