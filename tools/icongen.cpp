// icongen: the application's icon, made from the demo's own picture. The demo
// runs on the emulated PC with a virtual clock to a chosen moment of the
// turning cube; a square around the cube, as the 4:3 monitor shows it, is
// sampled at each size, pixel for pixel.
//
//   icongen DIR SIZE...   writes DIR/SIZExSIZE/apps/vantimor.png
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/vantimor.h"
#include "files/errors.h"
#include "pictures/png.h"
#include "headless/key_script.h"
#include "headless/virtual_host.h"
#include "hosts/render.h"

namespace {

using namespace vantimor;

// Mode 1 (320 x 200, 4 colours), solid faces ("f" twice), zoomed all the way
// in, 2.5 s after the start.
constexpr const char* moment = "0.1 1\n0.2 f\n0.3 f\n";
constexpr int zoomSteps = 32;
constexpr double until = 2.5;
constexpr double margin = 0.08;  // of the square's side, on each side of the cube

std::vector<headless::ScriptedKey> momentKeys() {
    std::string script = moment;
    for (int i = 0; i < zoomSteps; ++i) script += "0.4 +\n";
    return headless::parseKeyScript(script);
}

ArgbImage pictureAtTheMoment() {
    std::ostringstream errors;
    headless::VirtualHost host({0, until}, momentKeys(), {}, errors);
    EmulatedPc pc(host);
    host.typeDueKeys(pc);
    if (runProgram(pc, pc, pc, runVantimor) != 0) throw std::runtime_error("the demo failed: " + errors.str());
    ArgbImage image;
    renderScreen(pc.adapter(), image);
    return image;
}

constexpr std::uint32_t black = 0xFF000000u;

Area cubeArea(const ArgbImage& image) {
    Area cube;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.pixels[static_cast<std::size_t>(y) * image.width + x] != black)
                cube = joined(cube, {x, y, x + 1, y + 1});
    if (cube.empty()) throw std::runtime_error("the picture shows no cube");
    return cube;
}

// A part of the picture that the monitor shows square, around the cube.
Area squareAround(const Area& cube, const ArgbImage& image) {
    // A pixel's width in lines, on the 4:3 monitor.
    const double pixelWidth = 4.0 / 3.0 * image.height / image.width;
    const double side = std::max(cube.width() * pixelWidth, double(cube.height())) / (1 - 2 * margin);
    const int height = std::min(image.height, static_cast<int>(side + 0.5));
    const int width = std::min(image.width, static_cast<int>(side / pixelWidth + 0.5));
    return areaAt(std::clamp(cube.left + cube.width() / 2 - width / 2, 0, image.width - width),
                  std::clamp(cube.top + cube.height() / 2 - height / 2, 0, image.height - height), width, height);
}

ArgbImage partOf(const ArgbImage& image, const Area& part) {
    ArgbImage cut{part.width(), part.height(), {}};
    cut.pixels.reserve(static_cast<std::size_t>(cut.width) * cut.height);
    for (int y = part.top; y < part.bottom; ++y) {
        const auto row = image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width;
        cut.pixels.insert(cut.pixels.end(), row + part.left, row + part.right);
    }
    return cut;
}

// Each of the icon's pixels is the picture's pixel under its centre: the PC's
// few colours stay as they are, which keeps the icon sharp and its file small
// (the web page sends its icons on a first visit).
RgbImage exactSquare(const ArgbImage& square, int size) {
    ArgbImage drawn{size, size, {}};
    drawn.pixels.reserve(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y) {
        const int from = (2 * y + 1) * square.height / (2 * size);
        for (int x = 0; x < size; ++x)
            drawn.pixels.push_back(square.pixels[static_cast<std::size_t>(from) * square.width +
                                                 (2 * x + 1) * square.width / (2 * size)]);
    }
    RgbImage image;
    toRgb(drawn, image);
    return image;
}

void writeIcons(const std::filesystem::path& folder, const std::vector<int>& sizes) {
    const ArgbImage picture = pictureAtTheMoment();
    const ArgbImage square = partOf(picture, squareAround(cubeArea(picture), picture));
    std::vector<std::uint8_t> png;
    for (const int size : sizes) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path apps = folder / name / "apps";
        std::filesystem::create_directories(apps);
        pictures::writePng(apps / "vantimor.png", exactSquare(square, size), png, pictures::PngEffort::small);
    }
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app("Makes vantimor's icon from the demo's own picture: DIR/SIZExSIZE/apps/vantimor.png "
                 "for each SIZE.",
                 "icongen");
    std::string folder;
    std::vector<int> sizes;
    app.add_option("DIR", folder, "The folder of the icon theme's sizes")->required()->type_name("");
    app.add_option("SIZE", sizes, "Icon sizes in pixels, 16 to 1024")
        ->required()
        ->check(CLI::Range(16, 1024))
        ->type_name("");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);
        std::cerr << "icongen: " << e.what() << "\nRun with --help for more information.\n";
        return 2;
    }
    try {
        writeIcons(folder, sizes);
    } catch (const OutputError& e) {
        std::cerr << "icongen: " << e.message << '\n';
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "icongen: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
