// Lossless animated WebP through libwebp's animation encoder, which keeps the
// encoded frames until the file is assembled at the end.
#include <webp/encode.h>
#include <webp/mux.h>

#include <cerrno>
#include <cmath>
#include <string>

#include "files/atomic_file.h"
#include "files/errors.h"
#include "pictures/animation_file.h"

namespace vantimor::pictures {

namespace {

// Lossless at the encoder's quickest effort: the pictures have few colours and
// large plain areas, which cost little at any effort.
constexpr int encoderMethod = 0;
constexpr float encoderEffort = 0;

int milliseconds(double seconds) { return static_cast<int>(std::llround(seconds * 1000)); }

class WebpAnimation final : public FrameSink {
public:
    WebpAnimation(const std::filesystem::path& file, Size size)
        : file_(file, "the animation " + file.string()), size_(size) {
        WebPAnimEncoderOptions options;
        if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&config_))
            fail("the WebP library does not match its headers");
        options.anim_params.loop_count = 0;  // for ever
        options.allow_mixed = 0;
        options.minimize_size = 0;
        config_.lossless = 1;
        config_.method = encoderMethod;
        config_.quality = encoderEffort;
        if (!WebPValidateConfig(&config_)) fail("a bad encoder setting");
        encoder_ = WebPAnimEncoderNew(size.width, size.height, &options);
        if (!encoder_) fail("the WebP encoder cannot start");
    }
    ~WebpAnimation() override {
        if (encoder_) WebPAnimEncoderDelete(encoder_);
    }

    void addFrame(const ArgbImage& picture, double start, double end) override {
        if (picture.width != size_.width || picture.height != size_.height) fail("a picture of another size");
        WebPPicture frame;
        if (!WebPPictureInit(&frame)) fail("the WebP library does not match its headers");
        frame.use_argb = 1;
        frame.width = picture.width;
        frame.height = picture.height;
        // Read only: the encoder copies the pixels into its own canvas.
        frame.argb = const_cast<std::uint32_t*>(picture.pixels.data());
        frame.argb_stride = picture.width;
        last_ = std::max(milliseconds(start), last_);
        if (!WebPAnimEncoderAdd(encoder_, &frame, last_, &config_)) fail(WebPAnimEncoderGetError(encoder_));
        end_ = milliseconds(end);
        ++frames_;
    }

    void finish() override {
        if (frames_ == 0) fail("no pictures");
        if (!WebPAnimEncoderAdd(encoder_, nullptr, std::max(end_, last_ + 1), nullptr))
            fail(WebPAnimEncoderGetError(encoder_));
        WebPData data;
        WebPDataInit(&data);
        if (!WebPAnimEncoderAssemble(encoder_, &data)) fail(WebPAnimEncoderGetError(encoder_));
        errno = 0;
        file_.stream().write(reinterpret_cast<const char*>(data.bytes), static_cast<std::streamsize>(data.size));
        WebPDataClear(&data);
        if (!file_.stream()) throw OutputError{"cannot write " + file_.what() + systemReason()};
        file_.commit();
    }

private:
    [[noreturn]] void fail(const std::string& why) const {
        throw OutputError{"cannot write " + file_.what() + ": " + why};
    }

    AtomicFile file_;
    Size size_;
    WebPConfig config_;
    WebPAnimEncoder* encoder_ = nullptr;
    int last_ = 0, end_ = 0;  // milliseconds
    int frames_ = 0;
};

}  // namespace

std::unique_ptr<FrameSink> openWebpAnimation(const std::filesystem::path& file, Size size) {
    return std::make_unique<WebpAnimation>(file, size);
}

}  // namespace vantimor::pictures
