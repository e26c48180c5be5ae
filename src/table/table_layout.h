#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "glyph/dot_matrix.h"
#include "glyph/glyph_geometry.h"
#include "table/table_generator.h"

namespace kestrova {

// A table layout says how the dots of a glyph become the bytes of its table: the scan mode
// chooses which eight dots make each byte and in which order they are read, the bit order
// where the first of those eight dots goes, and the polarity whether a lit dot is a 1 or a 0.
// EncodeLayout and DecodeLayout are the one place that says it; the generators, the writers,
// the parser's pictures, the ranking and the animation's tests all go through them.
//
// The scan modes are rules, so they hold at every size. A glyph of w x h dots has
// rb = ceil(w / 8) bytes a row and cb = ceil(h / 8) bytes a column; the eight dots read for
// output position p are:
//
//   kModeABCD          row p / rb, its bytes from the left (the library's order)
//   kModeBADC          row p / rb, its bytes from the right
//   kModeACBD          row p % h, byte p / h from the left: every row's first byte, then
//                      every row's second ...
//   kModeCADB          row p % h, byte p / h from the right
//   kModeColumns       column p / cb, its bytes from the top
//   kModeColumnsSplit  column p % w, byte p / w from the top: pages, bands of eight rows,
//                      each band's columns left to right
//
// At 16 x 16 (kGlyph: 2 bytes a row, 2 a column, 32 positions) these are:
//
//   kModeABCD          row p / 2, its bytes from the left (p even: columns 0..7)
//   kModeBADC          row p / 2, its bytes from the right (p even: columns 8..15)
//   kModeACBD          row p % 16, byte p / 16 from the left (p < 16: columns 0..7)
//   kModeCADB          row p % 16, byte p / 16 from the right (p < 16: columns 8..15)
//   kModeColumns       column p / 2, its bytes from the top (p even: rows 0..7)
//   kModeColumnsSplit  column p % 16, byte p / 16 from the top (p < 16: rows 0..7)
//
// At 12 x 12 a row is 2 bytes, the second holding columns 8..11 in its top four bits, and a
// column is 2 bytes, the second holding rows 8..11: 24 bytes in every mode. At 24 x 24 a row
// and a column are 3 bytes each, 72 in all; kModeColumnsSplit gives the three pages of 24
// bytes that a page-mode display memory holds.
//
// A worked example (the rows not drawn are clear):
//
//              columns 0..7  8..15
//     row 0    ###.....      ....####
//     row 8    #.......      ........
//     row 15   ........      .......#
//
//   kModeABCD, kMsbFirst, kLitIsOne (the library's own order):
//     p 0   = row 0, columns 0..7   ###.....  bits 7..0 = 1110 0000 = E0
//     p 1   = row 0, columns 8..15  ....####             0000 1111 = 0F
//     p 16  = row 8, columns 0..7   #.......             1000 0000 = 80
//     p 31  = row 15, columns 8..15 .......#             0000 0001 = 01
//     every other byte 00
//   kModeColumnsSplit, kMsbFirst, kLitIsOne (top dot in bit 7):
//     p 0, 1, 2 = columns 0..2, rows 0..7:  the top dot lit        = 80
//     p 12..15  = columns 12..15, rows 0..7                         = 80
//     p 16      = column 0, rows 8..15: the top dot (row 8) lit     = 80
//     p 31      = column 15, rows 8..15: the last dot (row 15) lit  = 01
//   kModeABCD, kLsbFirst, kLitIsOne: p 0 = 07, p 1 = F0, p 16 = 01, p 31 = 80.
//   kModeABCD, kMsbFirst, kLitIsZero: p 0 = 1F, p 1 = F0, p 16 = 7F, p 31 = FE, the rest FF.
//
// The bit order, on a run of eight dots read left to right (or top to bottom):
//
//   dots, first to last:       #  #  #  .  .  .  .  #
//
//   kMsbFirst (first in bit 7):  bit 7 6 5 4 3 2 1 0
//                                    1 1 1 0 0 0 0 1   = E1
//
//   kLsbFirst (first in bit 0):  bit 7 6 5 4 3 2 1 0
//                                    1 0 0 0 0 1 1 1   = 87
//
// With kLitIsZero every bit is inverted after that: E1 becomes 1E, 87 becomes 78. A row or
// column whose last byte is not full is padded with unlit dots.
enum class BitOrder { kMsbFirst, kLsbFirst };
enum class Polarity { kLitIsOne, kLitIsZero };

inline constexpr int kBitOrderCount = 2;
inline constexpr int kPolarityCount = 2;
inline constexpr int kLayoutCount = kScanModeCount * kBitOrderCount * kPolarityCount;  // 24

struct TableLayout {
    ScanMode scanMode = ScanMode::kModeABCD;
    BitOrder bitOrder = BitOrder::kMsbFirst;
    Polarity polarity = Polarity::kLitIsOne;

    friend bool operator==(const TableLayout&, const TableLayout&) = default;
};

// Every layout once: scan modes in button order, within each mode msb before lsb, within each
// bit order lit = 1 before lit = 0. LayoutIndex gives a layout's place in this list.
const std::array<TableLayout, kLayoutCount>& AllTableLayouts();
int LayoutIndex(const TableLayout& layout);

// The bytes of one glyph's table, output position 0 first.
using GlyphTable = std::vector<std::uint8_t>;

// How many bytes a glyph's table has in a scan mode: a byte for every eight dots of each row
// in modes 0 to 3, of each column in modes 4 and 5. They differ where one side is not a whole
// number of bytes and the other is: 12 x 24 gives 2 x 24 = 48 bytes by rows, 3 x 12 = 36 by
// columns; 16 x 16 gives 32 in every mode.
int TableBytes(const GlyphGeometry& geometry, ScanMode scanMode);

// The table of a glyph in a layout, at the glyph's own size. With the default layout these are
// the bytes of the glyph's library record in file order.
GlyphTable EncodeLayout(const DotMatrix& dots, const TableLayout& layout);

// The glyph of a geometry whose table in the layout is these bytes: EncodeLayout's exact
// inverse, so that DecodeLayout(EncodeLayout(g, l), l, g.Geometry()) == g for every glyph and
// layout, and every table decodes to the one glyph that encodes to it. Bytes past
// TableBytes are not read; missing ones read as 0.
DotMatrix DecodeLayout(std::span<const std::uint8_t> bytes, const TableLayout& layout,
                       const GlyphGeometry& geometry = kGlyph);

// The dots of a geometry in the order a scan mode reads them: output position 0 first, within
// each position its first dot (the leftmost or topmost of its eight) first; each dot is
// row * width + column, and the padding of a part-filled byte is left out, so every dot stands
// once. At 16 x 16 in kModeCADB: 8..15, 24..31, ..., 248..255, then 0..7, 16..23, ...
std::vector<int> ScanOrder(const GlyphGeometry& geometry, ScanMode scanMode);

// The captions the window shows for a bit order and a polarity, and the short names the
// command line takes ("msb"/"lsb", "lit1"/"lit0").
const char* BitOrderCaption(BitOrder bitOrder);
const char* PolarityCaption(Polarity polarity);
const char* BitOrderShortName(BitOrder bitOrder);
const char* PolarityShortName(Polarity polarity);
// False, leaving the output as it is, for any other name.
bool ParseBitOrder(std::string_view shortName, BitOrder& bitOrder);
bool ParsePolarity(std::string_view shortName, Polarity& polarity);

// A display preset names the layout that a family of displays or fonts takes.
struct DisplayPreset {
    const char* shortName;  // for the command line: "hzk16", "ssd1306"
    const char* caption;    // for the menu
    TableLayout layout;
};

// Every preset, in menu order; the first is the start-up layout.
std::span<const DisplayPreset> DisplayPresets();
// The preset of a short name (exact, case-sensitive), or nullptr.
const DisplayPreset* FindPreset(std::string_view shortName);
// The first preset whose layout is this one, or nullptr when none is.
const DisplayPreset* PresetForLayout(const TableLayout& layout);

}  // namespace kestrova
