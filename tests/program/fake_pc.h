// A scripted stand-in for the PC: answers the program from a script, and
// records every call it makes with the trace's own recorder.
#pragma once

#include <deque>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "platform/calls.h"
#include "platform/fault.h"
#include "platform/modes.h"
#include "trace/recorder.h"

namespace vantimor::testing {

// Thrown when the script has no answer left: the session is over.
struct ScriptEnd {};

// Numbers, texts and tiles as the trace writes them.
inline std::string show(Number n) { return trace::traceNumber(n).dump(); }
inline std::string show(const Text& t) { return trace::traceText(t).dump(); }
inline std::string hex(const Text& tile) { return trace::TraceJson(trace::tileHex(tile)).dump(); }

struct Script {
    std::deque<float> clock;    // one reading a call; the last one repeats
    float lastReading = 0.0f;
    std::deque<Text> waitKeys;  // readKeyWait: empty ends the script
    // readKeyNow, one a frame. Empty ends the script at the end of a frame, so
    // n entries give n + 1 frames.
    std::deque<Text> nowKeys;
    std::deque<int> pixelReads;  // readPixel away from the probe pixel; 0 when empty
    int mode = 0;

    void noKeys(int frames) {
        for (int i = 0; i < frames; ++i) nowKeys.push_back(Text());
    }
};

// Answers every call itself; nothing is underneath.
class ScriptedAnswers final : public Relay<ScriptedAnswers> {
public:
    explicit ScriptedAnswers(Script& script) : Relay(*this, *this), script_(script) {}

    template <Call C, class Make, class Arguments>
    auto relay(Make, const Arguments& arguments) {
        using Result = decltype(std::declval<Make>()());
        if constexpr (C == Call::setDisplayMode) script_.mode = std::get<0>(arguments);
        if constexpr (C == Call::readPixel) return pixel(std::get<0>(arguments), std::get<1>(arguments));
        else if constexpr (C == Call::readKeyWait) return next(script_.waitKeys);
        else if constexpr (C == Call::readKeyNow) return next(script_.nowKeys);
        else if constexpr (C == Call::secondsSinceMidnight) return reading();
        else return Result();
    }

    [[noreturn]] void endProgram(Outcome outcome) override {
        throw ProgramEnd{outcome == Outcome::normal ? 0 : 1};
    }

private:
    // The colour probe at (0, 0) reads back the mode's top colour.
    int pixel(Number x, Number y) {
        if (x.integer && y.integer && x.value == 0 && y.value == 0) return findMode(script_.mode)->topColour;
        if (script_.pixelReads.empty()) return 0;
        const int value = script_.pixelReads.front();
        script_.pixelReads.pop_front();
        return value;
    }
    float reading() {
        if (!script_.clock.empty()) {
            script_.lastReading = script_.clock.front();
            script_.clock.pop_front();
        }
        return script_.lastReading;
    }
    static Text next(std::deque<Text>& keys) {
        if (keys.empty()) throw ScriptEnd{};
        Text key = keys.front();
        keys.pop_front();
        return key;
    }

    Script& script_;
};

struct FakePcParts : Script {
    ScriptedAnswers answers{*this};
    std::ostringstream trace;
};

// The calls as "name(arguments)", each argument as the trace writes it.
class FakePc final : public FakePcParts, public trace::TraceRecorder {
public:
    FakePc() : TraceRecorder(answers, answers, trace) {}

    const std::vector<std::string>& calls() const;

    // Calls with the given name, in order.
    std::vector<std::string> named(const std::string& op) const {
        std::vector<std::string> out;
        for (const std::string& c : calls())
            if (c.compare(0, op.size() + 1, op + "(") == 0) out.push_back(c);
        return out;
    }
    std::size_t count(const std::string& op) const { return named(op).size(); }
    // Index of the first call at or after `from` that begins with `prefix`; calls().size() if none.
    std::size_t find(const std::string& prefix, std::size_t from = 0) const {
        for (std::size_t i = from; i < calls().size(); ++i)
            if (calls()[i].compare(0, prefix.size(), prefix) == 0) return i;
        return calls().size();
    }
    std::vector<std::string> slice(std::size_t from, std::size_t to) const {
        return {calls().begin() + static_cast<std::ptrdiff_t>(from), calls().begin() + static_cast<std::ptrdiff_t>(to)};
    }

private:
    mutable std::vector<std::string> calls_;
    mutable std::size_t read_ = 0;  // how much of the trace is in calls_
};

inline const std::vector<std::string>& FakePc::calls() const {
    const std::string text = trace.str();
    while (read_ < text.size()) {
        const std::size_t end = text.find('\n', read_);
        const trace::TraceJson line = trace::TraceJson::parse(text.substr(read_, end - read_));
        std::string call = line["op"].get<std::string>() + "(";
        if (line.contains("args"))
            for (std::size_t i = 0; i < line["args"].size(); ++i) call += (i ? "," : "") + line["args"][i].dump();
        calls_.push_back(call + ")");
        read_ = end + 1;
    }
    return calls_;
}

// How a scripted run ended: -1 when the script ran out, else the exit status.
inline int runScripted(const std::function<void()>& run) {
    try {
        run();
    } catch (const ScriptEnd&) {
        return -1;
    } catch (const ProgramEnd& end) {
        return end.status;
    }
    return -2;
}

struct ProgramFixture {
    FakePc pc;
    Platform platform{pc, pc};
    ProgramState state = startingState();
};

}  // namespace vantimor::testing
