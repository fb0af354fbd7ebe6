// A host for the emulated PC with a virtual clock: each retrace advances it by
// one refresh period of the current mode; keys are typed when awaited.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc.h"

namespace vantimor::testing {

inline constexpr int stoppedByHost = 77;

class VirtualHost final : public PcHost {
public:
    double time = 0.0;                        // seconds since midnight
    std::deque<std::uint8_t> keys;            // typed one at a time when awaited
    long retraces = 0;
    long retraceLimit = -1;                   // stop the program at this retrace
    std::function<void(EmulatedPc&)> onRetrace;
    std::vector<std::string> errors;

    void awaitRetrace(EmulatedPc& pc) override {
        if (onRetrace) onRetrace(pc);
        time += 1.0 / pc.adapter().spec->refreshHz;
        if (++retraces == retraceLimit) throw ProgramEnd{stoppedByHost};
    }
    bool awaitKey(EmulatedPc& pc) override {
        if (keys.empty()) return false;
        pc.typeKey(Key{keys.front(), 0});
        keys.pop_front();
        return true;
    }
    double timeOfDay() override { return time; }
    bool inputOrOutputRedirected() override { return true; }
    void writeError(std::string_view line) override { errors.emplace_back(line); }
};

}  // namespace vantimor::testing
