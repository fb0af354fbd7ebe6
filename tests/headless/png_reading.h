// Just enough of a PNG reader for the tests: the size from the header, and the
// pixels through libpng's simplified reader.
#pragma once

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "temporary_folder.h"

namespace vantimor::headless::testing {

// ok stays false until the last read succeeds, even when width and height already hold the size
// from the header. rgb holds three bytes a pixel, rows without padding.
struct PngPicture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    bool ok = false;
};

inline PngPicture readPng(const std::filesystem::path& file) {
    PngPicture picture;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, file.c_str())) return picture;
    // The format must be set before PNG_IMAGE_SIZE, which counts the bytes from it: three a pixel,
    // so 192000 for 320 x 200.
    png.format = PNG_FORMAT_RGB;
    picture.width = static_cast<int>(png.width);
    picture.height = static_cast<int>(png.height);
    picture.rgb.resize(PNG_IMAGE_SIZE(png));
    picture.ok = png_image_finish_read(&png, nullptr, picture.rgb.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return picture;
}

inline std::uint32_t pixelAt(const PngPicture& p, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * p.width + x) * 3;
    return static_cast<std::uint32_t>(p.rgb[i] << 16 | p.rgb[i + 1] << 8 | p.rgb[i + 2]);
}

inline std::string captureFileName(int number) {
    // Pads to six digits: 1 gives 000001.png. The minimum keeps the unsigned subtraction from
    // wrapping on longer numbers, which get no zeros.
    std::string digits = std::to_string(number);
    return std::string(6 - std::min<std::size_t>(6, digits.size()), '0') + digits + ".png";
}

using vantimor::testing::TemporaryFolder;

}  // namespace vantimor::headless::testing
