// The floor of a benchmark: the least work that gives the same bytes, timed in
// the same run, so that every result can say how far above it it is.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace vantimor::bench {

// Thread CPU seconds per call of `work`: the median of several batches, each
// long enough for the clock.
double floorSeconds(const std::function<void()>& work);

// The floor of a benchmark that writes `bytes`: one memset of as many.
double memsetFloor(std::size_t bytes);

// Thread CPU seconds since some fixed moment.
double threadSeconds();

// The thread CPU time of a benchmark's loop, from its start to now.
class LoopClock {
public:
    LoopClock() : start_(threadSeconds()) {}
    double seconds() const { return threadSeconds() - start_; }

private:
    double start_;
};

// Reports the floor and the time of one iteration over it as counters
// ("floor_us", "ratio"); `spent` is the thread CPU time of all the iterations.
void reportFloor(benchmark::State& state, double spent, double floor);

// A run of one row: pixels [left, right] of row y.
struct RowRun {
    int y, left, right;
};

// One memset a run, of the runs' pixels on a page of that width.
void fillRuns(std::uint8_t* page, int width, const std::vector<RowRun>& runs, std::uint8_t value);

// The runs of the pixels of one value, row by row (one run a row of a convex area).
std::vector<RowRun> runsOfValue(const std::uint8_t* page, int width, int height, std::uint8_t value);
std::size_t pixelsOf(const std::vector<RowRun>& runs);

}  // namespace vantimor::bench
