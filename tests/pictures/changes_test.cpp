#include <gtest/gtest.h>

#include <vector>

#include "pictures/changes.h"
#include "platform/null_host.h"
#include "platform/pc.h"

namespace vantimor::pictures {
namespace {

struct Shown {
    std::uint32_t corner;  // the top left pixel
    double start, end;
    friend bool operator==(const Shown&, const Shown&) = default;
};

struct Recorder final : FrameSink {
    void addFrame(const ArgbImage& picture, double start, double end) override {
        EXPECT_EQ(picture.width, 320);
        EXPECT_EQ(picture.height, 240);
        shown.push_back({picture.pixels.front() & 0xFFFFFFu, start, end});
    }
    void finish() override { ++finished; }
    std::vector<Shown> shown;
    int finished = 0;
};

struct Screen {
    Screen() : pc(host) { pc.setDisplayMode(1); }
    void paint(int colour) { pc.fillBox(Number(0), Number(0), Number(319), Number(199), colour); }
    NullHost host;
    EmulatedPc pc;
};

constexpr std::uint32_t black = 0x000000, cyan = 0x55ffff, magenta = 0xff55ff;

TEST(ChangedPictures, EachLastsUntilTheNextChange) {
    Screen s;
    Recorder sink;
    ChangedPictures changes(240, sink);
    changes.offer(s.pc.adapter(), 0.5);  // the first picture is shown from the start
    changes.offer(s.pc.adapter(), 0.7);  // unchanged: no frame
    s.paint(1);
    changes.offer(s.pc.adapter(), 1.0);
    s.paint(2);
    changes.offer(s.pc.adapter(), 1.25);
    changes.finish(2.0);
    EXPECT_EQ(sink.shown, (std::vector<Shown>{{black, 0, 1.0}, {cyan, 1.0, 1.25}, {magenta, 1.25, 2.0}}));
    EXPECT_EQ(changes.frames(), 3);
    EXPECT_EQ(sink.finished, 1);
}

TEST(ChangedPictures, TheLaterOfOneMomentStands) {
    Screen s;
    Recorder sink;
    ChangedPictures changes(240, sink);
    changes.offer(s.pc.adapter(), 0);
    s.paint(1);
    changes.offer(s.pc.adapter(), 1);
    s.paint(2);
    changes.offer(s.pc.adapter(), 1);  // never seen for any time: replaces cyan
    s.paint(3);
    changes.offer(s.pc.adapter(), 3);
    changes.finish(3);  // came at the very end: the shortest duration
    const std::vector<Shown> expected = {
        {black, 0, 1}, {magenta, 1, 3}, {0xffffff, 3, 3 + ChangedPictures::shortestLast}};
    EXPECT_EQ(sink.shown, expected);
    EXPECT_EQ(changes.frames(), 3);
}

TEST(ChangedPictures, NothingOffered) {
    Recorder sink;
    ChangedPictures changes(240, sink);
    changes.finish(1);
    EXPECT_TRUE(sink.shown.empty());
    EXPECT_EQ(sink.finished, 1);
}

}  // namespace
}  // namespace vantimor::pictures
