// Whole frames of the demo in every mode and fill style at zoom 32 (the
// largest cube): the program's own code on the emulated PC, driven as
// `vantimor-headless run` drives it, with its virtual clock and a key script.
// One iteration runs from one retrace to the next; the floor is one memset of
// a page of the mode.
#include <benchmark/benchmark.h>

#include <limits>
#include <sstream>
#include <string>

#include "app/vantimor.h"
#include "bench/floor.h"
#include "headless/key_script.h"
#include "headless/virtual_host.h"

namespace vantimor::bench {

namespace {

constexpr double keyStep = 0.02;  // seconds between keys: one handled a frame
constexpr double settle = 0.25;   // seconds from the last key to the first frame measured
constexpr int startingZoom = 64;

// The menu key, then "f" to step from the dithered style to the wanted one,
// then the zoom keys.
std::string keyScriptFor(int menuKey, int fillMode, int zoom) {
    std::ostringstream script;
    double t = 0.05;
    script << t << ' ' << menuKey << '\n';
    for (int i = 0; i < (fillMode + 1) % 3; ++i) script << (t += keyStep) << " f\n";
    for (int z = startingZoom; z != zoom; z += z > zoom ? -1 : 1)
        script << (t += keyStep) << (z > zoom ? " +\n" : " -\n");
    return script.str();
}

double lastKeyTime(const std::vector<headless::ScriptedKey>& keys) { return keys.empty() ? 0 : keys.back().time; }

// The headless runner's host, with the benchmark's loop at every retrace
// once the keys have acted.
class FrameHost final : public PcHost {
public:
    FrameHost(const std::vector<headless::ScriptedKey>& keys, benchmark::State& state, std::ostream& errors)
        : inner_({0.0, std::numeric_limits<double>::infinity()}, keys, nullptr, errors),
          state_(state),
          measureFrom_(lastKeyTime(keys) + settle) {}

    void typeDueKeys(EmulatedPc& pc) { inner_.typeDueKeys(pc); }
    bool measured() const { return measuring_; }
    // Thread CPU seconds of the frames measured.
    double spent() const { return spent_; }

    void awaitRetrace(EmulatedPc& pc) override {
        if (inner_.now() >= measureFrom_) {
            if (!measuring_) clock_ = LoopClock{};
            measuring_ = true;
            if (!state_.KeepRunning()) {
                spent_ = clock_.seconds();
                throw ProgramEnd{0};
            }
        }
        inner_.awaitRetrace(pc);
    }
    bool awaitKey(EmulatedPc& pc) override { return inner_.awaitKey(pc); }
    double timeOfDay() override { return inner_.timeOfDay(); }
    bool inputOrOutputRedirected() override { return true; }
    void writeError(std::string_view line) override { inner_.writeError(line); }

private:
    headless::VirtualHost inner_;
    benchmark::State& state_;
    double measureFrom_;
    bool measuring_ = false;
    LoopClock clock_;
    double spent_ = 0;
};

constexpr int menuModes[] = {1, 2, 7, 8, 9, 11, 12};  // the menu's entries 1 to 7

void WholeFrame(benchmark::State& state) {
    const int menuKey = static_cast<int>(state.range(0));
    const int fillMode = static_cast<int>(state.range(1));
    const std::vector<headless::ScriptedKey> keys = headless::parseKeyScript(keyScriptFor(menuKey, fillMode, 32));
    std::ostringstream errors;
    FrameHost host(keys, state, errors);
    EmulatedPc pc(host);
    host.typeDueKeys(pc);
    const int status = runProgram(pc, pc, pc, runVantimor);
    if (!host.measured() || status != 0 || !errors.str().empty())
        return state.SkipWithError(("the demo ended before its frames: " + errors.str()).c_str());

    const ModeSpec& spec = *findMode(menuModes[menuKey - 1]);
    reportFloor(state, host.spent(), memsetFloor(static_cast<std::size_t>(spec.width) * spec.height));
}

void everyModeAndStyle(benchmark::internal::Benchmark* b) {
    for (int key = 1; key <= 7; ++key)
        for (const int fillMode : {2, 1, 0}) b->Args({key, fillMode});
    b->ArgNames({"key", "fill"});
}

}  // namespace

BENCHMARK(WholeFrame)->Apply(everyModeAndStyle);

}  // namespace vantimor::bench
