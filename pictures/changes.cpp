#include "pictures/changes.h"

#include <cmath>
#include <utility>

namespace vantimor::pictures {

// A time that is a whole number of steps, give or take its floating-point
// error, counts as that number.
long ChangedPictures::stepsAt(double time) const {
    return static_cast<long>(std::floor(time * sink_.stepsPerSecond() + 1e-6));
}

void ChangedPictures::offer(const Adapter& adapter, double time) {
    if (!watch_.changed(adapter)) return;
    const long step = stepsAt(time);
    if (!havePending_) {
        havePending_ = true;
        frames_ = 1;
    } else if (step > pendingStart_) {
        pending_ = sink_.addFrame(std::move(pending_), pendingStart_, step);
        pendingStart_ = step;
        ++frames_;
    }
    picture_.make(adapter, pending_);
}

void ChangedPictures::finish(double time) {
    if (havePending_) {
        const long step = stepsAt(time);
        const long shortest = std::lround(shortestLast * sink_.stepsPerSecond());
        pending_ = sink_.addFrame(std::move(pending_), pendingStart_, step > pendingStart_ ? step : pendingStart_ + shortest);
    }
    havePending_ = false;
    sink_.finish();
}

}  // namespace vantimor::pictures
