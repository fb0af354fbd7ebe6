// A PC pixel font read the slow, plain way, to check the glyph tables against:
// a pixel of a cell is inked when its centre lies inside the glyph's outline
// (non-zero winding), in the font's own units. Neither fontgen's code nor
// FreeType's rasteriser is involved; FreeType only reads the file.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/code_page_437.h"

namespace vantimor::testing {

class PixelFont {
public:
    // A font of fonts-pc, rasterised into cells of width x height.
    PixelFont(const std::string& file, int width, int height) : width_(width), height_(height) {
        const std::string path = std::string(VANTIMOR_FONT_DIR) + "/" + file;
        if (FT_Init_FreeType(&library_) != 0) throw std::runtime_error("FreeType does not start");
        if (FT_New_Face(library_, path.c_str(), 0, &face_) != 0) {
            FT_Done_FreeType(library_);
            throw std::runtime_error("cannot read " + path);
        }
        FT_Select_Charmap(face_, FT_ENCODING_UNICODE);
        unit_ = (face_->ascender - face_->descender) / height;
    }
    ~PixelFont() {
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    PixelFont(const PixelFont&) = delete;
    PixelFont& operator=(const PixelFont&) = delete;

    // The PC character's rows, bit (width - 1) leftmost; empty when the font
    // lacks the character.
    std::vector<std::uint16_t> glyph(std::uint8_t character) const {
        const FT_UInt index = FT_Get_Char_Index(face_, codePage437[character]);
        if (index == 0 || FT_Load_Glyph(face_, index, FT_LOAD_NO_SCALE) != 0) return {};
        std::vector<std::uint16_t> rows(height_, 0);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if (inside(face_->glyph->outline, (x + 0.5) * unit_, face_->ascender - (y + 0.5) * unit_))
                    rows[y] |= static_cast<std::uint16_t>(1u << (width_ - 1 - x));
        return rows;
    }

private:
    // Non-zero winding of a ray to the right, over straight edges between the points.
    static bool inside(const FT_Outline& outline, double px, double py) {
        int winding = 0, first = 0;
        for (int contour = 0; contour < outline.n_contours; ++contour) {
            const int last = outline.contours[contour];
            for (int i = first; i <= last; ++i) {
                const FT_Vector a = outline.points[i], b = outline.points[i == last ? first : i + 1];
                if ((a.y <= py) == (b.y <= py)) continue;
                const double x = a.x + (py - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y);
                if (x > px) winding += b.y > a.y ? 1 : -1;
            }
            first = last + 1;
        }
        return winding != 0;
    }

    int width_, height_;
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    long unit_ = 1;  // font units in a pixel
};

}  // namespace vantimor::testing
