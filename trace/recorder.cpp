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

void TraceRecorder::writeLine(const TraceJson& line) {
    errno = 0;
    out_.writeLine(line.dump());
    throwIfFailed();
}

void TraceRecorder::throwIfFailed() const {
    if (out_.failed()) throw OutputError{"cannot write the trace" + (name_.empty() ? "" : " " + name_) + systemReason()};
}

void TraceRecorder::writeCall(Call call, const TraceJson& args, TraceJson result, std::optional<double> time) {
    TraceJson line;
    line["op"] = callInfo(call).name;
    if (!args.is_null()) line["args"] = args;
    if (!result.is_null()) line["result"] = std::move(result);
    if (time) line["time"] = *time;
    writeLine(line);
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
