// The floor for the window's cost: a bare SDL program that shows a whole new
// picture in a window the way vantimor's window does without a GPU (scaled
// pixels written into the window's own surface, then the whole window
// updated), at a steady rate, and does nothing else. scripts/measure-desktop.sh
// runs it beside vantimor under the same X server and compares their CPU.
#include <SDL2/SDL.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

struct Options {
    int width = 1280, height = 960;
    double rate = 1193182.0 / 65536.0;  // the PC clock's ticks: how often the cube's picture changes
    double seconds = 0;                 // 0: until the window is closed or SIGTERM
};

double steadyNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void sleepUntil(double moment) {
    timespec t{};
    t.tv_sec = static_cast<time_t>(moment);
    t.tv_nsec = static_cast<long>((moment - static_cast<double>(t.tv_sec)) * 1e9);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

// Two pictures of the window's size that differ in every pixel, shown in turn.
std::vector<std::uint32_t> pattern(int width, int height, std::uint32_t seed) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y) * width + x] =
                0xFF000000u | ((static_cast<std::uint32_t>(x + y) * 2654435761u ^ seed) & 0xFFFFFFu);
    return pixels;
}

bool closed() {
    SDL_Event event;
    while (SDL_PollEvent(&event))
        if (event.type == SDL_QUIT) return true;
    return false;
}

// Copies the picture into the surface row by row (its pitch may be wider).
void copyInto(SDL_Surface* surface, const std::vector<std::uint32_t>& picture, int width, int height) {
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    const int rows = std::min(height, surface->h);
    const std::size_t bytes = static_cast<std::size_t>(std::min(width, surface->w)) * 4;
    auto* to = static_cast<std::uint8_t*>(surface->pixels);
    for (int y = 0; y < rows; ++y)
        std::memcpy(to + static_cast<std::ptrdiff_t>(y) * surface->pitch,
                    picture.data() + static_cast<std::size_t>(y) * width, bytes);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

int run(const Options& options) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // the window surface, as vantimor's
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "vantimor-window-floor: no display available (%s).\n", SDL_GetError());
        return 1;
    }
    // At the screen's top-left corner, clear of a window centred on a wide screen.
    SDL_Window* window = SDL_CreateWindow("vantimor-window-floor", 0, 0, options.width, options.height,
                                          SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::fprintf(stderr, "vantimor-window-floor: no window (%s).\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_ShowWindow(window);
    const std::vector<std::uint32_t> pictures[2] = {pattern(options.width, options.height, 0),
                                                    pattern(options.width, options.height, 0xFFFFFF)};
    const double period = 1.0 / options.rate;
    const double start = steadyNow();
    int status = 0;
    for (long shown = 0; !closed(); ++shown) {
        if (options.seconds > 0 && steadyNow() - start >= options.seconds) break;
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (!surface || surface->format->BytesPerPixel != 4) {
            std::fprintf(stderr, "vantimor-window-floor: the window has no 32-bit surface (%s).\n", SDL_GetError());
            status = 1;
            break;
        }
        copyInto(surface, pictures[shown % 2], options.width, options.height);
        SDL_UpdateWindowSurface(window);
        sleepUntil(start + static_cast<double>(shown + 1) * period);
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    CLI::App app{"vantimor-window-floor: shows a whole new picture in a window at a steady rate and nothing else,\n"
                 "the floor that scripts/measure-desktop.sh measures vantimor's window against."};
    app.add_option("--width", options.width, "the window's width")->check(CLI::Range(16, 16384));
    app.add_option("--height", options.height, "the window's height")->check(CLI::Range(16, 16384));
    app.add_option("--rate", options.rate, "pictures a second (default: the PC clock's 18.2)")
        ->check(CLI::Range(0.1, 1000.0));
    app.add_option("--seconds", options.seconds, "how long to run (default: until closed or SIGTERM)")
        ->check(CLI::Range(0.0, 86400.0));
    app.footer("\nExit status: 0 at the end, 1 without a display, 2 for a usage error.");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }
    return run(options);
}
