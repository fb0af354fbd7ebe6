// Reading a trace: its lines back into calls, each checked against the list
// of calls before anything is made of it.
#pragma once

#include <array>
#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/calls.h"

namespace vantimor::trace {

struct TraceCall {
    Call call = Call::clearScreen;
    std::array<Number, 5> numbers{0, 0, 0, 0, 0};  // the number and integer arguments, by position
    Text bytes;                                    // the text or tile argument, if any
    int line = 0;
};

// The longest line that a trace holds is well under this (a tile of 255 bytes
// as 510 digits, a text of 255 characters each written as \u0000); a longer
// one is not read whole, so that memory stays bounded whatever the file.
inline constexpr std::size_t longestLine = std::size_t{1} << 16;

// The latest time a key, a rerun's retrace or the end of a run may have, in
// seconds after the start (about 31 years): far beyond it a refresh period
// would no longer move the clock, and an animation would never end.
inline constexpr double latestTime = 1e9;
inline constexpr std::string_view latestTimeText = "1000000000";

// The lines of a stream, counted.
class LineReader {
public:
    explicit LineReader(std::istream& in);
    // The next line without its newline; false at the end. Throws LineError
    // for a line longer than longestLine (read no further than a byte past
    // it) and for a line beyond those an int counts.
    bool next(std::string& line);
    int number() const { return number_; }  // of the line read last, from 1

private:
    std::istream& in_;
    std::vector<char> buffer_;
    int number_ = 0;
};

// Code points 0 to 255 as bytes; nothing if a code point is above 255.
std::optional<Text> utf8ToLatin1(std::string_view utf8);
// Pairs of hexadecimal digits (either case) as bytes; nothing if malformed.
std::optional<Text> hexToBytes(std::string_view hex);

// The call of a line, or nothing for a blank line or one of the trace's own
// (capture, fatal, exit). Throws LineError (with the given line number) for a
// line that is refused, and for a call outside the groups allowed. "result"
// is not read.
std::optional<TraceCall> parseCallLine(std::string_view text, int lineNumber,
                                       bool (*allowed)(const CallInfo&), std::string_view refusal);

// A line of a trace as a whole: a call with what it returned and, on a
// retrace, the host's time; or one of the trace's own lines.
struct TraceLine {
    enum class Kind { blank, call, capture, fatal, exit };
    Kind kind = Kind::blank;
    TraceCall call;                           // Kind::call
    std::optional<std::variant<Number, Text>> result;  // as its kind: a Number for integers and reals
    std::optional<double> time;               // a retrace's "time", seconds since the start
    std::string fatal;                        // Kind::fatal: the message
    int exitStatus = 0;                       // Kind::exit
};

// Any call; a result must be of the call's result kind. Throws LineError
// (with the given line number) for a line that is refused.
TraceLine parseTraceLine(std::string_view text, int lineNumber);

// Makes the call on the display or the console.
void makeCall(const TraceCall& call, Display& display, Console& console);

}  // namespace vantimor::trace
