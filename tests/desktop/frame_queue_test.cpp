#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "desktop/frame_queue.h"
#include "files/errors.h"

namespace vantimor::desktop {
namespace {

struct Written {
    std::uint32_t pixel;
    std::int64_t start, end;
    friend bool operator==(const Written&, const Written&) = default;
};

// Keeps what it is given; fails at frame `failAt` (counted from 0) or at the
// end, as a full disk would.
struct Writer final : pictures::FrameSink {
    std::vector<Written>& written;
    int failAt;
    bool failAtEnd;
    bool* finished;
    Writer(std::vector<Written>& w, int fail, bool atEnd, bool* done)
        : written(w), failAt(fail), failAtEnd(atEnd), finished(done) {}
    int stepsPerSecond() const override { return 1000; }
    double shortestLast() const override { return 0.001; }
    ArgbImage addFrame(ArgbImage picture, std::int64_t start, std::int64_t end) override {
        if (static_cast<int>(written.size()) == failAt) throw OutputError{"disk full"};
        written.push_back({picture.pixels.at(0), start, end});
        return picture;
    }
    void finish() override {
        if (failAtEnd) throw OutputError{"disk full at the end"};
        *finished = true;
    }
};

ArgbImage pictureOf(std::uint32_t pixel) { return {1, 1, {pixel}}; }

TEST(FrameQueue, TheWriterGetsEveryFrameInOrderBeforeTheEnd) {
    std::vector<Written> written;
    bool finished = false;
    FrameQueue queue(std::make_unique<Writer>(written, -1, false, &finished));
    EXPECT_EQ(queue.stepsPerSecond(), 1000);
    EXPECT_EQ(queue.shortestLast(), 0.001);
    std::vector<Written> sent;
    for (std::uint32_t n = 0; n < 100; ++n) {  // many more than the queue holds
        const ArgbImage back = queue.addFrame(pictureOf(n), n * 10, n * 10 + 10);
        sent.push_back({n, n * 10, n * 10 + 10});
        EXPECT_TRUE(back.pixels.empty() || back.pixels.size() == 1);  // a buffer given back to be used again
    }
    queue.finish();
    EXPECT_TRUE(finished);
    EXPECT_EQ(written, sent);
}

TEST(FrameQueue, AWritersFailureReachesTheWindow) {
    struct Case {
        int failAt;
        bool failAtEnd;
    };
    for (const Case c : {Case{0, false}, Case{5, false}, Case{-1, true}}) {
        std::vector<Written> written;
        bool finished = false;
        FrameQueue queue(std::make_unique<Writer>(written, c.failAt, c.failAtEnd, &finished));
        bool thrown = false;
        try {
            for (std::uint32_t n = 0; n < 50; ++n) queue.addFrame(pictureOf(n), n, n + 1);
            queue.finish();
        } catch (const OutputError& e) {
            thrown = true;
            EXPECT_NE(e.message.find("disk full"), std::string::npos);
        }
        EXPECT_TRUE(thrown) << c.failAt;
        EXPECT_FALSE(finished) << c.failAt;
        if (c.failAt >= 0) {
            EXPECT_EQ(static_cast<int>(written.size()), c.failAt);
        }
    }
}

TEST(FrameQueue, DroppedUnfinishedWithoutWaitingForever) {
    std::vector<Written> written;
    bool finished = false;
    {
        FrameQueue queue(std::make_unique<Writer>(written, -1, false, &finished));
        for (std::uint32_t n = 0; n < 20; ++n) queue.addFrame(pictureOf(n), n, n + 1);
    }
    EXPECT_FALSE(finished);
}

}  // namespace
}  // namespace vantimor::desktop
