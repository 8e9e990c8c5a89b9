#pragma once

#include <cfloat>
#include <cstdint>
#include <cstring>

namespace quelm::library_numbers {

// The quick way to read the numbers the library file holds: a JSON number without an exponent and with
// at most 19 digits, read straight into the double nearest to it (exactly what std::from_chars gives).
// Returns the end of the number, or nullptr when it must be read the general way: an exponent, more
// digits, a leading zero before another digit, a sign or point without digits, or what follows it could
// continue it ('.', 'e', 'E'). `end` bounds the text.
//
// Without a fraction the digits are converted in one rounding. With one, the digits and the power of ten
// are both exact doubles when the digits are below 2^53 and the power at most 10^22, so one division
// rounds correctly. Otherwise, on x86 the quotient is taken in extended precision (the digits and powers
// up to 10^27 are exact there) and rounded to a double; that second rounding can only go wrong when the
// extended quotient lies exactly halfway between two doubles, which is then left to the general way.
// Whether the eight bytes at `p` are all decimal digits; if so, their value.
inline bool eightDigits(const char* p, std::uint64_t& value) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    // Every byte is from '0' (0x30) to '9' (0x39): neither below 0x30 nor at or above 0x3A.
    if (((v + 0x4646464646464646ull) | (v - 0x3030303030303030ull)) & 0x8080808080808080ull) return false;
    v -= 0x3030303030303030ull;
    // Pairs of digits, then groups of four, then all eight (the first byte is the first digit).
    v = (v * 10) + (v >> 8);
    v = (((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
         (((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
        32;
    value = v;
    return true;
}

// Adds the run of digits at `q` to `w` (which may wrap when there are too many: the caller counts them)
// and returns its end.
inline const char* addDigits(const char* q, const char* end, std::uint64_t& w) {
    std::uint64_t eight;
    while (end - q >= 8 && eightDigits(q, eight)) {
        w = w * 100000000 + eight;
        q += 8;
    }
    while (q < end && unsigned(*q - '0') <= 9) w = w * 10 + unsigned(*q++ - '0');
    return q;
}

inline const char* quickDecimal(const char* s, const char* end, double& v) {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* q = s;
    const bool negative = q < end && *q == '-';
    q += negative;
    const char* digits = q;
    std::uint64_t w = 0;
    q = addDigits(q, end, w);
    const auto whole = q - digits;
    if (whole == 0 || (whole > 1 && *digits == '0')) return nullptr;
    long fraction = 0;
    if (q < end && *q == '.') {
        const char* f = ++q;
        q = addDigits(q, end, w);
        fraction = q - f;
        if (fraction == 0) return nullptr;
    }
    if (q < end && (*q == '.' || *q == 'e' || *q == 'E')) return nullptr;
    if (whole + fraction > 19) return nullptr; // w may have wrapped
    double d;
    if (fraction == 0) {
        d = double(w);
    } else if (w <= (std::uint64_t(1) << 53) && fraction <= 22) {
        d = double(w) / kPowers[fraction];
    } else {
#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
        static constexpr long double kLongPowers[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,
                                                      1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
                                                      1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L};
        if (w == 0) {
            d = 0.0;
        } else {
            const long double x = static_cast<long double>(w) / kLongPowers[fraction];
            std::uint64_t mantissa;
            std::memcpy(&mantissa, &x, sizeof mantissa); // the 64 significant bits, the leading one explicit
            if ((mantissa & 0x7FF) == 0x400) return nullptr; // halfway between two doubles
            d = double(x);
        }
#else
        return nullptr;
#endif
    }
    v = negative ? -d : d;
    return q;
}

} // namespace quelm::library_numbers
