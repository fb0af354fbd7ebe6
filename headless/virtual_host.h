// The host of `run` and `replay`: a virtual clock that moves only at the
// retrace and at a wait for a key, a scripted keyboard, and the captures.
#pragma once

#include <limits>
#include <ostream>
#include <vector>

#include "headless/key_script.h"
#include "platform/pc.h"

namespace vantimor::headless {

class FrameWriter;

struct VirtualTime {
    double start = 0;  // seconds since midnight
    // Stop at the first retrace after the time has gone this far past the start.
    double until = std::numeric_limits<double>::infinity();
};

class VirtualHost final : public PcHost {
public:
    // frames may be null (no captures); errors receives the lines for standard error.
    VirtualHost(VirtualTime time, const std::vector<ScriptedKey>& keys, FrameWriter* frames,
                std::ostream& errors);

    // Types every key whose time has come (those at 0 before the program starts).
    void typeDueKeys(EmulatedPc& pc);
    double now() const { return now_; }
    bool keysLeft() const { return next_ < keys_.size(); }

    void awaitRetrace(EmulatedPc& pc) override;
    bool awaitKey(EmulatedPc& pc) override;
    double timeOfDay() override;
    bool inputOrOutputRedirected() override { return false; }
    void writeError(std::string_view line) override;

private:
    struct TimedKey {
        double at;  // virtual time, start included
        Key key;
    };

    void capture(const EmulatedPc& pc);

    VirtualTime time_;
    double now_;
    std::vector<TimedKey> keys_;
    std::size_t next_ = 0;
    FrameWriter* frames_;
    std::ostream& errors_;
};

}  // namespace vantimor::headless
