#pragma once

#include "platform/ServiceReplacement.h"

#include <QString>

namespace quelm {

// Where the system log's lines go (Log::system): standard error. Tests put a recorder in its place
// (test::ScopedService) to read what the program logged. Called from any thread, one line at a time.
class LogSink {
public:
    virtual ~LogSink();
    virtual void write(const QString& line);

    // The process-wide sink (standard error unless a test installed another).
    static LogSink& shared();
    // What tests put in its place (see ServiceReplacement).
    static inline ServiceReplacement<LogSink> replacement;
};

} // namespace quelm
