/*
 * Tells whether a descriptor is redirected, reads the local time of day, and passes bytes of a
 * stream to the PC as keys. typeReady and typeNext both draw on readByte, which keeps one byte in
 * held_ until the PC takes it.
 */
#include "desktop/host_io.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace vantimor::desktop {

bool isRedirected(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return false;
    return S_ISFIFO(st.st_mode) || S_ISREG(st.st_mode);
}

double localTimeOfDay() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    const long whole = (local.tm_hour * 60L + local.tm_min) * 60L + local.tm_sec;
    return static_cast<double>(whole) + static_cast<double>(now.tv_nsec / 1000) * 1e-6;
}

bool StreamKeys::readByte(int timeoutMs) {
    // A byte that the PC refused goes first; reading another would overwrite it.
    if (held_) return true;
    if (ended_) return false;
    pollfd p{fd_, POLLIN, 0};
    const int ready = poll(&p, 1, timeoutMs);
    if (ready < 0 && errno == EINTR) return false;
    // A timeout returns 0 and leaves the stream open; only a real failure ends it.
    if (ready <= 0) {
        if (ready < 0) ended_ = true;
        return false;
    }
    std::uint8_t byte = 0;
    const ssize_t got = read(fd_, &byte, 1);
    if (got == 1) {
        held_ = byte;
        return true;
    }
    // Zero bytes mean the end of input, while EINTR and EAGAIN allow another try.
    if (got == 0 || (errno != EINTR && errno != EAGAIN)) ended_ = true;
    return false;
}

void StreamKeys::typeReady(EmulatedPc& pc) {
    while (readByte(0)) {
        if (!pc.typeKey(Key{*held_, 0})) return;  // the buffer is full: keep it for later
        held_.reset();
    }
}

bool StreamKeys::typeNext(EmulatedPc& pc, int timeoutMs) {
    if (readByte(timeoutMs) && pc.typeKey(Key{*held_, 0})) held_.reset();
    return !ended();
}

}  // namespace vantimor::desktop
