// Any bytes as a run of display and text calls with arguments no file could
// carry (infinite and NaN reals, any 32-bit integer, any tile or text), made
// on a fresh emulated PC. Nothing may crash or hang; the run ends with status
// 0 or 1 (the fatal error report).
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "call_bytes.h"
#include "headless/replay.h"
#include "headless/virtual_host.h"
#include "platform/pc.h"
#include "platform/render.h"

namespace {

using namespace vantimor;
using namespace vantimor::headless;

constexpr std::size_t maxCalls = 256;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::Bytes in(data, size);
    const std::vector<ReplayCall> calls = fuzzing::callsOf(in, maxCalls, fuzzing::Reals::any);
    std::ostringstream errors;
    VirtualHost host({}, {}, {}, errors);
    EmulatedPc pc(host);
    const int status = runProgram(pc, pc, pc, [&](Display& display, Console& console) {
        executeReplay(calls, display, console);
    });
    if (status != 0 && status != 1) std::abort();
    RgbImage image;
    renderScreen(pc.adapter(), image);
    return 0;
}
