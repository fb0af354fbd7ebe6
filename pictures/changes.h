// The pictures of a session that differ from the one before, each with the
// time it was shown: what an animated picture is made of.
#pragma once

#include "pictures/monitor_picture.h"
#include "platform/adapter.h"
#include "platform/render.h"

namespace vantimor::pictures {

// Takes the frames of an animation, in order, each shown from `start` to
// `end` (seconds since the animation's start; one frame's end is the next
// one's start).
class FrameSink {
public:
    virtual ~FrameSink() = default;
    virtual void addFrame(const ArgbImage& picture, double start, double end) = 0;
    // After the last frame: the file is complete. Throws OutputError.
    virtual void finish() = 0;
};

// Looks at the screen at every moment it may have changed and hands on the
// monitor pictures that did change, each lasting until the next change. The
// first lasts from the start (0); a change at the same moment as the one
// before replaces it, since that one was never seen.
class ChangedPictures {
public:
    ChangedPictures(int height, FrameSink& sink) : picture_(height), sink_(sink) {}
    Size size() const { return picture_.size(); }

    // The screen as shown at `time` (seconds since the start, never decreasing).
    void offer(const Adapter& adapter, double time);
    // The end at `time`: the last picture lasts until then, or 1/100 s when it
    // came at that very moment. Then the sink finishes.
    void finish(double time);
    int frames() const { return frames_; }

    static constexpr double shortestLast = 0.01;

private:
    ScreenWatch watch_;
    MonitorPicture picture_;
    FrameSink& sink_;
    ArgbImage pending_;
    double pendingStart_ = 0;  // when it began to be shown
    double pendingSeen_ = 0;   // when it was offered
    bool havePending_ = false;
    int frames_ = 0;
};

}  // namespace vantimor::pictures
