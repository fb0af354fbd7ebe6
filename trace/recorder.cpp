#include "trace/recorder.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "files/errors.h"

namespace vantimor::trace {

TraceJson traceNumber(Number n) {
    constexpr double twoTo63 = 9223372036854775808.0;
    if (n.integer && std::trunc(n.value) == n.value) {
        if (n.value >= -twoTo63 && n.value < twoTo63) return static_cast<std::int64_t>(n.value);
        if (n.value >= 0 && n.value < 2 * twoTo63) return static_cast<std::uint64_t>(n.value);
    }
    return n.value;
}

std::string latin1ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

TraceJson traceText(const Text& text) { return latin1ToUtf8(text); }

std::string tileHex(const Text& tile) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(tile.size() * 2);
    for (const char c : tile) {
        const auto b = static_cast<unsigned char>(c);
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    return out;
}

TraceRecorder::TraceRecorder(Display& display, Console& console, TraceOutput& out, std::string name)
    : Relay(display, console), out_(out), name_(std::move(name)) {}

void TraceRecorder::writeLine(const TraceJson& line) { writeText(line.dump()); }

void TraceRecorder::writeText(std::string_view line) {
    errno = 0;
    out_.writeLine(line);
    throwIfFailed();
}

void TraceRecorder::throwIfFailed() const {
    if (out_.failed()) throw OutputError{"cannot write the trace" + (name_.empty() ? "" : " " + name_) + systemReason()};
}

// The line that a JSON object {"op", "args", "result", "time"} dumps to, put
// together in line_ without building that object: there is one for every call.
void TraceRecorder::putCall(Call call, const TraceJson& args, const TraceJson& result) {
    line_.assign(R"({"op":")").append(callInfo(call).name).append("\"");
    if (!args.is_null()) line_.append(R"(,"args":)").append(args.dump());
    if (!result.is_null()) line_.append(R"(,"result":)").append(result.dump());
}

void TraceRecorder::writeCall(Call call, const TraceJson& args, TraceJson result) {
    putCall(call, args, result);
    line_ += '}';
    writeText(line_);
}

// Apart from writeCall, which then stays as small as it was at every call.
void TraceRecorder::writeRetrace(const TraceJson& args) {
    putCall(Call::waitVerticalRetrace, args, nullptr);
    const std::optional<double> time = retraceClock ? retraceClock() : std::nullopt;
    if (time) line_.append(R"(,"time":)").append(TraceJson(*time).dump());
    line_ += '}';
    writeText(line_);
}

void TraceRecorder::noteCapture(std::string_view fileName, double time) {
    writeLine({{"capture", fileName}, {"time", time}});
}
void TraceRecorder::noteFatal(std::string_view message) { writeLine({{"fatal", message}}); }
void TraceRecorder::noteExit(int status) {
    writeLine({{"exit", status}});
    errno = 0;
    out_.flush();  // the last line: what is still buffered must be written now
    throwIfFailed();
}

}  // namespace vantimor::trace
