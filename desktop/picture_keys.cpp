#include "desktop/picture_keys.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "desktop/frame_queue.h"
#include "desktop/picture_files.h"
#include "files/errors.h"
#include "pictures/animation_file.h"
#include "pictures/png.h"

namespace vantimor::desktop {

namespace {

constexpr const char* plainTitle = "vantimor";
constexpr double titleSeconds = 4;  // how long the title tells what was saved

}  // namespace

PictureKeys::PictureKeys(SDL_Window* window, Scaling scaling, int screenshotHeight, std::filesystem::path folder,
                         pictures::AnimationFormat format, Notify notify)
    : window_(window), screenshotSize_(pictures::monitorSize(screenshotHeight)), folder_(std::move(folder)),
      format_(format), notify_(std::move(notify)), look_(scaling) {}

void PictureKeys::setScaling(Scaling scaling) {
    look_.setScaling(scaling);
    if (recording_) recording_->changes.setScaling(scaling);
}

PictureKeys::~PictureKeys() {
    if (recording_) stopRecording();
}

double PictureKeys::now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void PictureKeys::tell(const std::string& title, const std::string& line, const std::string& notice) {
    SDL_SetWindowTitle(window_, (std::string(plainTitle) + " \u2014 " + escaped(title)).c_str());
    notify_(escaped(notice.empty() ? title : notice));
    std::fprintf(stderr, "vantimor: %s\n", escaped(line).c_str());
    std::fflush(stderr);
    titleUntil_ = recording_ ? std::optional<double>() : now() + titleSeconds;
}

void PictureKeys::tick() {
    if (!titleUntil_ || now() < *titleUntil_) return;
    titleUntil_.reset();
    SDL_SetWindowTitle(window_, plainTitle);
}

void PictureKeys::screenshot(const ArgbImage& shown) {
    if (shown.width <= 0 || shown.height <= 0) return;
    std::filesystem::path raw, monitor;
    try {
        makePicturesFolder(folder_);
        const std::string stem = pictureStem(std::time(nullptr));
        const OutputName rawName = OutputName::firstFree(folder_, stem, ".png");
        const OutputName monitorName = OutputName::firstFree(folder_, stem, "-monitor.png");
        AtomicFile rawFile(rawName, rawName.string());
        AtomicFile monitorFile(monitorName, monitorName.string());
        toRgb(shown, rgb_);
        pictures::writePng(rawFile, rgb_, png_);
        monitor_.width = screenshotSize_.width;
        monitor_.height = screenshotSize_.height;
        look_.drawMonitor(viewOf(shown), screenshotSize_, monitor_.pixels);
        toRgb(monitor_, rgb_);
        pictures::writePng(monitorFile, rgb_, png_);
        AtomicFile::commitTogether({&rawFile, &monitorFile});
        raw = rawFile.name().taken();
        monitor = monitorFile.name().taken();
    } catch (const OutputError& e) {
        const std::string why = "no screenshot saved: " + e.message;
        tell("no screenshot saved", why, why);
        return;
    }
    tell("saved " + raw.filename().string(), "saved the screenshot " + raw.string() + " and " + monitor.string(),
         "saved " + raw.filename().string() + " and " + monitor.filename().string());
}

void PictureKeys::toggleRecording(const Adapter& adapter) {
    if (recording_) return stopRecording();
    try {
        makePicturesFolder(folder_);
        const OutputName file = OutputName::firstFree(folder_, pictureStem(std::time(nullptr)),
                                                      pictures::animationExtension(format_));
        std::unique_ptr<pictures::FrameSink> sink = std::make_unique<FrameQueue>(
            pictures::openAnimation(file, format_, pictures::monitorSize(recordingHeight)));
        pictures::FrameSink& to = *sink;
        recording_.emplace(
            Recording{file, std::move(sink), pictures::ChangedPictures(recordingHeight, to, look_.scaling()), now()});
        recording_->changes.offer(adapter, 0);
    } catch (const OutputError& e) {
        recording_.reset();
        const std::string why = "cannot record: " + e.message;
        tell("not recording", why, why);
        return;
    }
    tell("recording (F10 stops)", "recording (F10 saves it in " + folder_.string() + ")");
}

// The recording's frames are written as they come: a failure ends it.
void PictureKeys::record(const Adapter& adapter) {
    try {
        recording_->changes.offer(adapter, now() - recording_->start);
    } catch (const OutputError& e) {
        recording_.reset();  // its unnamed file goes with it
        const std::string why = "the recording is not saved: " + e.message;
        tell("recording not saved", why, why);
    }
}

void PictureKeys::stopRecording() {
    Recording& r = *recording_;
    const OutputName file = r.file;
    const int frames = r.changes.frames();
    const double length = now() - r.start;
    std::string problem;
    try {
        r.changes.finish(length);
    } catch (const OutputError& e) {
        problem = e.message;
    }
    recording_.reset();
    if (!problem.empty()) {
        const std::string why = "the recording is not saved: " + problem;
        return tell("recording not saved", why, why);
    }
    const std::filesystem::path saved = file.taken();
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, " (%.1f s)", length);
    tell("saved " + saved.filename().string(),
         "saved the recording " + saved.string() + " (" + std::to_string(frames) + " pictures)",
         "saved " + saved.filename().string() + seconds);
}

}  // namespace vantimor::desktop
