/*
 * Holds the arithmetic behind a drawn dot grid: the colour of a cell, the place of the grid and
 * the dot under a press. Colours are kept as hexadecimal texts and parsed on each lookup.
 * PlaceGrid works out the origin and pitch in twips, the same kind of values that MapPressToDot
 * takes to turn a position back into a row and column.
 */
#include "glyph/dot_grid.h"

#include <algorithm>
#include <cmath>

namespace kestrova {

Palette InitialPalette() {
    return {"&H40", "&H4000", "&H400000", "&H4040", "&H404000", "&H400040",
            "&HFF", "&HFF00", "&HFF0000", "&HFFFF", "&HFFFF00", "&HFF00FF"};
}

std::uint32_t ColorFromText(std::string_view text) {
    if (text.size() >= 2 && text[0] == '&' && (text[1] == 'H' || text[1] == 'h')) {
        text.remove_prefix(2);
    }
    // Digits shifted out of the 32 bits are lost and the final mask keeps 24, so a longer text
    // counts by its last six digits: "&H12345678" gives 0x345678.
    std::uint32_t value = 0;
    for (char ch : text) {
        int digit = 0;
        if (ch >= '0' && ch <= '9') {
            digit = ch - '0';
        } else if (ch >= 'A' && ch <= 'F') {
            digit = ch - 'A' + 10;
        } else if (ch >= 'a' && ch <= 'f') {
            digit = ch - 'a' + 10;
        } else {
            break;
        }
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    return value & 0xFFFFFFu;
}

// The pair index must be 1..6, as the array access is unchecked. Pair 4 reads slot 3, "&H4040" in
// the initial palette, and LitColor reads slot 9, "&HFFFF".
std::uint32_t UnlitColor(const Palette& palette, int colorIndex) {
    return ColorFromText(palette[static_cast<std::size_t>(colorIndex - 1)]);
}

std::uint32_t LitColor(const Palette& palette, int colorIndex) {
    return ColorFromText(palette[static_cast<std::size_t>(colorIndex + 5)]);
}

std::uint32_t CellColor(const Palette& palette, int colorIndex, bool lit) {
    return lit ? LitColor(palette, colorIndex) : UnlitColor(palette, colorIndex);
}

long long RoundHalfEven(double value) {
    const double floor = std::floor(value);
    const double fraction = value - floor;
    auto whole = static_cast<long long>(floor);
    // 2.5 stays 2 and 3.5 becomes 4. The fraction is measured from the floor, so negatives work
    // too: -1.5 gives -2 and -0.5 gives 0. Comparing with != 0 matters because the remainder of a
    // negative odd number is -1.
    if (fraction > 0.5 || (fraction == 0.5 && whole % 2 != 0)) {
        ++whole;
    }
    return whole;
}

std::optional<DotPosition> MapPressToDot(double x, double y, int originLeft, int originTop,
                                         int cellWidth, int cellHeight) {
    return MapPressToDot(x, y, originLeft, originTop, cellWidth, cellHeight, kGlyph);
}

std::optional<DotPosition> MapPressToDot(double x, double y, int originLeft, int originTop,
                                         int cellWidth, int cellHeight, GlyphGeometry grid) {
    const double dx = x - originLeft;
    const double dy = y - originTop;
    // The negated comparisons also turn away NaN, which would pass a plain dx < 0. The products
    // are taken in double so that they cannot overflow int, and the cell sizes are tested before
    // they divide below.
    if (!(dx >= 0) || !(dy >= 0) || dx > static_cast<double>(grid.width) * cellWidth ||
        dy > static_cast<double>(grid.height) * cellHeight || cellWidth <= 0 || cellHeight <= 0) {
        return std::nullopt;
    }
    const long long col = RoundHalfEven(dx) / cellWidth;
    const long long row = RoundHalfEven(dy) / cellHeight;
    // Rounding can carry a press just inside the far edge over it: with 16 cells of 255 twips,
    // 4079.6 rounds to 4080 and gives column 16.
    if (col >= grid.width || row >= grid.height) {
        return std::nullopt;
    }
    return DotPosition{static_cast<int>(row), static_cast<int>(col)};
}

GridPlacement PlaceGrid(GlyphGeometry glyph, int areaLeft, int areaTop, int areaSide,
                        int twipsPerPixel) {
    // The division is done in whole pixels and only the results are scaled back to twips, so cell
    // edges stay on pixel steps from the area's corner. With 15 twips a pixel, 14 x 14 in 4080
    // twips gives 272 / 14 = 19 pixels a cell, 6 left over, and an offset of 3 pixels or 45 twips.
    const int areaPixels = areaSide / twipsPerPixel;
    // The 1 keeps the division below from dividing by zero for an empty geometry.
    const int side = std::max({glyph.width, glyph.height, 1});
    const int pitch = areaPixels / side;
    GridPlacement placement;
    placement.pitch = pitch * twipsPerPixel;
    placement.left = areaLeft + (areaPixels - glyph.width * pitch) / 2 * twipsPerPixel;
    placement.top = areaTop + (areaPixels - glyph.height * pitch) / 2 * twipsPerPixel;
    return placement;
}

}  // namespace kestrova
