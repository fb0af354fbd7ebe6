#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/decimal.h"

namespace vantimor {
namespace {

// What the C library's "%.6e" makes of the float, as seven digits and an exponent.
decimal::SevenDigits byPrintf(float f) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6e", static_cast<double>(f));
    return {std::string(1, buffer[0]) + std::string(buffer + 2, 6), std::atoi(std::strchr(buffer, 'e') + 1)};
}

void expectAsPrintf(float f) {
    const decimal::SevenDigits mine = decimal::sevenDigits(f);
    const decimal::SevenDigits theirs = byPrintf(f);
    EXPECT_EQ(mine.digits, theirs.digits) << std::hexfloat << f;
    EXPECT_EQ(mine.exponent, theirs.exponent) << std::hexfloat << f;
}

float fromBits(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

TEST(SevenDigits, Examples) {
    const decimal::SevenDigits d = decimal::sevenDigits(1234.5678f);
    EXPECT_EQ(d.digits, "1234568");
    EXPECT_EQ(d.exponent, 3);
    const decimal::SevenDigits carried = decimal::sevenDigits(9.9999999e5f);
    EXPECT_EQ(carried.digits, "1000000");
    EXPECT_EQ(carried.exponent, 6);
}

TEST(SevenDigits, EdgesAsPrintf) {
    const float edges[] = {
        0.0f, 1.0f, 0.1f, 0.5f, 2.0f / 3.0f, 1e-7f, 1e-8f, 12345675.0f, 12345665.0f, 1234567.5f, 1234568.5f,
        16777215.0f, 16777216.0f, 9999999.0f, 99999995.0f, 9.9999995e-5f, 9.9999995e20f, 1.99999988f,
        0x1p-11f,          // 0.00048828125: eight digits, an exact half
        3 * 0x1p-10f,      // 0.0029296875: the same, from odd
        std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
        std::numeric_limits<float>::denorm_min(), std::nextafter(std::numeric_limits<float>::min(), 0.0f),
        0x1p-140f, 3e-40f, 1e38f, 0x1p100f, 0x1p127f,
    };
    for (const float f : edges) expectAsPrintf(f);
}

// Every float near a power of ten and near the carry of 9999999|5 there.
TEST(SevenDigits, AroundPowersOfTenAsPrintf) {
    for (int p = -45; p <= 38; ++p) {
        for (const double at : {std::pow(10.0, p), 9.9999995 * std::pow(10.0, p - 1)}) {
            float f = static_cast<float>(at);
            if (!(f > 0) || std::isinf(f)) continue;
            for (int i = 0; i < 4; ++i) f = std::nextafter(f, 0.0f);
            for (int i = 0; i < 8 && std::isfinite(f); ++i, f = std::nextafter(f, std::numeric_limits<float>::infinity()))
                if (f > 0) expectAsPrintf(f);
        }
    }
}

// Exact halves: an odd m times 5^k of eight digits is m · 2^-k to eight places.
TEST(SevenDigits, ExactHalvesGoToEvenAsPrintf) {
    int halves = 0;
    for (int k = 1; k <= 20; ++k) {
        const double fives = std::pow(5.0, k);
        for (int m = 1; m < 2000; m += 2) {
            const double digits = m * fives;
            if (digits < 1e7 || digits >= 1e8) continue;
            for (int shift = -40; shift <= 40; shift += 20) {
                expectAsPrintf(std::ldexp(static_cast<float>(m), shift - k));
                ++halves;
            }
        }
    }
    for (std::uint32_t n = 10000005; n < 16777216; n += 9990) expectAsPrintf(static_cast<float>(n));
    EXPECT_GT(halves, 100);
}

// A spread of all positive finite floats, denormals included.
TEST(SevenDigits, SweepAsPrintf) {
    const std::uint32_t largest = 0x7F7FFFFF;
    for (std::uint32_t bits = 1; bits <= largest - 7919; bits += 7919) expectAsPrintf(fromBits(bits));
    for (std::uint32_t bits = 1; bits < 2000; ++bits) expectAsPrintf(fromBits(bits));
    for (std::uint32_t bits = largest - 2000; bits <= largest; ++bits) expectAsPrintf(fromBits(bits));
}

struct HexCase {
    unsigned value;
    const char* written;
};

TEST(AppendHex4, FourUppercaseDigitsOfTheLow16Bits) {
    const HexCase cases[] = {{0, "0000"}, {0x0F1C, "0F1C"}, {0xABCD, "ABCD"}, {0xFFFF, "FFFF"}, {0x12345, "2345"}};
    for (const HexCase& c : cases) {
        std::string out = "at ";
        decimal::appendHex4(out, c.value);
        EXPECT_EQ(out, std::string("at ") + c.written);
    }
}

TEST(AppendDecimal, Digits) {
    for (const unsigned long long n : {0ULL, 7ULL, 10ULL, 123456789ULL, std::numeric_limits<unsigned long long>::max()}) {
        std::string out = "-";
        decimal::appendDecimal(out, n);
        EXPECT_EQ(out, "-" + std::to_string(n));
    }
}

}  // namespace
}  // namespace vantimor
