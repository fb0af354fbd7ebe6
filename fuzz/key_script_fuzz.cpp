// Any bytes as a key script: refused with a line number, or read into keys
// whose times are decimal, never decreasing, and typed in that order by the
// virtual host.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string_view>
#include <vector>

#include "files/errors.h"
#include "headless/key_script.h"
#include "headless/virtual_host.h"
#include "platform/pc.h"

namespace {

using namespace vantimor;
using namespace vantimor::headless;

void require(bool condition) {
    if (!condition) std::abort();
}

// The end of the run of keys with the same time as keys[first].
std::size_t groupAfter(const std::vector<ScriptedKey>& keys, std::size_t first) {
    std::size_t end = first;
    while (end < keys.size() && keys[end].time == keys[first].time) ++end;
    return end;
}

int lineCount(std::string_view script) {
    int lines = 1;
    for (const char c : script) lines += c == '\n';
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view script(reinterpret_cast<const char*>(data), size);
    std::vector<ScriptedKey> keys;
    try {
        keys = parseKeyScript(script);
    } catch (const LineError& e) {
        require(e.line >= 1 && e.line <= lineCount(script) && !e.message.empty());
        return 0;
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        require(std::isfinite(keys[i].time) && keys[i].time >= 0);
        require(i == 0 || keys[i].time >= keys[i - 1].time);
    }

    // Typed in order at their times, the keys of one time together: the buffer
    // keeps the first 15 of them and the PC reads those back in order.
    std::ostringstream errors;
    VirtualHost host({}, keys, {}, errors);
    EmulatedPc pc(host);
    std::size_t next = 0;
    while (!host.keys.empty()) {
        require(host.awaitKey(pc));
        const std::size_t groupEnd = groupAfter(keys, next);
        for (std::size_t i = next; i < std::min(groupEnd, next + KeyBuffer::capacity); ++i)
            require(pc.readKeyNow() == keyText(keys[i].key));
        require(!pc.hasKey());
        next = groupEnd;
    }
    require(next == keys.size());
    return 0;
}
