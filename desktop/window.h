// The desktop window that shows the emulated monitor (SDL2). On a machine with
// a GPU the picture goes through SDL's accelerated renderer; without one it is
// scaled in software straight into the window's surface, which costs far less
// than a software OpenGL.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "desktop/options.h"
#include "hosts/render.h"

struct SDL_Window;

namespace vantimor::desktop {

class Notice;
class Presenter;

// Before SDL's video starts (SDL passes on to it the X errors it does not
// handle itself): X errors that do not matter are let go, and the X server's
// loss removes the outputs' temporaries before it ends the process.
void handleXErrors();

// Where the window is, and where it is out of full screen.
struct WindowPlace {
    bool fullscreen = false;
    Size size;                     // out of full screen
    std::optional<Point> position;  // of the frame, out of full screen, when known
};

class Window {
public:
    // Opens the window, or returns nothing and says why in `error`.
    // SDL's video must be initialised.
    static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Shows a new picture.
    void show(const ArgbImage& picture);
    // Shows a new picture that differs from the one shown before only in
    // that part; only what it reaches in the window is scaled and sent.
    void show(const ArgbImage& picture, Area changed);
    // Shows the last picture again: the window was exposed, resized or its
    // renderer lost its textures.
    void redraw(const ArgbImage& picture);
    void toggleFullscreen();
    WindowPlace place() const;
    // Shows the pictures from now on in that look; the next one is drawn whole.
    void setScaling(Scaling scaling);
    // Shows `text` over the monitor from `now` (the host's steady clock) for
    // a moment, from the next picture or redraw on.
    void notify(const std::string& text, double now);
    // True once, when the notice's time is over: the picture must then be
    // redrawn, which shows it whole again.
    bool noticeEnded(double now);
    // Waits up to `seconds` for the window's events, and returns whether
    // there may be some to handle now (SDL_PollEvent). On X11 it sleeps on
    // the X connection itself, to the nanosecond and without taking the
    // events, so a retrace wait is one sleep.
    bool awaitEvents(double seconds);
    // How pictures reach the screen: "surface (<why>)" or "renderer <name>".
    const std::string& path() const { return path_; }
    SDL_Window* sdlWindow() const { return window_; }

private:
    Window(SDL_Window* window, std::string path);

    SDL_Window* window_;
    void* xDisplay_ = nullptr;  // the X connection, or null on another system
    std::unique_ptr<Notice> notice_;
    std::unique_ptr<Presenter> presenter_;  // draws the notice too
    std::string path_;
    WindowPlace windowed_;  // as it was when it last went full screen
};

}  // namespace vantimor::desktop
