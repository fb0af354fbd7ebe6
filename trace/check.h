// A session run again from its trace: the program on a fresh PC, its keys and
// clock readings answered from the trace and every other call it makes
// checked against it, as the run goes. The runner's rerun and the page's
// watching both run it.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>

#include "platform/pc.h"
#include "trace/reader.h"

namespace vantimor::trace {

// The first difference between the trace and the run.
struct RerunDifference {
    int line = 0;  // the trace's line, counted from 1
    std::string message;
};

// A trace read a line at a time, one entry ahead: the calls, the fatal lines
// and the exit line (blank lines and captures are passed over). A line that
// is not a trace's throws LineError, when it is reached.
class TraceSource {
public:
    struct Entry {
        TraceLine line;   // Kind::blank: the file has ended
        int number = 0;   // the line's number; at the end, the last line's
        std::string text; // the line as messages quote it: escaped, cut short
        bool end() const { return line.kind == TraceLine::Kind::blank; }
    };

    // Without `readPastExit` nothing after the exit line is read (a source that
    // may never end); with it, a line there is refused.
    TraceSource(std::istream& in, bool readPastExit) : in_(in), readPastExit_(readPastExit), lines_(in) {}
    const Entry& peek();
    Entry take();

private:
    void readEntry();
    void checkTime(double time);

    std::istream& in_;
    bool readPastExit_;
    bool exitRead_ = false;
    std::optional<Entry> next_;
    LineReader lines_;
    double lastTime_ = 0;
};

// What the host of a rerun hears from the check besides the PC's own waits.
class RerunListener {
public:
    // A readKeyWait answered from the trace: the program waited for that key
    // with this screen.
    virtual void keyWaitAnswered(const EmulatedPc& pc) = 0;
    // The retrace that the program waits for now has this time in the trace
    // (seconds since the session's start), or none.
    virtual void retraceTimed(std::optional<double> time) = 0;

protected:
    ~RerunListener() = default;
};

// A rerun's time, seconds since the session's start: at each retrace the time
// that the trace recorded for it, else one refresh period later.
struct RerunClock {
    double time = 0;
    std::optional<double> nextRetraceTime;  // taken by the next retrace

    double retrace(double refreshHz);  // the new time
};

// Between the program and the PC: takes the trace's next entry for every
// call and throws RerunDifference where they differ; answers readKeyWait,
// readKeyNow and secondsSinceMidnight from the trace, passes the rest on.
class TraceCheck final : public Relay<TraceCheck> {
public:
    TraceCheck(EmulatedPc& pc, RerunListener& host, TraceSource& source);

    template <Call C, class Make, class Arguments>
    auto relay(Make make, const Arguments& arguments) {
        const TraceSource::Entry entry = expect(madeCall(C, arguments));
        try {
            if constexpr (C == Call::readKeyWait || C == Call::readKeyNow || C == Call::secondsSinceMidnight) {
                if (!entry.line.result) return make();  // readKeyWait: the input ended there
                return answer<decltype(make())>(C, entry);
            } else if constexpr (C == Call::readPixel) {
                const int colour = make();
                checkPixel(entry, colour);
                return colour;
            } else if constexpr (C == Call::waitVerticalRetrace) {
                retrace(entry);
                make();
            } else {
                return make();
            }
        } catch (const PcFault& fault) {
            checkFault(entry, fault);
            throw;
        }
    }

    // After the program has ended with this status: the trace's exit line
    // agrees, and nothing follows it.
    void finish(int status);

private:
    static void put(TraceCall& c, std::size_t i, int v) { c.numbers[i] = Number::whole(v); }
    static void put(TraceCall& c, std::size_t i, Number v) { c.numbers[i] = v; }
    static void put(TraceCall& c, std::size_t, const Text& v) { c.bytes = v; }

    template <class Arguments>
    static TraceCall madeCall(Call call, const Arguments& arguments) {
        TraceCall made;
        made.call = call;
        std::size_t i = 0;
        std::apply([&](const auto&... a) { (put(made, i++, a), ...); }, arguments);
        return made;
    }

    template <class Result>
    Result answer(Call call, const TraceSource::Entry& entry) {
        if (call == Call::readKeyWait) host_.keyWaitAnswered(pc_);
        if constexpr (std::is_same_v<Result, float>)
            return static_cast<float>(std::get<Number>(*entry.line.result).value);
        else
            return std::get<Text>(*entry.line.result);
    }

    // The page's build lets every function that reads the trace wait for its
    // bytes: no JSON value in its signature (web/never_waits.json).
    TraceSource::Entry expect(const TraceCall& made);
    void checkPixel(const TraceSource::Entry& entry, int colour) const;
    void checkFault(const TraceSource::Entry& entry, const PcFault& fault);
    void retrace(const TraceSource::Entry& entry);

    EmulatedPc& pc_;
    RerunListener& host_;
    TraceSource& source_;
};

}  // namespace vantimor::trace
