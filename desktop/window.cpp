#include "desktop/window.h"

#include <SDL2/SDL.h>
#ifdef VANTIMOR_HAVE_X11
#include <SDL2/SDL_syswm.h>
#include <X11/Xproto.h>
#endif

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "desktop/notice.h"
#include "files/atomic_file.h"
#include "files/errors.h"
#include "monitor/layout.h"
#include "monitor/look.h"

namespace vantimor::desktop {

// Puts pictures on the window's pixels.
class Presenter {
public:
    virtual ~Presenter() = default;
    virtual void show(const ArgbImage& picture, Area changed) = 0;
    virtual void redraw(const ArgbImage& picture) = 0;
    virtual void setScaling(Scaling scaling) = 0;
};

namespace {

constexpr const char* title = "vantimor";

bool empty(const ArgbImage& p) { return p.width <= 0 || p.height <= 0; }

Area allOf(const ArgbImage& p) { return {0, 0, p.width, p.height}; }

// Scales into the window's own surface, which the X server is sent as is.
class SurfacePresenter final : public Presenter {
public:
    SurfacePresenter(SDL_Window* window, Scaling scaling, Notice& notice)
        : window_(window), look_(scaling), notice_(notice) {}

    void show(const ArgbImage& picture, Area changed) override { draw(picture, changed); }
    void redraw(const ArgbImage& picture) override {
        drawn_ = nullptr;  // the surface may have been replaced: draw it all
        draw(picture, allOf(picture));
    }
    void setScaling(Scaling scaling) override {
        look_.setScaling(scaling);
        drawn_ = nullptr;
    }

private:
    // A new surface, size or scale (a resize, an expose, a new mode) draws
    // everything, black around; else only the part of the window that the
    // changed part reaches.
    void draw(const ArgbImage& picture, Area changed) {
        const SDL_Surface* last = drawn_;
        drawn_ = nullptr;  // until drawn: a picture not drawn makes the next one whole
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface || empty(picture)) return;
        const bool direct = surface->format->BytesPerPixel == 4;
        bool newShadow = false;
        SDL_Surface* canvas = direct ? surface : shadowFor(surface, newShadow);
        if (!canvas) return;
        const SharpScale scale = look_.placement({picture.width, picture.height}, {surface->w, surface->h});
        const bool fresh = surface != last || Size{surface->w, surface->h} != size_ || !(scale == scale_) ||
                           picture.width != pictureSize_.width || picture.height != pictureSize_.height ||
                           newShadow;
        if (fresh) changed = allOf(picture);
        if (SDL_MUSTLOCK(canvas)) SDL_LockSurface(canvas);
        const Area reached = drawPicture(picture, scale, {static_cast<std::uint32_t*>(canvas->pixels), canvas->pitch / 4},
                                         changed, fresh, canvas);
        if (SDL_MUSTLOCK(canvas)) SDL_UnlockSurface(canvas);
        const SDL_Rect r{reached.left, reached.top, reached.width(), reached.height()};
        if (!direct) {
            SDL_Rect from = fresh ? SDL_Rect{0, 0, surface->w, surface->h} : r;
            SDL_Rect to = from;
            SDL_BlitSurface(canvas, &from, surface, &to);
        }
        if (fresh) {
            SDL_UpdateWindowSurface(window_);
        } else if (!reached.empty()) {
            SDL_UpdateWindowSurfaceRects(window_, &r, 1);
        }
        drawn_ = surface;
        size_ = {surface->w, surface->h};
        scale_ = scale;
        pictureSize_ = {picture.width, picture.height};
    }

    // The changed part of the picture, with the notice over it while one shows:
    // what it covered is put back first, so the canvas under it stays the
    // picture's own. Returns the part of the window drawn.
    Area drawPicture(const ArgbImage& picture, const SharpScale& scale, PixelTarget target, Area changed, bool fresh,
                     SDL_Surface* canvas) {
        if (fresh) {
            cover_.forget();
            SDL_FillRect(canvas, nullptr, SDL_MapRGB(canvas->format, 0, 0, 0));
        }
        const Area lifted = cover_.lift(target);
        const Area part = look_.draw(viewOf(picture), scale, target, changed);
        const Area drawn = areaAt(scale.target.left + part.left, scale.target.top + part.top, part.width(),
                                  part.height());
        const Area laid = notice_.showing() ? cover_.lay(notice_.image(scale.target), target) : Area{};
        return joined(joined(drawn, lifted), laid);
    }

    // A 32-bit canvas for a window surface of another depth (rare).
    SDL_Surface* shadowFor(const SDL_Surface* surface, bool& made) {
        if (!shadow_ || shadow_->w != surface->w || shadow_->h != surface->h) {
            shadow_.reset(SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32,
                                                         SDL_PIXELFORMAT_ARGB8888));
            made = true;
        }
        return shadow_.get();
    }

    struct FreeSurface {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };

    SDL_Window* window_;
    MonitorLook look_;
    Notice& notice_;
    NoticeCover cover_;
    const SDL_Surface* drawn_ = nullptr;  // the surface drawn last, to know a new one
    Size size_;
    SharpScale scale_;
    Size pictureSize_;
    std::unique_ptr<SDL_Surface, FreeSurface> shadow_;
};

struct DestroyTexture {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
using TexturePtr = std::unique_ptr<SDL_Texture, DestroyTexture>;

// Scales on the GPU: the picture is repeated to a whole multiple into a target
// texture (nearest), which is drawn smoothly (linear) into the monitor rectangle.
// The looks that a GPU's smoothing would not make exactly are scaled here and
// drawn one to one.
class RendererPresenter final : public Presenter {
public:
    RendererPresenter(SDL_Renderer* renderer, Scaling scaling, Notice& notice)
        : renderer_(renderer), look_(scaling), notice_(notice) {}
    ~RendererPresenter() override {
        noticeTexture_.reset();
        picture_.reset();
        expanded_.reset();
        scaled_.reset();
        SDL_DestroyRenderer(renderer_);
    }

    void show(const ArgbImage& picture, Area changed) override {
        if (empty(picture)) return;
        if (!look_.smoothsWholeMultiples()) return drawScaled(picture, changed);
        if (!upload(picture, changed)) {
            picture_.reset();  // the next picture goes up whole
            return;
        }
        expandedValid_ = false;
        draw(picture);
    }
    void redraw(const ArgbImage& picture) override {
        if (empty(picture)) return;
        // After a device reset the textures are gone: upload again.
        noticeTexture_.reset();
        picture_.reset();
        expanded_.reset();
        scaled_.reset();
        if (!look_.smoothsWholeMultiples()) return drawScaled(picture, allOf(picture));
        if (!upload(picture, allOf(picture))) return;
        expandedValid_ = false;
        draw(picture);
    }
    void setScaling(Scaling scaling) override {
        look_.setScaling(scaling);
        scaled_.reset();
        picture_.reset();
    }

private:
    // Only the changed rows go to the texture, unless it is new.
    bool upload(const ArgbImage& picture, Area changed) {
        if (!picture_ || pictureSize_ != Size{picture.width, picture.height}) {
            changed = allOf(picture);
            picture_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                             picture.width, picture.height));
            if (!picture_) return false;
            SDL_SetTextureScaleMode(picture_.get(), SDL_ScaleModeNearest);
            pictureSize_ = {picture.width, picture.height};
        }
        const int top = std::max(changed.top, 0), bottom = std::min(changed.bottom, picture.height);
        if (top >= bottom) return true;
        const SDL_Rect rows{0, top, picture.width, bottom - top};  // whole rows: one run of memory
        const std::uint32_t* first = picture.pixels.data() + static_cast<std::size_t>(top) * picture.width;
        return SDL_UpdateTexture(picture_.get(), &rows, first, picture.width * 4) == 0;
    }

    void draw(const ArgbImage& picture) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        const SharpScale scale = look_.placement({picture.width, picture.height}, {w, h});
        present(expand(picture, scale), scale.target);
    }

    void present(SDL_Texture* source, Area at) {
        const SDL_Rect target{at.left, at.top, at.width(), at.height()};
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, source, nullptr, &target);
        if (notice_.showing()) drawNotice(notice_.image(at));
        SDL_RenderPresent(renderer_);
    }

    // Blended over the monitor from a texture of its own, made again for each new image.
    void drawNotice(const NoticeImage& notice) {
        if (notice.at.empty()) return;
        if (!noticeTexture_ || noticeSerial_ != notice.serial) {
            noticeTexture_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                                   notice.at.width(), notice.at.height()));
            if (!noticeTexture_ ||
                SDL_UpdateTexture(noticeTexture_.get(), nullptr, notice.pixels.data(), notice.at.width() * 4) != 0) {
                noticeTexture_.reset();
                return;
            }
            SDL_SetTextureBlendMode(noticeTexture_.get(), SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(noticeTexture_.get(), SDL_ScaleModeNearest);
            noticeSerial_ = notice.serial;
        }
        const SDL_Rect to{notice.at.left, notice.at.top, notice.at.width(), notice.at.height()};
        SDL_RenderCopy(renderer_, noticeTexture_.get(), nullptr, &to);
    }

    // Scaled in the look into a texture of the monitor rectangle's size: only
    // the part that the change reaches, unless the texture, the picture's
    // size or the layout is new.
    void drawScaled(const ArgbImage& picture, Area changed) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        SharpScale scale = look_.placement({picture.width, picture.height}, {w, h});
        const Area at = scale.target;
        if (at.empty()) return;
        const Size size{at.width(), at.height()}, pictureSize{picture.width, picture.height};
        bool whole = !(scale == scale_) || pictureSize != pictureSize_;
        if (!scaled_ || scaledSize_ != size) {
            scaled_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                            size.width, size.height));
            if (!scaled_) return;
            scaledSize_ = size;
            scaledPixels_.assign(static_cast<std::size_t>(size.width) * size.height, 0);
            whole = true;
        }
        scale_ = scale;
        pictureSize_ = pictureSize;
        if (whole) changed = allOf(picture);
        scale.target = {0, 0, size.width, size.height};
        const Area part = look_.draw(viewOf(picture), scale, {scaledPixels_.data(), size.width}, changed);
        if (!part.empty()) {
            const SDL_Rect r{part.left, part.top, part.width(), part.height()};
            const std::uint32_t* first =
                scaledPixels_.data() + static_cast<std::size_t>(r.y) * size.width + r.x;
            if (SDL_UpdateTexture(scaled_.get(), &r, first, size.width * 4) != 0) {
                scaled_.reset();  // the next picture goes up whole
                return;
            }
        }
        present(scaled_.get(), at);
    }

    // The picture repeated to the whole multiple, or the picture itself where
    // the renderer cannot draw into textures.
    SDL_Texture* expand(const ArgbImage& picture, const SharpScale& scale) {
        const Size size{picture.width * scale.factorX, picture.height * scale.factorY};
        if (!SDL_RenderTargetSupported(renderer_)) {
            // A whole multiple (pixel scaling) stays exact with nearest.
            const bool whole = size == Size{scale.target.width(), scale.target.height()};
            SDL_SetTextureScaleMode(picture_.get(), whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
            return picture_.get();
        }
        if (!expanded_ || expandedSize_ != size) {
            expanded_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                              size.width, size.height));
            if (!expanded_) return picture_.get();
            SDL_SetTextureScaleMode(expanded_.get(), SDL_ScaleModeLinear);
            expandedSize_ = size;
            expandedValid_ = false;
        }
        if (!expandedValid_) {
            SDL_SetRenderTarget(renderer_, expanded_.get());
            SDL_RenderCopy(renderer_, picture_.get(), nullptr, nullptr);
            SDL_SetRenderTarget(renderer_, nullptr);
            expandedValid_ = true;
        }
        return expanded_.get();
    }

    SDL_Renderer* renderer_;
    MonitorLook look_;
    Notice& notice_;
    TexturePtr picture_, expanded_, scaled_, noticeTexture_;
    int noticeSerial_ = 0;
    Size pictureSize_, expandedSize_, scaledSize_;
    bool expandedValid_ = false;
    SharpScale scale_;                        // of the scaled texture
    std::vector<std::uint32_t> scaledPixels_;  // what it holds
};

// Without a DRM device, OpenGL would be Mesa's software rasteriser, heavy in
// time and memory.
bool gpuDevicePresent() {
#ifdef __linux__
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("renderD") || name.starts_with("card")) return true;
    }
    return false;
#else
    return true;
#endif
}

// An OpenGL on X11 reaches the GPU only through the server's DRI3 or DRI2;
// a server without them (Xvfb, Xvnc) can only give a software one. Asking
// costs nothing, where trying OpenGL would load all of Mesa.
#ifdef VANTIMOR_HAVE_X11
// The window's X connection, or null on another system.
::Display* x11Display(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    return info.info.x11.display;
}
#endif

bool x11OffersDirectRendering([[maybe_unused]] SDL_Window* window) {
#ifdef VANTIMOR_HAVE_X11
    ::Display* display = x11Display(window);
    if (!display) return true;
    int opcode = 0, event = 0, error = 0;
    return XQueryExtension(display, "DRI3", &opcode, &event, &error) ||
           XQueryExtension(display, "DRI2", &opcode, &event, &error);
#else
    return true;
#endif
}

bool softwareOpenGl() {
    using GetString = const unsigned char* (*)(unsigned);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return false;
    constexpr unsigned glRenderer = 0x1F01;
    const char* name = reinterpret_cast<const char*>(getString(glRenderer));
    if (!name) return false;
    const std::string_view n(name);
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
        if (n.find(soft) != std::string_view::npos) return true;
    return false;
}

std::string rendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    return info.name ? info.name : "?";
}

bool softwareRenderer(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    const std::string name = rendererName(renderer);
    return (info.flags & SDL_RENDERER_SOFTWARE) || name == "software" ||
           (name.starts_with("opengl") && softwareOpenGl());
}

struct RenderPath {
    SDL_Renderer* renderer = nullptr;  // none: the window surface
    std::string name;
};

RenderPath surface(const char* why) { return {nullptr, std::string("surface (") + why + ")"}; }

// The user's own choice of renderer is kept; else the GPU's, if OpenGL would
// really use one.
RenderPath chooseRenderPath(SDL_Window* window) {
    if (std::getenv("SDL_RENDER_DRIVER")) {
        if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0))
            return {renderer, "renderer " + rendererName(renderer)};
        return surface("SDL_RENDER_DRIVER gave no renderer");
    }
    if (!x11OffersDirectRendering(window)) return surface("the X server offers no direct rendering");
    if (!gpuDevicePresent()) return surface("no GPU device");
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) return surface("no accelerated renderer");
    if (softwareRenderer(renderer)) {
        SDL_DestroyRenderer(renderer);
        return surface("the accelerated renderer is a software one");
    }
    return {renderer, "renderer " + rendererName(renderer)};
}

// The monitor asked for, or (with a message) the first one when it is not there.
int chosenDisplay(const WindowOptions& options) {
    if (!options.display) return 0;
    const int count = SDL_GetNumVideoDisplays();
    if (*options.display < count) return *options.display;
    std::fprintf(stderr, "vantimor: there is no display %d (%d here, counted from 0); the window opens on display 0.\n",
                 *options.display, count);
    return 0;
}

bool onDisplay(Point point, int display) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(display, &bounds) != 0) return false;
    const SDL_Point p{point.x, point.y};
    return SDL_PointInRect(&p, &bounds) == SDL_TRUE;
}

// Where the window was left, unless a display is asked for that it is not on:
// centred there then.
std::optional<Point> firstPosition(const WindowOptions& options, int display) {
    if (!options.position || (options.display && !onDisplay(*options.position, display))) return std::nullopt;
    return options.position;
}

// The size asked for, reduced (with a message) where it does not fit the
// screen; else the default for the screen.
Size firstSize(const WindowOptions& options, int display) {
    SDL_Rect usable{};
    const bool known = SDL_GetDisplayUsableBounds(display, &usable) == 0;
    if (!options.size) return defaultWindowSize(known ? Size{usable.w, usable.h} : Size{1280, 1024});
    const Size wanted = *options.size;
    if (!known) return wanted;
    const Size size = fitWindowSize(wanted, {usable.w, usable.h});
    if (size != wanted)
        std::fprintf(stderr, "vantimor: a %dx%d window does not fit the screen (%dx%d usable, with room for "
                             "the window's frame); it opens at %dx%d.\n",
                     wanted.width, wanted.height, usable.w, usable.h, size.width, size.height);
    return size;
}

#ifdef VANTIMOR_HAVE_X11
// SDL wakes its own wait for events with a message to the window, sent on a
// second X connection; the server may take the last one only once the window
// has gone, and its BadWindow then reaches Xlib when SDL closes that
// connection. A message to a window that is gone is of no matter; any other
// error ends the process as Xlib's own handler does.
int onXError(::Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    char text[256] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "vantimor: X error: %s (request %d.%d, resource 0x%lx)\n", escaped(text).c_str(),
                 error->request_code,
                 error->minor_code, error->resourceid);
    std::exit(1);
}

// The X server is gone: Xlib ends the process once this returns, and the
// session cannot go on or be saved without its display. Its outputs' named
// temporaries go; an unnamed one goes with the process.
int onXConnectionLost(::Display* display) {
    removeTemporaries();
    std::fprintf(stderr, "vantimor: the connection to the display %s is lost; nothing more is saved\n",
                 DisplayString(display));
    std::fflush(stderr);
    std::_Exit(1);  // the encoders' threads may still run: no static destructors
}
#endif

}  // namespace

void handleXErrors() {
#ifdef VANTIMOR_HAVE_X11
    XSetErrorHandler(onXError);
    XSetIOErrorHandler(onXConnectionLost);
#endif
}

std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string& error) {
    const int display = chosenDisplay(options);
    const Size size = firstSize(options, display);
    const std::optional<Point> position = firstPosition(options, display);
    const Uint32 fullscreen = options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
    const int centred = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    SDL_Window* window = SDL_CreateWindow(title, position ? position->x : centred, position ? position->y : centred,
                                          size.width, size.height,
                                          SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                              fullscreen);
    if (!window) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(window, smallestWindow.width, smallestWindow.height);

    // A window surface (ours, or that of SDL's software renderer) goes to the
    // X server as it is rather than through a (likely software) OpenGL. A
    // default only: the user's own SDL_FRAMEBUFFER_ACCELERATION wins.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    RenderPath path = chooseRenderPath(window);
    std::unique_ptr<Window> opened(new Window(window, std::move(path.name)));
    if (path.renderer) {
        opened->presenter_ = std::make_unique<RendererPresenter>(path.renderer, options.scaling, *opened->notice_);
    } else {
        opened->presenter_ = std::make_unique<SurfacePresenter>(window, options.scaling, *opened->notice_);
    }
    SDL_ShowWindow(window);
    opened->windowed_ = {false, size, position};
    return opened;
}

Window::Window(SDL_Window* window, std::string path)
    : window_(window), notice_(std::make_unique<Notice>()), path_(std::move(path)) {
#ifdef VANTIMOR_HAVE_X11
    xDisplay_ = x11Display(window);
#endif
}

Window::~Window() {
    presenter_.reset();
    SDL_DestroyWindow(window_);
}

void Window::show(const ArgbImage& picture) { presenter_->show(picture, allOf(picture)); }
void Window::show(const ArgbImage& picture, Area changed) { presenter_->show(picture, changed); }
void Window::redraw(const ArgbImage& picture) { presenter_->redraw(picture); }
void Window::setScaling(Scaling scaling) { presenter_->setScaling(scaling); }
void Window::notify(const std::string& text, double now) { notice_->show(text, now); }
bool Window::noticeEnded(double now) { return notice_->expire(now); }

bool Window::awaitEvents(double seconds) {
    seconds = std::max(seconds, 0.0);
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return true;
#ifdef VANTIMOR_HAVE_X11
    if (xDisplay_) {
        ::Display* display = static_cast<::Display*>(xDisplay_);
        if (XEventsQueued(display, QueuedAlready) > 0) return true;  // read already, by a reply awaited
        XFlush(display);
        pollfd p{ConnectionNumber(display), POLLIN, 0};
        timespec wait{};
        wait.tv_sec = static_cast<time_t>(seconds);
        wait.tv_nsec = static_cast<long>((seconds - static_cast<double>(wait.tv_sec)) * 1e9);
        const int ready = ppoll(&p, 1, &wait, nullptr);
        return ready != 0;  // an event, a signal (SIGTERM comes as SDL_QUIT) or an error: let SDL look
    }
#endif
    // Elsewhere SDL's own wait, to the millisecond, and the rest asleep.
    const int ms = static_cast<int>(std::floor(seconds * 1000.0)) - 1;
    if (ms > 0) return SDL_WaitEventTimeout(nullptr, ms) == 1;
    timespec rest{};
    rest.tv_nsec = static_cast<long>(seconds * 1e9);
    while (nanosleep(&rest, &rest) == -1 && errno == EINTR) {
    }
    return true;
}

void Window::toggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (!full) windowed_ = place();
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

WindowPlace Window::place() const {
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        return {true, windowed_.size, windowed_.position};
    WindowPlace now;
    SDL_GetWindowSize(window_, &now.size.width, &now.size.height);
    // The frame's corner, where a window manager puts a window asked for there.
    int x = 0, y = 0, top = 0, left = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    if (SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) != 0) top = left = 0;
    now.position = Point{x - left, y - top};
    return now;
}

}  // namespace vantimor::desktop
