// Rasterises the PC's pixel fonts (TrueType outlines made of whole pixels) into
// the glyph tables of the emulated adapter, in the PC's character order.
//
//   fontgen OUTPUT.cpp FONT8x8 FONT8x14 FONT8x16 FONT9x16
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/code_page_437.h"

namespace {

using vantimor::codePage437;

struct Cell {
    int width, height;
    const char* table;  // the generated table's name
};

// In the order of the command line's fonts.
constexpr Cell cells[] = {{8, 8, "font8"}, {8, 14, "font14"}, {8, 16, "font16"}, {9, 16, "textFont"}};

// One row of a glyph: bit (width - 1) is the leftmost pixel.
using Glyph = std::vector<std::uint16_t>;

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string hex(unsigned value, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
    return buffer;
}

std::string characterName(int c) {
    return "character 0x" + hex(c, 2) + " (U+" + hex(codePage437[c], 4) + ")";
}

class Library {
public:
    Library() {
        if (FT_Init_FreeType(&library_) != 0) throw Failure("FreeType does not start");
    }
    ~Library() { FT_Done_FreeType(library_); }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    FT_Library get() const { return library_; }

private:
    FT_Library library_ = nullptr;
};

struct FaceCloser {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};

// One font, read for cells of one size.
class Font {
public:
    Font(const Library& library, const std::string& path, Cell cell)
        : path_(path), cell_(cell), face_(open(library, path)) {
        if (FT_Select_Charmap(face_.get(), FT_ENCODING_UNICODE) != 0) fail("has no Unicode character map");
        checkEveryCharacterIsThere();
        if (!FT_IS_SCALABLE(face_)) fail("has no outlines");
        choosePixelSize();
    }
    std::vector<Glyph> glyphs() {
        std::vector<Glyph> out;
        for (int c = 0; c < 256; ++c) out.push_back(glyph(c));
        return out;
    }

private:
    [[noreturn]] void fail(const std::string& what) const { throw Failure(path_ + ": " + what); }

    static std::unique_ptr<FT_FaceRec, FaceCloser> open(const Library& library, const std::string& path) {
        FT_Face face = nullptr;
        const FT_Error error = FT_New_Face(library.get(), path.c_str(), 0, &face);
        if (error == FT_Err_Cannot_Open_Resource) throw Failure(path + ": cannot open");
        if (error != 0) throw Failure(path + ": not a font that FreeType reads");
        return std::unique_ptr<FT_FaceRec, FaceCloser>(face);
    }

    FT_UInt indexOf(int c) const { return FT_Get_Char_Index(face_.get(), codePage437[c]); }

    void checkEveryCharacterIsThere() const {
        std::string missing;
        for (int c = 0; c < 256; ++c)
            if (indexOf(c) == 0) missing += "\n  no glyph for " + characterName(c);
        if (!missing.empty()) fail("lacks some of the PC's characters:" + missing);
    }

    // The size at which one pixel of the font is one pixel of the cell: the
    // font's height from descender to ascender is the cell's height.
    void choosePixelSize() {
        const int span = face_->ascender - face_->descender;
        if (span <= 0 || span % cell_.height != 0 || face_->units_per_EM % (span / cell_.height) != 0)
            fail("its height of " + std::to_string(span) + " units in " + std::to_string(face_->units_per_EM) +
                 " does not make cells of " + std::to_string(cell_.height) + " rows");
        unit_ = span / cell_.height;
        if (FT_Set_Pixel_Sizes(face_.get(), 0, face_->units_per_EM / unit_) != 0) fail("cannot be set to its pixel size");
    }

    std::string cellName() const { return std::to_string(cell_.width) + " x " + std::to_string(cell_.height); }

    // Every point on the corners of the cell's pixels, every edge straight
    // along a row or a column, nothing outside the cell: then the monochrome
    // rasteriser's pixels are exactly the font's.
    void checkMadeOfWholePixels(int c) const {
        if (FT_Load_Glyph(face_.get(), indexOf(c), FT_LOAD_NO_SCALE) != 0) fail("cannot load " + characterName(c));
        const FT_GlyphSlot slot = face_->glyph;
        const std::string what = characterName(c) + " does not fit a " + cellName() + " cell: ";
        if (slot->format != FT_GLYPH_FORMAT_OUTLINE) fail(what + "not an outline");
        if (slot->metrics.horiAdvance != cell_.width * unit_)
            fail(what + "its advance is " + std::to_string(slot->metrics.horiAdvance) + " units, not " +
                 std::to_string(cell_.width * unit_));
        const FT_Outline& outline = slot->outline;
        int first = 0;
        for (int contour = 0; contour < outline.n_contours; ++contour) {
            const int last = outline.contours[contour];
            for (int p = first; p <= last; ++p) {
                const FT_Vector at = outline.points[p];
                const FT_Vector next = outline.points[p == last ? first : p + 1];
                if (FT_CURVE_TAG(outline.tags[p]) != FT_CURVE_TAG_ON) fail(what + "a curve");
                if (at.x % unit_ != 0 || at.y % unit_ != 0) fail(what + "a point between pixels");
                if (at.x != next.x && at.y != next.y) fail(what + "a slanted edge");
                if (at.x < 0 || at.x > cell_.width * unit_ || at.y < face_->descender || at.y > face_->ascender)
                    fail(what + "a point outside the cell");
            }
            first = last + 1;
        }
    }

    Glyph glyph(int c) const {
        checkMadeOfWholePixels(c);
        if (FT_Load_Glyph(face_.get(), indexOf(c), FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO | FT_LOAD_NO_HINTING) != 0)
            fail("cannot rasterise " + characterName(c));
        const FT_GlyphSlot slot = face_->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        Glyph rows(cell_.height, 0);
        if (bitmap.rows == 0 || bitmap.width == 0) return rows;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO) fail(characterName(c) + " is not rasterised in black and white");
        const int top = static_cast<int>(face_->ascender / unit_) - slot->bitmap_top;
        const int left = slot->bitmap_left;
        if (top < 0 || left < 0 || top + static_cast<int>(bitmap.rows) > cell_.height ||
            left + static_cast<int>(bitmap.width) > cell_.width)
            fail(characterName(c) + " is rasterised outside its " + cellName() + " cell");
        for (unsigned y = 0; y < bitmap.rows; ++y) {
            const unsigned char* line = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
            for (unsigned x = 0; x < bitmap.width; ++x)
                if (line[x / 8] >> (7 - x % 8) & 1) rows[top + y] |= 1u << (cell_.width - 1 - (left + x));
        }
        return rows;
    }

    std::string path_;
    Cell cell_;
    std::unique_ptr<FT_FaceRec, FaceCloser> face_;
    int unit_ = 1;  // font units in one pixel
};

void writeTable(std::FILE* out, Cell cell, const std::vector<Glyph>& glyphs) {
    const bool wide = cell.width > 8;
    std::fprintf(out, "constexpr std::uint%d_t %s[256][%d] = {\n", wide ? 16 : 8, cell.table, cell.height);
    for (int c = 0; c < 256; ++c) {
        std::fprintf(out, "    {");
        for (int r = 0; r < cell.height; ++r) std::fprintf(out, "%s0x%s", r ? "," : "", hex(glyphs[c][r], wide ? 3 : 2).c_str());
        std::fprintf(out, "},  // %d\n", c);
    }
    std::fprintf(out, "};\n\n");
}

void writeSource(const std::string& path, const std::vector<std::string>& fonts, const std::vector<std::vector<Glyph>>& tables) {
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (!out) throw Failure(path + ": cannot write: " + std::strerror(errno));
    std::fprintf(out, "// Made by fontgen; do not edit. From:\n");
    for (std::size_t i = 0; i < fonts.size(); ++i)
        std::fprintf(out, "//   %s (%d x %d)\n", fonts[i].c_str(), cells[i].width, cells[i].height);
    std::fprintf(out, "#include \"platform/font.h\"\n\nnamespace vantimor {\n\nnamespace {\n\n");
    for (std::size_t i = 0; i < tables.size(); ++i) writeTable(out, cells[i], tables[i]);
    std::fprintf(out,
                 "}  // namespace\n\n"
                 "const std::uint8_t* glyph(int cellHeight, std::uint8_t character) {\n"
                 "    if (cellHeight == 8) return font8[character];\n"
                 "    if (cellHeight == 14) return font14[character];\n"
                 "    return font16[character];\n"
                 "}\n\n"
                 "const std::uint16_t* textGlyph(std::uint8_t character) { return textFont[character]; }\n\n"
                 "}  // namespace vantimor\n");
    const bool ok = !std::ferror(out);
    if (std::fclose(out) != 0 || !ok) {
        std::remove(path.c_str());
        throw Failure(path + ": cannot write");
    }
}

void printUsage(std::FILE* to) {
    std::fprintf(to,
                 "Usage: fontgen OUTPUT.cpp FONT8x8 FONT8x14 FONT8x16 FONT9x16\n"
                 "Rasterises four pixel fonts (TrueType or another outline format that\n"
                 "FreeType reads) at the size where one font pixel is one screen pixel,\n"
                 "into cells of 8 x 8, 8 x 14, 8 x 16 and 9 x 16, and writes OUTPUT.cpp:\n"
                 "the glyph tables of the PC's 256 characters (code page 437). Fails, naming\n"
                 "the font and the character, when a font lacks one of them or a glyph is not\n"
                 "made of whole pixels inside its cell.\n");
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            printUsage(stdout);
            return 0;
        }
    }
    constexpr int fontCount = sizeof cells / sizeof cells[0];
    if (argc != 2 + fontCount) {
        printUsage(stderr);
        return 2;
    }
    try {
        const Library library;
        const std::vector<std::string> fonts(argv + 2, argv + argc);
        std::vector<std::vector<Glyph>> tables;
        for (int i = 0; i < fontCount; ++i) tables.push_back(Font(library, fonts[i], cells[i]).glyphs());
        writeSource(argv[1], fonts, tables);
    } catch (const Failure& failure) {
        std::fprintf(stderr, "fontgen: %s\n", failure.what());
        return 1;
    }
    return 0;
}
