/*
 * Checks the arithmetic behind the dot grid on screen: its colours, the mapping of a press to a
 * dot, and the grid's place for a glyph size. Positions are in twips, and a press is rounded half
 * to even before it is divided into cells, so the rounding test underlies the boundary cases of
 * the mapping. The placement test gives an origin and a pitch, the same kind of values the mapping
 * takes.
 */
#include "glyph/dot_grid.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace kestrova {
namespace {

TEST(Palette, PairsReadAsUnsignedHex) {
    const Palette palette = InitialPalette();
    struct Case {
        int pair;
        std::uint32_t unlit, lit;
    };
    // In each pair the unlit colour is the lit one with its FF channels lowered to 40, so a wrong
    // pair or a swapped state shows up as a different number.
    for (const Case& c : std::vector<Case>{{1, 0x000040, 0x0000FF},
                                           {2, 0x004000, 0x00FF00},
                                           {3, 0x400000, 0xFF0000},
                                           {4, 0x004040, 0x00FFFF},
                                           {5, 0x404000, 0xFFFF00},
                                           {6, 0x400040, 0xFF00FF}}) {
        EXPECT_EQ(UnlitColor(palette, c.pair), c.unlit) << c.pair;
        EXPECT_EQ(LitColor(palette, c.pair), c.lit) << c.pair;
        EXPECT_EQ(CellColor(palette, c.pair, true), c.lit);
        EXPECT_EQ(CellColor(palette, c.pair, false), c.unlit);
    }
    // "&HFFFF" is yellow, not -1 as a signed 16-bit reading would make it.
    EXPECT_EQ(ColorFromText("&HFFFF"), 0x00FFFFu);
    EXPECT_EQ(ColorFromText("&HFF00FF"), 0xFF00FFu);
    // The prefix is also accepted with a small h.
    EXPECT_EQ(ColorFromText("&h40"), 0x40u);
    EXPECT_EQ(ColorFromText(""), 0u);
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    struct Case {
        double in;
        long long out;
    };
    // A tie goes to the even side, so 1.5 and 2.5 both give 2. The tie at -0.5 gives 0, not -1.
    for (const Case& c : std::vector<Case>{{0.5, 0},
                                           {1.5, 2},
                                           {2.5, 2},
                                           {254.5, 254},
                                           {255.5, 256},
                                           {4079.5, 4080},
                                           {254.4, 254},
                                           {254.6, 255},
                                           {-0.5, 0},
                                           {3.0, 3}}) {
        EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
    }
}

TEST(MapPressToDot, BoundariesInTwips) {
    // The designed grid: origin (240, 120), 255-twip cells, 4080 twips across.
    struct Case {
        const char* name;
        double x, y;  // offsets from the grid's origin
        std::optional<DotPosition> dot;
    };
    // Cell 0 covers the rounded offsets 0..254, so 254.5 stays in it while 255.5 becomes 256 and
    // falls in cell 1. At the far edge 4079.5 becomes 4080, which is 16 * 255 and already outside.
    // An offset of -0.25 would round to 0, yet it must give no dot, so rounding alone cannot
    // decide the left edge.
    const std::vector<Case> cases = {
        {"top-left corner", 0, 0, DotPosition{0, 0}},
        {"x 254", 254, 10, DotPosition{0, 0}},
        {"x 255", 255, 10, DotPosition{0, 1}},
        {"x 254.5 rounds to 254", 254.5, 10, DotPosition{0, 0}},
        {"x 255.5 rounds to 256", 255.5, 10, DotPosition{0, 1}},
        {"x 4079", 4079, 10, DotPosition{0, 15}},
        {"x 4079.5 rounds to 4080", 4079.5, 10, std::nullopt},
        {"x 4080 on the border", 4080, 10, std::nullopt},
        {"x 4081 beyond", 4081, 10, std::nullopt},
        {"x -1", -1, 10, std::nullopt},
        {"x -0.25 left of the grid", -0.25, 10, std::nullopt},
        {"y 254", 10, 254, DotPosition{0, 0}},
        {"y 255", 10, 255, DotPosition{1, 0}},
        {"y 254.5", 10, 254.5, DotPosition{0, 0}},
        {"y 255.5", 10, 255.5, DotPosition{1, 0}},
        {"y 4079", 10, 4079, DotPosition{15, 0}},
        {"y 4079.5", 10, 4079.5, std::nullopt},
        {"y 4080", 10, 4080, std::nullopt},
        {"y -1", 10, -1, std::nullopt},
        {"bottom-right cell", 4000, 4000, DotPosition{15, 15}},
        {"middle", 5 * 255 + 100, 9 * 255 + 3, DotPosition{9, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The result holds the row first, so y fills the first member and x the second. In the
        // middle case x is 1375, which is column 5, and y is 2298, which is row 9.
        EXPECT_EQ(MapPressToDot(240 + c.x, 120 + c.y, 240, 120, 255, 255), c.dot);
    }
}

TEST(MapPressToDot, CellIndexRunsAlongRows) {
    // The index is row * 16 + column, so (1, 0) follows (0, 15) directly.
    EXPECT_EQ(CellIndex(0, 0), 0);
    EXPECT_EQ(CellIndex(0, 15), 15);
    EXPECT_EQ(CellIndex(1, 0), 16);
    EXPECT_EQ(CellIndex(15, 15), 255);
}

// A press on a grid of another size maps by the same rule, up to that grid's last cell.
TEST(MapPressToDot, GridsOfOtherSizes) {
    struct Case {
        const char* name;
        GlyphGeometry grid;
        double x, y;
        std::optional<DotPosition> dot;
    };
    // Geometries are written width first. The 8 x 16 and 16 x 8 cases check that columns and rows
    // have separate limits: column 8 is outside the first and row 8 outside the second, though
    // either would fit in a 16 x 16 grid.
    const Case cases[] = {
        {"32 x 32, last cell", {32, 32}, 31 * 120 + 119, 31 * 120 + 119, DotPosition{31, 31}},
        {"32 x 32, past it", {32, 32}, 32 * 120, 10, std::nullopt},
        {"8 x 16, column 7", {8, 16}, 7 * 255 + 1, 15 * 255, DotPosition{15, 7}},
        {"8 x 16, column 8 is none", {8, 16}, 8 * 255 + 1, 10, std::nullopt},
        {"16 x 8, row 8 is none", {16, 8}, 10, 8 * 255 + 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These are the pitches that the placement test expects for such grids: 8 and 17 pixels of
        // 15 twips.
        const int pitch = c.grid.width == 32 ? 120 : 255;
        EXPECT_EQ(MapPressToDot(c.x, c.y, 0, 0, pitch, pitch, c.grid), c.dot);
    }
}

// The header's table of placements: whole pixels, centred, the designed grid unchanged.
TEST(PlaceGrid, EverySizeInTheDesignedArea) {
    struct Case {
        GlyphGeometry glyph;
        int pitchPixels, leftPixels, topPixels;
    };
    // The area is 4080 / 15 = 272 pixels across. The pitch is 272 divided by the longer side,
    // rounded down, and what is left over is halved to centre the grid. For 6 x 12 the pitch is
    // 22; the height takes 264 and leaves 4 above, the width takes 132 and leaves 70 at the left.
    const Case cases[] = {
        {{16, 16}, 17, 0, 0},  {{12, 12}, 22, 4, 4}, {{24, 24}, 11, 4, 4},
        {{32, 32}, 8, 8, 8},   {{6, 12}, 22, 70, 4}, {{8, 16}, 17, 68, 0},
        {{12, 24}, 11, 70, 4}, {{16, 32}, 8, 72, 8}, {{16, 8}, 17, 0, 68},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(GeometryText(c.glyph));
        // The table is in pixels and the placement in twips, hence the factor 15: 12 x 12 gives
        // left 300, top 180 and pitch 330.
        EXPECT_EQ(
            PlaceGrid(c.glyph, 240, 120, 4080, 15),
            (GridPlacement{240 + 15 * c.leftPixels, 120 + 15 * c.topPixels, 15 * c.pitchPixels}));
    }
}

}  // namespace
}  // namespace kestrova
