#include "headless/virtual_host.h"

#include <algorithm>
#include <cmath>

#include "headless/captures.h"

namespace vantimor::headless {

VirtualHost::VirtualHost(VirtualTime time, const std::vector<ScriptedKey>& keys,
                         FrameWriter* frames, std::ostream& errors)
    : time_(time), now_(time.start), frames_(frames), errors_(errors) {
    keys_.reserve(keys.size());
    for (const ScriptedKey& k : keys) keys_.push_back({time.start + k.time, k.key});
}

void VirtualHost::typeDueKeys(EmulatedPc& pc) {
    while (next_ < keys_.size() && keys_[next_].at <= now_) pc.typeKey(keys_[next_++].key);
}

void VirtualHost::capture(const EmulatedPc& pc) {
    if (frames_) frames_->capture(pc.adapter());
}

void VirtualHost::awaitRetrace(EmulatedPc& pc) {
    // Past the end the run stops here, as if the process were stopped: the
    // screen stays as it is.
    if (now_ - time_.start > time_.until) throw ProgramEnd{0};
    now_ += 1.0 / pc.adapter().spec->refreshHz;
    typeDueKeys(pc);
    capture(pc);
}

bool VirtualHost::awaitKey(EmulatedPc& pc) {
    capture(pc);
    if (!keysLeft()) return false;
    now_ = std::max(now_, keys_[next_].at);
    typeDueKeys(pc);
    return true;
}

double VirtualHost::timeOfDay() { return std::fmod(now_, 86400.0); }

void VirtualHost::writeError(std::string_view line) { errors_ << line << '\n'; }

}  // namespace vantimor::headless
