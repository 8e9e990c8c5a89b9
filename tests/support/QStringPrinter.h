#pragma once

// Shows a QString in GoogleTest's failure messages as its text, in quotes.

#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
