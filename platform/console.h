// The console, keyboard and clock services, and the end of the program.
#pragma once

#include "platform/display.h"

namespace vantimor {

// How the program ends: normally, or after a fault that it found itself (the
// fill-leak guard), which the exit status reports as a failure.
enum class Outcome { normal, faultFound };

// The text output calls and the inputs, in the form of the display's list.
#define VANTIMOR_TEXT_CALLS(X)                                                              \
    X(void, setTextSize, (int columns, int rows), (columns, rows), "ii")                    \
    X(void, setTextColor, (int foreground, int background), (foreground, background), "ii") \
    X(void, moveCursor, (int row, int column), (row, column), "ii")                         \
    X(void, printLine, (const Text& text), (text), "t")                                     \
    X(void, printNumber, (Number value), (value), "n")                                      \
    X(void, printNumberLine, (Number value), (value), "n")

#define VANTIMOR_INPUT_CALLS(X)          \
    X(Text, readKeyWait, (), (), "")     \
    X(Text, readKeyNow, (), (), "")      \
    X(float, secondsSinceMidnight, (), (), "")

class Console {
public:
    virtual ~Console() = default;
    VANTIMOR_TEXT_CALLS(VANTIMOR_DECLARE_CALL)
    VANTIMOR_INPUT_CALLS(VANTIMOR_DECLARE_CALL)
    // Outside the lists: it does not return, and how the program ends is the
    // platform's to tell, not an argument that a trace shows.
    [[noreturn]] virtual void endProgram(Outcome outcome = Outcome::normal) = 0;
};

}  // namespace vantimor
