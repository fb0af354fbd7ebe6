#include "desktop/timing_log.h"

#include <cstdlib>
#include <ctime>

namespace vantimor::desktop {

TimingLog TimingLog::fromEnvironment() {
    TimingLog log;
    const char* path = std::getenv("VANTIMOR_TIMING_LOG");
    if (path && *path) log.file_.reset(std::fopen(path, "w"));
    // A line at a time, so that a script can follow the record while the demo runs.
    if (log.file_) std::setvbuf(log.file_.get(), nullptr, _IOLBF, BUFSIZ);
    return log;
}

void TimingLog::note(const char* event, const char* detail) {
    if (!file_) return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::fprintf(file_.get(), "%s %lld.%06ld%s%s\n", event, static_cast<long long>(now.tv_sec),
                 now.tv_nsec / 1000, detail ? " " : "", detail ? detail : "");
}

}  // namespace vantimor::desktop
