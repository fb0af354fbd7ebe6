// Errors of the emulated PC: each ends the program with the fatal error report.
#pragma once

#include <string>

namespace vantimor {

struct PcFault {
    std::string message;
};

inline constexpr const char* illegalFunctionCall = "Illegal function call";
inline constexpr const char* outOfMemory = "Out of memory";

[[noreturn]] inline void raiseFault(const char* message) { throw PcFault{message}; }

// Thrown by endProgram (and by a host that is told to stop): unwinds the
// program to whoever runs it, with the process's exit status.
struct ProgramEnd {
    int status = 0;
};

}  // namespace vantimor
