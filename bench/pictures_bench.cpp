// The animation encoders alone: 60 changed pictures of mode 12 (the cube as
// the program turns it, at the monitor's 640 x 480) written as one animated
// WebP or GIF, timed per picture. The WebP encoder works on threads of its
// own, so the time is the wall clock's, and "cpu_us" the whole process's CPU
// per picture; the floor is a memset of the pictures.
#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <unistd.h>
#include <vector>

#include "bench/floor.h"
#include "bench/mode_twelve.h"
#include "pictures/animation_file.h"

namespace vantimor::bench {

namespace {

constexpr int pictureCount = 60;
constexpr int height = 480;

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void AnimationPicture(benchmark::State& state) {
    const std::vector<ShownPicture> shown = modeTwelvePictures(pictureCount, height);
    const auto format = static_cast<pictures::AnimationFormat>(state.range(0));
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
        ("vantimor-bench-" + std::to_string(::getpid()) + pictures::animationExtension(format));
    const double cpuFrom = processSeconds();
    for (auto _ : state) {
        const auto sink = pictures::openAnimation(file, format, pictures::monitorSize(height));
        const std::int64_t per = 1000 / sink->stepsPerSecond();
        for (const ShownPicture& s : shown) sink->addFrame(s.picture, s.start / per, s.end / per);
        sink->finish();
    }
    const double cpu = processSeconds() - cpuFrom;
    std::filesystem::remove(file);
    const double pictures = static_cast<double>(state.iterations()) * pictureCount;
    state.counters["cpu_us"] = 1e6 * cpu / pictures;
    reportFloor(state, cpu, memsetFloor(shown.front().picture.pixels.size() * 4 * pictureCount));
    state.SetItemsProcessed(static_cast<std::int64_t>(pictures));
}

}  // namespace

BENCHMARK(AnimationPicture)
    ->Arg(static_cast<int>(pictures::AnimationFormat::webp))
    ->Arg(static_cast<int>(pictures::AnimationFormat::gif))
    ->Arg(static_cast<int>(pictures::AnimationFormat::webm))
    ->ArgName("webp0_gif1_webm2")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace vantimor::bench
