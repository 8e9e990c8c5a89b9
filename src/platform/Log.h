#pragma once

#include <QString>

namespace quelm::Log {

// The system log: one line to standard error (LogSink), beginning with the product's name. Used for the
// few failures the program reports outside its own placement log (and for data-safety notices, such as
// an unreadable file moved aside).
void system(const QString& message);

} // namespace quelm::Log
