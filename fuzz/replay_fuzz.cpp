// Any bytes as a replay file: read, and when accepted, run on a fresh emulated
// PC through the trace. Nothing may crash or hang; the run ends with status 0
// or 1 (the fatal error report); every call line of the trace reads back as a
// replay line.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "files/errors.h"
#include "headless/replay.h"
#include "trace/recorder.h"
#include "headless/virtual_host.h"
#include "platform/pc.h"
#include "platform/render.h"

namespace {

using namespace vantimor;
using namespace vantimor::headless;

// Each call costs at most a whole-page fill; this keeps one input well under a second.
constexpr std::size_t maxCalls = 512;

void requireReadable(const std::string& trace) {
    std::istringstream lines(trace);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        try {
            parseReplayLine(line, ++number);
        } catch (const LineError&) {
            std::abort();  // the trace wrote a line that its own reader refuses
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream file(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<ReplayCall> calls;
    try {
        calls = parseReplay(file);
    } catch (const LineError&) {
        return 0;
    }
    if (calls.size() > maxCalls) calls.resize(maxCalls);

    std::ostringstream errors, trace;
    VirtualHost host({}, {}, nullptr, errors);
    EmulatedPc pc(host);
    trace::TraceRecorder recorder(pc, pc, trace);
    const int status = runProgram(pc, recorder, recorder, [&](Display& display, Console& console) {
        executeReplay(calls, display, console);
    });
    if (status != 0 && status != 1) std::abort();
    requireReadable(trace.str());
    RgbImage image;
    renderScreen(pc.adapter(), image);
    return 0;
}
