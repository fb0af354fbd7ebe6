// rerun: the program again on a fresh PC, its inputs answered from a trace
// and every call it makes checked against the trace (trace/check.h), as the
// run goes.
#pragma once

#include <optional>
#include <ostream>
#include <string_view>

#include "headless/captures.h"
#include "hosts/null_host.h"
#include "trace/check.h"

namespace vantimor::headless {

using trace::RerunDifference;  // exit status 1
using trace::TraceCheck;
using trace::TraceSource;

// The host of a rerun: no keys (the trace answers them), captures and the
// animation as in `run`, and the rerun's clock from 0 (trace::RerunClock):
// the captures' time.
class RerunHost final : public NullHost, public trace::RerunListener {
public:
    RerunHost(SessionOutputs outputs, std::ostream& errors);

    void awaitRetrace(EmulatedPc& pc) override;
    bool awaitKey(EmulatedPc& pc) override;  // the input has ended
    void writeError(std::string_view line) override;
    void capture(const EmulatedPc& pc);

    void keyWaitAnswered(const EmulatedPc& pc) override { capture(pc); }
    void retraceTimed(std::optional<double> at) override { clock_.nextRetraceTime = at; }

private:
    SessionOutputs outputs_;
    std::ostream& errors_;
    trace::RerunClock clock_;
};

}  // namespace vantimor::headless
