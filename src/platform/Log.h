#pragma once

#include <QString>
#include <functional>

namespace quelm::Log {

// The system log: one line to standard error, beginning with the product's name. Used for the few
// failures the program reports outside its own placement log (and for data-safety notices, such as an
// unreadable file moved aside).
void system(const QString& message);

// Tests capture what the program logs; nullptr restores standard error.
void setSink(std::function<void(const QString&)> sink);

} // namespace quelm::Log
