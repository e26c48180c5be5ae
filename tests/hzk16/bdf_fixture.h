#pragma once

#include <string>
#include <vector>

namespace kestrova {

// A small BDF font that a test writes for itself.
struct BdfGlyph {
    unsigned long encoding = 0;
    // The bitmap in ASCII art, one string per row, '#' lit; all rows as wide as the first.
    std::vector<std::string> art;
    int xOffset = 0;  // BBX offsets: left column and bottom row relative to the origin
    int yOffset = 0;
};

struct BdfFont {
    int pixelSize = 16;
    int ascent = 14;
    int descent = 2;
    std::string registry = "GB2312.1980";
    std::string encoding = "0";
    std::vector<BdfGlyph> glyphs;
};

std::string BdfText(const BdfFont& font);
// Writes the font as BDF, gzip-compressed when `gzip` is set. Returns false on failure.
bool WriteBdf(const std::string& path, const BdfFont& font, bool gzip = false);

}  // namespace kestrova
