#include "desktop/host.h"

#include <SDL2/SDL.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <ctime>
#include <string>
#include <string_view>

#include "desktop/keys.h"
#include "desktop/picture_files.h"
#include "monitor/look.h"
#include "files/atomic_file.h"
#include "files/errors.h"
#include "hosts/session.h"
#include "trace/trace_file.h"

namespace vantimor::desktop {

namespace {

constexpr int idleWaitMs = 250;     // the longest sleep on window events while waiting for a key
constexpr int inputPollMs = 10;     // how often the window is looked at while standard input is read
// SDL turns a signal (SIGTERM, SIGINT) into its quit event only when it looks
// for events; one that comes between the waits wakes nothing, so it looks at
// least this often.
constexpr double longestUnlooked = 0.05;

// Seconds of the host's steady clock.
double steadyNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Drivers whose windows nobody sees; they are used only when asked for by name.
bool showsWindows(std::string_view driver) {
    return driver != "offscreen" && driver != "dummy" && driver != "evdev";
}

// Without a runtime folder libwayland cannot find a compositor, and it says so
// on standard error itself.
bool waylandReachable() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return std::getenv("WAYLAND_SOCKET") || (display && display[0] == '/') || (runtime && runtime[0] == '/');
}

// The video drivers worth trying, in SDL's order, as SDL_VIDEODRIVER takes them.
std::string driversToTry() {
    std::string list;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string_view name = SDL_GetVideoDriver(i);
        if (!showsWindows(name) || (name == "wayland" && !waylandReachable())) continue;
        if (!list.empty()) list += ',';
        list += name;
    }
    return list;
}

// SDL's video, on the user's choice of driver if any.
bool startVideo(std::string& error) {
    if (std::getenv("SDL_VIDEODRIVER")) {
        if (SDL_Init(SDL_INIT_VIDEO) == 0) return true;
        error = SDL_GetError();
        return false;
    }
    const std::string drivers = driversToTry();
    if (!drivers.empty()) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
        if (SDL_Init(SDL_INIT_VIDEO) == 0) return true;
    }
    error = drivers.empty() ? "SDL has no video driver that shows windows"
                            : "SDL's video drivers " + drivers + " found none";
    return false;
}

}  // namespace

DesktopHost::DesktopHost(Window& window, TimingLog& log, HostSettings settings)
    : window_(window), log_(log), settings_(settings),
      pictures_(window.sdlWindow(), settings.scaling, settings.screenshotHeight,
                settings.pictures.empty() ? picturesFolder() : settings.pictures, settings.recording,
                [this](const std::string& text) { notify(text); }) {
    if (settings.keysFromInput) stream_.emplace(0);
    if (!settings.notice.empty()) notify(settings.notice);
}

void DesktopHost::awaitRetrace(EmulatedPc& pc) {
    if (quit_) throw ProgramEnd{0};
    if (log_.active()) noteConsumedKeys(pc);
    showScreen(pc);
    const double period = 1.0 / pc.adapter().spec->refreshHz;
    sleepUntil(nextRetrace(schedule_, steadyNow(), period), pc);
    if (stream_) stream_->typeReady(pc);
    log_.note("retrace");
    if (quit_) throw ProgramEnd{0};
}

bool DesktopHost::awaitKey(EmulatedPc& pc) {
    showScreen(pc);
    log_.note("wait");
    while (!quit_ && !pc.hasKey()) {
        if (stream_) {
            if (!stream_->typeNext(pc, inputPollMs)) return pc.hasKey();
            handleEvents(nullptr, pc);
            continue;
        }
        SDL_Event event;
        const bool waiting = SDL_WaitEventTimeout(&event, idleWaitMs) == 1;
        handleEvents(waiting ? &event : nullptr, pc);  // without events too: a notice's time may be over
    }
    return !quit_;  // a closed window ends the program as the end of input does
}

void DesktopHost::writeError(std::string_view line) {
    const std::string shown = escaped(line);
    std::fwrite(shown.data(), 1, shown.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void DesktopHost::showScreen(const EmulatedPc& pc) {
    const double start = log_.active() ? steadyNow() : 0;
    const Area changed = screen_.update(pc.adapter());
    if (changed.empty()) return;
    window_.show(screen_.image(), changed);
    pictures_.shown(pc.adapter());
    redrawDue_ = false;
    if (log_.active()) {
        char detail[64];
        std::snprintf(detail, sizeof detail, "%.6f %d %d %d %d", steadyNow() - start, changed.top, changed.bottom,
                      changed.left, changed.right);
        log_.note("present", detail);
    }
}

// Awake to the window's events until the deadline, and looks for them once
// even when the deadline has passed.
void DesktopHost::sleepUntil(double deadline, EmulatedPc& pc) {
    double now = steadyNow();
    do {
        if (window_.awaitEvents(deadline - now) || steadyNow() - lookedAt_ > longestUnlooked)
            handleEvents(nullptr, pc);
        if (quit_) throw ProgramEnd{0};
        now = steadyNow();
    } while (now < deadline);
}

void DesktopHost::handleEvents(const SDL_Event* first, EmulatedPc& pc) {
    if (first) handle(*first, pc);
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event, pc);
    lookedAt_ = steadyNow();
    if (window_.noticeEnded(lookedAt_)) {
        redrawDue_ = true;
        log_.note("notice-gone");
    }
    if (redrawDue_) {
        window_.redraw(screen_.image());
        redrawDue_ = false;
    }
    pictures_.tick();
}

void DesktopHost::handle(const SDL_Event& event, EmulatedPc& pc) {
    switch (event.type) {
    case SDL_QUIT:  // the window closed, or SIGTERM / SIGINT
        quit_ = true;
        break;
    case SDL_KEYDOWN:
        handleKeyDown(event.key, pc);
        break;
    case SDL_TEXTINPUT:
        if (stream_) break;
        if (const std::optional<Key> key = textKey(event.text.text)) type(pc, *key);
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            event.window.event == SDL_WINDOWEVENT_RESTORED)
            redrawDue_ = true;
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        redrawDue_ = true;
        break;
    default:
        break;
    }
}

void DesktopHost::handleKeyDown(const SDL_KeyboardEvent& key, EmulatedPc& pc) {
    if (const std::optional<HostKey> own = hostKey(key.keysym.sym, key.keysym.mod)) {
        if (!key.repeat) hostKeyDown(*own, pc);
        return;
    }
    if (stream_) return;
    if (const std::optional<Key> pressed = pressedKey(key.keysym.sym, (key.keysym.mod & KMOD_NUM) != 0))
        type(pc, *pressed);
}

void DesktopHost::hostKeyDown(HostKey key, const EmulatedPc& pc) {
    switch (key) {
    case HostKey::fullscreen: window_.toggleFullscreen(); break;
    case HostKey::look: nextLook(); break;
    case HostKey::screenshot: pictures_.screenshot(screen_.image()); break;
    case HostKey::recording: pictures_.toggleRecording(pc.adapter()); break;
    }
}

// The window, its screenshots and its recording change look together.
void DesktopHost::nextLook() {
    settings_.scaling = nextScaling(settings_.scaling);
    window_.setScaling(settings_.scaling);
    pictures_.setScaling(settings_.scaling);
    redrawDue_ = true;
    const std::string name(scalingName(settings_.scaling));
    pictures_.announce("look: " + name + " (F7: the next)", "the monitor's look is now " + name);
}

// Shown at once, even on a picture that does not change.
void DesktopHost::notify(const std::string& text) {
    window_.notify(text, steadyNow());
    redrawDue_ = true;
    log_.note("notice", text.c_str());
}

void DesktopHost::type(EmulatedPc& pc, Key key) {
    pc.typeKey(key);  // a full buffer drops the key, as the PC's does
    if (!log_.active()) return;
    log_.note("key");
    keysWaiting_ = true;
}

// The program takes keys between frames, so the picture that shows a key's
// effect is the one finished by the frame after the one that took it.
void DesktopHost::noteConsumedKeys(const EmulatedPc& pc) {
    if (shownDue_) {
        shownDue_ = false;
        showScreen(pc);
        log_.note("shown");
    }
    if (keysWaiting_ && !pc.hasKey()) {
        keysWaiting_ = false;
        log_.note("consumed");
        shownDue_ = true;
    }
}

namespace {

// The session of a window: with a trace, each retrace's line has the seconds
// since the start by the steady clock.
Session sessionOf(trace::TraceFile* trace) {
    Session session;
    if (!trace) return session;
    const double start = steadyNow();
    session.trace = {trace, trace->name(), [start] { return std::optional<double>(steadyNow() - start); }};
    return session;
}

}  // namespace

int runDesktop(const std::function<void(Display&, Console&)>& program, const WindowOptions& options,
               const std::string& tracePath, std::optional<WindowOptions>* leftAs, const std::string& notice) {
    // Opened before the window, so that a bad path is a usage error.
    std::optional<trace::TraceFile> trace;
    // From the trace's temporary on, every ending signal either ends the
    // session as the quit keys do (SIGINT and SIGTERM, once SDL has started)
    // or removes the temporary.
    std::optional<EndingSignalsHeld> held;
    held.emplace();
    try {
        if (!tracePath.empty()) trace.emplace(tracePath, std::cout);
    } catch (const OutputError& e) {
        std::fprintf(stderr, "vantimor: %s\n", escaped(e.message).c_str());
        return 2;
    }
    SDL_SetHintWithPriority(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2", SDL_HINT_DEFAULT);
    const auto noDisplay = [](const std::string& why) {
        std::fprintf(stderr,
                     "vantimor: no display available (%s).\n"
                     "vantimor shows the demo in a window; on a machine without a display, "
                     "use vantimor-headless instead.\n",
                     escaped(why).c_str());
        return 1;
    };
    std::string error;
    handleXErrors();
    const bool video = startVideo(error);
    removeTemporariesOnSignals("vantimor");
    held.reset();
    if (!video) return noDisplay(error);
    std::unique_ptr<Window> window = Window::open(options, error);
    if (!window) {
        trace.reset();
        SDL_Quit();
        return noDisplay(error);
    }
    TimingLog log = TimingLog::fromEnvironment();
    log.note("path", window->path().c_str());
    SDL_StartTextInput();
    HostSettings settings;
    settings.keysFromInput = isRedirected(0);
    settings.redirected = isRedirected(0) || isRedirected(1);
    settings.scaling = options.scaling;
    settings.screenshotHeight = options.screenshotHeight;
    settings.pictures = options.pictures;
    settings.recording = options.recording;
    settings.notice = notice;
    int status = 0;
    {
        DesktopHost host(*window, log, settings);
        EmulatedPc pc(host);
        try {
            status = runSession(pc, program, sessionOf(trace ? &*trace : nullptr));
        } catch (const OutputError& e) {
            std::fprintf(stderr, "vantimor: %s\n", escaped(e.message).c_str());
            status = 1;
        }
        if (leftAs) {
            const WindowPlace place = window->place();
            WindowOptions& left = leftAs->emplace(options);
            left.scaling = host.scaling();
            left.fullscreen = place.fullscreen;
            left.size = place.size;
            left.position = place.position;
        }
    }
    trace.reset();  // before SDL_Quit gives SIGINT and SIGTERM their default back
    window.reset();
    SDL_Quit();
    return status;
}

}  // namespace vantimor::desktop
