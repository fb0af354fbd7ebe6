#include "pictures/png.h"

#include <png.h>

#include <cerrno>
#include <unordered_map>

#include "files/atomic_file.h"
#include "files/errors.h"

namespace vantimor::pictures {

namespace {

constexpr std::size_t paletteSize = 256;

// The image's colours and each pixel's index among them, if 256 hold them all.
bool asPalette(const RgbImage& image, std::vector<std::uint8_t>& colours, std::vector<std::uint8_t>& indices) {
    std::unordered_map<std::uint32_t, std::uint8_t> index;
    indices.resize(image.rgb.size() / 3);
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const std::uint8_t* p = &image.rgb[i * 3];
        const std::uint32_t colour = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
        auto [at, added] = index.try_emplace(colour, static_cast<std::uint8_t>(index.size()));
        if (added && index.size() > paletteSize) return false;
        if (added) colours.insert(colours.end(), p, p + 3);
        indices[i] = at->second;
    }
    return true;
}

std::string encode(png_image& png, const void* pixels, const void* colours, std::vector<std::uint8_t>& bytes) {
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
    bytes.resize(size);
    const bool ok = png_image_write_to_memory(&png, bytes.data(), &size, 0, pixels, 0, colours) != 0;
    std::string message = ok ? "" : png.message;
    png_image_free(&png);
    if (!ok) return message.empty() ? "cannot encode the image" : message;
    bytes.resize(size);
    return "";
}

}  // namespace

// Fast: no filtering and a low zlib level, so that a capture a frame costs
// little next to the drawing.
std::string encodePng(const RgbImage& image, std::vector<std::uint8_t>& bytes, PngEffort effort) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgb.size() != static_cast<std::size_t>(image.width) * image.height * 3)
        return "no image";
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    if (effort == PngEffort::fast) {
        png.flags = PNG_IMAGE_FLAG_FAST;
        return encode(png, image.rgb.data(), nullptr, bytes);
    }
    std::vector<std::uint8_t> colours, indices;
    if (!asPalette(image, colours, indices)) return encode(png, image.rgb.data(), nullptr, bytes);
    png.format = PNG_FORMAT_RGB_COLORMAP;
    png.colormap_entries = static_cast<png_uint_32>(colours.size() / 3);
    return encode(png, indices.data(), colours.data(), bytes);
}

void writePng(AtomicFile& file, const RgbImage& image, std::vector<std::uint8_t>& bytes, PngEffort effort) {
    if (const std::string problem = encodePng(image, bytes, effort); !problem.empty())
        throw OutputError{"cannot write " + file.what() + ": " + problem};
    errno = 0;
    file.stream().write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file.stream()) throw OutputError{"cannot write " + file.what() + systemReason()};
}

void writePng(const std::filesystem::path& file, const RgbImage& image, std::vector<std::uint8_t>& bytes,
              PngEffort effort) {
    AtomicFile out(file, file.string());
    writePng(out, image, bytes, effort);
    out.commit();
}

}  // namespace vantimor::pictures
