#pragma once

#include "platform/Date.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <concepts>
#include <cstring>
#include <optional>
#include <string_view>

namespace quelm {

// A compact JSON text written straight into one growing buffer: the library file and the daily
// statistics, which are too big to build as QJsonObjects first. Strings are written as UTF-8 with "/"
// escaped (as the library file always has been); a lone surrogate becomes U+FFFD.
class JsonWriter {
public:
    // Starts with room for `capacity` bytes; it grows as needed.
    explicit JsonWriter(qsizetype capacity = 256) { buf_.resize(std::max<qsizetype>(capacity, 64)); }

    QByteArray take() {
        buf_.truncate(len_);
        return std::move(buf_);
    }

    void raw(char c) {
        ensure(1);
        buf_.data()[len_++] = c;
    }
    void raw(std::string_view s) {
        ensure(qsizetype(s.size()));
        std::memcpy(buf_.data() + len_, s.data(), s.size());
        len_ += qsizetype(s.size());
    }

    // ,"key": (the comma only after the first member of an object)
    void key(std::string_view k, bool& first) {
        ensure(qsizetype(k.size()) + 4);
        char* o = buf_.data() + len_;
        if (!first) *o++ = ',';
        first = false;
        *o++ = '"';
        std::memcpy(o, k.data(), k.size());
        o += k.size();
        *o++ = '"';
        *o++ = ':';
        len_ = o - buf_.data();
    }

    void string(const QString& s) { string(QStringView(s)); }
    void string(QStringView s) { writeString(reinterpret_cast<const char16_t*>(s.data()), s.size()); }
    // Latin-1 text: every character below U+0100, so never a surrogate.
    void string(QLatin1StringView s) { writeString(reinterpret_cast<const unsigned char*>(s.data()), s.size()); }

private:
    template <class Unit>
    void writeString(const Unit* p, qsizetype size) {
        // At most six bytes per UTF-16 unit ("\u001f"), plus the quotes.
        ensure(size * 6 + 2);
        char* o = buf_.data() + len_;
        *o++ = '"';
        const Unit* end = p + size;
        while (p < end) {
            const char16_t c = *p++;
            if (c < 0x80) {
                if (c >= 0x20 && c != u'"' && c != u'\\' && c != u'/') {
                    *o++ = char(c);
                    continue;
                }
                *o++ = '\\';
                switch (c) {
                case u'"': *o++ = '"'; break;
                case u'\\': *o++ = '\\'; break;
                case u'/': *o++ = '/'; break;
                case u'\b': *o++ = 'b'; break;
                case u'\f': *o++ = 'f'; break;
                case u'\n': *o++ = 'n'; break;
                case u'\r': *o++ = 'r'; break;
                case u'\t': *o++ = 't'; break;
                default: {
                    static const char hex[] = "0123456789abcdef";
                    *o++ = 'u';
                    *o++ = '0';
                    *o++ = '0';
                    *o++ = hex[c >> 4];
                    *o++ = hex[c & 0xF];
                }
                }
                continue;
            }
            char32_t cp = c;
            if (c >= 0xD800 && c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
                cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(*p) - 0xDC00);
                ++p;
            } else if (c >= 0xD800 && c <= 0xDFFF) {
                cp = 0xFFFD; // a lone surrogate has no UTF-8 form
            }
            if (cp < 0x800) {
                *o++ = char(0xC0 | (cp >> 6));
                *o++ = char(0x80 | (cp & 0x3F));
            } else if (cp < 0x10000) {
                *o++ = char(0xE0 | (cp >> 12));
                *o++ = char(0x80 | ((cp >> 6) & 0x3F));
                *o++ = char(0x80 | (cp & 0x3F));
            } else {
                *o++ = char(0xF0 | (cp >> 18));
                *o++ = char(0x80 | ((cp >> 12) & 0x3F));
                *o++ = char(0x80 | ((cp >> 6) & 0x3F));
                *o++ = char(0x80 | (cp & 0x3F));
            }
        }
        *o++ = '"';
        len_ = o - buf_.data();
    }

public:
    // Integral values as integers, everything else in the shortest form that reads back exactly.
    bool number(double v) {
        if (!std::isfinite(v)) return false;
        if (v == std::trunc(v) && std::fabs(v) < 9.0e18) return integer(qint64(v));
        ensure(32);
        const auto r = std::to_chars(buf_.data() + len_, buf_.data() + len_ + 32, v);
        len_ = r.ptr - buf_.data();
        return true;
    }

    bool integer(qint64 v) {
        ensure(24);
        const auto r = std::to_chars(buf_.data() + len_, buf_.data() + len_ + 24, v);
        len_ = r.ptr - buf_.data();
        return true;
    }

    void boolean(bool b) { b ? raw(std::string_view("true")) : raw(std::string_view("false")); }

    // A UUID as 36 upper-case hexadecimal characters with hyphens.
    void uuid(const QUuid& id) {
        static const char hex[] = "0123456789ABCDEF";
        ensure(38);
        char* o = buf_.data() + len_;
        *o++ = '"';
        const QByteArray bytes = id.toRfc4122();
        for (int i = 0; i < 16; ++i) {
            if (i == 4 || i == 6 || i == 8 || i == 10) *o++ = '-';
            const auto b = static_cast<unsigned char>(bytes[i]);
            *o++ = hex[b >> 4];
            *o++ = hex[b & 0xF];
        }
        *o++ = '"';
        len_ = o - buf_.data();
    }

private:
    void ensure(qsizetype n) {
        if (len_ + n <= buf_.size()) return;
        buf_.resize(std::max(buf_.size() * 2, len_ + n));
    }

    QByteArray buf_;
    qsizetype len_ = 0;
};

// std::optional or a type that reads like it.
template <class T>
concept OptionalValue = requires(const T& v) {
    { v.has_value() } -> std::convertible_to<bool>;
    *v;
};

// The members of one object, each written as ,"key":value; an optional member only when it is set.
// Numbers that cannot be written (not finite) answer false.
class JsonObjectWriter {
public:
    explicit JsonObjectWriter(JsonWriter& w)
        : w_(w) {
        w_.raw('{');
    }
    void close() { w_.raw('}'); }

    // Writes the key and leaves the value to the caller.
    JsonWriter& member(std::string_view k) {
        w_.key(k, first_);
        return w_;
    }
    // The same for a key that may need escaping (one that came from outside).
    JsonWriter& escapedMember(const QString& k) {
        if (!first_) w_.raw(',');
        first_ = false;
        w_.string(k);
        w_.raw(':');
        return w_;
    }

    void string(std::string_view k, const QString& v) { member(k).string(v); }
    void string(std::string_view k, QStringView v) { member(k).string(v); }
    void string(std::string_view k, QLatin1StringView v) { member(k).string(v); }
    void boolean(std::string_view k, bool v) { member(k).boolean(v); }
    void integer(std::string_view k, qint64 v) { member(k).integer(v); }
    void uuid(std::string_view k, const QUuid& v) { member(k).uuid(v); }
    [[nodiscard]] bool number(std::string_view k, double v) { return member(k).number(v); }
    [[nodiscard]] bool date(std::string_view k, Date v) { return number(k, v.secondsSinceReference); }

    template <OptionalValue T>
    void string(std::string_view k, const T& v) {
        if (v) string(k, *v);
    }
    template <OptionalValue T>
    void boolean(std::string_view k, const T& v) {
        if (v) boolean(k, *v);
    }
    template <OptionalValue T>
    void integer(std::string_view k, const T& v) {
        if (v) integer(k, *v);
    }
    template <OptionalValue T>
    [[nodiscard]] bool number(std::string_view k, const T& v) {
        return !v || number(k, *v);
    }
    template <OptionalValue T>
    [[nodiscard]] bool date(std::string_view k, const T& v) {
        return !v || date(k, *v);
    }

private:
    JsonWriter& w_;
    bool first_ = true;
};

} // namespace quelm
