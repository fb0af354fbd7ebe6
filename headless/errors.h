// What the runner refuses or fails at, as opposed to what the emulated PC reports.
#pragma once

#include <string>

namespace vantimor::headless {

// A line of an input file (key script, replay file) that is refused.
struct LineError {
    int line = 0;  // counted from 1
    std::string message;
};

// An output (trace, captures) that could not be written.
struct OutputError {
    std::string message;
};

}  // namespace vantimor::headless
