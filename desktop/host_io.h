// The host's side of the keyboard, clock and streams that is not the window:
// redirection, keys from standard input, the local time of day. No SDL here.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/pc.h"

namespace vantimor::desktop {

// A pipe or a regular file is redirected; a terminal or another character
// device (/dev/null) is not, nor a descriptor that is not open.
bool isRedirected(int fd);

// Seconds since local midnight, to the microsecond.
double localTimeOfDay();

// Keys read from a redirected standard input, one key a byte, in order. The
// PC's buffer is never overfilled: a byte that does not fit waits here.
class StreamKeys {
public:
    explicit StreamKeys(int fd) : fd_(fd) {}

    // Types the bytes that are ready, without waiting, while the buffer takes them.
    void typeReady(EmulatedPc& pc);
    // Waits up to timeoutMs for a byte and types it. Returns false once the input
    // has ended (and nothing is left to type).
    bool typeNext(EmulatedPc& pc, int timeoutMs);
    bool ended() const { return ended_ && !held_; }

private:
    bool readByte(int timeoutMs);  // into held_; false when none came

    int fd_;
    bool ended_ = false;
    std::optional<std::uint8_t> held_;
};

}  // namespace vantimor::desktop
