// The desktop host of the emulated PC: it waits for the emulated retrace on
// the host's clock, feeds it keys from the window (or a redirected standard
// input), and shows its screen in the window.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/host_io.h"
#include "desktop/keys.h"
#include "desktop/options.h"
#include "desktop/picture_keys.h"
#include "desktop/timing_log.h"
#include "desktop/window.h"
#include "platform/pc.h"
#include "hosts/render.h"
#include "hosts/retrace.h"

union SDL_Event;
struct SDL_KeyboardEvent;

namespace vantimor::desktop {

struct HostSettings {
    bool keysFromInput = false;  // standard input is redirected: keys come from it
    bool redirected = false;     // standard input or output is redirected
    Scaling scaling = Scaling::sharp;  // the window's look at the start
    int screenshotHeight = 1200;       // of F9's monitor picture
    std::filesystem::path pictures;    // where pictures go; empty: the user's picture folder
    pictures::AnimationFormat recording = pictures::AnimationFormat::webm;
    std::string notice;                // shown over the monitor from the start, when not empty
};

class DesktopHost final : public PcHost {
public:
    DesktopHost(Window& window, TimingLog& log, HostSettings settings);

    // Shows the screen when it changed (the program cannot change it while it
    // waits, so this is what the retrace finds), then sleeps to the retrace.
    void awaitRetrace(EmulatedPc& pc) override;
    bool awaitKey(EmulatedPc& pc) override;
    double timeOfDay() override { return localTimeOfDay(); }
    bool inputOrOutputRedirected() override { return settings_.redirected; }
    void writeError(std::string_view line) override;
    Scaling scaling() const { return settings_.scaling; }

private:
    void showScreen(const EmulatedPc& pc);
    void sleepUntil(double deadline, EmulatedPc& pc);
    // Handles one event and then every other waiting one.
    void handleEvents(const SDL_Event* first, EmulatedPc& pc);
    void handle(const SDL_Event& event, EmulatedPc& pc);
    void handleKeyDown(const SDL_KeyboardEvent& key, EmulatedPc& pc);
    void type(EmulatedPc& pc, Key key);
    void noteConsumedKeys(const EmulatedPc& pc);
    void hostKeyDown(HostKey key, const EmulatedPc& pc);
    void nextLook();
    void notify(const std::string& text);

    Window& window_;
    TimingLog& log_;
    HostSettings settings_;
    std::optional<StreamKeys> stream_;
    bool redrawDue_ = false;  // before pictures_, whose end may still give a notice
    PictureKeys pictures_;
    ScreenPicture<ArgbImage> screen_;  // what the window shows
    RetraceSchedule schedule_;
    bool quit_ = false;
    double lookedAt_ = 0;  // when SDL last looked for events, on the steady clock
    // For the timing log only.
    bool keysWaiting_ = false;
    bool shownDue_ = false;
};

// Runs a program (the demo, or a test's) in a window; the process's exit
// status. With a trace ("-" standard output), the session is recorded there.
// `leftAs`, when given and the window opened, becomes the options with the
// window as the user left it (size, position, full screen, look).
// `notice`, when not empty, shows over the monitor from the start.
int runDesktop(const std::function<void(Display&, Console&)>& program, const WindowOptions& options = {},
               const std::string& trace = "", std::optional<WindowOptions>* leftAs = nullptr,
               const std::string& notice = "");

}  // namespace vantimor::desktop
