// The WebM writer against libvpx alone, side by side: 300 changed pictures of
// mode 12 at 640 x 480 (one key frame's distance), in every iteration written
// as a WebM file by the writer and encoded by libvpx directly, picture by
// picture in turn, so that both meet the same load of the machine.
//
// Both sides include libvpx's start and end, the conversion of every picture
// to full-range BT.601 I444 and its encoding. The writer's side also includes
// its container: the blocks and clusters, the scratch file, the copy into the
// temporary beside the file and its renaming. The direct side keeps its
// packets in memory. Handing the pictures over is outside both: the writer
// takes each by move, as the runner gives it, and the buffer it gives back is
// refilled untimed.
//
// The time is the writer's wall clock time for the 300 pictures; "floor_us"
// is the direct side's, "ratio" the one over the other, "cpu_ratio" the same
// for the process's CPU (libvpx's threads included), "convert_ms" the direct
// side's conversion of a picture (the writer's own function) and
// "encode_ratio" the writer's time over libvpx's encoding alone (the direct
// side's time less its conversions). The direct side starts libvpx as the
// writer does (pictures/vp9_encoder), and its packets must be the ones in the
// writer's file.
#include <benchmark/benchmark.h>
#include <vpx/vpx_encoder.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/mode_twelve.h"
#include "pictures/animation_file.h"
#include "pictures/i444.h"
#include "pictures/vp9_encoder.h"

namespace vantimor::bench {

namespace {

constexpr int pictureCount = 300;
constexpr int height = 480;


// Adds up the wall clock and the process's CPU time between start and stop.
class Stopwatch {
public:
    void start() {
        wall_ = std::chrono::steady_clock::now();
        cpu_ = processSeconds();
    }
    void stop() {
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_).count();
        cpu += processSeconds() - cpu_;
    }
    double wall = 0, cpu = 0;  // seconds

private:
    static double processSeconds() {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }

    std::chrono::steady_clock::time_point wall_;
    double cpu_ = 0;
};

// libvpx alone, set as the writer sets it.
class DirectVp9 {
public:
    explicit DirectVp9(Size size) {
        if (!pictures::allocateI444(image_, size.width, size.height)) throw std::bad_alloc();
        if (const std::string problem = pictures::startVp9Encoder(encoder_, size.width, size.height);
            !problem.empty()) {
            vpx_img_free(&image_);
            fail(problem);
        }
    }
    ~DirectVp9() {
        vpx_codec_destroy(&encoder_);
        vpx_img_free(&image_);
    }
    DirectVp9(const DirectVp9&) = delete;
    DirectVp9& operator=(const DirectVp9&) = delete;

    void add(const ShownPicture& shown, Stopwatch& converting) {
        converting.start();
        pictures::toI444(shown.picture, image_);
        converting.stop();
        const std::int64_t end = std::max(shown.end, shown.start + 1);
        encode(&image_, shown.start, end - shown.start, frames_++ % pictures::vp9KeyFrameDistance == 0 ? VPX_EFLAG_FORCE_KF : 0);
    }
    void finish() { encode(nullptr, 0, 0, 0); }

    std::vector<std::string> packets;

private:
    [[noreturn]] static void fail(const std::string& why) { throw std::runtime_error("direct VP9: " + why); }


    void encode(const vpx_image_t* image, std::int64_t start, std::int64_t duration, vpx_enc_frame_flags_t flags) {
        if (vpx_codec_encode(&encoder_, image, start, static_cast<unsigned long>(duration), flags, VPX_DL_REALTIME) !=
            VPX_CODEC_OK)
            fail(vpx_codec_error(&encoder_));
        vpx_codec_iter_t iter = nullptr;
        while (const vpx_codec_cx_pkt_t* packet = vpx_codec_get_cx_data(&encoder_, &iter))
            if (packet->kind == VPX_CODEC_CX_FRAME_PKT)
                packets.emplace_back(static_cast<const char*>(packet->data.frame.buf), packet->data.frame.sz);
    }

    vpx_image_t image_{};
    vpx_codec_ctx_t encoder_{};
    int frames_ = 0;
};

std::string contentOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every packet in the file, in order: the same settings made the same frames.
bool packetsWithin(const std::vector<std::string>& packets, const std::string& file) {
    std::size_t at = 0;
    for (const std::string& packet : packets) {
        at = file.find(packet, at);
        if (at == std::string::npos) return false;
        at += packet.size();
    }
    return true;
}

struct Sides {
    Stopwatch writer, direct, converting;
    std::vector<std::string> packets;
};

// One iteration: both sides picture by picture, which goes first taking turns.
void encodeSideBySide(const std::vector<ShownPicture>& shown, const std::filesystem::path& file, Sides& sides) {
    const Size size = pictures::monitorSize(height);
    sides.writer.start();
    const auto writer = pictures::openAnimation(file, pictures::AnimationFormat::webm, size);
    sides.writer.stop();
    sides.direct.start();
    DirectVp9 direct(size);
    sides.direct.stop();
    ArgbImage buffer;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const ShownPicture& s = shown[i];
        buffer.width = s.picture.width;
        buffer.height = s.picture.height;
        buffer.pixels.assign(s.picture.pixels.begin(), s.picture.pixels.end());
        const auto toWriter = [&] {
            sides.writer.start();
            buffer = writer->addFrame(std::move(buffer), s.start, s.end);
            sides.writer.stop();
        };
        const auto toDirect = [&] {
            sides.direct.start();
            direct.add(s, sides.converting);
            sides.direct.stop();
        };
        if (i % 2 == 0) {
            toWriter();
            toDirect();
        } else {
            toDirect();
            toWriter();
        }
    }
    sides.writer.start();
    writer->finish();
    sides.writer.stop();
    sides.direct.start();
    direct.finish();
    sides.direct.stop();
    sides.packets = std::move(direct.packets);
}

void WebmOverLibvpx(benchmark::State& state) {
    const std::vector<ShownPicture> shown = modeTwelvePictures(pictureCount, height);
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("vantimor-bench-" + std::to_string(::getpid()) + ".webm");
    Sides sides;
    try {
        for (auto _ : state) {
            const double before = sides.writer.wall;
            encodeSideBySide(shown, file, sides);
            state.SetIterationTime(sides.writer.wall - before);
        }
    } catch (const std::exception& e) {
        std::filesystem::remove(file);
        state.SkipWithError(e.what());
        return;
    }
    const bool same = sides.packets.size() == shown.size() && packetsWithin(sides.packets, contentOf(file));
    std::filesystem::remove(file);
    if (!same) {
        state.SkipWithError("libvpx alone made other frames than the writer: not the writer's settings");
        return;
    }
    const double iterations = static_cast<double>(state.iterations());
    const double pictures = iterations * pictureCount;
    state.counters["floor_us"] = 1e6 * sides.direct.wall / iterations;
    state.counters["ratio"] = sides.writer.wall / sides.direct.wall;
    state.counters["cpu_ratio"] = sides.writer.cpu / sides.direct.cpu;
    state.counters["encode_ratio"] = sides.writer.wall / (sides.direct.wall - sides.converting.wall);
    state.counters["writer_ms"] = 1e3 * sides.writer.wall / pictures;
    state.counters["libvpx_ms"] = 1e3 * sides.direct.wall / pictures;
    state.counters["writer_cpu_ms"] = 1e3 * sides.writer.cpu / pictures;
    state.counters["libvpx_cpu_ms"] = 1e3 * sides.direct.cpu / pictures;
    state.counters["convert_ms"] = 1e3 * sides.converting.wall / pictures;
    state.SetItemsProcessed(static_cast<std::int64_t>(pictures));
}

}  // namespace

BENCHMARK(WebmOverLibvpx)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace vantimor::bench
