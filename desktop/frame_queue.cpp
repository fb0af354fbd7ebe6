#include "desktop/frame_queue.h"

#include <utility>

namespace vantimor::desktop {

FrameQueue::FrameQueue(std::unique_ptr<pictures::FrameSink> writer)
    : writer_(std::move(writer)), thread_([this] { write(); }) {}

FrameQueue::~FrameQueue() { stop(); }

void FrameQueue::stop() {
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void FrameQueue::rethrowFailure() {
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

ArgbImage FrameQueue::addFrame(ArgbImage picture, std::int64_t start, std::int64_t end) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return frames_.size() < longest || failure_; });
    rethrowFailure();
    frames_.push_back({std::move(picture), start, end});
    ArgbImage spare;
    if (!spare_.empty()) {
        spare = std::move(spare_.back());
        spare_.pop_back();
    }
    lock.unlock();
    changed_.notify_all();
    return spare;
}

void FrameQueue::finish() {
    stop();
    rethrowFailure();
    writer_->finish();
}

// Until the end is asked for and every frame is written, or the writer fails:
// the frames after a failure are dropped.
void FrameQueue::write() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return !frames_.empty() || ending_; });
        if (frames_.empty()) return;
        Frame frame = std::move(frames_.front());
        frames_.pop_front();
        lock.unlock();
        std::exception_ptr failure;
        ArgbImage back;
        try {
            back = writer_->addFrame(std::move(frame.picture), frame.start, frame.end);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure) {
            failure_ = failure;
            frames_.clear();
            changed_.notify_all();
            return;
        }
        if (spare_.size() < longest) spare_.push_back(std::move(back));
        changed_.notify_all();
    }
}

}  // namespace vantimor::desktop
