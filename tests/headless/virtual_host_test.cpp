#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "headless/captures.h"
#include "files/errors.h"
#include "headless/virtual_host.h"
#include "png_reading.h"

namespace vantimor::headless {
namespace {

constexpr double textPeriod = 1 / 70.086;
constexpr double vgaPeriod = 1 / 59.94;

ScriptedKey key(double time, std::uint8_t code) { return {time, Key{code, 0}}; }

struct Machine {
    explicit Machine(VirtualTime time, std::vector<ScriptedKey> keys = {},
                     FrameWriter* frames = nullptr)
        : host(time, keys, {frames, nullptr}, errors), pc(host) {
        host.typeDueKeys(pc);
    }
    int keysWaiting() {
        int n = 0;
        while (!pc.readKeyNow().empty()) ++n;
        return n;
    }
    std::ostringstream errors;
    VirtualHost host;
    EmulatedPc pc;
};

TEST(VirtualClock, RefreshPeriod) {
    Machine m({100});
    m.pc.waitVerticalRetrace();
    m.pc.waitVerticalRetrace();
    EXPECT_DOUBLE_EQ(m.host.time, 100 + 2 * textPeriod);
    m.pc.setDisplayMode(12);
    m.pc.waitVerticalRetrace();
    EXPECT_DOUBLE_EQ(m.host.time, 100 + 2 * textPeriod + vgaPeriod);
    m.pc.setDisplayMode(9);
    m.pc.waitVerticalRetrace();
    EXPECT_DOUBLE_EQ(m.host.time, 100 + 3 * textPeriod + vgaPeriod);
}

TEST(VirtualClock, NoDrawingTime) {
    Machine m({5});
    m.pc.setDisplayMode(12);
    m.pc.fillBox(Number(0), Number(0), Number(639), Number(479), 4);
    m.pc.printLine("text");
    EXPECT_EQ(m.host.time, 5.0);
}

TEST(VirtualClock, Until) {
    Machine m({10, 0.05});
    m.pc.setDisplayMode(1);
    int returned = 0;
    try {
        for (; returned < 100; ++returned) m.pc.waitVerticalRetrace();
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 0);
    }
    EXPECT_EQ(returned, 4);  // 4 periods = 0.057 s is the first time past 0.05 s
    EXPECT_EQ(m.pc.adapter().spec->mode, 1);
}

TEST(VirtualClock, Midnight) {
    Machine m({86399.99});
    EXPECT_DOUBLE_EQ(m.host.timeOfDay(), 86399.99);
    m.pc.waitVerticalRetrace();
    EXPECT_NEAR(m.host.timeOfDay(), 86399.99 + textPeriod - 86400, 1e-9);
    EXPECT_EQ(m.pc.secondsSinceMidnight(), 0.0f);
}

TEST(VirtualClock, Reading) {
    Machine m({0.06});
    EXPECT_EQ(m.pc.secondsSinceMidnight(), 0.05f);  // one tick
    Machine later({3600.5});
    EXPECT_EQ(later.pc.secondsSinceMidnight(), 3600.46f);  // tick 65552
}

TEST(ScriptedKeys, AtZero) {
    Machine m({1000}, {key(0, 'a'), key(0, 'b'), key(0.01, 'c')});
    EXPECT_EQ(m.pc.readKeyNow(), "a");
    EXPECT_EQ(m.pc.readKeyNow(), "b");
    EXPECT_EQ(m.pc.readKeyNow(), "");
}

TEST(ScriptedKeys, AtTheirTime) {
    Machine m({50}, {key(0.03, 'a'), key(0.03, 'b'), key(0.2, 'c')});
    m.pc.waitVerticalRetrace();
    m.pc.waitVerticalRetrace();  // 0.0285 s
    EXPECT_EQ(m.pc.readKeyNow(), "");
    m.pc.waitVerticalRetrace();  // 0.0428 s
    EXPECT_EQ(m.pc.readKeyNow(), "a");
    EXPECT_EQ(m.pc.readKeyNow(), "b");
    EXPECT_EQ(m.pc.readKeyNow(), "");
}

TEST(ScriptedKeys, WaitJumps) {
    Machine m({7}, {key(2.5, 'a'), key(2.5, 'b'), key(3, 'c')});
    EXPECT_EQ(m.pc.readKeyWait(), "a");
    EXPECT_EQ(m.host.time, 9.5);
    EXPECT_EQ(m.pc.readKeyWait(), "b");  // typed with "a"
    EXPECT_EQ(m.host.time, 9.5);
    for (int i = 0; i < 200; ++i) m.pc.waitVerticalRetrace();  // to 7 + 2.85 s, past "c"
    const double before = m.host.time;
    EXPECT_EQ(m.pc.readKeyWait(), "c");
    EXPECT_EQ(m.host.time, before);
    EXPECT_TRUE(m.host.keys.empty());
}

TEST(ScriptedKeys, InputEnds) {
    Machine m({0}, {key(1, 'a')});
    EXPECT_EQ(m.pc.readKeyWait(), "a");
    m.pc.setDisplayMode(12);
    try {
        m.pc.readKeyWait();
        FAIL() << "readKeyWait returned";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 0);
    }
    EXPECT_EQ(m.pc.adapter().spec->mode, 0);  // the normal end puts the text mode back
}

TEST(ScriptedKeys, FullBuffer) {
    std::vector<ScriptedKey> keys;
    for (int i = 0; i < 20; ++i) keys.push_back(key(0.5, static_cast<std::uint8_t>('a' + i)));
    Machine m({0}, keys);
    EXPECT_EQ(m.pc.readKeyWait(), "a");
    EXPECT_EQ(m.keysWaiting(), 14);
    EXPECT_TRUE(m.host.keys.empty());
}

TEST(ScriptedKeys, Extended) {
    Machine m({0}, {{0, Key{0, 72}}, {0, Key{0, 134}}});
    EXPECT_EQ(m.pc.readKeyNow(), std::string("\0H", 2));
    EXPECT_EQ(m.pc.readKeyWait(), std::string(1, '\0'));
}

TEST(ScriptedKeys, FatalReport) {
    Machine m({0}, {key(4, 'q')});
    const int status = runProgram(m.pc, m.pc, m.pc, [](Display& d, Console&) { d.setPages(0, 5); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(m.host.time, 4.0);
    EXPECT_NE(m.errors.str().find("Illegal function call"), std::string::npos);
}

TEST(Captures, WhenTaken) {
    testing::TemporaryFolder folder;
    FrameWriter frames(folder.path() / "new" / "deeper");
    std::vector<std::string> names;
    std::vector<double> times;
    frames.onCapture = [&](const std::string& name, double time) {
        names.push_back(name);
        times.push_back(time);
    };
    Machine m({100}, {key(1, 'a')}, &frames);
    m.pc.waitVerticalRetrace();
    m.pc.setDisplayMode(1);
    m.pc.fillBox(Number(0), Number(0), Number(9), Number(9), 3);
    m.pc.waitVerticalRetrace();
    m.pc.readKeyWait();  // waits: a capture
    m.pc.readKeyNow();   // does not wait
    ASSERT_EQ(names, (std::vector<std::string>{"000001.png", "000002.png", "000003.png"}));
    // Since the start, not since midnight; the key wait's before its key.
    const double first = 100 + textPeriod, second = first + textPeriod;
    EXPECT_EQ(times, (std::vector<double>{first - 100, second - 100, second - 100}));

    const testing::PngPicture text = testing::readPng(folder.path() / "new/deeper/000001.png");
    ASSERT_TRUE(text.ok);
    EXPECT_EQ(text.width, 720);
    EXPECT_EQ(text.height, 400);
    const testing::PngPicture cga = testing::readPng(folder.path() / "new/deeper/000002.png");
    ASSERT_TRUE(cga.ok);
    EXPECT_EQ(cga.width, 320);
    EXPECT_EQ(cga.height, 200);
    EXPECT_EQ(testing::pixelAt(cga, 5, 5), 0xffffffu);
    EXPECT_EQ(testing::pixelAt(cga, 10, 10), 0x000000u);
}

TEST(Captures, BadFolder) {
    testing::TemporaryFolder folder;
    std::ofstream(folder.path() / "file") << "x";
    EXPECT_THROW(FrameWriter(folder.path() / "file"), OutputError);
    EXPECT_THROW(FrameWriter(folder.path() / "file" / "below"), OutputError);
}

TEST(Captures, BadFile) {
    testing::TemporaryFolder folder;
    FrameWriter frames(folder.path());
    std::filesystem::create_directory(folder.path() / "000001.png");  // in the way
    Machine m({0});
    EXPECT_THROW(frames.capture(m.pc.adapter(), 0), OutputError);
    EXPECT_EQ(frames.count(), 0);
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_EQ(entry.path().filename(), "000001.png") << "left behind";
}

}  // namespace
}  // namespace vantimor::headless
