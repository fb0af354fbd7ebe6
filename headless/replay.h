// The replay file: display and text output calls in the trace's format, read
// and checked in full before any is made.
#pragma once

#include <istream>
#include <optional>
#include <string_view>
#include <vector>

#include "trace/reader.h"

namespace vantimor::headless {

using ReplayCall = trace::TraceCall;

// The display calls, the text output calls and endProgram: what a replay may hold.
bool replayable(const CallInfo& call);

// Nothing for a blank line or a line of the trace's own (capture, fatal, exit);
// throws LineError (with the given line number) for a line that is refused.
std::optional<ReplayCall> parseReplayLine(std::string_view text, int lineNumber);
// Every line of the file; throws LineError for the first line that is refused.
std::vector<ReplayCall> parseReplay(std::istream& in);

// Makes the calls in order; endProgram ends the program there.
void executeReplay(const std::vector<ReplayCall>& calls, Display& display, Console& console);

}  // namespace vantimor::headless
