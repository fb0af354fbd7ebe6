/*
 * Stands between the program and the emulated PC: each display or console call becomes one JSON
 * line and goes with the same arguments to the object underneath. writeCall builds the line, and
 * writeLine writes it and checks the stream. Calls without a result are written first and made
 * second; calls with a result are made first, since the line needs their answer. Notes about
 * captures, fatal errors and the exit share the stream, and the exit note must come last because
 * it flushes.
 */
#include "headless/trace.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "headless/errors.h"
#include "platform/fault.h"

namespace vantimor::headless {

TraceJson traceNumber(Number n) {
    constexpr double twoTo63 = 9223372036854775808.0;
    // Only a value marked integer and without a fraction may lose its decimal point: 15 marked
    // integer gives 15, an unmarked 15 gives 15.0. NaN fails this test, since it does not equal
    // itself.
    if (n.integer && std::trunc(n.value) == n.value) {
        // The upper bound is strict because 2^63 itself does not fit a signed 64-bit integer, and
        // casting a double that does not fit is undefined.
        if (n.value >= -twoTo63 && n.value < twoTo63) return static_cast<std::int64_t>(n.value);
        // Integers from 2^63 to just under 2^64 are taken here; larger ones, such as 1e20, fall
        // through and are written as reals.
        if (n.value >= 0 && n.value < 2 * twoTo63) return static_cast<std::uint64_t>(n.value);
    }
    return n.value;
}

// The JSON library refuses to dump text that is not valid UTF-8, so a byte from 0x80 up becomes
// two: 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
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
        // Without the cast a char of 0x80 or more could be negative and index before the table.
        const auto b = static_cast<unsigned char>(c);
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    return out;
}

// Holds references to the display, the console and the stream, which must outlive the recorder.
TraceRecorder::TraceRecorder(Display& display, Console& console, std::ostream& out, std::string name)
    : display_(display), console_(console), out_(out), name_(std::move(name)) {}

void TraceRecorder::writeLine(const TraceJson& line) {
    // Successful calls do not reset errno, so it is cleared to keep an older error from passing as
    // the reason for this failure.
    errno = 0;
    out_ << line.dump() << '\n';
    throwIfFailed();
}

void TraceRecorder::throwIfFailed() const {
    if (!out_) throw OutputError{"cannot write the trace" + (name_.empty() ? "" : " " + name_) + systemReason()};
}

// A null args or result means that the field is left out. The ordered JSON type keeps the fields
// in the order they are set here.
void TraceRecorder::writeCall(Call call, TraceJson args, TraceJson result) {
    TraceJson line;
    line["op"] = callInfo(call).name;
    if (!args.is_null()) line["args"] = std::move(args);
    if (!result.is_null()) line["result"] = std::move(result);
    writeLine(line);
}

void TraceRecorder::noteCapture(std::string_view fileName) { writeLine({{"capture", fileName}}); }
void TraceRecorder::noteFatal(std::string_view message) { writeLine({{"fatal", message}}); }
void TraceRecorder::noteExit(int status) {
    writeLine({{"exit", status}});
    errno = 0;
    out_.flush();  // the last line: what is still buffered must be written now
    throwIfFailed();
}

void TraceRecorder::setDisplayMode(int mode) {
    writeCall(Call::setDisplayMode, {mode});
    display_.setDisplayMode(mode);
}
void TraceRecorder::setPages(int activePage, int visiblePage) {
    writeCall(Call::setPages, {activePage, visiblePage});
    display_.setPages(activePage, visiblePage);
}
void TraceRecorder::clearScreen() {
    writeCall(Call::clearScreen);
    display_.clearScreen();
}
void TraceRecorder::setPaletteEntry(int attribute, std::int32_t colour) {
    writeCall(Call::setPaletteEntry, {attribute, colour});
    display_.setPaletteEntry(attribute, colour);
}
void TraceRecorder::setWorldWindow(Number x1, Number y1, Number x2, Number y2) {
    writeCall(Call::setWorldWindow,
              {traceNumber(x1), traceNumber(y1), traceNumber(x2), traceNumber(y2)});
    display_.setWorldWindow(x1, y1, x2, y2);
}
void TraceRecorder::setPixel(Number x, Number y, int colour) {
    writeCall(Call::setPixel, {traceNumber(x), traceNumber(y), colour});
    display_.setPixel(x, y, colour);
}
int TraceRecorder::readPixel(Number x, Number y) {
    const TraceJson args = {traceNumber(x), traceNumber(y)};
    int colour = 0;
    try {
        colour = display_.readPixel(x, y);
    } catch (const PcFault&) {
        // The line must be written before the fault goes on, or the failed call would be missing
        // from the trace. If this write fails, its OutputError takes the fault's place.
        writeCall(Call::readPixel, args);
        throw;
    }
    writeCall(Call::readPixel, args, colour);
    return colour;
}
void TraceRecorder::drawLine(Number x1, Number y1, Number x2, Number y2, int colour) {
    writeCall(Call::drawLine,
              {traceNumber(x1), traceNumber(y1), traceNumber(x2), traceNumber(y2), colour});
    display_.drawLine(x1, y1, x2, y2, colour);
}
void TraceRecorder::drawLineTo(Number x, Number y, int colour) {
    writeCall(Call::drawLineTo, {traceNumber(x), traceNumber(y), colour});
    display_.drawLineTo(x, y, colour);
}
void TraceRecorder::fillBox(Number x1, Number y1, Number x2, Number y2, int colour) {
    writeCall(Call::fillBox,
              {traceNumber(x1), traceNumber(y1), traceNumber(x2), traceNumber(y2), colour});
    display_.fillBox(x1, y1, x2, y2, colour);
}
void TraceRecorder::floodFill(Number x, Number y, int colour, int border) {
    writeCall(Call::floodFill, {traceNumber(x), traceNumber(y), colour, border});
    display_.floodFill(x, y, colour, border);
}
void TraceRecorder::tileFill(Number x, Number y, const Text& tile, int border) {
    writeCall(Call::tileFill, {traceNumber(x), traceNumber(y), tileHex(tile), border});
    display_.tileFill(x, y, tile, border);
}
void TraceRecorder::waitVerticalRetrace() {
    // Written before the wait, so a line noted during it, such as a capture's, comes after this
    // one.
    writeCall(Call::waitVerticalRetrace);
    display_.waitVerticalRetrace();
}

void TraceRecorder::setTextSize(int columns, int rows) {
    writeCall(Call::setTextSize, {columns, rows});
    console_.setTextSize(columns, rows);
}
void TraceRecorder::setTextColor(int foreground, int background) {
    writeCall(Call::setTextColor, {foreground, background});
    console_.setTextColor(foreground, background);
}
void TraceRecorder::moveCursor(int row, int column) {
    writeCall(Call::moveCursor, {row, column});
    console_.moveCursor(row, column);
}
void TraceRecorder::printLine(const Text& text) {
    // array() is spelled out because some compilers take a brace list around a single JSON value
    // as a copy of it, which would lose the enclosing list.
    writeCall(Call::printLine, TraceJson::array({traceText(text)}));
    console_.printLine(text);
}
void TraceRecorder::printNumber(Number value) {
    writeCall(Call::printNumber, TraceJson::array({traceNumber(value)}));
    console_.printNumber(value);
}
void TraceRecorder::printNumberLine(Number value) {
    writeCall(Call::printNumberLine, TraceJson::array({traceNumber(value)}));
    console_.printNumberLine(value);
}

Text TraceRecorder::readKeyWait() {
    Text key;
    try {
        key = console_.readKeyWait();
    } catch (const ProgramEnd&) {  // the input has ended
        writeCall(Call::readKeyWait);
        throw;
    }
    writeCall(Call::readKeyWait, nullptr, traceText(key));
    return key;
}
Text TraceRecorder::readKeyNow() {
    Text key = console_.readKeyNow();
    writeCall(Call::readKeyNow, nullptr, traceText(key));
    return key;
}
float TraceRecorder::secondsSinceMidnight() {
    const float seconds = console_.secondsSinceMidnight();
    // Widening a float to double is exact, so the traced number converts back to the same float;
    // 0.1f appears as 0.10000000149011612.
    writeCall(Call::secondsSinceMidnight, nullptr, static_cast<double>(seconds));
    return seconds;
}
void TraceRecorder::endProgram(Outcome outcome) {
    writeCall(Call::endProgram);  // the outcome is ours, not the program's argument
    console_.endProgram(outcome);
    std::abort();  // not reached: endProgram does not return
}

}  // namespace vantimor::headless
