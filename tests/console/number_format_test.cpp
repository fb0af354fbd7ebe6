/*
 * Compares the text that text::formatNumber gives for a Number with exact strings. Three tables
 * feed one parameterised test, and a separate test looks only at the shape of the result for
 * integers of a size no table holds. In the expected strings the first character is a minus sign
 * or a blank in its place, and the last is a blank.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/text.h"

namespace vantimor {
namespace {

struct NumberCase {
    Number value;
    const char* printed;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NumberCase; without it a failing case would be shown as raw bytes.
void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << (c.value.integer ? "integer " : "single ") << c.value.value;
}

class FormatNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(FormatNumberTest, PrintsAsThePcDoes) {
    EXPECT_EQ(text::formatNumber(GetParam().value), GetParam().printed);
}

// The limits are tried from both sides: 1e-7 still prints plainly and 1e-8 takes an exponent,
// 9999999 prints plainly and 10000000 becomes 1E+07.
const NumberCase singles[] = {
    {1.5f, " 1.5 "},
    {-0.25f, "-.25 "},
    {0.5f, " .5 "},
    {0.1f, " .1 "},
    {2.0f / 3.0f, " .6666667 "},
    {-2.0f / 3.0f, "-.6666667 "},
    {1e-7f, " .0000001 "},
    {1e-8f, " 1E-08 "},
    {0.1234567f, " .1234567 "},
    {0.01234567f, " 1.234567E-02 "},  // the leading zero makes 8 positions
    {0.0123f, " .0123 "},
    {100.0f, " 100 "},
    {1234567.0f, " 1234567 "},
    {1234000.0f, " 1234000 "},
    {9999999.0f, " 9999999 "},
    {10000000.0f, " 1E+07 "},
    {12345678.0f, " 1.234568E+07 "},
    {16777216.0f, " 1.677722E+07 "},
    {123456789.0f, " 1.234568E+08 "},
    {-123456789.0f, "-1.234568E+08 "},
    {1234567.5f, " 1234568 "},  // an exact half rounds to even
    {1234568.5f, " 1234568 "},
    {1.99999988f, " 2 "},  // rounding carries into the next digit
    {1e38f, " 1E+38 "},
    {std::numeric_limits<float>::max(), " 3.402823E+38 "},
    {std::numeric_limits<float>::denorm_min(), " 1.401298E-45 "},
    {std::nextafter(0.1f, 0.0f), " 9.999999E-02 "},
    {-0.0f, " 0 "},
    {0.0f, " 0 "},
};
INSTANTIATE_TEST_SUITE_P(Singles, FormatNumberTest, ::testing::ValuesIn(singles));

// Held as a whole number 123456789 keeps its nine digits, where the single 123456789.0f is cut to
// 1.234568E+08.
const NumberCase integers[] = {
    {0, " 0 "},
    {40, " 40 "},
    {-1, "-1 "},
    {-32768, "-32768 "},
    {32767, " 32767 "},
    {Number::whole(123456789), " 123456789 "},
};
INSTANTIATE_TEST_SUITE_P(Integers, FormatNumberTest, ::testing::ValuesIn(integers));

// Doubles handed in as reals are taken to single precision first.
const NumberCase wideReals[] = {
    {Number::real(0.1), " .1 "},
    {Number::real(1e300), " 3.402823E+38 "},
    {Number::real(-1e300), "-3.402823E+38 "},
    {Number::real(std::numeric_limits<double>::infinity()), " 3.402823E+38 "},
    {Number::real(-std::numeric_limits<double>::infinity()), "-3.402823E+38 "},
    {Number::real(std::numeric_limits<double>::quiet_NaN()), " 0 "},
    {Number::real(1e-60), " 0 "},
    {Number::real(-1e-60), " 0 "},
};
INSTANTIATE_TEST_SUITE_P(WideReals, FormatNumberTest, ::testing::ValuesIn(wideReals));

TEST(FormatNumber, AbsurdIntegers) {
    for (const double v : {1e30, -1e30, std::numeric_limits<double>::infinity()}) {
        const std::string s = text::formatNumber(Number::whole(v));
        // Sign, one digit and the closing blank make three; the assertion stops the test before an
        // empty string is indexed.
        ASSERT_GE(s.size(), 3u);
        EXPECT_EQ(s[0], v < 0 ? '-' : ' ');
        EXPECT_EQ(s.back(), ' ');
        // Searching from index 1 skips the sign; the first non-digit must be the last character,
        // which rules out a point or an exponent.
        EXPECT_EQ(s.find_first_not_of("0123456789", 1), s.size() - 1) << s;
    }
}

}  // namespace
}  // namespace vantimor
