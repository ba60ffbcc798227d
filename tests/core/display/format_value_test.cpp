/*
 * Checks the value formatters. Format_Value is tested on a table of worked cases. Format_Fixed
 * must match Reference_Fixed, a std::string implementation, on special values and 200000 seeded
 * random ones. Short_Text is tested for appending in order and cutting at its capacity. Inputs are
 * in nS, µV or Hz, and Format_Value moves each into the rung chosen by |x|.
 */
#include "display/format_value.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace tovan {
namespace {

struct Format_Case {
    double x;
    int kind;
    // A value of 0 or more gives the number of decimals. A negative value -n asks for n digits
    // counting the integer part: {50, Kind_Voltage, -4} has one integer digit, so it prints three
    // decimals as 0.050 mV.
    int digits;
    const char* text;
};

class Format_Value_Table : public ::testing::TestWithParam<Format_Case> {};

TEST_P(Format_Value_Table, Text) {
    const auto& c = GetParam();
    EXPECT_EQ(Format_Value(c.x, c.kind, c.digits), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Ladder, Format_Value_Table,
    ::testing::Values(
        // Worked examples.
        Format_Case{2000000, Kind_Voltage, 0, "2 V"}, Format_Case{50000, Kind_Voltage, 0, "50 mV"},
        Format_Case{1e6, Kind_Time, 0, "1 mS"}, Format_Case{1234.5, Kind_Frequency, -5, "1.2345 KHz"},
        Format_Case{-5000, Kind_Voltage, -4, "-5.000 mV"},
        // Rounding stays in the rung the unrounded value chose.
        Format_Case{999.96, Kind_Time, -3, "1000 nS"},
        // Bottom rungs: nS, mV, mHz.
        Format_Case{0.5, Kind_Voltage, -3, "0.00 mV"}, Format_Case{0.005, Kind_Frequency, -3, "5.00 mHz"},
        Format_Case{0.05, Kind_Frequency, -3, "50.0 mHz"}, Format_Case{0.5, Kind_Frequency, -3, "500 mHz"},
        Format_Case{0.5, Kind_Time, -3, "0.50 nS"}, Format_Case{0, Kind_Time, -5, "0.0000 nS"},
        // Each rung's integer digits.
        Format_Case{50, Kind_Time, -5, "50.000 nS"}, Format_Case{50, Kind_Voltage, -4, "0.050 mV"},
        Format_Case{12346, Kind_Time, -4, "12.35 uS"}, Format_Case{123456, Kind_Voltage, -4, "123.5 mV"},
        Format_Case{1.5e6, Kind_Voltage, -4, "1.500 V"}, Format_Case{2.5e7, Kind_Frequency, -6, "25.0000 MHz"},
        Format_Case{3e9, Kind_Time, -3, "3.00 S"}, Format_Case{2e10, Kind_Time, 0, "20 S"},
        Format_Case{1.2e12, Kind_Voltage, -2, "1200 KV"}, Format_Case{5e9, Kind_Frequency, 1, "5.0 GHz"},
        // Halves away from zero; negative values keep the ladder of |x|.
        Format_Case{2.5, Kind_Time, 0, "3 nS"}, Format_Case{-2.5, Kind_Time, 0, "-3 nS"},
        Format_Case{-0.001, Kind_Time, 2, "0.00 nS"}, Format_Case{-1.5e6, Kind_Time, -2, "-1.5 mS"},
        // Ties are decided on the 15-digit decimal text, not on the binary
        // value just below it.
        Format_Case{1.005, Kind_Time, 2, "1.01 nS"}, Format_Case{10.05, Kind_Frequency, -3, "10.1 Hz"},
        Format_Case{-1.005, Kind_Time, 2, "-1.01 nS"}, Format_Case{1.0049999, Kind_Time, 2, "1.00 nS"},
        Format_Case{1005, Kind_Frequency, -3, "1.01 KHz"}, Format_Case{2.675e6, Kind_Voltage, -3, "2.68 V"},
        Format_Case{9.995, Kind_Time, 2, "10.00 nS"}, Format_Case{0.0005, Kind_Time, 3, "0.001 nS"},
        Format_Case{0.0004, Kind_Time, 3, "0.000 nS"}, Format_Case{1e-20, Kind_Time, 2, "0.00 nS"},
        Format_Case{123456.78, Kind_Time, 15, "123.456780000000000 uS"},
        // More decimals than significant digits ask for, and not finite.
        Format_Case{1e6, Kind_Time, 3, "1.000 mS"},
        Format_Case{std::numeric_limits<double>::infinity(), Kind_Time, 0, "..."},
        Format_Case{std::nan(""), Kind_Frequency, -3, "..."}));

// The formatter as it was written with std::string, kept as the reference
// of the one that writes into a Short_Text without the heap.
std::string Reference_Fixed(double x, int decimals) {
    if (!std::isfinite(x)) return "...";
    decimals = std::clamp(decimals, 0, 15);
    char buf[64];
    // From 1e15 upward, %.15g text is returned instead of fixed decimals.
    if (std::fabs(x) >= 1e15) {
        std::snprintf(buf, sizeof buf, "%.15g", x);
        return buf;
    }
    // Gives 15 significant digits. d keeps them without the point, and exp10 is the decimal
    // exponent. For 1.005: d = "100500000000000", exp10 = 0.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(x));
    std::string d;
    const char* q = buf;
    for (; *q && *q != 'e'; ++q)
        if (*q >= '0' && *q <= '9') d += *q;
    const int exp10 = *q == 'e' ? std::atoi(q + 1) : 0;
    // The count of digits that stay left of the cut. For 1.005 with 2 decimals, keep = 3 and n =
    // "100". The next digit, '5', rounds n to "101", printed as 1.01: ties are decided on the
    // decimal text.
    const int keep = exp10 + 1 + decimals;
    std::string n;
    if (keep >= static_cast<int>(d.size())) {
        n = d + std::string(static_cast<size_t>(keep) - d.size(), '0');
    } else if (keep >= 0) {
        n = d.substr(0, static_cast<size_t>(keep));
        // When keep is 0, n is empty and only the carry runs. For 0.0005 with 3 decimals, a '1' is
        // inserted, giving 0.001. When keep < 0, n stays empty and the value prints as zero.
        if (d[static_cast<size_t>(keep)] >= '5') {
            int i = static_cast<int>(n.size()) - 1;
            // The carry turns trailing 9s into 0s. For 9.995 with 2 decimals, "999" becomes
            // "1000", printed as 10.00.
            for (; i >= 0 && n[static_cast<size_t>(i)] == '9'; --i) n[static_cast<size_t>(i)] = '0';
            if (i >= 0)
                ++n[static_cast<size_t>(i)];
            else
                n.insert(n.begin(), '1');
        }
    }
    const size_t first = n.find_first_not_of('0');
    n = first == std::string::npos ? std::string() : n.substr(first);
    // The sign is dropped when every digit rounded away, so -0.001 with 2 decimals prints 0.00.
    const bool negative = x < 0 && !n.empty();
    // Pads with leading zeros so there is always at least one integer digit.
    if (n.size() < static_cast<size_t>(decimals) + 1) n.insert(0, static_cast<size_t>(decimals) + 1 - n.size(), '0');
    if (decimals > 0) n.insert(n.size() - static_cast<size_t>(decimals), 1, '.');
    return negative ? "-" + n : n;
}

TEST(Format_Fixed, SameTextAsTheStringFormatter) {
    // A fixed seed makes any failure reproducible.
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    // Decimals of -1 and 16 fall outside [0, 15] and test the clamping.
    std::uniform_int_distribution<int> exponent(-22, 18), decimals(-1, 16);
    const double specials[] = {0.0, -0.0, 0.5, 0.05, 0.005, 9.995, 99.995, 999999.5, 1e15, -1e15, 999999999999999.9,
                               1e-300, 1e300, -2.5, 0.000049999999999};
    for (const double x : specials)
        for (int d = -1; d <= 16; ++d) ASSERT_EQ(Format_Fixed(x, d), Reference_Fixed(x, d)) << x << " " << d;
    for (int i = 0; i < 200000; ++i) {
        double x = mantissa(rng) * std::pow(10.0, exponent(rng));
        // Values ending exactly in 5 at the fourth decimal, as far as double allows.
        if (i % 7 == 0) x = std::round(x * 1000) / 1000 + 0.0005;  // decimal ties
        const int d = decimals(rng);
        ASSERT_EQ(Format_Fixed(x, d), Reference_Fixed(x, d)) << x << " " << d;
    }
}

TEST(Short_Text, PartsInOrderAndCutAtItsCapacity) {
    Short_Text t;
    t << "Vp-p = " << Value_Text{62500, Kind_Voltage, -4} << ' ' << -42 << ' ' << uint32_t{7} << Fixed_Text{1.005, 2};
    // The uint32 7 and the Fixed_Text 1.01 are appended with no separator, giving 71.01.
    EXPECT_EQ(t.View(), "Vp-p = 62.50 mV -42 71.01");
    Short_Text full;
    for (int i = 0; i < 100; ++i) full << "abc";
    // 300 characters are appended, and the size stops at Capacity, keeping the first ones.
    EXPECT_EQ(full.Size(), Short_Text::Capacity);
    EXPECT_EQ(full.View().substr(0, 6), "abcabc");
}

}  // namespace
}  // namespace tovan
