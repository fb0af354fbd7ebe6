// A recording's frames handed to the writer on a thread of its own, so that
// the window's thread never waits for an encoder (a VP9 key frame takes
// longer than a retrace). The queue is bounded: when the writer falls that
// far behind, the window waits for it rather than keep more pictures.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "pictures/changes.h"

namespace vantimor::desktop {

class FrameQueue final : public pictures::FrameSink {
public:
    static constexpr std::size_t longest = 8;  // frames waiting for the writer

    explicit FrameQueue(std::unique_ptr<pictures::FrameSink> writer);
    ~FrameQueue() override;  // an unfinished recording is dropped
    FrameQueue(const FrameQueue&) = delete;
    FrameQueue& operator=(const FrameQueue&) = delete;

    int stepsPerSecond() const override { return writer_->stepsPerSecond(); }
    double shortestLast() const override { return writer_->shortestLast(); }
    // Throws what the writer threw for an earlier frame, if it did.
    ArgbImage addFrame(ArgbImage picture, std::int64_t start, std::int64_t end) override;
    // Once the writer has taken every frame; throws what it threw.
    void finish() override;

private:
    struct Frame {
        ArgbImage picture;
        std::int64_t start, end;
    };

    void write();  // the writer's thread
    void stop();
    void rethrowFailure();

    std::unique_ptr<pictures::FrameSink> writer_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Frame> frames_;
    std::vector<ArgbImage> spare_;  // buffers the writer gave back
    std::exception_ptr failure_;
    bool ending_ = false;
    std::thread thread_;  // last: started when all else is ready
};

}  // namespace vantimor::desktop
