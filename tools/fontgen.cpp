// Turns three gzipped PSF console fonts (8, 14 and 16 rows) into the glyph
// tables of the emulated adapter, in the PC's character order (code page 437).
//
//   fontgen OUTPUT.cpp FONT8.psf.gz FONT14.psf.gz FONT16.psf.gz
#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The Unicode code point of each character of code page 437, the symbols of
// the control codes included. 0 stands for the blank glyph of character 0.
constexpr std::array<char32_t, 256> codePage437 = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

constexpr int fontHeights[3] = {8, 14, 16};

struct Font {
    int height = 0;
    int bytesPerRow = 1;
    std::vector<std::vector<std::uint8_t>> glyphs;  // each height * bytesPerRow bytes
    std::map<char32_t, int> glyphOf;                // Unicode code point -> glyph
};

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::vector<std::uint8_t> readGzipFile(const std::string& path) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) throw Failure(path + ": cannot open: " + std::strerror(errno));
    std::vector<std::uint8_t> data;
    std::uint8_t buffer[16384];
    for (;;) {
        const int n = gzread(file, buffer, sizeof buffer);
        if (n < 0) {
            int code = 0;
            const std::string why = gzerror(file, &code);
            gzclose(file);
            throw Failure(path + ": cannot read: " + why);
        }
        if (n == 0) break;
        data.insert(data.end(), buffer, buffer + n);
        if (data.size() > (64u << 20)) {
            gzclose(file);
            throw Failure(path + ": too large for a console font");
        }
    }
    gzclose(file);
    return data;
}

class Reader {
public:
    Reader(const std::vector<std::uint8_t>& data, std::string path) : data_(data), path_(std::move(path)) {}

    std::size_t position() const { return pos_; }
    bool atEnd() const { return pos_ >= data_.size(); }
    void seek(std::size_t pos) {
        if (pos > data_.size()) fail("truncated file");
        pos_ = pos;
    }
    std::uint8_t byte() {
        if (pos_ >= data_.size()) fail("truncated file");
        return data_[pos_++];
    }
    std::uint32_t u16() {
        const std::uint32_t lo = byte();
        return lo | (std::uint32_t{byte()} << 8);
    }
    std::uint32_t u32() {
        const std::uint32_t lo = u16();
        return lo | (u16() << 16);
    }
    std::vector<std::uint8_t> bytes(std::size_t n) {
        if (n > data_.size() - pos_) fail("truncated file");
        std::vector<std::uint8_t> out(data_.begin() + pos_, data_.begin() + pos_ + n);
        pos_ += n;
        return out;
    }
    [[noreturn]] void fail(const std::string& what) const { throw Failure(path_ + ": " + what); }

private:
    const std::vector<std::uint8_t>& data_;
    std::string path_;
    std::size_t pos_ = 0;
};

void readGlyphs(Reader& in, Font& font, std::size_t count) {
    const std::size_t size = static_cast<std::size_t>(font.height) * font.bytesPerRow;
    for (std::size_t i = 0; i < count; ++i) font.glyphs.push_back(in.bytes(size));
}

// PSF1 table: per glyph, 16-bit code points; 0xFFFE starts a sequence of
// combining characters (ignored), 0xFFFF ends the glyph's entry.
void readPsf1Unicode(Reader& in, Font& font) {
    for (int g = 0; g < static_cast<int>(font.glyphs.size()); ++g) {
        bool inSequence = false;
        for (;;) {
            const std::uint32_t c = in.u16();
            if (c == 0xFFFF) break;
            if (c == 0xFFFE) inSequence = true;
            else if (!inSequence) font.glyphOf.emplace(c, g);
        }
    }
}

std::optional<char32_t> readUtf8(Reader& in, std::uint8_t first) {
    int extra = 0;
    char32_t c = 0;
    if (first < 0x80) return first;
    if ((first & 0xE0) == 0xC0) { extra = 1; c = first & 0x1F; }
    else if ((first & 0xF0) == 0xE0) { extra = 2; c = first & 0x0F; }
    else if ((first & 0xF8) == 0xF0) { extra = 3; c = first & 0x07; }
    else in.fail("bad UTF-8 in the Unicode table");
    for (int i = 0; i < extra; ++i) {
        const std::uint8_t b = in.byte();
        if ((b & 0xC0) != 0x80) in.fail("bad UTF-8 in the Unicode table");
        c = (c << 6) | (b & 0x3F);
    }
    return c;
}

// PSF2 table: per glyph, UTF-8 characters; 0xFE starts a sequence
// (ignored), 0xFF ends the glyph's entry.
void readPsf2Unicode(Reader& in, Font& font) {
    for (int g = 0; g < static_cast<int>(font.glyphs.size()); ++g) {
        bool inSequence = false;
        for (;;) {
            const std::uint8_t b = in.byte();
            if (b == 0xFF) break;
            if (b == 0xFE) { inSequence = true; continue; }
            const std::optional<char32_t> c = readUtf8(in, b);
            if (!inSequence && c) font.glyphOf.emplace(*c, g);
        }
    }
}

void readPsf1(Reader& in, Font& font) {
    const std::uint8_t mode = in.byte();
    font.height = in.byte();
    font.bytesPerRow = 1;
    readGlyphs(in, font, (mode & 0x01) ? 512 : 256);
    if (mode & 0x06) readPsf1Unicode(in, font);
}

void readPsf2(Reader& in, Font& font) {
    const std::uint32_t version = in.u32();
    const std::uint32_t headerSize = in.u32();
    const std::uint32_t flags = in.u32();
    const std::uint32_t count = in.u32();
    const std::uint32_t glyphSize = in.u32();
    const std::uint32_t height = in.u32();
    const std::uint32_t width = in.u32();
    if (version != 0) in.fail("unknown PSF2 version " + std::to_string(version));
    if (width == 0 || width > 8) in.fail("glyphs are " + std::to_string(width) + " pixels wide, not 8");
    if (height == 0 || height > 64) in.fail("bad glyph height " + std::to_string(height));
    if (glyphSize != height) in.fail("glyph size does not match its height");
    if (count == 0 || count > 65536) in.fail("bad glyph count " + std::to_string(count));
    font.height = static_cast<int>(height);
    font.bytesPerRow = 1;
    in.seek(headerSize);
    readGlyphs(in, font, count);
    if (flags & 0x01) readPsf2Unicode(in, font);
}

Font readFont(const std::string& path) {
    const std::vector<std::uint8_t> data = readGzipFile(path);
    Reader in(data, path);
    Font font;
    if (data.size() >= 2 && data[0] == 0x36 && data[1] == 0x04) {
        in.seek(2);
        readPsf1(in, font);
    } else if (data.size() >= 4 && data[0] == 0x72 && data[1] == 0xB5 && data[2] == 0x4A && data[3] == 0x86) {
        in.seek(4);
        readPsf2(in, font);
    } else {
        in.fail("not a PSF font");
    }
    if (font.glyphOf.empty()) {
        // No table: the glyphs are taken to be in the PC's own order.
        for (int c = 0; c < 256 && c < static_cast<int>(font.glyphs.size()); ++c)
            font.glyphOf.emplace(codePage437[c], c);
    }
    return font;
}

std::optional<int> findGlyph(const Font& font, char32_t c) {
    const auto it = font.glyphOf.find(c);
    if (it == font.glyphOf.end()) return std::nullopt;
    return it->second;
}

// The 256 glyphs in the PC's order; a character the font lacks gets its
// replacement glyph, or '?', and is counted in `missing`.
std::vector<std::vector<std::uint8_t>> pcGlyphs(const Font& font, int& missing) {
    const std::vector<std::uint8_t> blank(font.height, 0);
    std::optional<int> fallback = findGlyph(font, 0xFFFD);
    if (!fallback) fallback = findGlyph(font, '?');
    std::vector<std::vector<std::uint8_t>> out;
    missing = 0;
    for (int c = 0; c < 256; ++c) {
        std::optional<int> g = c == 0 ? std::nullopt : findGlyph(font, codePage437[c]);
        if (g) out.push_back(font.glyphs[*g]);
        else if (c == 0 || c == 32 || !fallback) out.push_back(blank);
        else out.push_back(font.glyphs[*fallback]);
        if (!g && c != 0) ++missing;
    }
    return out;
}

void writeTable(std::FILE* out, int height, const std::vector<std::vector<std::uint8_t>>& glyphs) {
    std::fprintf(out, "constexpr std::uint8_t font%d[256][%d] = {\n", height, height);
    for (int c = 0; c < 256; ++c) {
        std::fprintf(out, "    {");
        for (int r = 0; r < height; ++r) std::fprintf(out, "%s0x%02X", r ? "," : "", glyphs[c][r]);
        std::fprintf(out, "},  // %d\n", c);
    }
    std::fprintf(out, "};\n\n");
}

void writeSource(const std::string& path, const std::vector<std::vector<std::vector<std::uint8_t>>>& tables) {
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (!out) throw Failure(path + ": cannot write: " + std::strerror(errno));
    std::fprintf(out,
                 "// Made by fontgen from the system's console fonts; do not edit.\n"
                 "#include \"platform/font.h\"\n\n"
                 "namespace vantimor {\n\nnamespace {\n\n");
    for (int i = 0; i < 3; ++i) writeTable(out, fontHeights[i], tables[i]);
    std::fprintf(out,
                 "}  // namespace\n\n"
                 "const std::uint8_t* glyph(int cellHeight, std::uint8_t character) {\n"
                 "    if (cellHeight == 8) return font8[character];\n"
                 "    if (cellHeight == 14) return font14[character];\n"
                 "    return font16[character];\n"
                 "}\n\n"
                 "}  // namespace vantimor\n");
    const bool ok = !std::ferror(out);
    if (std::fclose(out) != 0 || !ok) throw Failure(path + ": cannot write");
}

void printUsage(std::FILE* to) {
    std::fprintf(to,
                 "Usage: fontgen OUTPUT.cpp FONT8.psf.gz FONT14.psf.gz FONT16.psf.gz\n"
                 "Reads three gzipped PSF1 or PSF2 console fonts of 8, 14 and 16 rows\n"
                 "(8 pixels wide) and writes OUTPUT.cpp, the glyph tables of the PC's\n"
                 "256 characters (code page 437) found through each font's Unicode table.\n"
                 "A character a font lacks gets the font's U+FFFD or '?' glyph.\n");
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            printUsage(stdout);
            return 0;
        }
    }
    if (argc != 5) {
        printUsage(stderr);
        return 2;
    }
    try {
        std::vector<std::vector<std::vector<std::uint8_t>>> tables;
        for (int i = 0; i < 3; ++i) {
            const std::string path = argv[2 + i];
            const Font font = readFont(path);
            if (font.height != fontHeights[i])
                throw Failure(path + ": glyphs are " + std::to_string(font.height) + " rows high, expected " +
                              std::to_string(fontHeights[i]));
            int missing = 0;
            tables.push_back(pcGlyphs(font, missing));
            if (missing > 0)
                std::fprintf(stderr, "fontgen: %s: %d of the PC's characters missing, shown as a replacement\n",
                             path.c_str(), missing);
        }
        writeSource(argv[1], tables);
    } catch (const Failure& failure) {
        std::fprintf(stderr, "fontgen: %s\n", failure.what());
        return 1;
    }
    return 0;
}
