// Any bytes as keys typed into the demo itself, on the emulated PC with the
// runner's virtual host: the menu, every mode, zooms, fill styles, returns,
// extended keys and every character code, typed in bursts or far apart, from
// a time of day that may cross midnight. Whatever is typed, the program never
// stops with the fill-leak guard or the fatal error report, and writes
// nothing to standard error.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "app/vantimor.h"
#include "headless/virtual_host.h"
#include "platform/modes.h"
#include "platform/pc.h"

namespace {

using namespace vantimor;
using namespace vantimor::headless;

// The times of day a run starts at: midnight, noon, and just before midnight.
constexpr double startTimes[] = {0.0, 43200.0, 86399.0, 86399.9, 86395.5, 3599.99, 59.95, 86399.99};

constexpr double frame = 1.0 / refresh70;  // the unit of the gaps between keys
// No input runs longer than this in virtual time: a few hundred frames.
constexpr double maxRun = 3.0;
constexpr double runOn = 0.2;  // after the last key

// Two bytes a key: a gap (low 4 bits, in frames; bit 4 doubles it), then the
// key's code; code 0 takes one more byte, the scan code of an extended key, or
// 0 for the one-character key of code 0.
std::vector<ScriptedKey> keysOf(const std::uint8_t* data, std::size_t size) {
    std::vector<ScriptedKey> keys;
    double time = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const int gap = (data[i] & 15) << (data[i] >> 4 & 1);
        time += gap * frame;
        if (time > maxRun) break;
        Key key{data[i + 1], 0};
        if (key.code == 0) {
            if (i + 2 >= size) break;
            key.scan = data[i + 2];
            ++i;
        }
        keys.push_back({time, key});
    }
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    VirtualTime time;
    time.start = startTimes[data[0] % std::size(startTimes)];
    const std::vector<ScriptedKey> keys = keysOf(data + 1, size - 1);
    time.until = std::min(maxRun, (keys.empty() ? 0.0 : keys.back().time) + runOn);

    std::ostringstream errors;
    VirtualHost host(time, keys, {}, errors);
    EmulatedPc pc(host);
    host.typeDueKeys(pc);
    const int status = runProgram(pc, pc, pc, runVantimor);
    if (status != 0 || !errors.str().empty()) std::abort();
    return 0;
}
