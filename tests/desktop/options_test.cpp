#include "desktop/options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace vantimor::desktop {
namespace {

struct Outcome {
    std::optional<int> status;
    std::string out, err;
};

Outcome commandLine(std::vector<const char*> args) {
    args.insert(args.begin(), "vantimor");
    std::ostringstream out, err;
    const std::optional<int> status =
        readCommandLine(static_cast<int>(args.size()), args.data(), "1.2.3", out, err);
    return {status, out.str(), err.str()};
}

TEST(CommandLine, NoArgumentsRunsTheDemo) { EXPECT_FALSE(commandLine({}).status.has_value()); }

TEST(CommandLine, HelpAndVersionAnswerAndEnd) {
    for (const char* help : {"--help", "-h"}) {
        const Outcome o = commandLine({help});
        EXPECT_EQ(o.status, 0);
        EXPECT_NE(o.out.find("vantimor-headless"), std::string::npos);
        EXPECT_NE(o.out.find("Alt+Enter"), std::string::npos);
    }
    const Outcome v = commandLine({"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out, "vantimor 1.2.3\n");
}

TEST(CommandLine, AnyOtherArgumentIsRefused) {
    for (const std::vector<const char*>& args :
         {std::vector<const char*>{"7"}, {"--fullscreen"}, {"-x"}, {"--helpme"}}) {
        const Outcome o = commandLine(args);
        EXPECT_EQ(o.status, 2) << args[0];
        EXPECT_TRUE(o.out.empty());
        EXPECT_NE(o.err.find("takes no arguments"), std::string::npos);
    }
}

}  // namespace
}  // namespace vantimor::desktop
