// The replay file: display and text output calls in the trace's format, read
// and checked in full before any is executed.
#pragma once

#include <array>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "headless/calls.h"
#include "platform/console.h"
#include "platform/display.h"

namespace vantimor::headless {

struct ReplayCall {
    Call call = Call::clearScreen;
    std::array<Number, 5> numbers{0, 0, 0, 0, 0};  // the number and integer arguments, in order
    Text bytes;                                    // the text or tile argument, if any
    int line = 0;
};

// Code points 0 to 255 as bytes; nothing if a code point is above 255.
std::optional<Text> utf8ToLatin1(std::string_view utf8);
// Pairs of hexadecimal digits (either case) as bytes; nothing if malformed.
std::optional<Text> hexToBytes(std::string_view hex);

// Nothing for a blank line or a line of the trace's own (capture, fatal, exit);
// throws LineError (with the given line number) for a line that is refused.
std::optional<ReplayCall> parseReplayLine(std::string_view text, int lineNumber);
// Every line of the file; throws LineError for the first line that is refused.
std::vector<ReplayCall> parseReplay(std::istream& in);

// Makes the calls in order; endProgram ends the program there.
void executeReplay(const std::vector<ReplayCall>& calls, Display& display, Console& console);

}  // namespace vantimor::headless
