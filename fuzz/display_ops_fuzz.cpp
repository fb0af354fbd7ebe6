// Any bytes as a run of display and text calls with arguments no file could
// carry (infinite and NaN reals, any 32-bit integer, any tile or text), made
// on a fresh emulated PC. Nothing may crash or hang; the run ends with status
// 0 or 1 (the fatal error report).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>
#include <vector>

#include "platform/calls.h"
#include "headless/replay.h"
#include "headless/virtual_host.h"
#include "platform/pc.h"
#include "platform/render.h"

namespace {

using namespace vantimor;
using namespace vantimor::headless;

// Bounds one run: callsOf stops at this count even when bytes remain.
constexpr std::size_t maxCalls = 256;

// A cursor over the fuzzer's bytes that it does not own. Past the end byte() keeps returning 0, so
// a decoder caught in the middle of an argument still finishes and needs no length checks.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    template <typename T>
    T raw() {
        T v{};
        // Filled through byte(), so a value cut short by the end of the input gets zeros for its
        // last bytes. The copy by memcpy keeps the bit pattern as it came, which lets NaN and
        // infinity through, and needs no alignment of the input.
        unsigned char bytes[sizeof(T)] = {};
        for (unsigned char& b : bytes) b = byte();
        std::memcpy(&v, bytes, sizeof v);
        return v;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_, at_ = 0;
};

// Mostly values near the screen, sometimes anything at all.
Number numberOf(Bytes& in) {
    const std::uint8_t kind = in.byte();
    switch (kind % 6) {
        case 0: return Number::whole(static_cast<std::int8_t>(in.byte()));
        case 1: return Number::whole(in.raw<std::int16_t>());
        // Sixty-fourths give fractions near the screen's range: -32768 becomes -512 and 96 becomes
        // 1.5.
        case 2: return Number::real(in.raw<std::int16_t>() / 64.0);
        case 3: return Number::real(in.raw<float>());
        case 4: return Number::real(in.raw<double>());
        default: {
            constexpr double specials[] = {std::numeric_limits<double>::infinity(),
                                           -std::numeric_limits<double>::infinity(),
                                           std::numeric_limits<double>::quiet_NaN(),
                                           std::numeric_limits<double>::denorm_min(),
                                           std::numeric_limits<double>::max(), -0.0, 0.5, 1e-300};
            return Number::real(specials[in.byte() % std::size(specials)]);
        }
    }
}

Number integerOf(Bytes& in) {
    const std::uint8_t kind = in.byte();
    // An odd kind byte takes four more bytes for the full 32-bit range, an even one takes a single
    // byte for -128 to 127.
    if (kind & 1) return Number::whole(in.raw<std::int32_t>());
    return Number::whole(static_cast<std::int8_t>(in.byte()));
}

Text bytesOf(Bytes& in) {
    const std::size_t low = in.byte();
    // Only the lowest bit counts: bytes 4 and 3 give a length of 256 + 4 = 260.
    const std::size_t high = in.byte() & 1;
    Text t(high * 256 + low, '\0');  // up to 511, beyond the tile limit
    for (char& c : t) c = static_cast<char>(in.byte());
    return t;
}

std::vector<ReplayCall> callsOf(Bytes& in) {
    // Filtered once, so that the modulo below can only pick a call allowed here. The list must not
    // be empty, or that modulo would divide by zero.
    std::vector<const CallInfo*> replayable;
    for (const CallInfo& info : callTable)
        if (headless::replayable(info) && info.call != Call::endProgram) replayable.push_back(&info);
    std::vector<ReplayCall> calls;
    while (!in.empty() && calls.size() < maxCalls) {
        // Each round takes at least this one byte, so the loop ends on short and long inputs
        // alike.
        const CallInfo& info = *replayable[in.byte() % replayable.size()];
        ReplayCall call;
        call.call = info.call;
        for (std::size_t i = 0; i < info.arguments.size(); ++i) {
            const char kind = info.arguments[i];
            // The kind letter decides how many bytes an argument takes. Numbers are stored at
            // their position in the signature; text and tiles share the one bytes field.
            if (kind == 'n') call.numbers[i] = numberOf(in);
            else if (kind == 'i') call.numbers[i] = integerOf(in);
            else call.bytes = bytesOf(in);
        }
        calls.push_back(call);
    }
    return calls;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    const std::vector<ReplayCall> calls = callsOf(in);
    std::ostringstream errors;
    VirtualHost host({}, {}, nullptr, errors);
    EmulatedPc pc(host);
    // The PC serves as its own display and console here, with no recorder between.
    const int status = runProgram(pc, pc, pc, [&](Display& display, Console& console) {
        executeReplay(calls, display, console);
    });
    if (status != 0 && status != 1) std::abort();
    // The screen is rendered as the calls left it, so the renderer also meets whatever mode, pages
    // and palette they set.
    RgbImage image;
    renderScreen(pc.adapter(), image);
    return 0;
}
