#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <optional>

namespace quelm {

// The text an enumeration's case is stored as (in the user defaults, the library file, a request), one
// row a case. Each enumeration keeps one table and reads it both ways with the two functions below, so
// the stored names are written once.
template <class E>
struct RawName {
    E value;
    QStringView raw; // a literal: u"Recently played"
};

// The stored text of `value`: its row's text, or `fallback` when the table has no row for it.
template <class E, std::size_t N>
QString rawValueIn(const RawName<E> (&names)[N], E value, QStringView fallback = {}) {
    QStringView raw = fallback;
    for (const RawName<E>& name : names) {
        if (name.value == value) {
            raw = name.raw;
            break;
        }
    }
    // The rows' texts are literals: the string refers to them rather than copying them.
    return QString::fromRawData(reinterpret_cast<const QChar*>(raw.utf16()), raw.size());
}

// The case whose stored text is exactly `raw` (case-sensitively), or nothing.
template <class E, std::size_t N>
std::optional<E> fromRawValueIn(const RawName<E> (&names)[N], QStringView raw) {
    for (const RawName<E>& name : names) {
        if (name.raw == raw) return name.value;
    }
    return std::nullopt;
}

} // namespace quelm
