// The CRT look's work for the part of a picture that changed (a box of the
// cube's size: a third of the width, 3/8 of the height), beside the sharp
// look's for the same part at the same size, timed in the same run, and a
// memcpy of the bytes the CRT look writes as the floor. Solid boxes as the
// cube's faces in solid fill; dithered ones as in the ordered dither.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <vector>

#include "app/menu.h"
#include "app/vantimor.h"
#include "bench/floor.h"
#include "hosts/null_host.h"
#include "hosts/render.h"
#include "monitor/crt.h"
#include "monitor/layout.h"
#include "monitor/look.h"
#include "monitor/resample.h"

namespace vantimor::bench {

namespace {

struct BoxPicture {
    Size size;
    std::vector<std::uint32_t> pixels;
    Area box;
};

// Black, with the box in light red, or in light red and blue alternating.
BoxPicture boxPicture(Size size, bool dithered) {
    BoxPicture p{size, std::vector<std::uint32_t>(static_cast<std::size_t>(size.width) * size.height, 0xFF000000u),
                 {size.width / 3, size.height / 4, 2 * size.width / 3, size.height / 4 + 3 * size.height / 8}};
    for (int y = p.box.top; y < p.box.bottom; ++y)
        for (int x = p.box.left; x < p.box.right; ++x)
            p.pixels[static_cast<std::size_t>(y) * size.width + x] =
                dithered && (x + y) % 2 ? 0xFF5555FFu : 0xFFFF5555u;
    return p;
}

Size modeSize(int mode) {
    switch (mode) {
        case 1: return {320, 200};
        case 9: return {640, 350};
        default: return {640, 480};
    }
}

// range(0): the mode, range(1): the window's height (4:3), range(2): dithered.
void CrtChangedRows(benchmark::State& state) {
    const Size size = modeSize(static_cast<int>(state.range(0)));
    const int height = static_cast<int>(state.range(1));
    const Size window{height * 4 / 3, height};
    const BoxPicture p = boxPicture(size, state.range(2) != 0);
    const ImageView view{p.pixels.data(), size.width, size.height};
    const SharpScale scale = pictureScale(Scaling::crt, size, window);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(window.width) * window.height);
    const PixelTarget target{out.data(), window.width};
    CrtScaler crt;
    Resampler sharp;
    crt.scale(view, scale, target);
    sharp.scale(view, scale, target);
    Area written;
    const LoopClock clock;
    for (auto _ : state) {
        written = crt.scaleArea(view, scale, target, p.box);
        benchmark::ClobberMemory();
    }
    const double spent = clock.seconds();
    const double sharpSeconds = floorSeconds([&] { sharp.scaleArea(view, scale, target, p.box); });
    const std::size_t rowBytes = static_cast<std::size_t>(written.width()) * 4;
    std::vector<std::uint32_t> copy(out.size());
    const double floor = floorSeconds([&] {
        for (int y = written.top; y < written.bottom; ++y) {
            const std::size_t at = static_cast<std::size_t>(scale.target.top + y) * window.width + scale.target.left +
                                   written.left;
            std::memcpy(copy.data() + at, out.data() + at, rowBytes);
        }
    });
    reportFloor(state, spent, floor);
    const double perIteration = spent / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["sharp_us"] = sharpSeconds * 1e6;
    state.counters["sharp_ratio"] = sharpSeconds / floor;
    state.counters["over_sharp"] = perIteration / sharpSeconds;
}

// The pictures of the cube turning in mode 12 in its first style (dithered),
// each with the part that changed since the one before, as the window gets
// them: the program on the null host, a picture kept at every retrace where
// the screen changed.
struct ChangedPicture {
    ArgbImage picture;
    Area changed;
};

std::vector<ChangedPicture> cubePictures(int count) {
    NullHost host;
    host.typeAt(0.05, Key{ModeTable.back().key[0], 0});
    std::vector<ChangedPicture> out;
    ScreenPicture<ArgbImage> screen;
    host.onRetrace = [&](EmulatedPc& pc) {
        const Area changed = screen.update(pc.adapter());
        if (pc.adapter().spec->mode != ModeTable.back().modeNumber || changed.empty()) return;
        out.push_back({screen.image(), changed});
        if (static_cast<int>(out.size()) > count) throw ProgramEnd{0};
    };
    EmulatedPc pc(host);
    host.typeDueKeys(pc);
    runProgram(pc, pc, pc, runVantimor);
    return out;
}

// Writes over `bytes` of its own, as the program's drawing between the
// window's pictures does, which pushes the looks' tables out of the cache.
class CacheSweep {
public:
    explicit CacheSweep(std::size_t bytes) : bytes_(bytes / 64, std::array<std::uint8_t, 64>{}) {}
    void operator()() {
        for (auto& line : bytes_) line[0] += 1;
        benchmark::DoNotOptimize(bytes_.data());
    }
    bool empty() const { return bytes_.empty(); }

private:
    std::vector<std::array<std::uint8_t, 64>> bytes_;
};

// The window's work for the cube's pictures, in the CRT look beside the sharp
// look, at the window's height range(0) (4:3); the floor is a memcpy of the
// rows that the CRT look writes. One iteration: all the pictures in order.
// range(1): kilobytes written over before each picture (their time is taken
// out of both looks' and told as sweep_us).
void CrtCubePictures(benchmark::State& state) {
    const std::vector<ChangedPicture> pictures = cubePictures(40);
    if (pictures.size() < 2) return state.SkipWithError("the cube showed no pictures");
    const int height = static_cast<int>(state.range(0));
    const Size window{height * 4 / 3, height};
    const Size size{pictures[0].picture.width, pictures[0].picture.height};
    std::vector<std::uint32_t> out(static_cast<std::size_t>(window.width) * window.height);
    const PixelTarget target{out.data(), window.width};
    MonitorLook crt(Scaling::crt), sharp(Scaling::sharp);
    const SharpScale scale = crt.placement(size, window);
    // The first picture is the mode's whole screen, drawn once.
    CacheSweep sweep(static_cast<std::size_t>(state.range(1)) * 1024);
    const auto drawAll = [&](MonitorLook& look, std::vector<Area>* written) {
        for (std::size_t i = 1; i < pictures.size(); ++i) {
            if (!sweep.empty()) sweep();
            const Area part = look.draw(viewOf(pictures[i].picture), scale, target, pictures[i].changed);
            if (written) written->push_back(part);
        }
    };
    crt.drawAll(viewOf(pictures[0].picture), scale, target);
    sharp.drawAll(viewOf(pictures[0].picture), scale, target);
    std::vector<Area> written;
    drawAll(sharp, nullptr);
    drawAll(crt, &written);
    const LoopClock clock;
    for (auto _ : state) {
        drawAll(crt, nullptr);
        benchmark::ClobberMemory();
    }
    const double sweepSeconds = sweep.empty() ? 0 : floorSeconds([&] {
        for (std::size_t i = 1; i < pictures.size(); ++i) sweep();
    });
    const double spent = clock.seconds() - sweepSeconds * static_cast<double>(state.iterations());
    const double sharpSeconds = floorSeconds([&] { drawAll(sharp, nullptr); }) - sweepSeconds;
    std::vector<std::uint32_t> copy(out.size());
    const double floor = floorSeconds([&] {
        for (const Area& a : written)
            for (int y = a.top; y < a.bottom; ++y) {
                const std::size_t at =
                    static_cast<std::size_t>(scale.target.top + y) * window.width + scale.target.left + a.left;
                std::memcpy(copy.data() + at, out.data() + at, static_cast<std::size_t>(a.width()) * 4);
            }
    });
    reportFloor(state, spent, floor);
    const double perIteration = spent / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["pictures"] = static_cast<double>(pictures.size() - 1);
    state.counters["sweep_us"] = sweepSeconds * 1e6;
    state.counters["sharp_us"] = sharpSeconds * 1e6;
    state.counters["sharp_ratio"] = sharpSeconds / floor;
    state.counters["over_sharp"] = perIteration / sharpSeconds;
}

}  // namespace

BENCHMARK(CrtCubePictures)->ArgsProduct({{960, 2160}, {0, 2048}})->ArgNames({"height", "sweep_kb"});
BENCHMARK(CrtChangedRows)
    ->ArgsProduct({{12, 9, 1}, {960, 2160}, {0, 1}})
    ->ArgNames({"mode", "height", "dithered"});

}  // namespace vantimor::bench
