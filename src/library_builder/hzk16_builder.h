#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "glyph/glyph_library.h"
#include "platform/output_target.h"
#include "table/table_layout.h"

namespace kestrova {

// A whole 16 x 16 library: one record for every one of the 94 x 94 GB2312 positions.
inline constexpr std::size_t kLibrarySize =
    static_cast<std::size_t>(kZones) * kPositions * kRecordSize;  // 282,752 bytes

// The half-width library: one record for each of the 256 single-byte codes from 0x00.
inline constexpr int kHalfWidthCodes = 256;

// The most bytes a font may have, after it is inflated: 64 MiB, where the largest 16-pixel
// fonts have a few.
inline constexpr std::size_t kFontLimit = std::size_t{64} << 20;

// How the outlines of a TrueType or OpenType face become dots where it has no strike of the
// size: FreeType's monochrome rendering hinted at the size, or the renderer's canvas: unhinted
// at ten pixels a dot, voted 2 x 2 on a lattice of two points a dot. bench/README.md compares
// the two with the designed bitmap fonts.
enum class OutlineDrawing { kHinted, kCanvas };
inline constexpr OutlineDrawing kDefaultOutlineDrawing = OutlineDrawing::kCanvas;

// Which library to make: its glyph size (one of kGlyphSizes), full-width GB2312 glyphs of
// size x size dots or half-width single-byte ones of size / 2 x size, and the layout each
// record is written in. The defaults give HZK16.dat. A face with outlines and no strike of the
// size (or with `strikes` false, whatever strikes it has) is drawn from its outlines as
// `outline` says; `faceIndex` is the face of a collection (.ttc) that is read.
struct LibraryOptions {
    int size = kGlyphHeight;
    bool halfWidth = false;
    TableLayout layout{};
    OutlineDrawing outline = kDefaultOutlineDrawing;
    bool strikes = true;
    int faceIndex = 0;

    friend bool operator==(const LibraryOptions&, const LibraryOptions&) = default;
};

// The glyph of a record: 24 x 24 at size 24, 12 x 24 half-width.
GlyphGeometry LibraryGlyph(const LibraryOptions& options);
// The records of the library, position by position: 8,836 GB2312 positions or 256 codes.
int LibraryPositions(const LibraryOptions& options);
// The bytes of one record: the table of the glyph in the layout (TableBytes), so 72 in the rows
// form of 24 x 24, 36 by columns of 12 x 24 where the rows form has 48.
std::size_t LibraryRecordSize(const LibraryOptions& options);
std::size_t LibraryBytes(const LibraryOptions& options);

// A glyph that did not fit the cell where the baseline put it, and how far it was moved to
// fit: `down` rows down (up when negative), `right` columns right (left when negative).
struct GlyphMove {
    std::string code;  // the position's code page 936 bytes: "A1EC"; a half-width code "7C"
    int down = 0;
    int right = 0;
};

// Where a library's glyphs came from.
enum class LibrarySource {
    kBitmaps,         // a bitmap font, or a strike of the size
    kHintedOutlines,  // outlines, OutlineDrawing::kHinted
    kCanvasOutlines,  // outlines, OutlineDrawing::kCanvas
};

struct LibraryBuild {
    std::vector<std::uint8_t> bytes;  // LibraryBytes() when error is empty
    int glyphCount = 0;               // records that hold a glyph of the font
    std::string error;                // one line, without the program's name; empty on success
    // The rows of the cell above the baseline, and where the font's own metrics put it.
    int baseline = 0;
    int fontAscent = 0;
    std::vector<GlyphMove> moves;  // in library order
    LibrarySource source = LibrarySource::kBitmaps;
    // Drawn from outlines: the glyphs whose ink was larger than the cell and was cut at it, in
    // library order ("A9B0").
    std::vector<std::string> cropped;
};

// Makes a library from a bitmap font that FreeType reads (BDF or PCF, gzip-compressed too), or
// from a TrueType or OpenType font (the options' face of a collection): its bitmap strike of the
// size where it has one, else its outlines drawn at the size in one bit (OutlineDrawing). One
// record per position, zero bytes (in the layout: the table of a blank glyph) where the font
// has no glyph. A bitmap font has the size's pixels: its pixel size (BDF, PCF) or the strike's
// pixels per em is `size`, however high its ascent and descent make a line.
//
// Full-width, the font's charset picks the character code of a position (zone z, position p,
// both from 1):
//   GB2312.1980-0  the code itself:       z = 16, p = 1  ->  0x3021
//   ISO10646-*     the code page 936 bytes 0xA0 + z, 0xA0 + p as a Unicode character:
//                                         B0 A1  ->  U+554A
// Half-width, code c is the Unicode character U+00cc (ISO10646, ISO8859-1): ASCII from 0x20 to
// 0x7E, Latin-1 from 0xA0 to 0xFF, and the control codes only where the font has glyphs there.
// A TrueType or OpenType font is looked up as ISO10646, in its Unicode map; where a strike of
// the size is read, a character the strike has no bitmap of is no glyph of the font (its
// outline is not rendered). Drawn from outlines, the glyphs are placed as a strike's, the em box
// at the size giving the ascent.
//
// Placement. A glyph's bitmap stands in the cell with its top row bitmap_top rows above the
// baseline and its left column bitmap_left columns right of the cell's left edge. The baseline
// lies `ascent` rows below the top of the cell: the font's ascent (in a strike, as far as the
// font's em box rises above the baseline, or without one the strike's ascender), unless the
// ink of the font's own script would then reach past the cell (full-width the Chinese
// characters, zones 16 to 87; half-width the printable ASCII, 0x21 to 0x7E). Then the baseline
// moves by the fewest rows that bring all of that ink into the cell; where its ink together
// is higher than the cell, it is centred, one row more below than above. A glyph whose ink still
// reaches past the cell moves by the fewest rows and columns that bring it in (LibraryBuild's
// moves). Blank margins of a bitmap may hang over the cell. A bitmap glyph whose ink is wider
// or higher than the cell is an error that names its code: nothing is cropped. A glyph drawn
// from outlines whose ink is so is cut at the cell instead, left where the baseline and its
// origin put it that way (LibraryBuild's cropped).
//
// The font, inflated too, may have at most `limit` bytes. BDF text is checked line by line
// first, for what FreeType would read half; an error names the line. A font that fills no
// position at all is an error.
LibraryBuild BuildGlyphLibrary(const std::string& fontPath, const LibraryOptions& options,
                               std::size_t limit = kFontLimit);
LibraryBuild BuildGlyphLibrary(const std::string& fontPath, std::size_t limit = kFontLimit);
// The same from the bytes of a font file; `fontPath` names it in messages.
LibraryBuild BuildGlyphLibraryFromBytes(std::span<const std::uint8_t> file,
                                        const std::string& fontPath, const LibraryOptions& options,
                                        std::size_t limit = kFontLimit);
LibraryBuild BuildGlyphLibraryFromBytes(std::span<const std::uint8_t> file,
                                        const std::string& fontPath,
                                        std::size_t limit = kFontLimit);

// A line of text as a display shows it from a full-width and a half-width library of one size,
// both in the rows form: each byte below 0x80 is the half-width glyph of its code, each pair of
// bytes from 0xA1 the full-width glyph of its GB2312 position, side by side from the left.
// The line's rows, top to bottom, '#' lit and '.' not; none when a byte is of neither kind.
// Tests check with it how the glyphs of the two libraries stand together.
std::vector<std::string> LineOfText(std::string_view text, std::span<const std::uint8_t> fullWidth,
                                    std::span<const std::uint8_t> halfWidth, int size);

// Writes the library where the plan says (see OutputPlan): a regular file or a new name is
// replaced whole or not at all, a device or a FIFO is written into, "-" is standard output.
// Returns an error line, empty on success.
std::string WriteGlyphLibrary(const OutputPlan& plan, std::span<const std::uint8_t> bytes);
// The same for a path, planned first.
std::string WriteGlyphLibrary(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace kestrova
