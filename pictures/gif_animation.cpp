// Animated GIF through giflib, written frame by frame as the frames come: each
// frame only the rectangle that changed, in a colour table of its own (the
// picture's own colours, or 256 chosen by giflib's quantizer when the smoothing
// made more).
#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "files/atomic_file.h"
#include "files/errors.h"
#include "pictures/animation_file.h"

namespace vantimor::pictures {

namespace {

constexpr int tableSize = 256;
constexpr long longestDelay = 65535;  // hundredths: what the format holds

// A frame's pixels as indices into its colour table.
struct IndexedFrame {
    std::vector<GifColorType> colours;
    std::vector<GifByteType> indices;
};

// Where two pictures of one size differ; the first pixel when they do not.
Rect changedRect(const ArgbImage& now, const ArgbImage& before) {
    if (before.pixels.size() != now.pixels.size()) return {0, 0, now.width, now.height};
    int top = now.height, bottom = -1, left = now.width, right = -1;
    for (int y = 0; y < now.height; ++y) {
        const std::uint32_t* a = now.pixels.data() + static_cast<std::size_t>(y) * now.width;
        const std::uint32_t* b = before.pixels.data() + static_cast<std::size_t>(y) * now.width;
        if (std::equal(a, a + now.width, b)) continue;
        top = std::min(top, y);
        bottom = y;
        int x = 0;
        while (a[x] == b[x]) ++x;
        left = std::min(left, x);
        x = now.width - 1;
        while (a[x] == b[x]) --x;
        right = std::max(right, x);
    }
    if (bottom < 0) return {0, 0, 1, 1};
    return {left, top, right - left + 1, bottom - top + 1};
}

GifColorType gifColour(std::uint32_t p) {
    return {static_cast<GifByteType>(p >> 16), static_cast<GifByteType>(p >> 8), static_cast<GifByteType>(p)};
}

// The rectangle's own colours when they are few enough; false when not. The
// pictures have a few colours in long runs: the last one, then a search of
// the few seen, finds each.
bool exactColours(const ArgbImage& picture, Rect r, IndexedFrame& frame) {
    std::uint32_t seen[tableSize];
    int count = 0;
    frame.colours.clear();
    frame.indices.resize(static_cast<std::size_t>(r.width) * r.height);
    std::uint32_t last = 0;
    GifByteType lastIndex = 0;
    GifByteType* out = frame.indices.data();
    for (int y = r.y; y < r.y + r.height; ++y) {
        const std::uint32_t* row = picture.pixels.data() + static_cast<std::size_t>(y) * picture.width + r.x;
        for (int x = 0; x < r.width; ++x) {
            const std::uint32_t p = row[x] & 0xFFFFFFu;
            if (p != last || count == 0) {
                int i = 0;
                while (i < count && seen[i] != p) ++i;
                if (i == count) {
                    if (count == tableSize) return false;
                    seen[count++] = p;
                    frame.colours.push_back(gifColour(p));
                }
                last = p;
                lastIndex = static_cast<GifByteType>(i);
            }
            *out++ = lastIndex;
        }
    }
    return true;
}

// 256 colours for the rectangle, from giflib's quantizer.
bool quantizedColours(const ArgbImage& picture, Rect r, IndexedFrame& frame) {
    const std::size_t count = static_cast<std::size_t>(r.width) * r.height;
    std::vector<GifByteType> red(count), green(count), blue(count);
    std::size_t i = 0;
    for (int y = r.y; y < r.y + r.height; ++y) {
        const std::uint32_t* row = picture.pixels.data() + static_cast<std::size_t>(y) * picture.width + r.x;
        for (int x = 0; x < r.width; ++x, ++i) {
            const GifColorType c = gifColour(row[x]);
            red[i] = c.Red;
            green[i] = c.Green;
            blue[i] = c.Blue;
        }
    }
    int size = tableSize;
    frame.colours.assign(tableSize, GifColorType{});
    frame.indices.resize(count);
    return GifQuantizeBuffer(static_cast<unsigned>(r.width), static_cast<unsigned>(r.height), &size, red.data(),
                             green.data(), blue.data(), frame.indices.data(), frame.colours.data()) == GIF_OK;
}

class GifAnimation final : public FrameSink {
public:
    GifAnimation(const std::filesystem::path& file, Size size)
        : file_(file, "the animation " + file.string()), size_(size) {
        int error = 0;
        gif_ = EGifOpen(this, &GifAnimation::write, &error);
        if (!gif_) fail(GifErrorString(error));
        EGifSetGifVersion(gif_, true);
        check(EGifPutScreenDesc(gif_, size.width, size.height, 8, 0, nullptr));
        putLoopForever();
    }
    ~GifAnimation() override {
        if (gif_) EGifCloseFile(gif_, nullptr);
    }

    int stepsPerSecond() const override { return 100; }

    // A picture shown longer than a delay holds goes on in frames of one
    // unchanged pixel, so that the time stays whole.
    void addFrame(const ArgbImage& picture, long start, long end) override {
        if (picture.width != size_.width || picture.height != size_.height) fail("a picture of another size");
        long left = std::max(1L, end - start);
        do {
            const long delay = std::min(left, longestDelay);
            putDelay(static_cast<int>(delay));
            putChange(picture);
            left -= delay;
        } while (left > 0);
        ++frames_;
    }

    void finish() override {
        if (frames_ == 0) fail("no pictures");
        int error = 0;
        const int closed = EGifCloseFile(gif_, &error);
        gif_ = nullptr;
        if (closed != GIF_OK) fail(GifErrorString(error));
        file_.commit();
    }

private:
    static int write(GifFileType* gif, const GifByteType* bytes, int count) {
        auto* self = static_cast<GifAnimation*>(gif->UserData);
        errno = 0;
        self->file_.stream().write(reinterpret_cast<const char*>(bytes), count);
        if (self->file_.stream()) return count;
        if (self->reason_.empty()) self->reason_ = systemReason();
        return 0;
    }

    [[noreturn]] void fail(const std::string& why) const {
        throw OutputError{"cannot write " + file_.what() + (reason_.empty() ? ": " + why : reason_)};
    }
    void check(int result) const {
        if (result != GIF_OK) fail(GifErrorString(gif_->Error));
    }

    void putLoopForever() {
        static const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        static const GifByteType loop[] = {1, 0, 0};  // repeat, for ever
        check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE));
        check(EGifPutExtensionBlock(gif_, sizeof application, application));
        check(EGifPutExtensionBlock(gif_, sizeof loop, loop));
        check(EGifPutExtensionTrailer(gif_));
    }

    void putDelay(int delay) {
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSE_DO_NOT;  // the next frame draws over this one
        control.UserInputFlag = false;
        control.DelayTime = delay;
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        const std::size_t length = EGifGCBToExtension(&control, extension);
        check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension));
    }

    void putChange(const ArgbImage& picture) {
        const Rect r = changedRect(picture, previous_);
        if (!exactColours(picture, r, frame_) && !quantizedColours(picture, r, frame_)) fail("cannot choose colours");
        putImage(r);
        previous_ = picture;
    }

    void putImage(Rect r) {
        const int bits = std::max(1, GifBitSize(static_cast<int>(frame_.colours.size())));
        ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
        if (!map) fail("out of memory");
        std::copy(frame_.colours.begin(), frame_.colours.end(), map->Colors);
        const int described = EGifPutImageDesc(gif_, r.x, r.y, r.width, r.height, false, map);
        GifFreeMapObject(map);
        check(described);
        for (int y = 0; y < r.height; ++y)
            check(EGifPutLine(gif_, frame_.indices.data() + static_cast<std::size_t>(y) * r.width, r.width));
    }

    AtomicFile file_;
    Size size_;
    GifFileType* gif_ = nullptr;
    std::string reason_;  // why the file could not be written, when the system said
    ArgbImage previous_;
    IndexedFrame frame_;
    int frames_ = 0;
};

}  // namespace

std::unique_ptr<FrameSink> openGifAnimation(const std::filesystem::path& file, Size size) {
    return std::make_unique<GifAnimation>(file, size);
}

}  // namespace vantimor::pictures
