// Bytes as display and text calls, for the fuzz targets that make calls
// directly: any 32-bit integer, any text or tile of up to 511 bytes, reals
// mostly near the screen and sometimes anything at all.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#include "headless/replay.h"
#include "platform/calls.h"

namespace vantimor::fuzzing {

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    template <typename T>
    T raw() {
        T v{};
        unsigned char bytes[sizeof(T)] = {};
        for (unsigned char& b : bytes) b = byte();
        std::memcpy(&v, bytes, sizeof v);
        return v;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_, at_ = 0;
};

// Whether reals may be infinite or NaN, which no file can carry.
enum class Reals { any, finite };

inline Number numberOf(Bytes& in, Reals reals) {
    const std::uint8_t kind = in.byte();
    Number n = Number::whole(0);
    switch (kind % 6) {
        case 0: n = Number::whole(static_cast<std::int8_t>(in.byte())); break;
        case 1: n = Number::whole(in.raw<std::int16_t>()); break;
        case 2: n = Number::real(in.raw<std::int16_t>() / 64.0); break;
        case 3: n = Number::real(in.raw<float>()); break;
        case 4: n = Number::real(in.raw<double>()); break;
        default: {
            constexpr double specials[] = {std::numeric_limits<double>::infinity(),
                                           -std::numeric_limits<double>::infinity(),
                                           std::numeric_limits<double>::quiet_NaN(),
                                           std::numeric_limits<double>::denorm_min(),
                                           std::numeric_limits<double>::max(), -0.0, 0.5, 1e-300};
            n = Number::real(specials[in.byte() % std::size(specials)]);
        }
    }
    if (reals == Reals::finite && !std::isfinite(n.value)) n = Number::real(0.5);
    return n;
}

inline Number integerOf(Bytes& in) {
    const std::uint8_t kind = in.byte();
    if (kind & 1) return Number::whole(in.raw<std::int32_t>());
    return Number::whole(static_cast<std::int8_t>(in.byte()));
}

inline Text bytesOf(Bytes& in) {
    const std::size_t low = in.byte();
    const std::size_t high = in.byte() & 1;
    Text t(high * 256 + low, '\0');  // up to 511, beyond the tile limit
    for (char& c : t) c = static_cast<char>(in.byte());
    return t;
}

// Up to maxCalls of the replayable calls but endProgram.
inline std::vector<headless::ReplayCall> callsOf(Bytes& in, std::size_t maxCalls, Reals reals) {
    std::vector<const CallInfo*> replayable;
    for (const CallInfo& info : callTable)
        if (headless::replayable(info) && info.call != Call::endProgram) replayable.push_back(&info);
    std::vector<headless::ReplayCall> calls;
    while (!in.empty() && calls.size() < maxCalls) {
        const CallInfo& info = *replayable[in.byte() % replayable.size()];
        headless::ReplayCall call;
        call.call = info.call;
        for (std::size_t i = 0; i < info.arguments.size(); ++i) {
            const char kind = info.arguments[i];
            if (kind == 'n') call.numbers[i] = numberOf(in, reals);
            else if (kind == 'i') call.numbers[i] = integerOf(in);
            else call.bytes = bytesOf(in);
        }
        calls.push_back(call);
    }
    return calls;
}

}  // namespace vantimor::fuzzing
