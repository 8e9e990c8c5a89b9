#include "library/LibraryFileNumbers.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

using quelm::library_numbers::quickDecimal;

namespace {

// What the quick reader makes of `text` followed by a comma: the double and where it stopped, or
// nothing when it leaves the number to the general reader.
struct Quick {
    bool read = false;
    double value = 0;
    size_t length = 0;
};
Quick quick(const std::string& text) {
    const std::string withComma = text + ",";
    Quick q;
    if (const char* end = quickDecimal(withComma.data(), withComma.data() + withComma.size(), q.value)) {
        q.read = true;
        q.length = size_t(end - withComma.data());
    }
    return q;
}

// Whether the quick reader agrees with std::from_chars bit for bit whenever it reads `text` at all.
void expectSameAsFromChars(const std::string& text) {
    const Quick q = quick(text);
    if (!q.read) return;
    double expected = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), expected);
    ASSERT_EQ(r.ec, std::errc()) << text;
    EXPECT_EQ(q.length, size_t(r.ptr - text.data())) << text;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(q.value), std::bit_cast<std::uint64_t>(expected)) << text;
}

} // namespace

TEST(LibraryFileNumbers, ReadsWhatTheWriterWritesAndLeavesTheRest) {
    const struct {
        const char* text;
        bool read;
    } cases[] = {
        {"0", true},
        {"-0", true},
        {"-0.0", true},
        {"0.1", true},
        {"12345.678", true},
        {"700000000.25", true},
        {"760012345.67890123", true}, // 17 digits: above 2^53
        {"19184.38207812527", true}, // 16 digits
        {"9007199254740993", true}, // an integer above 2^53
        {"1234567890123456789", true}, // 19 digits
        {"12345678901234567890", false}, // 20 digits
        {"0.0000000000000000001", false},
        {"1e21", false},
        {"1.5E3", false},
        {"4.027104360622894e-05", false},
        {"01", false},
        {"-", false},
        {"1.", false},
        {".5", false},
        {"-.5", false},
        {"1.2.3", false},
        {"inf", false},
        {"NaN", false},
    };
    for (const auto& c : cases) {
        const Quick q = quick(c.text);
        EXPECT_EQ(q.read, c.read) << c.text;
        expectSameAsFromChars(c.text);
    }
    EXPECT_TRUE(std::signbit(quick("-0").value));
}

TEST(LibraryFileNumbers, AgreesWithFromCharsBitForBit) {
    std::mt19937_64 rng(2026);
    std::uniform_real_distribution<double> seconds(0, 20000), dates(600000000, 900000000);
    char buffer[64];
    for (int i = 0; i < 200000; ++i) {
        double v;
        switch (i % 5) {
        case 0: v = seconds(rng); break;
        case 1: v = dates(rng); break;
        case 2: v = std::round(seconds(rng) * 1000) / 1000; break;
        case 3: v = -seconds(rng) * std::pow(10.0, int(rng() % 30) - 15); break;
        default: {
            // Any finite double.
            do {
                const std::uint64_t bits = rng();
                std::memcpy(&v, &bits, sizeof v);
            } while (!std::isfinite(v));
        }
        }
        char* end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
        expectSameAsFromChars(std::string(buffer, size_t(end - buffer)));
        // Digit strings the writer would not write: every split of up to 19 digits.
        std::string digits;
        const int count = 1 + int(rng() % 19);
        for (int d = 0; d < count; ++d) digits += char('0' + (d == 0 ? 1 + rng() % 9 : rng() % 10));
        const size_t point = size_t(rng() % digits.size());
        if (point > 0) digits.insert(point, ".");
        expectSameAsFromChars(digits);
        if (HasFailure()) return;
    }
}
