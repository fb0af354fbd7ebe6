// Whole scripted sessions of the program: menu, mode entry, frames, keys.
#include <gtest/gtest.h>

#include "app/vantimor.h"
#include "platform/keyboard.h"
#include "program/fake_pc.h"
#include "setup/tiles.h"

namespace vantimor::testing {
namespace {

const Text esc = "\x1b";
const Text arrowUp = keyText(keyNamed("up"));

// Most sessions here end with -1, when the program asks for a key that the script doesn't have; 0
// means that it quit by itself.
int runSession(FakePc& pc) {
    return runScripted([&] { runVantimor(pc, pc); });
}

// The calls of frame n (from 0) of the first stay in a mode. Frame 0 opens
// with the window and the second clock reading (the set-up took the first);
// every frame ends with its readKeyNow.
std::vector<std::string> frame(const FakePc& pc, int n) {
    // The first clock reading belongs to the set-up and the second to frame 0. One step back from
    // it takes in the setWorldWindow call just before.
    std::size_t start = pc.find("secondsSinceMidnight(", pc.find("secondsSinceMidnight(") + 1) - 1;
    // Each pass moves to the call after the next readKeyNow, which is where the following frame
    // begins. The session must have run more than n frames, or the slice would reach past the end
    // of the list.
    for (int i = 0; i < n; ++i) start = pc.find("readKeyNow(", start) + 1;
    return pc.slice(start, pc.find("readKeyNow(", start) + 1);
}

// The bracket is part of the prefix, so counting drawLine does not take in drawLineTo.
std::size_t countIn(const std::vector<std::string>& calls, const std::string& op) {
    std::size_t n = 0;
    for (const std::string& c : calls) n += c.rfind(op + "(", 0) == 0;
    return n;
}

// The single clock reading repeats, so no time passes and the cube stays unturned with face 0
// alone visible. No readKeyNow answer is scripted, so the session ends with its first frame.
TEST(Session, UnturnedFirstFrame) {
    FakePc pc;
    pc.clock = {500.0f};
    pc.waitKeys = {"7"};
    EXPECT_EQ(runSession(pc), -1);
    const std::string a = "-1.0322580337524414", b = "1.0322580337524414";
    const std::string tile = hex(buildTileTable(builtInThresholdMatrix, 16)[63][0]);
    const std::vector<std::string> setUpAndFrame(pc.calls().begin() + static_cast<std::ptrdiff_t>(pc.find("setDisplayMode(12)")),
                                                 pc.calls().end());
    // The set-up runs as far as setPaletteEntry, and the frame begins with the window. The pixel
    // test must come after the mode change, and erasing directly after the retrace. The defaults
    // show as well: zoom 64 gives the window of 4.0, and the fill style is the dithered one.
    EXPECT_EQ(setUpAndFrame, (std::vector<std::string>{
                                 "setDisplayMode(12)", "setPixel(0,0,255)", "readPixel(0,0)", "secondsSinceMidnight()",
                                 "setPaletteEntry(8,0)", "setWorldWindow(-4.0,-4.0,4.0,4.0)", "secondsSinceMidnight()",
                                 "waitVerticalRetrace()", "clearScreen()",
                                 "drawLine(" + a + "," + a + "," + b + "," + a + ",15)", "drawLineTo(" + b + "," + b + ",15)",
                                 "drawLineTo(" + a + "," + b + ",15)", "drawLineTo(" + a + "," + a + ",15)",
                                 "tileFill(0.0,0.0," + tile + ",15)", "readPixel(-2,-2)",
                                 "drawLine(" + a + "," + a + "," + b + "," + a + ",1)", "drawLineTo(" + b + "," + b + ",1)",
                                 "drawLineTo(" + a + "," + b + ",1)", "drawLineTo(" + a + "," + a + ",1)",
                                 "readKeyNow()"}));
}

// The readings 40 and 42 give the pose of two seconds, the same one that the geometry tests work
// out. The tile of each fill identifies both its face and its level.
TEST(Session, FarthestFirst) {
    FakePc pc;
    pc.clock = {40.0f, 42.0f};
    pc.waitKeys = {"7"};
    runSession(pc);
    const TileTable tiles = buildTileTable(builtInThresholdMatrix, 16);
    const std::vector<std::string> fills = pc.named("tileFill");
    ASSERT_EQ(fills.size(), 3u);
    const std::pair<int, int> faces[] = {{4, 24}, {0, 25}, {3, 54}};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NE(fills[i].find(hex(tiles[static_cast<std::size_t>(faces[i].second)][static_cast<std::size_t>(faces[i].first)])),
                  std::string::npos)
            << "face " << faces[i].first;
    EXPECT_EQ(pc.count("waitVerticalRetrace"), 1u);
    // Three visible faces with two outlines each. The first outlines are at the even places of the
    // list and the second ones at the odd places.
    EXPECT_EQ(pc.count("drawLine"), 6u);
    // Second outlines: face 4 (13 & 7), face 0 (9 & 7), face 3 (12 & 7).
    const std::vector<std::string> lines = pc.named("drawLine");
    for (const auto& [i, colour] : {std::pair{1, 5}, std::pair{3, 1}, std::pair{5, 4}})
        EXPECT_EQ(lines[static_cast<std::size_t>(i)].substr(lines[static_cast<std::size_t>(i)].rfind(',')),
                  "," + std::to_string(colour) + ")");
}

// The modes are all the setDisplayMode calls of the session, and waits counts the readKeyWait
// calls, the one that chose mode 12 included.
struct HandoverCase {
    Text key;
    int status;
    std::vector<std::string> modes;
    std::size_t waits;
    std::string lastCall;
};

// A key pressed during the frames goes to the menu as its first key. Mode keys and quit keys act
// there without another wait, so waits stays 1. The other four open the menu but choose nothing,
// and the second wait finds the script empty.
TEST(Session, Handover) {
    const std::vector<std::string> toMenu = {"setDisplayMode(0)", "setDisplayMode(12)", "setDisplayMode(0)"};
    auto then = [&](const char* mode) {
        std::vector<std::string> m = toMenu;
        m.push_back(mode);
        return m;
    };
    const HandoverCase cases[] = {
        {"3", -1, then("setDisplayMode(7)"), 1, "readKeyNow()"},
        {"1", -1, then("setDisplayMode(1)"), 1, "readKeyNow()"},
        {"0", 0, toMenu, 1, "endProgram()"},
        {esc, 0, toMenu, 1, "endProgram()"},
        {"\r", -1, toMenu, 2, "readKeyWait()"},
        {" ", -1, toMenu, 2, "readKeyWait()"},
        {"8", -1, toMenu, 2, "readKeyWait()"},
        {"9", -1, toMenu, 2, "readKeyWait()"},
    };
    for (const HandoverCase& c : cases) {
        FakePc pc;
        pc.waitKeys = {"7"};
        // The first frame passes without a key and the second one leaves for the menu. The last
        // entry gives a newly chosen mode one frame before the script runs out.
        pc.nowKeys = {"", c.key, ""};
        EXPECT_EQ(runSession(pc), c.status) << show(c.key);
        EXPECT_EQ(pc.named("setDisplayMode"), c.modes) << show(c.key);
        EXPECT_EQ(pc.count("readKeyWait"), c.waits) << show(c.key);
        EXPECT_EQ(pc.calls().back(), c.lastCall) << show(c.key);
        // The menu is drawn in full before the handed-over key acts.
        const std::size_t menu = pc.find("setDisplayMode(0)", pc.find("setDisplayMode(12)"));
        // The fixed part of the menu is 14 calls long, so its last one is at offset 13. The cursor
        // move for the aspect line is at 14 and the line itself at 15.
        EXPECT_EQ(pc.calls().at(menu + 13), "printLine(\" 0 - quit\")");
        EXPECT_EQ(pc.calls().at(menu + 15), "printLine(\" x - Aspect ratio (currently 1:1) \")");
    }
}

TEST(Session, IgnoredKeys) {
    FakePc pc;
    pc.waitKeys = {"7"};
    // The characters / and : come directly before 0 and after 9 in ASCII, so they catch a digit
    // test that is off by one. An x changes the aspect in the menu, but does nothing here. Eight
    // entries give nine frames.
    pc.nowKeys = {arrowUp, keyText(keyNamed("f1")), "x", "a", Text(1, '\0'), "/", ":", ""};
    EXPECT_EQ(runSession(pc), -1);
    EXPECT_EQ(pc.named("setDisplayMode"), (std::vector<std::string>{"setDisplayMode(0)", "setDisplayMode(12)"}));
    EXPECT_EQ(pc.count("setWorldWindow"), 1u);
    // The clock is not scripted and reads 0 throughout, so each of the nine frames shows and fills
    // one face.
    EXPECT_EQ(pc.count("tileFill"), 9u);
    EXPECT_EQ(pc.count("waitVerticalRetrace"), 9u);
}

struct ZoomCase {
    std::vector<Text> keys;
    int presses;
    std::size_t windows;  // setWorldWindow calls, the first frame's included
    std::string lastWindow;
};

// The zoom starts at 64 and moves by 1, down to 32 with + and up to 128 with -. That leaves 32 or
// 64 steps that set a window; the presses after that change nothing and set none. One press of -
// gives 65 / 16 = 4.0625.
TEST(Session, ZoomLimits) {
    const ZoomCase cases[] = {
        {{"+"}, 40, 1 + 32, "setWorldWindow(-2.0,-2.0,2.0,2.0)"},
        {{"+", "="}, 40, 1 + 32, "setWorldWindow(-2.0,-2.0,2.0,2.0)"},
        {{"-"}, 70, 1 + 64, "setWorldWindow(-8.0,-8.0,8.0,8.0)"},
        {{"_", "-"}, 70, 1 + 64, "setWorldWindow(-8.0,-8.0,8.0,8.0)"},
        {{"-"}, 1, 2, "setWorldWindow(-4.0625,-4.0625,4.0625,4.0625)"},
    };
    for (const ZoomCase& c : cases) {
        FakePc pc;
        pc.waitKeys = {"7"};
        // The keys take turns, which shows that = works as + does and _ as - does. After the last
        // press there is one more frame, in which its effect can be seen.
        for (int i = 0; i < c.presses; ++i) pc.nowKeys.push_back(c.keys[static_cast<std::size_t>(i) % c.keys.size()]);
        runSession(pc);
        EXPECT_EQ(pc.count("setWorldWindow"), c.windows) << show(c.keys[0]);
        EXPECT_EQ(pc.named("setWorldWindow").back(), c.lastWindow) << show(c.keys[0]);
    }
}

// The key is read at the end of a frame, so a new style shows from the next one. Three presses go
// once round, from 2 through 0 and 1 back to 2.
TEST(Session, FillKeys) {
    for (const Text& key : {Text("f"), Text("F"), Text("\t")}) {
        FakePc pc;
        pc.waitKeys = {"7"};
        pc.nowKeys = {key, key, key, ""};
        runSession(pc);
        // Styles 2, 0, 1, 2 in the four frames.
        const std::string fills[] = {"tileFill", "", "floodFill", "tileFill"};
        // Only the dithered style draws a second outline. The pixel check below goes with a fill,
        // so the frame in outline style has none.
        const std::size_t lines[] = {2, 1, 1, 2};
        for (int n = 0; n < 4; ++n) {
            const std::vector<std::string> calls = frame(pc, n);
            EXPECT_EQ(countIn(calls, "tileFill"), fills[n] == "tileFill" ? 1u : 0u) << show(key) << " frame " << n;
            EXPECT_EQ(countIn(calls, "floodFill"), fills[n] == "floodFill" ? 1u : 0u) << show(key) << " frame " << n;
            EXPECT_EQ(countIn(calls, "readPixel"), fills[n].empty() ? 0u : 1u) << show(key) << " frame " << n;
            EXPECT_EQ(countIn(calls, "drawLine"), lines[n]) << show(key) << " frame " << n;
        }
    }
}

// Frame 0 has no box yet and clears the screen, and frame 1 erases the box that frame 0 left. The
// + read at the end of frame 1 sets a new window in frame 2, which empties the box and forces a
// full clear again. Frame 3 is back to the box.
TEST(Session, SinglePageErase) {
    FakePc pc;
    pc.waitKeys = {"7"};
    pc.nowKeys = {"", "+", "", ""};
    runSession(pc);
    const std::string a = "-1.0322580337524414", b = "1.0322580337524414";
    const std::string box = "fillBox(" + a + "," + a + "," + b + "," + b + ",0)";
    const std::string erases[] = {"clearScreen()", box, "clearScreen()", box};
    for (int n = 0; n < 4; ++n) {
        const std::vector<std::string> calls = frame(pc, n);
        const auto wait = std::find(calls.begin(), calls.end(), "waitVerticalRetrace()");
        // Must stop the test on failure, because the next line reads the entry after the one
        // found.
        ASSERT_NE(wait, calls.end());
        EXPECT_EQ(*(wait + 1), erases[n]) << "frame " << n;
        EXPECT_EQ(countIn(calls, "setWorldWindow"), n % 2 == 0 ? 1u : 0u) << "frame " << n;
    }
    EXPECT_EQ(pc.count("setPages"), 0u);
}

TEST(Session, TwoPages) {
    for (const Text& modeKey : {Text("3"), Text("4"), Text("5")}) {
        FakePc pc;
        // The first reading is the start time; the other four turn the cube by half a second from
        // frame to frame.
        pc.clock = {10.0f, 10.0f, 10.5f, 11.0f, 11.5f};
        pc.waitKeys = {modeKey};
        pc.noKeys(3);
        runSession(pc);
        EXPECT_EQ(pc.count("fillBox"), 0u);
        // The hidden page holds the picture from two frames back, which the last frame's box would
        // not cover, so it is cleared as a whole.
        EXPECT_EQ(pc.count("clearScreen"), 1u + 4u);  // the menu's, then one a frame
        // The set-up makes the first call and each of the four frames one more, with the pages
        // changing places each time.
        EXPECT_EQ(pc.named("setPages"),
                  (std::vector<std::string>{"setPages(0,1)", "setPages(1,0)", "setPages(0,1)", "setPages(1,0)",
                                            "setPages(0,1)"}));
        for (int n = 0; n < 4; ++n) {
            const std::vector<std::string> calls = frame(pc, n);
            EXPECT_EQ(calls.at(calls.size() - 2).rfind("setPages(", 0), 0u) << "the swap ends the frame";
        }
    }
}

// The + takes the zoom to 63, f changes the style to outlines, and 9 leaves for the menu without
// choosing anything there. The menu then takes the x and the second 7. Zoom, style and aspect must
// all survive the new mode entry: 63 / 16 is 3.9375, and 4/3 of that is 5.25.
TEST(Session, SettingsKept) {
    FakePc pc;
    pc.waitKeys = {"7", "x", "7"};
    pc.nowKeys = {"+", "f", "9", ""};
    runSession(pc);
    const std::vector<std::string> windows = pc.named("setWorldWindow");
    ASSERT_EQ(windows.size(), 3u);
    EXPECT_EQ(windows[2], "setWorldWindow(-5.25,-3.9375,5.25,3.9375)");  // zoom 63, aspect 4:3
    EXPECT_EQ(pc.count("tileFill"), 2u) << "only the first two frames dither";
    EXPECT_EQ(pc.count("floodFill"), 0u);
    EXPECT_EQ(pc.count("setPixel"), 2u) << "the set-up runs again";
    // Each menu prints 9 fixed lines and an aspect line. The second menu prints the aspect line
    // three times, before the 9, the x and the 7, which makes the 2 extra.
    EXPECT_EQ(pc.count("printLine"), 2u * 10u + 2u);
}

TEST(Session, PastMidnight) {
    FakePc pc;
    // Midnight falls between frames 0 and 1. The elapsed time turns negative there, yet the
    // session must go on with one retrace and one key read in each frame.
    pc.clock = {86399.90f, 86399.95f, 0.0f, 0.05f, 0.1f};
    pc.waitKeys = {"7"};
    pc.noKeys(3);
    EXPECT_EQ(runSession(pc), -1);
    EXPECT_EQ(pc.count("waitVerticalRetrace"), 4u);
    EXPECT_EQ(pc.count("readKeyNow"), 4u);
    EXPECT_EQ(pc.count("endProgram"), 0u);
    // After midnight the pose jumps: the last two frames differ from each other and from the first.
    EXPECT_NE(frame(pc, 2), frame(pc, 3));
    // The jump is about 43200 radians of pitch. Even at that size 0.05 seconds change the pitch by
    // 0.025, several times the float step of 1/256, so the cube goes on turning from frame to
    // frame.
    EXPECT_NE(frame(pc, 0), frame(pc, 2));
}

}  // namespace
}  // namespace vantimor::testing
