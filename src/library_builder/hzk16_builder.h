#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "glyph/glyph_library.h"
#include "platform/output_target.h"

namespace kestrova {

// A whole library: one record for every one of the 94 x 94 GB2312 positions.
inline constexpr std::size_t kLibrarySize =
    static_cast<std::size_t>(kZones) * kPositions * kRecordSize;  // 282,752 bytes

// The most bytes a font may have, after it is inflated: 64 MiB, where the largest 16-pixel
// fonts have a few.
inline constexpr std::size_t kFontLimit = std::size_t{64} << 20;

struct LibraryBuild {
    std::vector<std::uint8_t> bytes;  // kLibrarySize bytes when error is empty
    int glyphCount = 0;               // records that hold a glyph of the font
    std::string error;                // one line, without the program's name; empty on success
};

// Makes a library from a 16-pixel bitmap font that FreeType reads (BDF or PCF, gzip-compressed
// too), or from the 16-pixel bitmap strike of a TrueType or OpenType font (the first font of a
// collection), one record per GB2312 position, 32 zero bytes where the font has no glyph.
//
// The font's charset picks the character code of a position (zone z, position p, both from 1):
//   GB2312.1980-0  the code itself:       z = 16, p = 1  ->  0x3021
//   ISO10646-*     the code page 936 bytes 0xA0 + z, 0xA0 + p as a Unicode character:
//                                         B0 A1  ->  U+554A
// A TrueType or OpenType font is looked up as ISO10646, in its Unicode map; a character its
// strike has no bitmap of is no glyph of the font (its outline is not rendered).
// A glyph's bitmap stands in the cell with its top row bitmap_top rows above the baseline,
// which lies `ascent` rows below the top of the cell (in a strike, as far as the font's em box
// rises above the baseline, or without one the strike's ascender), and its left column
// bitmap_left columns right of the cell's left edge. Blank margins of a bitmap may hang over the
// cell, ink may not: a lit dot outside the cell is an error that names the glyph's code.
//
// The font, inflated too, may have at most `limit` bytes. BDF text is checked line by line
// first, for what FreeType would read half; an error names the line. A font that fills no
// position at all is an error.
LibraryBuild BuildGlyphLibrary(const std::string& fontPath, std::size_t limit = kFontLimit);
// The same from the bytes of a font file; `fontPath` names it in messages.
LibraryBuild BuildGlyphLibraryFromBytes(std::span<const std::uint8_t> file,
                                        const std::string& fontPath,
                                        std::size_t limit = kFontLimit);

// Writes the library where the plan says (see OutputPlan): a regular file or a new name is
// replaced whole or not at all, a device or a FIFO is written into, "-" is standard output.
// Returns an error line, empty on success.
std::string WriteGlyphLibrary(const OutputPlan& plan, std::span<const std::uint8_t> bytes);
// The same for a path, planned first.
std::string WriteGlyphLibrary(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace kestrova
