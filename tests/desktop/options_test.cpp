#include "desktop/options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace vantimor::desktop {
namespace {

struct Outcome {
    CommandLine line;
    std::string out, err;
};

Outcome commandLine(std::vector<const char*> args) {
    args.insert(args.begin(), "vantimor");
    std::ostringstream out, err;
    const CommandLine line = readCommandLine(static_cast<int>(args.size()), args.data(), "1.2.3", out, err);
    return {line, out.str(), err.str()};
}

TEST(CommandLine, NoArguments) {
    const Outcome o = commandLine({});
    EXPECT_FALSE(o.line.exitStatus.has_value());
    EXPECT_FALSE(o.line.window.fullscreen);
    EXPECT_FALSE(o.line.window.size.has_value());
    EXPECT_EQ(o.line.window.scaling, Scaling::sharp);
}

TEST(CommandLine, HelpAndVersion) {
    for (const char* help : {"--help", "-h"}) {
        const Outcome o = commandLine({help});
        EXPECT_EQ(o.line.exitStatus, 0);
        for (const char* text : {"vantimor-headless", "Alt+Enter", "--fullscreen", "--window", "--scaling",
                                 "--screenshot-height", "F7", "within 5 % of 4:3"})
            EXPECT_NE(o.out.find(text), std::string::npos) << text;
    }
    const Outcome v = commandLine({"--version"});
    EXPECT_EQ(v.line.exitStatus, 0);
    EXPECT_EQ(v.out, "vantimor 1.2.3\n");
}

TEST(CommandLine, WindowOptions) {
    const Outcome o = commandLine({"--fullscreen", "--window", "800x600", "--scaling", "pixel"});
    ASSERT_FALSE(o.line.exitStatus.has_value()) << o.err;
    EXPECT_TRUE(o.line.window.fullscreen);
    EXPECT_EQ(o.line.window.size, (Size{800, 600}));
    EXPECT_EQ(o.line.window.scaling, Scaling::pixel);
    EXPECT_EQ(commandLine({"--scaling=sharp"}).line.window.scaling, Scaling::sharp);
    EXPECT_EQ(commandLine({"--scaling", "crt"}).line.window.scaling, Scaling::crt);
    EXPECT_EQ(commandLine({"--window=320x240"}).line.window.size, (Size{320, 240}));
    EXPECT_EQ(commandLine({}).line.window.screenshotHeight, 1200);
    for (const int height : {1, 480, 4320}) {
        const std::string text = std::to_string(height);
        EXPECT_EQ(commandLine({"--screenshot-height", text.c_str()}).line.window.screenshotHeight, height);
    }
    EXPECT_EQ(commandLine({}).line.window.recording, pictures::AnimationFormat::webm);
    EXPECT_EQ(commandLine({"--record-format", "webm"}).line.window.recording, pictures::AnimationFormat::webm);
    EXPECT_EQ(commandLine({"--record-format=gif"}).line.window.recording, pictures::AnimationFormat::gif);
    EXPECT_EQ(commandLine({"--record-format", "webp"}).line.window.recording, pictures::AnimationFormat::webp);
}

TEST(CommandLine, Trace) {
    EXPECT_EQ(commandLine({}).line.trace, "");
    EXPECT_EQ(commandLine({"--trace", "s.jsonl"}).line.trace, "s.jsonl");
    EXPECT_EQ(commandLine({"--trace=-"}).line.trace, "-");
    const Outcome empty = commandLine({"--trace", ""});
    EXPECT_EQ(empty.line.exitStatus, 2);
    EXPECT_NE(empty.err.find("--trace needs a file"), std::string::npos) << empty.err;
    EXPECT_EQ(commandLine({"--trace"}).line.exitStatus, 2);
}

TEST(CommandLine, BadValues) {
    struct Case {
        std::vector<const char*> args;
        const char* says;
    };
    const Case cases[] = {
        {{"--window", "800"}, "--window takes"},       {{"--window", "800x"}, "--window takes"},
        {{"--window", "x600"}, "--window takes"},      {{"--window", "319x600"}, "--window takes"},
        {{"--window", "800x239"}, "--window takes"},   {{"--window", "16385x600"}, "--window takes"},
        {{"--window", "-800x600"}, "--window"},        {{"--window", "800x600x2"}, "--window takes"},
        {{"--window", "99999999999x600"}, "--window takes"},
        {{"--window", " 800x600"}, "--window takes"},  {{"--window"}, "--window"},
        {{"--scaling", "smooth"}, "--scaling takes one of sharp|pixel|crt"},
        {{"--scaling", ""}, "--scaling takes one of sharp|pixel|crt"},
        {{"--scaling", "Pixel"}, "--scaling takes one of sharp|pixel|crt"},
        {{"--scaling", "crt2"}, "--scaling takes one of sharp|pixel|crt"},
        {{"--screenshot-height", "0"}, "--screenshot-height takes"},
        {{"--screenshot-height", "4321"}, "--screenshot-height takes"},
        {{"--screenshot-height", "-5"}, "--screenshot-height"},
        {{"--screenshot-height", "12.5"}, "--screenshot-height takes"},
        {{"--screenshot-height", "1200px"}, "--screenshot-height takes"},
        {{"--screenshot-height"}, "--screenshot-height"},
        {{"--scaling"}, "--scaling"},
        {{"--record-format", "mp4"}, "--record-format takes one of webp|gif|webm, not 'mp4'"},
        {{"--record-format", ".webm"}, "--record-format takes one of webp|gif|webm"},
        {{"--record-format", "WEBM"}, "--record-format takes one of webp|gif|webm"},
        {{"--record-format", ""}, "--record-format takes one of webp|gif|webm"},
        {{"--record-format"}, "--record-format"},
        {{"--fullscreen=banana"}, "--fullscreen"},
        {{"--window", "800x600", "--window", "900x700"}, "--window"},
    };
    for (const Case& c : cases) {
        const Outcome o = commandLine(c.args);
        SCOPED_TRACE(c.args[0] + std::string(" ") + (c.args.size() > 1 ? c.args[1] : ""));
        EXPECT_EQ(o.line.exitStatus, 2);
        EXPECT_TRUE(o.out.empty());
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    }
}

TEST(CommandLine, Arguments) {
    for (const std::vector<const char*>& args :
         {std::vector<const char*>{"7"}, {"--helpme"}, {"--", "7"}, {"--scaling", "pixel", "x"}}) {
        const Outcome o = commandLine(args);
        EXPECT_EQ(o.line.exitStatus, 2) << args[0];
        EXPECT_TRUE(o.out.empty());
        EXPECT_NE(o.err.find("takes no arguments"), std::string::npos) << o.err;
    }
}

}  // namespace
}  // namespace vantimor::desktop

namespace vantimor::desktop {
namespace {

// The settings file's options under the command line's: what the line
// gives wins, what it leaves keeps the file's.
TEST(CommandLine, OptionsWinOverTheSettingsFile) {
    WindowOptions file;
    file.fullscreen = true;
    file.size = Size{800, 600};
    file.scaling = Scaling::pixel;
    file.display = 1;
    file.position = Point{5, 6};
    struct Case {
        std::vector<const char*> args;
        WindowOptions want;
    };
    WindowOptions windowed = file, sharp = file, displayed = file, sized = file;
    sharp.scaling = Scaling::sharp;
    displayed.display = 0;
    sized.size = Size{1024, 768};
    const std::vector<Case> cases = {
        {{}, file},
        {{"--scaling", "sharp"}, sharp},
        {{"--display", "0"}, displayed},
        {{"--window", "1024x768"}, sized},
        {{"--fullscreen"}, file},
    };
    for (const Case& c : cases) {
        std::vector<const char*> args = c.args;
        args.insert(args.begin(), "vantimor");
        std::ostringstream out, err;
        int calls = 0;
        const CommandLine line = readCommandLine(static_cast<int>(args.size()), args.data(), "1", out, err,
                                                 [&](const CommandLine&) {
                                                     ++calls;
                                                     return file;
                                                 });
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(line.exitStatus) << err.str();
        EXPECT_EQ(line.window.scaling, c.want.scaling);
        EXPECT_EQ(line.window.fullscreen, c.want.fullscreen);
        EXPECT_EQ(line.window.size, c.want.size);
        EXPECT_EQ(line.window.display, c.want.display);
        EXPECT_EQ(line.window.position, c.want.position);
    }
}

TEST(CommandLine, ConfigChoosesTheSettingsFile) {
    const auto seen = [](std::vector<const char*> args) {
        args.insert(args.begin(), "vantimor");
        std::ostringstream out, err;
        std::optional<CommandLine> given;
        const CommandLine line = readCommandLine(static_cast<int>(args.size()), args.data(), "1", out, err,
                                                 [&](const CommandLine& l) {
                                                     given = l;
                                                     return WindowOptions{};
                                                 });
        return std::pair{line, given};
    };
    const auto [plain, plainGiven] = seen({});
    ASSERT_TRUE(plainGiven);
    EXPECT_TRUE(plainGiven->config.empty());
    EXPECT_FALSE(plainGiven->noConfig);
    const auto [other, otherGiven] = seen({"--config", "/x/my.conf"});
    ASSERT_TRUE(otherGiven);
    EXPECT_EQ(otherGiven->config, "/x/my.conf");
    const auto [none, noneGiven] = seen({"--no-config"});
    ASSERT_TRUE(noneGiven);
    EXPECT_TRUE(noneGiven->noConfig);
    // Usage errors read no file.
    for (std::vector<const char*> bad : {std::vector<const char*>{"--config", "a", "--no-config"},
                                        {"--config", ""}, {"--display", "-1"}, {"--display", "one"}, {"--help"}}) {
        const auto [line, given] = seen(bad);
        EXPECT_TRUE(line.exitStatus) << bad[0];
        EXPECT_FALSE(given) << bad[0];
    }
}

}  // namespace
}  // namespace vantimor::desktop
