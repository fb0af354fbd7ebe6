/*
 * Times pieces of work by the thread's CPU clock, so that a benchmark can be set against the least
 * work that writes as many bytes. floorSeconds first finds a batch size and then takes the median
 * of several batches; memsetFloor gives it one memset to time, and reportFloor turns the result
 * into counters. runsOfValue scans a page into runs, which fillRuns writes and pixelsOf counts.
 */
#include "bench/floor.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace vantimor::bench {

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

namespace {

double batchSeconds(const std::function<void()>& work, long calls) {
    const double start = threadSeconds();
    for (long i = 0; i < calls; ++i) {
        work();
        // Makes the compiler assume that memory is read here, so it cannot drop the stores of work
        // as dead.
        benchmark::ClobberMemory();
    }
    return threadSeconds() - start;
}

constexpr double batchLength = 2e-3;  // seconds
constexpr int batches = 15;

}  // namespace

double floorSeconds(const std::function<void()>& work) {
    // Work of 3 us stops doubling at 1024 calls, because 512 take only 1.536 ms of the 2 ms
    // wanted.
    long calls = 1;
    while (batchSeconds(work, calls) < batchLength) calls *= 2;
    std::vector<double> perCall(batches);
    for (double& t : perCall) t = batchSeconds(work, calls) / static_cast<double>(calls);
    // Puts the median, index 7 of 15, in place without a full sort.
    std::nth_element(perCall.begin(), perCall.begin() + batches / 2, perCall.end());
    return perCall[batches / 2];
}

double memsetFloor(std::size_t bytes) {
    std::vector<std::uint8_t> out(bytes);
    return floorSeconds([&] { std::memset(out.data(), 0, out.size()); });
}

void reportFloor(benchmark::State& state, double spent, double floor) {
    const double perIteration = spent / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["floor_us"] = floor * 1e6;
    state.counters["ratio"] = perIteration / floor;
}

void fillRuns(std::uint8_t* page, int width, const std::vector<RowRun>& runs, std::uint8_t value) {
    // The right end belongs to the run: 3 to 5 is three bytes.
    for (const RowRun& r : runs)
        std::memset(page + static_cast<std::size_t>(r.y) * width + r.left, value,
                    static_cast<std::size_t>(r.right - r.left + 1));
}

std::vector<RowRun> runsOfValue(const std::uint8_t* page, int width, int height, std::uint8_t value) {
    std::vector<RowRun> runs;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = page + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width;) {
            if (row[x] != value) {
                ++x;
                continue;
            }
            const int left = x;
            while (x < width && row[x] == value) ++x;
            runs.push_back({y, left, x - 1});
        }
    }
    return runs;
}

std::size_t pixelsOf(const std::vector<RowRun>& runs) {
    std::size_t n = 0;
    for (const RowRun& r : runs) n += static_cast<std::size_t>(r.right - r.left + 1);
    return n;
}

}  // namespace vantimor::bench
