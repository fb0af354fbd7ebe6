#include "headless/replay.h"

#include <string>

namespace vantimor::headless {

bool replayable(const CallInfo& call) { return call.group != CallGroup::input; }

std::optional<ReplayCall> parseReplayLine(std::string_view text, int lineNumber) {
    return trace::parseCallLine(text, lineNumber, replayable,
                                "cannot be replayed (only the display operations, the text output operations "
                                "and endProgram)");
}

std::vector<ReplayCall> parseReplay(std::istream& in) {
    std::vector<ReplayCall> calls;
    std::string text;
    int line = 0;
    while (std::getline(in, text))
        if (std::optional<ReplayCall> call = parseReplayLine(text, ++line)) calls.push_back(*call);
    return calls;
}

void executeReplay(const std::vector<ReplayCall>& calls, Display& display, Console& console) {
    for (const ReplayCall& call : calls) trace::makeCall(call, display, console);
}

}  // namespace vantimor::headless
