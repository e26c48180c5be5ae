#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestrova {

// A bitmap-only TrueType font (an ".otb") that a test or a fuzz seed writes for itself: one-bit
// strikes in EBLC/EBDT, no outlines, a Unicode character map (platform 3, encoding 1, format 4),
// the head, hhea, hmtx and maxp tables FreeType asks for, and an OS/2 table if asked.
struct SfntGlyph {
    char32_t code = 0;  // a Unicode character of the Basic Multilingual Plane
    // The bitmap in ASCII art, one string per row, '#' lit; all rows as wide as the first.
    std::vector<std::string> art;
    int left = 0;  // columns from the origin to the bitmap's left edge
    int top = 0;   // rows from the baseline up to the bitmap's top edge
};

struct SfntStrike {
    int ppem = 16;     // pixels per em, across and down
    int ascent = 14;   // rows above the baseline
    int descent = 2;   // rows below it
    int advance = 16;  // every glyph's advance
    // Every strike has the same characters in the same order, each with a bitmap of its own.
    std::vector<SfntGlyph> glyphs;
};

struct SfntFont {
    std::vector<SfntStrike> strikes;
    // Without it the font has only a Macintosh Roman character map.
    bool unicodeMap = true;
    // Above 0, an OS/2 table gives the font an em box: this many of its 1024 units per em above
    // the baseline, the rest below. Otherwise the font has no OS/2 table.
    int emAscender = 0;
};

std::vector<std::uint8_t> SfntBitmapFont(const SfntFont& font);

}  // namespace kestrova
