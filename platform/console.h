// The console, keyboard and clock services, and the end of the program.
#pragma once

#include "platform/display.h"

namespace vantimor {

// How the program ends. The PC program only ever ends "normally"; a fault
// that the program finds itself is reported with a failing exit status.
enum class Outcome { normal, faultFound };

class Console {
public:
    virtual ~Console() = default;

    virtual void setTextSize(int columns, int rows) = 0;
    virtual void setTextColor(int foreground, int background) = 0;
    virtual void moveCursor(int row, int column) = 0;
    virtual void printLine(const Text& text) = 0;
    virtual void printNumber(Number value) = 0;
    virtual void printNumberLine(Number value) = 0;
    virtual Text readKeyWait() = 0;
    virtual Text readKeyNow() = 0;
    virtual float secondsSinceMidnight() = 0;
    [[noreturn]] virtual void endProgram(Outcome outcome = Outcome::normal) = 0;
};

}  // namespace vantimor
