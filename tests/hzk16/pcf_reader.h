#pragma once

// A reader of X11's Portable Compiled Format, written from the format's documentation and
// nothing else, so that the tests can hold a library that kestrova-hzk16 made through FreeType
// against a decoding that shares no code with it. It reads the tables a bitmap needs (the
// properties, the accelerators' ascent and descent, the metrics, the bitmaps and the BDF
// encodings), from a plain or a gzip file.
//
// A PCF file is a table of contents and the tables it points to:
//
//   "\1fcp"  count  { type format size offset } x count      (little-endian 32-bit words)
//
// Each table starts with its own format word (little-endian), whose low bits say how its
// bitmaps are stored (row padding, bit and byte order, scan unit) and whether its numbers are
// big-endian; a metrics table may be compressed (five bytes a glyph, each biased by 0x80).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::test {

// One glyph: its metrics and its ink, rows top to bottom, `Columns()` dots each.
struct PcfGlyph {
    int leftBearing = 0;   // the ink's left column, right of the origin
    int rightBearing = 0;  // one past the ink's right column
    int advance = 0;       // the character width
    int ascent = 0;        // rows of ink above the baseline
    int descent = 0;       // rows of ink below it
    // Columns() bits a row, first dot in bit 7 of each row's first byte, rows without padding.
    std::vector<std::uint8_t> bits;

    int Columns() const { return rightBearing - leftBearing; }
    int Rows() const { return ascent + descent; }
    int RowBytes() const { return (Columns() + 7) / 8; }
    bool Dot(int row, int column) const;
    bool HasInk() const;
};

struct PcfFont {
    std::map<std::string, std::string> textProperties;
    std::map<std::string, long> numberProperties;
    std::vector<PcfGlyph> glyphs;
    // The BDF encodings: the glyph of each code (byte1 << 8 | byte2), where there is one.
    std::map<unsigned, std::size_t> glyphOfCode;

    // The font's line above and below the baseline, from its accelerators table (bdftopcf
    // moves FONT_ASCENT and FONT_DESCENT there from the properties).
    int fontAscent = 0;
    int fontDescent = 0;

    std::string Property(const std::string& name) const;
    const PcfGlyph* Find(unsigned code) const;
};

// Reads the font at `path`; on failure nothing, and `error` says why.
std::optional<PcfFont> ReadPcf(const std::string& path, std::string& error);

}  // namespace kestrova::test
