#pragma once

#include "platform/LogSink.h"
#include "support/ScopedService.h"

#include <QStringList>

namespace quelm {

// For tests: keeps the system log's lines (Log::system) instead of writing them, in the sink's place for
// its own lifetime.
class CapturedLog final : public LogSink {
public:
    void write(const QString& line) override { lines.append(line); }
    QStringList lines;

private:
    test::ScopedService<LogSink> inPlace_{*this};
};

} // namespace quelm
