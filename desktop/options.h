// The command line: the demo takes no arguments; --help and --version answer
// and end. No SDL here.
#pragma once

#include <optional>
#include <ostream>
#include <string>

namespace vantimor::desktop {

// Returns the exit status when the command line ends the process at once
// (0 after --help or --version, 2 for anything else), nothing when the demo
// should run.
std::optional<int> readCommandLine(int argc, const char* const* argv, const std::string& version,
                                   std::ostream& out, std::ostream& err);

}  // namespace vantimor::desktop
