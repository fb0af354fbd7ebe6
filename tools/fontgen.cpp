// Placeholder: writes blank glyphs until the real converter lands.
#include <cstdio>
int main(int argc, char** argv) {
    if (argc < 2) return 2;
    FILE* f = std::fopen(argv[1], "w");
    if (!f) return 1;
    std::fputs("#include \"platform/font.h\"\nnamespace vantimor {\nnamespace { const std::uint8_t blank[16] = {}; }\n"
               "const std::uint8_t* glyph(int, std::uint8_t) { return blank; }\n}\n", f);
    return std::fclose(f) == 0 ? 0 : 1;
}
