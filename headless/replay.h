// The replay file: display and text output calls in the trace's format. It is
// read twice, one line at a time: every line is checked before any call is
// made, then each line is read again and made, so that memory holds one line
// whatever the file's length.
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

// Checks every line from where `in` stands to its end, keeping none; throws
// LineError for the first line that is refused. With `copy`, each line is
// written there as it is read (a source that cannot be read twice).
void checkReplay(std::istream& in, std::ostream* copy = nullptr);

// Reads and makes the calls of `in`'s lines in order, one line at a time;
// endProgram ends the program there. Throws LineError for a line that is
// refused (a file that changed since it was checked).
void executeReplay(std::istream& in, Display& display, Console& console);
// The calls already read.
void executeReplay(const std::vector<ReplayCall>& calls, Display& display, Console& console);

}  // namespace vantimor::headless
