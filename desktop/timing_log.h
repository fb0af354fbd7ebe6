// A record of the window's timing for measuring it (scripts/measure-desktop.sh):
// one line an event, "<event> <seconds>[ <detail>]", seconds of the host's
// real-time clock.
// Written only when VANTIMOR_TIMING_LOG names a file; it changes nothing the
// program does. No SDL here.
#pragma once

#include <cstdio>
#include <memory>

namespace vantimor::desktop {

class TimingLog {
public:
    // From the environment; an inactive log when the variable is unset or the
    // file cannot be written.
    static TimingLog fromEnvironment();

    bool active() const { return file_ != nullptr; }
    // Events: "path" (detail: how pictures reach the screen), "retrace" (a
    // wait for the retrace returns), "present" (a new picture reaches the
    // window; detail: the seconds its comparison, conversion and scaling
    // took, then the first and end row and the first and end column of the
    // part of the picture that changed), "key" (a key from the window reaches
    // the PC), "consumed" (the program took the waiting keys), "shown" (the
    // first picture drawn after the program took them reaches the window),
    // "wait" (the program waits for a key, the picture it waits with shown),
    // "notice" (a notice is to show over the monitor; detail: its text),
    // "notice-gone" (its time is over, and the picture is drawn again without it).
    void note(const char* event, const char* detail = nullptr);

private:
    struct Close {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Close> file_;
};

}  // namespace vantimor::desktop
