// The call trace: every call the program makes into the platform, one JSON
// object a line, passed on unchanged to the platform underneath.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <string_view>

#include "headless/calls.h"
#include "platform/console.h"
#include "platform/display.h"

namespace vantimor::headless {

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

// Void calls are written before they are passed on, so that a call which
// raises a fault or ends the program is in the trace; calls with a result are
// written after, with it, or without it when they end the program or fault.
// Throws OutputError once the stream fails.
class TraceRecorder final : public Display, public Console {
public:
    // name: the trace's file, for the message when it cannot be written.
    TraceRecorder(Display& display, Console& console, std::ostream& out, std::string name = "");

    void setDisplayMode(int mode) override;
    void setPages(int activePage, int visiblePage) override;
    void clearScreen() override;
    void setPaletteEntry(int attribute, std::int32_t colour) override;
    void setWorldWindow(Number x1, Number y1, Number x2, Number y2) override;
    void setPixel(Number x, Number y, int colour) override;
    int readPixel(Number x, Number y) override;
    void drawLine(Number x1, Number y1, Number x2, Number y2, int colour) override;
    void drawLineTo(Number x, Number y, int colour) override;
    void fillBox(Number x1, Number y1, Number x2, Number y2, int colour) override;
    void floodFill(Number x, Number y, int colour, int border) override;
    void tileFill(Number x, Number y, const Text& tile, int border) override;
    void waitVerticalRetrace() override;

    void setTextSize(int columns, int rows) override;
    void setTextColor(int foreground, int background) override;
    void moveCursor(int row, int column) override;
    void printLine(const Text& text) override;
    void printNumber(Number value) override;
    void printNumberLine(Number value) override;
    Text readKeyWait() override;
    Text readKeyNow() override;
    float secondsSinceMidnight() override;
    [[noreturn]] void endProgram(Outcome outcome = Outcome::normal) override;

    // The lines besides the calls.
    void noteCapture(std::string_view fileName);
    void noteFatal(std::string_view message);
    void noteExit(int status);  // the last line; flushes the stream

private:
    void writeCall(Call call, TraceJson args = nullptr, TraceJson result = nullptr);
    void writeLine(const TraceJson& line);
    void throwIfFailed() const;

    Display& display_;
    Console& console_;
    std::ostream& out_;
    std::string name_;
};

}  // namespace vantimor::headless
