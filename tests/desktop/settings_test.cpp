#include "desktop/settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "files/errors.h"
#include "temporary_folder.h"

namespace vantimor::desktop {
namespace {

using testing::TemporaryFolder;

SettingsFile fromText(const std::string& text) { return SettingsFile("/c/vantimor.conf", text); }

TEST(SettingsPath, FollowsXdgElseHome) {
    EXPECT_EQ(settingsPath("/x", "/home/u"), "/x/vantimor/vantimor.conf");
    EXPECT_EQ(settingsPath(nullptr, "/home/u"), "/home/u/.config/vantimor/vantimor.conf");
    EXPECT_EQ(settingsPath("relative", "/home/u"), "/home/u/.config/vantimor/vantimor.conf");
    EXPECT_EQ(settingsPath(nullptr, nullptr), "");
}

TEST(SettingsFile, ReadsEverySetting) {
    const SettingsFile file = fromText(
        "# the window\n"
        "scaling = \"pixel\"\n"
        "fullscreen = true\n"
        "window = \"800x600\"\n"
        "position = [-20, 40]\n"
        "display = 1\n"
        "pictures = \"/tmp/shots\"\n"
        "recording = \"gif\"\n"
        "screenshot-height = 2160\n");
    EXPECT_TRUE(file.problems().empty()) << file.problems()[0];
    const WindowOptions& o = file.options();
    EXPECT_EQ(o.scaling, Scaling::pixel);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_EQ(o.size, (Size{800, 600}));
    EXPECT_EQ(o.position, (Point{-20, 40}));
    EXPECT_EQ(o.display, 1);
    EXPECT_EQ(o.pictures, "/tmp/shots");
    EXPECT_EQ(o.recording, pictures::AnimationFormat::gif);
    EXPECT_EQ(o.screenshotHeight, 2160);
}

TEST(SettingsFile, EmptyFileGivesTheDefaults) {
    const SettingsFile file = fromText("# nothing set\n\n");
    EXPECT_TRUE(file.problems().empty());
    const WindowOptions defaults;
    EXPECT_EQ(file.options().scaling, defaults.scaling);
    EXPECT_FALSE(file.options().fullscreen);
    EXPECT_FALSE(file.options().size);
    EXPECT_FALSE(file.options().position);
    EXPECT_FALSE(file.options().display);
    EXPECT_EQ(file.options().recording, pictures::AnimationFormat::webm);
}

// Each kind of wrong line: its message names the file, the line and the
// setting, the setting keeps its default and the good lines still count.
TEST(SettingsFile, WrongLinesAreToldAndTakeTheirDefaults) {
    struct Case {
        std::string line;
        std::string message;  // after "/c/vantimor.conf:2: "
    };
    const std::vector<Case> cases = {
        {"scaling = \"blurry\"", "scaling takes one of \"sharp\", \"pixel\", \"crt\", not \"blurry\""},
        {"scaling = pixel", "scaling: 'scaling = pixel' is not a setting as the file takes them"},
        {"fullscreen = 1", "fullscreen takes true or false, not 1"},
        {"window = \"100x100\"", "window takes the window's size as \"WIDTHxHEIGHT\""},
        {"position = [1]", "position takes the window's top-left corner as [X, Y]"},
        {"display = -1", "display takes a monitor's number, from 0, not -1"},
        {"pictures = \"shots\"", "pictures takes a folder's absolute path"},
        {"recording = \"mp4\"", "recording takes \"webp\", \"gif\" or \"webm\", not \"mp4\""},
        {"screenshot-height = 5000", "screenshot-height takes a height in pixels from 1 to 4320, not 5000"},
        {"colour = \"green\"", "'colour' is not a setting of vantimor (those are scaling, fullscreen"},
        {"[window]", "window takes the window's size"},
        {"make it big", "'make it big' is not a setting as the file takes them"},
    };
    for (const Case& c : cases) {
        // Good lines around it, of other settings than the wrong line's.
        const bool aboutDisplay = c.line.starts_with("display"), aboutRecording = c.line.starts_with("recording");
        const SettingsFile file = fromText((aboutDisplay ? "fullscreen = true" : "display = 3") + std::string("\n") +
                                           c.line + "\n" +
                                           (aboutRecording ? "screenshot-height = 99" : "recording = \"gif\"") + "\n");
        ASSERT_EQ(file.problems().size(), 1u) << c.line;
        const std::string want = "/c/vantimor.conf:2: " + c.message;
        EXPECT_EQ(file.problems()[0].substr(0, want.size()), want) << c.line;
        if (aboutDisplay)
            EXPECT_TRUE(file.options().fullscreen);
        else
            EXPECT_EQ(file.options().display, 3) << c.line;
        if (aboutRecording) {
            EXPECT_EQ(file.options().screenshotHeight, 99);
        } else if (!c.line.starts_with("[")) {  // under a table's heading, the next line is the table's
            EXPECT_EQ(file.options().recording, pictures::AnimationFormat::gif) << c.line;
        }
        const WindowOptions defaults;
        EXPECT_EQ(file.options().scaling, defaults.scaling) << c.line;
        if (!aboutDisplay) {
            EXPECT_EQ(file.options().fullscreen, defaults.fullscreen) << c.line;
        }
        EXPECT_EQ(file.options().size, defaults.size) << c.line;
        EXPECT_EQ(file.options().position, defaults.position) << c.line;
        EXPECT_EQ(file.options().pictures, defaults.pictures) << c.line;
        if (!aboutRecording) {
            EXPECT_EQ(file.options().screenshotHeight, defaults.screenshotHeight) << c.line;
        }
    }
}

TEST(SettingsFile, ASettingSaidTwiceKeepsTheFirst) {
    const SettingsFile file = fromText("scaling = \"pixel\"\nscaling = \"sharp\"\n");
    ASSERT_EQ(file.problems().size(), 1u);
    EXPECT_EQ(file.problems()[0].substr(0, 33), "/c/vantimor.conf:2: scaling: 'sca");
    EXPECT_EQ(file.options().scaling, Scaling::pixel);
}

TEST(SettingsFile, BytesThatAreNoTextAreAProblem) {
    for (const char* text : {"scaling = \"pixel\"\n\n\n\xf4\xf4\n", "\n\n\xff\n", "window = \"\xc3\"\n"}) {
        const SettingsFile file = fromText(text);
        EXPECT_FALSE(file.problems().empty()) << text;
        for (const std::string& problem : file.problems())
            EXPECT_EQ(problem.find_first_of("\x80\xff"), std::string::npos) << problem;  // shown escaped
    }
}

TEST(SettingsFile, EveryWrongLineIsToldInTheFilesOrder) {
    const SettingsFile file = fromText("junk\nscaling = \"x\"\nmore junk\nrecording = \"gif\"\n");
    ASSERT_EQ(file.problems().size(), 3u);
    EXPECT_NE(file.problems()[0].find(":1: "), std::string::npos);
    EXPECT_NE(file.problems()[1].find(":2: scaling"), std::string::npos);
    EXPECT_NE(file.problems()[2].find(":3: "), std::string::npos);
    EXPECT_EQ(file.options().recording, pictures::AnimationFormat::gif);
}

WindowOptions leftAs() {
    WindowOptions state;
    state.scaling = Scaling::pixel;
    state.fullscreen = true;
    state.size = Size{1024, 768};
    state.position = Point{30, -5};
    return state;
}

TEST(SettingsFile, RememberedValuesReplaceOnlyTheirOwnBytes) {
    const std::string text =
        "# my settings\n"
        "scaling   =  \"sharp\"   # how it looks\n"
        "\n"
        "display = 1  # the big one\n"
        "position = [ 1,\n"
        "             2 ]\n"
        "window=\"800x600\"\r\n"
        "recording = \"gif\"";
    const std::string want =
        "# my settings\n"
        "scaling   =  \"pixel\"   # how it looks\n"
        "\n"
        "display = 1  # the big one\n"
        "position = [30, -5]\n"
        "window=\"1024x768\"\r\n"
        "recording = \"gif\"\n"
        "fullscreen = true\n";
    const SettingsFile file = fromText(text);
    ASSERT_TRUE(file.problems().empty()) << file.problems()[0];
    EXPECT_EQ(file.withRemembered(leftAs()), want);
    // Read again, the rewritten file says what the run left.
    const SettingsFile again = fromText(want);
    EXPECT_TRUE(again.problems().empty());
    EXPECT_EQ(again.options().scaling, Scaling::pixel);
    EXPECT_TRUE(again.options().fullscreen);
    EXPECT_EQ(again.options().size, (Size{1024, 768}));
    EXPECT_EQ(again.options().position, (Point{30, -5}));
    EXPECT_EQ(again.withRemembered(leftAs()), want);
}

TEST(SettingsFile, NewFileListsTheRememberedSettings) {
    EXPECT_EQ(fromText("").withRemembered(leftAs()),
              "scaling = \"pixel\"\nfullscreen = true\nwindow = \"1024x768\"\nposition = [30, -5]\n");
    WindowOptions unplaced = leftAs();
    unplaced.position.reset();
    EXPECT_EQ(fromText("").withRemembered(unplaced).find("position"), std::string::npos);
}

std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(SettingsFile, RememberWritesTheFileAndItsFolder) {
    TemporaryFolder folder;
    const std::filesystem::path path = folder.path() / "config" / "vantimor" / "vantimor.conf";
    SettingsFile file = SettingsFile::read(path);
    EXPECT_TRUE(file.problems().empty());
    EXPECT_TRUE(file.remember(leftAs()));
    EXPECT_EQ(contents(path), fromText("").withRemembered(leftAs()));
    // Nothing changed since: nothing written.
    file = SettingsFile::read(path);
    EXPECT_FALSE(file.remember(leftAs()));
}

TEST(SettingsFile, AFileWithAWrongLineStaysAsItIs) {
    TemporaryFolder folder;
    const std::filesystem::path path = folder.path() / "vantimor.conf";
    const std::string text = "# keep me\nscaling = \"blurry\"\nfullscreen = false\n";
    write(path, text);
    const SettingsFile file = SettingsFile::read(path);
    ASSERT_EQ(file.problems().size(), 1u);
    EXPECT_NE(file.problems()[0].find(path.string() + ":2: scaling"), std::string::npos);
    EXPECT_FALSE(file.remember(leftAs()));
    EXPECT_EQ(contents(path), text);
}

TEST(SettingsFile, AnEditMadeWhileTheDemoRanWins) {
    TemporaryFolder folder;
    const std::filesystem::path path = folder.path() / "vantimor.conf";
    write(path, "fullscreen = false\n");
    const SettingsFile file = SettingsFile::read(path);
    write(path, "fullscreen = false\n# edited meanwhile\n");
    EXPECT_THROW(file.remember(leftAs()), OutputError);
    EXPECT_EQ(contents(path), "fullscreen = false\n# edited meanwhile\n");
}

TEST(SettingsFile, AFileThatCannotBeReadIsAProblem) {
    TemporaryFolder folder;
    const SettingsFile file = SettingsFile::read(folder.path());  // a folder
    ASSERT_EQ(file.problems().size(), 1u);
    EXPECT_NE(file.problems()[0].find("cannot be read"), std::string::npos);
    EXPECT_FALSE(file.remember(leftAs()));
}

}  // namespace
}  // namespace vantimor::desktop
