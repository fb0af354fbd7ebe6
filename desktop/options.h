// The command line: the window's options; --help and --version answer and
// end. The demo itself takes no arguments. No SDL here.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "monitor/look.h"
#include "pictures/animation_file.h"

namespace vantimor::desktop {

struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct WindowOptions {
    bool fullscreen = false;
    std::optional<Size> size;  // the window's size, when not the default
    Scaling scaling = Scaling::sharp;
    int screenshotHeight = 1200;  // F9's monitor picture: 1600 x 1200 by default
    std::optional<Point> position;  // the window's frame's top-left, where it was left
    std::optional<int> display;     // the monitor to open on, from 0
    std::filesystem::path pictures;  // where pictures go; empty: the user's picture folder
    pictures::AnimationFormat recording = pictures::AnimationFormat::webm;
};

struct CommandLine {
    // Set when the command line ends the process at once: 0 after --help or
    // --version, 2 for a usage error. Unset when the demo should run.
    std::optional<int> exitStatus;
    WindowOptions window;
    std::string trace;  // the session's trace: a file, "-" standard output, "" none
    std::string config;  // --config: the settings file to read instead of the usual one
    bool noConfig = false;
};

// `settings`, when given, gives the options from the settings file that the
// command line names (called once the line is read, before its options
// apply over them).
CommandLine readCommandLine(int argc, const char* const* argv, const std::string& version, std::ostream& out,
                            std::ostream& err,
                            const std::function<WindowOptions(const CommandLine&)>& settings = {});

// "800x600" as a window's size, within what a window can be; nothing otherwise.
std::optional<Size> parseWindowSize(const std::string& text);

}  // namespace vantimor::desktop
