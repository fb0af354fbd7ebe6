// The call trace: every call the program makes into the platform, one JSON
// object a line, passed on unchanged to the platform underneath.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "platform/calls.h"

namespace vantimor::trace {

using TraceJson = nlohmann::ordered_json;

// Integers as JSON integers, reals as JSON reals that read back exactly (an
// integral real keeps its ".0"). A non-finite real cannot come from the program
// nor from a replay file; it would be written as null.
TraceJson traceNumber(Number n);
// Byte b as the character of code point b.
std::string latin1ToUtf8(std::string_view bytes);
TraceJson traceText(const Text& text);
// Two lowercase hexadecimal digits a byte.
std::string tileHex(const Text& tile);

inline TraceJson traceArgument(char, int value) { return value; }
inline TraceJson traceArgument(char, Number value) { return traceNumber(value); }
inline TraceJson traceArgument(char kind, const Text& value) {
    return kind == 'x' ? TraceJson(tileHex(value)) : traceText(value);
}

// The "args" of a call: its arguments by their kinds; null when it has none.
template <class Arguments>
TraceJson traceArguments(std::string_view kinds, const Arguments& arguments) {
    if constexpr (std::tuple_size_v<Arguments> == 0) {
        return nullptr;
    } else {
        return std::apply(
            [&](const auto&... argument) {
                std::size_t i = 0;
                TraceJson list = TraceJson::array();
                (list.push_back(traceArgument(kinds[i++], argument)), ...);
                return list;
            },
            arguments);
    }
}

// The text that traceArgument(kind, value).dump() gives, and for a result the
// dump of its JSON value (a float as a double), appended to `out` without
// making the JSON value: there is a line for every call the program makes, 60
// frames a second.
void traceAppend(std::string& out, char kind, int value);
void traceAppend(std::string& out, char kind, Number value);
void traceAppend(std::string& out, char kind, const Text& value);
void traceAppendResult(std::string& out, int value);
void traceAppendResult(std::string& out, float value);
void traceAppendResult(std::string& out, const Text& value);
// {"op":"name" and, when the call has arguments, ,"args":[...]: a call's line
// without its end.
template <class Arguments>
void traceCallStart(std::string& out, Call call, const Arguments& arguments) {
    const CallInfo& info = callInfo(call);
    out.assign(R"({"op":")").append(info.name).append("\"");
    if constexpr (std::tuple_size_v<Arguments> > 0) {
        out.append(R"(,"args":[)");
        std::size_t i = 0;
        const auto put = [&](const auto& argument) {
            if (i > 0) out += ',';
            traceAppend(out, info.arguments[i++], argument);
        };
        std::apply([&](const auto&... argument) { (put(argument), ...); }, arguments);
        out += ']';
    }
}

// Where a trace's lines go.
class TraceOutput {
public:
    virtual void writeLine(std::string_view line) = 0;  // a line without its newline
    virtual void flush() = 0;
    virtual bool failed() const = 0;
    // After the last line: a file is complete under its own name. Throws
    // OutputError.
    virtual void complete() {}

protected:
    ~TraceOutput() = default;
};

// A trace written to a stream. Inline, so that a host which keeps its trace
// elsewhere (the web page, in memory) carries no stream code.
class StreamOutput final : public TraceOutput {
public:
    explicit StreamOutput(std::ostream& out) : out_(out) {}
    void writeLine(std::string_view line) override { out_ << line << '\n'; }
    void flush() override { out_.flush(); }
    bool failed() const override { return !out_; }

private:
    std::ostream& out_;
};

// Calls without a result are written before they are passed on, so that a
// call which raises a fault or ends the program is in the trace; calls with a
// result are written after, with it, or without it when they end the program
// or fault. Throws OutputError once the stream fails.
class TraceRecorder : public Relay<TraceRecorder> {
public:
    // name: the trace's file, for the message when it cannot be written.
    TraceRecorder(Display& display, Console& console, TraceOutput& out, std::string name = "");
    TraceRecorder(Display& display, Console& console, std::ostream& out, std::string name = "")
        : Relay(display, console), stream_(std::in_place, out), out_(*stream_), name_(std::move(name)) {}
    TraceRecorder(const TraceRecorder&) = delete;
    TraceRecorder& operator=(const TraceRecorder&) = delete;

    template <Call C, class Make, class Arguments>
    auto relay(Make make, const Arguments& arguments) {
        // No JSON value lives across make(): nothing to destroy if it throws.
        if constexpr (C == Call::waitVerticalRetrace) {
            writeRetrace();
            make();
        } else if constexpr (std::is_void_v<decltype(make())>) {
            writeCall(C, arguments);
            make();
        } else {
            decltype(make()) result;
            try {
                result = make();
            } catch (...) {
                writeCall(C, arguments);
                throw;
            }
            traceCallStart(line_, C, arguments);
            line_.append(R"(,"result":)");
            traceAppendResult(line_, result);
            endLine();
            return result;
        }
    }

    // When set, each retrace's line carries "time", what this gives when the
    // program starts to wait for it: the host's seconds since the start, for
    // pictures timed as the session ran. Nothing leaves the line without.
    std::function<std::optional<double>()> retraceClock;

    // The lines besides the calls; their texts' bytes are characters as the
    // calls' are (a capture's name and a fault's message are ASCII).
    // `time`: seconds since the run's start.
    void noteCapture(std::string_view fileName, double time);
    void noteFatal(std::string_view message);
    void noteExit(int status);  // the last line; flushes the stream

private:
    template <class Arguments>
    void writeCall(Call call, const Arguments& arguments) {
        traceCallStart(line_, call, arguments);
        endLine();
    }
    void writeRetrace();
    void endLine();  // line_ ends, and is written
    void writeText(std::string_view line);
    void throwIfFailed() const;

    std::optional<StreamOutput> stream_;  // before out_, which may refer to it
    TraceOutput& out_;
    std::string name_;
    std::string line_;  // kept to spare an allocation a call
};

}  // namespace vantimor::trace
