#include "headless/rerun.h"

#include <utility>

#include "files/errors.h"

namespace vantimor::headless {

RerunHost::RerunHost(SessionOutputs outputs, std::ostream& errors)
    : outputs_(std::move(outputs)), errors_(errors) {
    redirected = false;  // the fatal error report's wait for a key finds the input ended, as in `run`
}

void RerunHost::awaitRetrace(EmulatedPc& pc) {
    time = clock_.retrace(pc.adapter().spec->refreshHz);
    ++retraces;
    capture(pc);
}

bool RerunHost::awaitKey(EmulatedPc& pc) {
    capture(pc);
    return false;
}

void RerunHost::writeError(std::string_view line) { errors_ << escaped(line) << '\n'; }

void RerunHost::capture(const EmulatedPc& pc) {
    outputs_.take(pc.adapter(), time);
}

}  // namespace vantimor::headless
