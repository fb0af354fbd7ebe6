// Captures: what the monitor shows, as numbered PNG files in a folder.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/adapter.h"
#include "platform/render.h"

namespace vantimor::headless {

// Writes the image as an RGB PNG, encoded in `bytes`; throws OutputError (and
// leaves no file) on failure.
void writePng(const std::filesystem::path& file, const RgbImage& image, std::vector<std::uint8_t>& bytes);

class FrameWriter {
public:
    // Creates the folder if missing and checks that a file can be made in it;
    // throws OutputError otherwise.
    explicit FrameWriter(std::filesystem::path folder);

    // Writes the next file, 000001.png first, and tells onCapture its name.
    void capture(const Adapter& adapter);
    int count() const { return count_; }

    std::function<void(const std::string& fileName)> onCapture;

private:
    std::filesystem::path folder_;
    int count_ = 0;
    ScreenWatch watch_;              // to encode a picture only when it changed
    RgbImage image_;                 // kept to spare allocations a frame
    std::vector<std::uint8_t> png_;  // the last capture's file
};

std::string captureName(int number);  // "000001.png"

}  // namespace vantimor::headless
