#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/null_host.h"
#include "trace/check.h"

namespace vantimor::trace {
namespace {

TEST(RerunClock, RecordedTimesElseOnePeriodARetrace) {
    RerunClock clock;
    EXPECT_DOUBLE_EQ(clock.retrace(70.0), 1.0 / 70);
    clock.nextRetraceTime = 0.5;
    EXPECT_DOUBLE_EQ(clock.retrace(70.0), 0.5);
    // The recorded time is taken once: the next retrace without one goes on from it.
    EXPECT_DOUBLE_EQ(clock.retrace(60.0), 0.5 + 1.0 / 60);
}

// What a host of the check hears, beside a null PC.
struct Listener final : RerunListener {
    int keyWaits = 0;
    std::vector<std::optional<double>> retraceTimes;
    void keyWaitAnswered(const EmulatedPc&) override { ++keyWaits; }
    void retraceTimed(std::optional<double> at) override { retraceTimes.push_back(at); }
};

TEST(TraceCheck, TellsTheHostOfKeyWaitsAndRetraceTimes) {
    std::istringstream trace(R"({"op":"readKeyWait","result":"x"}
{"op":"waitVerticalRetrace","time":0.25}
{"op":"readKeyNow","result":""}
{"op":"waitVerticalRetrace"}
{"op":"readKeyWait","result":"0"}
{"op":"endProgram"}
{"exit":0}
)");
    TraceSource source(trace, true);
    NullHost host;
    EmulatedPc pc(host);
    Listener listener;
    TraceCheck check(pc, listener, source);
    const int status = runProgram(pc, check, check, [](Display& d, Console& c) {
        EXPECT_EQ(c.readKeyWait(), "x");
        d.waitVerticalRetrace();
        EXPECT_EQ(c.readKeyNow(), "");
        d.waitVerticalRetrace();
        EXPECT_EQ(c.readKeyWait(), "0");
        c.endProgram();
    });
    check.finish(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(listener.keyWaits, 2);
    EXPECT_EQ(listener.retraceTimes, (std::vector<std::optional<double>>{0.25, std::nullopt}));
}

}  // namespace
}  // namespace vantimor::trace
