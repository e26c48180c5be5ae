#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "glyph/dot_matrix.h"

namespace kestrova {

// Twelve colour texts "&H" + hex digits, colours laid out 0x00BBGGRR. Stored flat with the
// pair running fastest: slot pair - 1 is the unlit colour and slot pair + 5 the lit colour
// of pair 1..6.
using Palette = std::array<std::string, 12>;

inline constexpr int kPairCount = 6;
inline constexpr int kStartPair = 4;

// The six pairs: red, green, blue, yellow, cyan, magenta.
Palette InitialPalette();

// Reads a colour text as an unsigned hexadecimal number: "&HFFFF" is 0x00FFFF, never
// negative. Anything after the digits is ignored; a text without digits is 0.
std::uint32_t ColorFromText(std::string_view text);

std::uint32_t UnlitColor(const Palette& palette, int colorIndex);
std::uint32_t LitColor(const Palette& palette, int colorIndex);
// The colour rule of a grid cell: lit colour of the pair when its dot is lit, else unlit.
std::uint32_t CellColor(const Palette& palette, int colorIndex, bool lit);

// The shape of a grid cell, numbered by its shape code.
enum class CellShape : int { kSquare = 1, kCircle = 3 };

// The cell of dot (row, col): of the 16 x 16 grid, or of a grid `width` dots wide. Cells run
// left to right, then top to bottom.
constexpr int CellIndex(int row, int col) {
    return col + row * kGlyphWidth;
}
constexpr int CellIndex(int row, int col, int width) {
    return col + row * width;
}

struct DotPosition {
    int row;
    int col;
    friend bool operator==(const DotPosition&, const DotPosition&) = default;
};

// Rounds to the nearest whole number, a half to the even neighbour.
long long RoundHalfEven(double value);

// Maps a press at (x, y) twips in the grid's picture box to the dot under it. The grid starts
// at (originLeft, originTop) with a square pitch of cellWidth x cellHeight; the offsets are
// rounded half to even before the integer division. Presses left of or above the grid, beyond
// its cells, or whose row or column comes out one past the last give nothing.
std::optional<DotPosition> MapPressToDot(double x, double y, int originLeft, int originTop,
                                         int cellWidth, int cellHeight);
// The same for a grid of the geometry's width x height cells.
std::optional<DotPosition> MapPressToDot(double x, double y, int originLeft, int originTop,
                                         int cellWidth, int cellHeight, GlyphGeometry grid);

// Where the cells of a glyph stand in the area of the designed 16 x 16 grid: one square pitch
// of whole pixels for every cell, the area's side in pixels divided by the glyph's longer side
// and rounded down, and the cells centred in the area. All values in twips, the pitch and the
// offsets whole pixels of `twipsPerPixel`. The designed grid, 16 x 16 in 4080 twips (272
// pixels), keeps its 17-pixel cells from the area's corner:
//
//   16 x 16   pitch 17 px (255 twips), no offset       8 x 16   pitch 17 px, 68 px from the left
//   12 x 12   pitch 22 px, 4 px from each side         24 x 24  pitch 11 px, 4 px
//   32 x 32   pitch  8 px, 8 px                        16 x 32  pitch 8 px, 72 px and 8 px
struct GridPlacement {
    int left = 0;  // the top-left corner of cell 0
    int top = 0;
    int pitch = 0;  // the side of a cell
    friend bool operator==(const GridPlacement&, const GridPlacement&) = default;
};
GridPlacement PlaceGrid(GlyphGeometry glyph, int areaLeft, int areaTop, int areaSide,
                        int twipsPerPixel);

}  // namespace kestrova
