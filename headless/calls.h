// The calls that the program makes into the platform, as the trace names them,
// with the kinds of their arguments in signature order.
#pragma once

#include <string_view>

namespace vantimor::headless {

enum class Call {
    setDisplayMode, setPages, clearScreen, setPaletteEntry, setWorldWindow, setPixel, readPixel,
    drawLine, drawLineTo, fillBox, floodFill, tileFill, waitVerticalRetrace,
    setTextSize, setTextColor, moveCursor, printLine, printNumber, printNumberLine,
    readKeyWait, readKeyNow, secondsSinceMidnight, endProgram,
};

// Argument kinds, one letter each: i = integer (int32), n = number (integer or
// real), t = text, x = tile (hexadecimal in the trace).
struct CallInfo {
    Call call;
    std::string_view name;
    std::string_view arguments;
    bool replayable;  // display and text output operations, and endProgram
};

inline constexpr CallInfo callTable[] = {
    {Call::setDisplayMode, "setDisplayMode", "i", true},
    {Call::setPages, "setPages", "ii", true},
    {Call::clearScreen, "clearScreen", "", true},
    {Call::setPaletteEntry, "setPaletteEntry", "ii", true},
    {Call::setWorldWindow, "setWorldWindow", "nnnn", true},
    {Call::setPixel, "setPixel", "nni", true},
    {Call::readPixel, "readPixel", "nn", true},
    {Call::drawLine, "drawLine", "nnnni", true},
    {Call::drawLineTo, "drawLineTo", "nni", true},
    {Call::fillBox, "fillBox", "nnnni", true},
    {Call::floodFill, "floodFill", "nnii", true},
    {Call::tileFill, "tileFill", "nnxi", true},
    {Call::waitVerticalRetrace, "waitVerticalRetrace", "", true},
    {Call::setTextSize, "setTextSize", "ii", true},
    {Call::setTextColor, "setTextColor", "ii", true},
    {Call::moveCursor, "moveCursor", "ii", true},
    {Call::printLine, "printLine", "t", true},
    {Call::printNumber, "printNumber", "n", true},
    {Call::printNumberLine, "printNumberLine", "n", true},
    {Call::readKeyWait, "readKeyWait", "", false},
    {Call::readKeyNow, "readKeyNow", "", false},
    {Call::secondsSinceMidnight, "secondsSinceMidnight", "", false},
    {Call::endProgram, "endProgram", "", true},
};

constexpr bool tableInCallOrder() {
    int index = 0;
    for (const CallInfo& info : callTable)
        if (static_cast<int>(info.call) != index++) return false;
    return true;
}
static_assert(tableInCallOrder(), "callTable is indexed by Call");

constexpr const CallInfo& callInfo(Call call) { return callTable[static_cast<int>(call)]; }

// nullptr for a name that is no call.
constexpr const CallInfo* findCall(std::string_view name) {
    for (const CallInfo& info : callTable)
        if (info.name == name) return &info;
    return nullptr;
}

}  // namespace vantimor::headless
