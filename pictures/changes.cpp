#include "pictures/changes.h"

namespace vantimor::pictures {

void ChangedPictures::offer(const Adapter& adapter, double time) {
    if (!watch_.changed(adapter)) return;
    if (!havePending_) {
        havePending_ = true;
        frames_ = 1;
    } else if (time > pendingSeen_) {
        sink_.addFrame(pending_, pendingStart_, time);
        pendingStart_ = time;
        ++frames_;
    }
    pendingSeen_ = time;
    picture_.make(adapter, pending_);
}

void ChangedPictures::finish(double time) {
    if (havePending_) sink_.addFrame(pending_, pendingStart_, time > pendingStart_ ? time : pendingStart_ + shortestLast);
    havePending_ = false;
    sink_.finish();
}

}  // namespace vantimor::pictures
