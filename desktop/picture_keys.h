// The window's own keys for pictures: a screenshot (the mode's picture at its
// own resolution and, beside it, the 4:3 monitor at a fixed size in the look
// in force) and a recording of the window's pictures, with their real
// durations, into an animation or video in the look in force. What was saved,
// or why not, goes to the window's title, its notice and standard error; a
// failure never stops the demo.
#pragma once

#include <SDL2/SDL_video.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "files/atomic_file.h"
#include "monitor/look.h"
#include "pictures/animation_file.h"
#include "pictures/changes.h"
#include "pictures/monitor_picture.h"
#include "platform/adapter.h"
#include "hosts/render.h"

namespace vantimor::desktop {

class PictureKeys {
public:
    // A recording is made at this height (640 x 480), whatever the window's size.
    static constexpr int recordingHeight = 480;

    // Shows a notice over the monitor.
    using Notify = std::function<void(const std::string& text)>;

    PictureKeys(SDL_Window* window, Scaling scaling, int screenshotHeight, std::filesystem::path folder,
                pictures::AnimationFormat format, Notify notify);
    ~PictureKeys();  // a recording still running is saved
    PictureKeys(const PictureKeys&) = delete;
    PictureKeys& operator=(const PictureKeys&) = delete;

    // `shown`: the picture the window shows, at the mode's resolution.
    void screenshot(const ArgbImage& shown);
    void toggleRecording(const Adapter& adapter);
    // The window's look is now `scaling`: the pictures from now on are made in it.
    void setScaling(Scaling scaling);
    // The window showed a new picture.
    void shown(const Adapter& adapter) {
        if (recording_) record(adapter);
    }
    bool recording() const { return recording_.has_value(); }
    // Says what the window does now, for a moment, on its title (and in its
    // notice) and on standard error.
    void announce(const std::string& title, const std::string& line) { tell(title, line); }
    // Puts the window's title back once a message has been read.
    void tick();

private:
    struct Recording {
        OutputName file;  // a free name, taken when the recording is saved
        std::unique_ptr<pictures::FrameSink> sink;
        pictures::ChangedPictures changes;
        double start;
    };

    static double now();  // seconds of the steady clock
    void record(const Adapter& adapter);
    void stopRecording();
    // The notice says what the title says, unless it is given.
    void tell(const std::string& title, const std::string& line, const std::string& notice = "");

    SDL_Window* window_;
    Size screenshotSize_;
    std::filesystem::path folder_;
    pictures::AnimationFormat format_;
    Notify notify_;
    std::optional<Recording> recording_;
    MonitorLook look_;  // the look in force, as the window draws
    ArgbImage monitor_;
    RgbImage rgb_;
    std::vector<std::uint8_t> png_;
    std::optional<double> titleUntil_;
};

}  // namespace vantimor::desktop
