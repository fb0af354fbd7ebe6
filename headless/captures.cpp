#include "headless/captures.h"

#include <png.h>

#include <cstdio>
#include <system_error>

#include "files/atomic_file.h"
#include "files/errors.h"

namespace vantimor::headless {

namespace {

// The fast flag: no filtering and a low zlib level, so that a capture a frame
// costs little next to the drawing. Encoded into `bytes`, kept from one
// capture to the next; a message when it cannot be.
std::string encodePng(const RgbImage& image, std::vector<std::uint8_t>& bytes) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    png.flags = PNG_IMAGE_FLAG_FAST;
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
    bytes.resize(size);
    const bool ok = png_image_write_to_memory(&png, bytes.data(), &size, 0, image.rgb.data(), 0, nullptr) != 0;
    std::string message = ok ? "" : png.message;
    png_image_free(&png);
    if (!ok) return message.empty() ? "cannot encode the image" : message;
    bytes.resize(size);
    return "";
}

}  // namespace

void writePng(const std::filesystem::path& file, const RgbImage& image, std::vector<std::uint8_t>& bytes) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgb.size() != static_cast<std::size_t>(image.width) * image.height * 3)
        throw OutputError{"cannot write " + file.string() + ": no image"};
    if (const std::string problem = encodePng(image, bytes); !problem.empty())
        throw OutputError{"cannot write " + file.string() + ": " + problem};
    writeAtomically(file, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, file.string());
}

std::string captureName(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "%06d.png", number);
    return name;
}

FrameWriter::FrameWriter(std::filesystem::path folder) : folder_(std::move(folder)) {
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error || !std::filesystem::is_directory(folder_))
        throw OutputError{"cannot create the folder " + folder_.string() +
                          (error ? ": " + error.message() : "")};
    try {
        AtomicFile probe(folder_ / captureName(1), "");  // its temporary, gone at once
    } catch (const OutputError&) {
        throw OutputError{"cannot write into the folder " + folder_.string()};
    }
}

void FrameWriter::capture(const Adapter& adapter) {
    const std::string name = captureName(count_ + 1);
    const std::filesystem::path file = folder_ / name;
    if (watch_.changed(adapter)) {
        renderScreen(adapter, image_);
        writePng(file, image_, png_);
    } else {  // the same picture as the capture before
        writeAtomically(file, {reinterpret_cast<const char*>(png_.data()), png_.size()}, file.string());
    }
    ++count_;
    if (onCapture) onCapture(name);
}

}  // namespace vantimor::headless
