// The emulated PC: display adapter, text console, keyboard buffer and clock
// behind the program's two interfaces. It has no window, no real time and no
// I/O of its own: a host feeds it time and keys, waits for it, and shows its
// screen.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/adapter.h"
#include "platform/calls.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/fault.h"
#include "platform/keyboard.h"

namespace vantimor {

class EmulatedPc;

// What a host provides. The blocking calls may end the program by throwing
// ProgramEnd (the window was closed, the run is over).
class PcHost {
public:
    virtual ~PcHost() = default;
    // Returns once the next vertical retrace has begun; the visible page may be
    // shown now.
    virtual void awaitRetrace(EmulatedPc& pc) = 0;
    // Returns true once the keyboard buffer holds a key, false when the input
    // has ended.
    virtual bool awaitKey(EmulatedPc& pc) = 0;
    // Seconds since midnight by the host's clock (virtual or real).
    virtual double timeOfDay() = 0;
    // The fatal error report waits for a key unless input or output is redirected.
    virtual bool inputOrOutputRedirected() = 0;
    // A line for standard error: the screen goes away when the program ends.
    virtual void writeError(std::string_view line) = 0;
};

class EmulatedPc final : public Display, public Console {
public:
    explicit EmulatedPc(PcHost& host);

    VANTIMOR_CALLS(VANTIMOR_OVERRIDE_CALL)
    [[noreturn]] void endProgram(Outcome outcome = Outcome::normal) override;

    // For hosts.
    bool typeKey(Key key);  // false: the buffer was full and the key is lost
    bool hasKey() const { return keys_.count > 0; }
    const Adapter& adapter() const { return adapter_; }
    // Shows the fatal error report for a fault after the program's
    // `operations` calls, waits for a key unless redirected, and ends the
    // program with exit status 1 (throws ProgramEnd).
    [[noreturn]] void reportFatal(const PcFault& fault, std::uint32_t operations);

private:
    void echoGraphicsText(const std::string& text, bool lineEnd);
    void flushGraphicsText();  // to standard error: the screen goes away at the end

    PcHost& host_;
    Adapter adapter_;
    KeyBuffer keys_;
    std::string graphicsLine_;  // text printed on a graphics screen, for standard error
};

// Runs a program on the PC to its end and returns the exit status. The program
// sees the PC through `display` and `console`, which may wrap it (a trace).
// onFatal, if given, hears of a fault before its report is shown.
int runProgram(EmulatedPc& pc, Display& display, Console& console,
               const std::function<void(Display&, Console&)>& program,
               const std::function<void(const PcFault&)>& onFatal = {});

}  // namespace vantimor
