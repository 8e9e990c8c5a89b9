#include "platform/LogSink.h"

#include <cstdio>

namespace quelm {

LogSink::~LogSink() = default;

void LogSink::write(const QString& line) {
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

LogSink& LogSink::shared() {
    if (LogSink* s = replacement.get()) return *s;
    static LogSink* standardError = new LogSink();
    return *standardError;
}

} // namespace quelm
