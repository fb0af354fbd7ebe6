#include "trace/recorder.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "files/errors.h"

namespace vantimor::trace {

namespace {

// Calls `whole` with the number as a 64-bit integer where it is a whole
// number that one holds, else `real` with its value.
template <class Whole, class Real>
auto byNumberForm(Number n, Whole whole, Real real) {
    constexpr double twoTo63 = 9223372036854775808.0;
    if (n.integer && std::trunc(n.value) == n.value) {
        if (n.value >= -twoTo63 && n.value < twoTo63) return whole(static_cast<std::int64_t>(n.value));
        if (n.value >= 0 && n.value < 2 * twoTo63) return whole(static_cast<std::uint64_t>(n.value));
    }
    return real(n.value);
}

void appendLatin1AsUtf8(std::string& out, unsigned char b) {
    if (b < 0x80) {
        out += static_cast<char>(b);
    } else {
        out += static_cast<char>(0xC0 | (b >> 6));
        out += static_cast<char>(0x80 | (b & 0x3F));
    }
}

void appendTileHex(std::string& out, const Text& tile) {
    static constexpr char digits[] = "0123456789abcdef";
    for (const char c : tile) {
        const auto b = static_cast<unsigned char>(c);
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
}

template <class Integer>
void appendInteger(std::string& out, Integer value) {
    std::array<char, 24> digits;
    out.append(digits.data(), std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr);
}

// As the JSON library writes a real: the shortest digits that read back.
void appendReal(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    std::array<char, 64> digits;
    out.append(digits.data(), nlohmann::detail::to_chars(digits.data(), digits.data() + digits.size(), value));
}

// A JSON string of the text's code points, escaped as the JSON library does.
void appendText(std::string& out, std::string_view bytes) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default:
            if (b < 0x20) {
                (out += "\\u00") += hex[b >> 4];
                out += hex[b & 0x0F];
            } else {
                appendLatin1AsUtf8(out, b);
            }
        }
    }
    out += '"';
}

}  // namespace

TraceJson traceNumber(Number n) {
    return byNumberForm(n, [](auto whole) { return TraceJson(whole); }, [](double real) { return TraceJson(real); });
}

std::string latin1ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) appendLatin1AsUtf8(out, static_cast<unsigned char>(c));
    return out;
}

TraceJson traceText(const Text& text) { return latin1ToUtf8(text); }

std::string tileHex(const Text& tile) {
    std::string out;
    out.reserve(tile.size() * 2);
    appendTileHex(out, tile);
    return out;
}

void traceAppend(std::string& out, char, int value) { appendInteger(out, value); }

void traceAppend(std::string& out, char, Number n) {
    byNumberForm(n, [&](auto whole) { appendInteger(out, whole); }, [&](double real) { appendReal(out, real); });
}

void traceAppend(std::string& out, char kind, const Text& value) {
    if (kind != 'x') return appendText(out, value);
    out += '"';
    appendTileHex(out, value);
    out += '"';
}

void traceAppendResult(std::string& out, int value) { appendInteger(out, value); }
void traceAppendResult(std::string& out, float value) { appendReal(out, value); }
void traceAppendResult(std::string& out, const Text& value) { appendText(out, value); }

TraceRecorder::TraceRecorder(Display& display, Console& console, TraceOutput& out, std::string name)
    : Relay(display, console), out_(out), name_(std::move(name)) {}

void TraceRecorder::writeText(std::string_view line) {
    errno = 0;
    out_.writeLine(line);
    throwIfFailed();
}

void TraceRecorder::throwIfFailed() const {
    if (out_.failed()) throw OutputError{"cannot write the trace" + (name_.empty() ? "" : " " + name_) + systemReason()};
}

void TraceRecorder::endLine() {
    line_ += '}';
    writeText(line_);
}

// A retrace's line carries the host's time, where it gives one.
void TraceRecorder::writeRetrace() {
    traceCallStart(line_, Call::waitVerticalRetrace, std::tuple<>());
    const std::optional<double> time = retraceClock ? retraceClock() : std::nullopt;
    if (time) {
        line_.append(R"(,"time":)");
        appendReal(line_, *time);
    }
    endLine();
}

// The notes are written as the calls are, without JSON values: the page then
// carries none of the JSON library's values and their writer.
void TraceRecorder::noteCapture(std::string_view fileName, double time) {
    line_.assign(R"({"capture":)");
    appendText(line_, fileName);
    line_.append(R"(,"time":)");
    appendReal(line_, time);
    endLine();
}

void TraceRecorder::noteFatal(std::string_view message) {
    line_.assign(R"({"fatal":)");
    appendText(line_, message);
    endLine();
}

void TraceRecorder::noteExit(int status) {
    line_.assign(R"({"exit":)");
    appendInteger(line_, status);
    endLine();
    errno = 0;
    out_.flush();  // the last line: what is still buffered must be written now
    throwIfFailed();
}

}  // namespace vantimor::trace
