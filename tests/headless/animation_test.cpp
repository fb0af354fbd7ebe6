#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "animation_reading.h"
#include "command_outcome.h"
#include "headless/commands.h"
#include "png_reading.h"

namespace vantimor::headless {
namespace {

using testing::Animation;
using testing::Outcome;

struct Capture {
    std::string name;
    double time = 0;
};

std::vector<Capture> capturesOf(const Outcome& o) {
    std::vector<Capture> captures;
    for (const std::string& line : o.lines()) {
        const nlohmann::json j = nlohmann::json::parse(line);
        if (j.contains("capture")) captures.push_back({j["capture"], j["time"]});
    }
    return captures;
}

std::vector<std::uint32_t> pixelsOf(const testing::PngPicture& p) {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) pixels.push_back(testing::pixelAt(p, x, y));
    return pixels;
}

// The frames that the captures make in a file of `steps` a second: a picture
// that differs from the one before begins a frame, or replaces the frame begun
// within that same step.
struct ExpectedFrames {
    std::vector<std::vector<std::uint32_t>> pictures;
    double end = 0;
};

long stepOf(double time, int steps) { return static_cast<long>(std::floor(time * steps + 1e-6)); }

ExpectedFrames framesOf(const std::vector<Capture>& captures, const std::filesystem::path& folder, int steps) {
    ExpectedFrames expected;
    std::vector<std::uint32_t> before;
    long changedIn = -1;
    for (const Capture& c : captures) {
        const testing::PngPicture picture = testing::readPng(folder / c.name);
        EXPECT_TRUE(picture.ok) << c.name;
        std::vector<std::uint32_t> pixels = pixelsOf(picture);
        if (pixels != before) {
            if (stepOf(c.time, steps) == changedIn) expected.pictures.back() = pixels;
            else expected.pictures.push_back(pixels);
            changedIn = stepOf(c.time, steps);
            before = std::move(pixels);
        }
        expected.end = c.time;
    }
    return expected;
}

struct Made {
    Outcome outcome;
    Animation animation;
    ExpectedFrames expected;
    std::string errors;
};

// One run that writes the animation and, beside it, the captures at the
// monitor's shape and the trace that times them.
Made runWithAnimation(const std::string& keys, const std::string& until, const std::string& extension,
                      const std::string& height = "480") {
    testing::TemporaryFolder folder;
    RunArguments arguments;
    arguments.keys = "-";
    arguments.trace = "-";
    arguments.until = until;
    arguments.frames = (folder.path() / "frames").string();
    arguments.pictures.framesShape = "monitor";
    arguments.pictures.animationHeight = height;
    const std::filesystem::path file = folder.path() / ("run" + extension);
    arguments.pictures.animation = file.string();
    Made made;
    made.outcome = testing::runCommandOn(runCommand, arguments, keys);
    made.animation = extension == ".gif" ? testing::readGif(file) : testing::readWebp(file);
    made.expected = framesOf(capturesOf(made.outcome), folder.path() / "frames", extension == ".gif" ? 100 : 1000);
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".part"));
    return made;
}

// Within 1/100 s of the run's virtual length.
void expectLastsAsTheRun(const Made& m) {
    EXPECT_LE(std::fabs(m.animation.seconds() - m.expected.end), 0.01 + 1e-9)
        << m.animation.seconds() << " s for a run of " << m.expected.end << " s";
    for (const testing::AnimationFrame& f : m.animation.frames) EXPECT_GT(f.seconds, 0);
}

void expectFramesAsCaptured(const Made& m, int width, int height) {
    ASSERT_EQ(m.outcome.status, 0) << m.outcome.errors;
    ASSERT_TRUE(m.animation.ok);
    EXPECT_EQ(m.animation.width, width);
    EXPECT_EQ(m.animation.height, height);
    EXPECT_EQ(m.animation.loops, 0);
    ASSERT_GT(m.expected.pictures.size(), 2u);
    ASSERT_EQ(m.animation.frames.size(), m.expected.pictures.size());
    EXPECT_TRUE(m.animation.frames.front().rgb == m.expected.pictures.front()) << "the first frame differs";
    EXPECT_TRUE(m.animation.frames.back().rgb == m.expected.pictures.back()) << "the last frame differs";
    expectLastsAsTheRun(m);
}

TEST(Animation, WebpOfMode12) {
    const Made m = runWithAnimation("0.1 7\n", "3", ".webp");
    expectFramesAsCaptured(m, 640, 480);
    // Every frame as the captures show it, not only the ends.
    for (std::size_t i = 0; i < m.expected.pictures.size(); ++i)
        EXPECT_TRUE(m.animation.frames[i].rgb == m.expected.pictures[i]) << "frame " << i;
}

TEST(Animation, GifOfMode12) {
    const Made m = runWithAnimation("0.1 7\n", "3", ".gif");
    expectFramesAsCaptured(m, 640, 480);
}

// Menu, mode 1 (320 x 200), back to the menu, mode 12 (640 x 480): one size throughout.
constexpr const char* acrossModes = "0.3 1\n1.0 enter\n1.6 7\n";

TEST(Animation, AcrossModesWebpAt960) {
    const Made m = runWithAnimation(acrossModes, "2.5", ".webp", "960");
    expectFramesAsCaptured(m, 1280, 960);
}

TEST(Animation, AcrossModesGif) {
    const Made m = runWithAnimation(acrossModes, "2.5", ".gif");
    ASSERT_EQ(m.outcome.status, 0) << m.outcome.errors;
    ASSERT_TRUE(m.animation.ok);
    EXPECT_EQ(m.animation.width, 640);
    EXPECT_EQ(m.animation.height, 480);
    ASSERT_EQ(m.animation.frames.size(), m.expected.pictures.size());
    // The smoothed menu and mode 1 have more colours than a GIF frame holds;
    // mode 12's last frame is exact.
    EXPECT_TRUE(m.animation.frames.back().rgb == m.expected.pictures.back());
    expectLastsAsTheRun(m);
}

// Keys faster than the files' steps in the menu (x changes its aspect
// setting): a picture replaced within a step is no frame of its own, and the
// time stays whole.
TEST(Animation, ChangesFasterThanAStep) {
    const char* keys = "0.1 x\n0.1004 x\n0.1008 x\n0.1012 x\n0.1016 x\n0.2 x\n0.2004 x\n0.3 x\n";
    for (const char* extension : {".webp", ".gif"}) {
        const Made m = runWithAnimation(keys, "1", extension);
        ASSERT_EQ(m.outcome.status, 0) << m.outcome.errors;
        ASSERT_TRUE(m.animation.ok) << extension;
        EXPECT_EQ(m.animation.frames.size(), m.expected.pictures.size()) << extension;
        EXPECT_LT(m.expected.pictures.size(), 9u) << extension << ": the quick changes were not merged";
        expectLastsAsTheRun(m);
    }
}

// A picture shown longer than a GIF delay holds (655.35 s) goes on in a frame
// of its own that changes nothing.
TEST(Animation, GifOfALongWait) {
    const Made m = runWithAnimation("700 7\n", "700.5", ".gif");
    ASSERT_EQ(m.outcome.status, 0) << m.outcome.errors;
    ASSERT_TRUE(m.animation.ok);
    ASSERT_EQ(m.animation.frames.size(), m.expected.pictures.size() + 1);
    EXPECT_TRUE(m.animation.frames[0].rgb == m.animation.frames[1].rgb);
    EXPECT_DOUBLE_EQ(m.animation.frames[0].seconds, 655.35);
    EXPECT_TRUE(m.animation.frames.back().rgb == m.expected.pictures.back());
    expectLastsAsTheRun(m);
}

// The mode's own height: 200 lines of mode 1 stay 200, the width made 4:3.
TEST(Animation, RawHeightOfMode1) {
    const Made m = runWithAnimation("0.1 1\n", "1.5", ".webp", "200");
    expectFramesAsCaptured(m, 267, 200);
}

// So tall that every run of the encoder holds one picture.
TEST(Animation, TallWebpOfOnePictureARun) {
    const Made m = runWithAnimation("0.1 3\n", "0.5", ".webp", "2400");
    expectFramesAsCaptured(m, 3200, 2400);
}

TEST(Animation, FramesAtMonitorShapeKeepOneSize) {
    testing::TemporaryFolder folder;
    RunArguments arguments;
    arguments.keys = "-";
    arguments.until = "1.2";
    arguments.frames = folder.path().string();
    arguments.pictures.framesShape = "monitor";
    const Outcome o = testing::runCommandOn(runCommand, arguments, acrossModes);
    ASSERT_EQ(o.status, 0) << o.errors;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        const testing::PngPicture p = testing::readPng(entry.path());
        ASSERT_TRUE(p.ok);
        EXPECT_EQ(p.width, 640);
        EXPECT_EQ(p.height, 480);
        ++files;
    }
    EXPECT_GT(files, 10);
}

struct BadOption {
    const char* extension;
    const char* height;
    const char* shape;
    const char* named;  // the option that the message names
};

TEST(Animation, BadOptionsRefusedBeforeAnything) {
    const BadOption cases[] = {
        {".png", "480", "raw", "--animation"},          {"", "480", "raw", "--animation"},
        {".webp.part", "480", "raw", "--animation"},    {".webp", "0", "raw", "--animation-height"},
        {".webp", "-480", "raw", "--animation-height"}, {".gif", "4321", "raw", "--animation-height"},
        {".gif", "99999999999", "raw", "--animation-height"}, {".gif", "1e3", "raw", "--animation-height"},
        {".gif", "480px", "raw", "--animation-height"}, {".webp", "", "raw", "--animation-height"},
        {".webp", "480", "pixels", "--frames-shape"},   {".webp", "480", "", "--frames-shape"},
    };
    for (const BadOption& c : cases) {
        testing::TemporaryFolder folder;
        RunArguments arguments;
        arguments.keys = "-";
        arguments.trace = (folder.path() / "trace.jsonl").string();
        arguments.frames = (folder.path() / "frames").string();
        arguments.pictures.animation = (folder.path() / "run").string() + c.extension;
        arguments.pictures.animationHeight = c.height;
        arguments.pictures.framesShape = c.shape;
        const Outcome o = testing::runCommandOn(runCommand, arguments, "0.1 7\n");
        const std::string what = std::string(c.extension) + " " + c.height + " " + c.shape;
        EXPECT_EQ(o.status, 2) << what;
        EXPECT_NE(o.errors.find(c.named), std::string::npos) << what << ": " << o.errors;
        EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << what << ": something was written";
    }
}

TEST(Animation, FolderAsTheFile) {
    testing::TemporaryFolder folder;
    std::filesystem::create_directory(folder.path() / "run.webp");
    RunArguments arguments;
    arguments.pictures.animation = (folder.path() / "run.webp").string();
    const Outcome o = testing::runCommandOn(runCommand, arguments, "");
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.errors.find("--animation"), std::string::npos) << o.errors;
    EXPECT_NE(o.errors.find("folder"), std::string::npos) << o.errors;
}

TEST(Animation, TheTraceAsTheAnimation) {
    testing::TemporaryFolder folder;
    RunArguments arguments;
    arguments.trace = (folder.path() / "run.webp").string();
    arguments.pictures.animation = arguments.trace;
    const Outcome o = testing::runCommandOn(runCommand, arguments, "");
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.errors.find("--animation"), std::string::npos) << o.errors;
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(Animation, UnwritableFolder) {
    RunArguments arguments;
    arguments.pictures.animation = "/nonexistent-folder/run.gif";
    const Outcome o = testing::runCommandOn(runCommand, arguments, "");
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.errors.find("--animation"), std::string::npos) << o.errors;
}

}  // namespace
}  // namespace vantimor::headless
