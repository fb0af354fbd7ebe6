#include "headless/captures.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include "files/errors.h"

namespace vantimor::headless {

namespace {

// The fast flag: no filtering and a low zlib level, so that a capture a frame
// costs little next to the drawing.
std::string writePngStream(std::FILE* file, const RgbImage& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    png.flags = PNG_IMAGE_FLAG_FAST;
    const bool ok = png_image_write_to_stdio(&png, file, 0, image.rgb.data(), 0, nullptr) != 0;
    std::string message = ok ? "" : png.message;
    png_image_free(&png);
    return ok ? "" : (message.empty() ? "cannot encode the image" : message);
}

}  // namespace

// Written under a temporary name and then renamed, so that a capture is
// either complete or not there at all.
void writePng(const std::filesystem::path& file, const RgbImage& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgb.size() != static_cast<std::size_t>(image.width) * image.height * 3)
        throw OutputError{"cannot write " + file.string() + ": no image"};
    std::filesystem::path part = file;
    part += ".part";
    errno = 0;
    std::FILE* out = std::fopen(part.c_str(), "wb");
    if (!out) throw OutputError{"cannot create " + part.string() + systemReason()};
    errno = 0;
    std::string problem = writePngStream(out, image);
    if (std::ferror(out) && problem.empty()) problem = "write error";
    if (std::fclose(out) != 0 && problem.empty()) problem = "write error";
    if (!problem.empty() && errno != 0) problem = std::strerror(errno);  // the system's reason is clearer
    std::error_code error;
    if (problem.empty()) {
        std::filesystem::rename(part, file, error);
        if (error) problem = error.message();
    }
    if (!problem.empty()) {
        std::filesystem::remove(part, error);
        throw OutputError{"cannot write " + file.string() + ": " + problem};
    }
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
    const std::filesystem::path probe = folder_ / ".vantimor-headless-probe";
    const bool writable = std::ofstream(probe).good();
    std::filesystem::remove(probe, error);
    if (!writable) throw OutputError{"cannot write into the folder " + folder_.string()};
}

void FrameWriter::capture(const Adapter& adapter) {
    renderScreen(adapter, image_);
    const std::string name = captureName(count_ + 1);
    writePng(folder_ / name, image_);
    ++count_;
    if (onCapture) onCapture(name);
}

}  // namespace vantimor::headless
