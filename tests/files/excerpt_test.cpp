#include <gtest/gtest.h>

#include <string>

#include "files/errors.h"

namespace vantimor {
namespace {

struct Shown {
    std::string input;
    std::string shown;
};

class Excerpt : public ::testing::TestWithParam<Shown> {};

TEST_P(Excerpt, ShowsPrintablesAndEscapesTheRest) {
    EXPECT_EQ(excerpt(GetParam().input, 12), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, Excerpt,
    ::testing::Values(Shown{"", ""}, Shown{"plain text", "plain text"}, Shown{"twelve chars", "twelve chars"},
                      Shown{"thirteen chrs", "thirteen ..."}, Shown{std::string("a\0b", 3), "a\\x00b"},
                      Shown{"\xef\xbb\xbfx", "\\xef\\xbb..."}, Shown{"\f\t\r\n", "\\x0c\\x09..."},
                      Shown{"\x7f\x80\xff", "\\x7f\\x80\\xff"}, Shown{"a\\x", "a\\x"},
                      // an escape is never cut in two
                      Shown{"abcdefgh\x01zzzz", "abcdefgh..."}));

TEST(Excerpt, BoundedWhateverTheLength) {
    const std::string line(16 << 20, '\x01');
    const std::string shown = excerpt(line);
    EXPECT_LE(shown.size(), 80u);
    EXPECT_EQ(shown.substr(0, 8), "\\x01\\x01");
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
}

}  // namespace
}  // namespace vantimor
