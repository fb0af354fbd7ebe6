#include "trace/check.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "files/errors.h"
#include "trace/recorder.h"

namespace vantimor::trace {

namespace {

using Kind = TraceLine::Kind;

// The call as its trace line would stand, arguments by their kinds.
std::string callLine(const TraceCall& made) {
    const CallInfo& info = callInfo(made.call);
    TraceJson line;
    line["op"] = info.name;
    for (std::size_t i = 0; i < info.arguments.size(); ++i) {
        const char kind = info.arguments[i];
        if (kind == 't' || kind == 'x') line["args"].push_back(traceArgument(kind, made.bytes));
        else line["args"].push_back(traceNumber(made.numbers[i]));
    }
    return excerpt(line.dump());
}

// The results that a trace written by a host can hold, beyond their kinds.
void checkResult(const TraceLine& line, int number) {
    const Call call = line.call.call;
    const std::string name(callInfo(call).name);
    if (!line.result) {
        if (call == Call::readKeyNow || call == Call::secondsSinceMidnight)
            throw LineError{number, name + " has no result"};
        return;  // readKeyWait at the end of the input, readPixel where it raised an error
    }
    if (call == Call::readKeyWait && std::get<Text>(*line.result).size() != 1)
        throw LineError{number, "the result of readKeyWait must be one character"};
    if (call == Call::readKeyNow) {
        const Text& key = std::get<Text>(*line.result);
        if (key.size() > 2 || (key.size() == 2 && key[0] != '\0'))
            throw LineError{number, "the result of readKeyNow must be empty, one character, or code 0 and a scan code"};
    }
    if (call == Call::secondsSinceMidnight) {
        const double v = std::get<Number>(*line.result).value;
        if (!std::isfinite(v) || static_cast<double>(static_cast<float>(v)) != v)
            throw LineError{number, "the result of secondsSinceMidnight must be a single-precision number"};
    }
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// As the trace writes a number: an integer, or a real.
bool writtenWhole(Number n) { return n.integer && std::trunc(n.value) == n.value; }

bool sameArguments(const TraceCall& recorded, const TraceCall& made) {
    const std::string_view kinds = callInfo(made.call).arguments;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] == 't' || kinds[i] == 'x') {
            if (recorded.bytes != made.bytes) return false;
        } else if (writtenWhole(recorded.numbers[i]) != writtenWhole(made.numbers[i]) ||
                   !sameBits(recorded.numbers[i].value, made.numbers[i].value)) {
            return false;
        }
    }
    return true;
}

}  // namespace

const TraceSource::Entry& TraceSource::peek() {
    if (!next_) readEntry();
    return *next_;
}

TraceSource::Entry TraceSource::take() {
    peek();
    Entry entry = std::move(*next_);
    next_.reset();
    return entry;
}

void TraceSource::readEntry() {
    Entry entry;
    std::string text;
    while (!exitRead_ && lines_.next(text)) {
        TraceLine line = parseTraceLine(text, lines_.number());
        if (line.kind == Kind::blank || line.kind == Kind::capture) continue;
        if (line.kind == Kind::call) checkResult(line, lines_.number());
        if (line.time) checkTime(*line.time);
        exitRead_ = line.kind == Kind::exit && !readPastExit_;
        entry.line = std::move(line);
        entry.text = excerpt(text);
        break;
    }
    if (in_.bad()) throw LineError{lines_.number() + 1, "cannot be read"};
    entry.number = lines_.number();
    next_ = std::move(entry);
}

// Beyond the latest time a run may have, a trace would ask the animation for
// more frames than any run makes.
void TraceSource::checkTime(double time) {
    if (time > latestTime)
        throw LineError{lines_.number(), "the retrace's \"time\" is more than 1000000000 seconds"};
    if (time < lastTime_) throw LineError{lines_.number(), "the retrace's \"time\" is before the one before it"};
    lastTime_ = time;
}

double RerunClock::retrace(double refreshHz) {
    time = nextRetraceTime ? *nextRetraceTime : time + 1.0 / refreshHz;
    nextRetraceTime.reset();
    return time;
}

TraceCheck::TraceCheck(EmulatedPc& pc, RerunListener& host, TraceSource& source)
    : Relay(pc, pc), pc_(pc), host_(host), source_(source) {}

TraceSource::Entry TraceCheck::expect(const TraceCall& made) {
    const TraceSource::Entry& next = source_.peek();
    if (next.end()) throw LineError{next.number, "the trace ends without its exit line"};
    if (next.line.kind != Kind::call || next.line.call.call != made.call || !sameArguments(next.line.call, made))
        throw RerunDifference{next.number,
                              "the trace holds " + next.text + ", the program called " + callLine(made)};
    return source_.take();
}

void TraceCheck::checkPixel(const TraceSource::Entry& entry, int colour) const {
    const std::string gives = "readPixel gives " + std::to_string(colour) + " on this PC";
    if (!entry.line.result)
        throw RerunDifference{entry.number, gives + ", where the trace's raised an error: " + entry.text};
    const double recorded = std::get<Number>(*entry.line.result).value;
    if (recorded != colour)
        throw RerunDifference{entry.number, gives + ", the trace holds " + entry.text};
}

void TraceCheck::checkFault(const TraceSource::Entry& entry, const PcFault& fault) {
    const std::string raised = "\"" + fault.message + "\"";
    if (entry.line.result)
        throw RerunDifference{entry.number, "the call raised " + raised + " on this PC, the trace holds " + entry.text};
    const TraceSource::Entry& next = source_.peek();
    if (next.end()) throw LineError{next.number, "the trace ends without its exit line"};
    if (next.line.kind != Kind::fatal || next.line.fatal != fault.message)
        throw RerunDifference{next.number, "the call on line " + std::to_string(entry.number) + " raised " + raised +
                                               " on this PC, the trace holds " + next.text};
    source_.take();
}

void TraceCheck::retrace(const TraceSource::Entry& entry) {
    host_.retraceTimed(entry.line.time);
    const TraceSource::Entry& next = source_.peek();
    if (next.line.kind == Kind::exit) throw ProgramEnd{0};  // the session was stopped at this retrace
}

void TraceCheck::finish(int status) {
    const TraceSource::Entry last = source_.take();
    if (last.end()) throw LineError{last.number, "the trace ends without its exit line"};
    if (last.line.kind != Kind::exit)
        throw RerunDifference{last.number, "the program ended (exit status " + std::to_string(status) +
                                               "), the trace holds " + last.text};
    if (last.line.exitStatus != status)
        throw RerunDifference{last.number, "the program ended with exit status " + std::to_string(status) +
                                               ", the trace holds " + last.text};
    const TraceSource::Entry after = source_.take();
    if (!after.end()) throw LineError{after.number, "a line after the exit line"};
}

}  // namespace vantimor::trace
