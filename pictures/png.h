// PNG files of the monitor's pictures: the runner's captures, the window's
// screenshots, the icon.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "files/atomic_file.h"
#include "hosts/render.h"

namespace vantimor::pictures {

// How much work an encoding is worth: `fast` for a capture a frame, `small`
// for a file that is sent over and over (a palette where 256 colours do).
enum class PngEffort { fast, small };

// The image as a PNG in `bytes` (kept by the caller, to spare allocations);
// "" or the reason it cannot be encoded.
std::string encodePng(const RgbImage& image, std::vector<std::uint8_t>& bytes, PngEffort effort = PngEffort::fast);

// Writes the image as a PNG, encoded in `bytes`; throws OutputError (and
// leaves no file) on failure.
void writePng(const std::filesystem::path& file, const RgbImage& image, std::vector<std::uint8_t>& bytes,
              PngEffort effort = PngEffort::fast);

// The same into a file still to be committed, which the caller commits.
void writePng(AtomicFile& file, const RgbImage& image, std::vector<std::uint8_t>& bytes,
              PngEffort effort = PngEffort::fast);

}  // namespace vantimor::pictures
