#include "glyph/canvas_vote.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace kestrova {
namespace {

// A canvas of points, white but for the points given; it records every point read.
struct SyntheticCanvas {
    std::set<std::pair<int, int>> black;
    std::set<std::pair<int, int>> grey;
    std::vector<std::pair<int, int>> reads;

    std::uint32_t operator()(int x, int y) {
        reads.emplace_back(x, y);
        if (black.count({x, y}) != 0) {
            return 0;
        }
        return grey.count({x, y}) != 0 ? 0x010101 : 0xFFFFFF;
    }
};

TEST(CanvasVote, TwoOfFourPointsLightADot) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> black;  // points of dot (3, 5): X 10..11, Y 6..7
        bool lit;
    };
    const std::vector<Case> cases = {
        {"none", {}, false},
        {"one", {{10, 6}}, false},
        {"one other", {{11, 7}}, false},
        {"two in a column", {{10, 6}, {10, 7}}, true},
        {"two across", {{10, 6}, {11, 7}}, true},
        {"three", {{10, 6}, {11, 6}, {11, 7}}, true},
        {"four", {{10, 6}, {11, 6}, {10, 7}, {11, 7}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticCanvas canvas;
        canvas.black = {c.black.begin(), c.black.end()};
        DotMatrix dots;
        dots.InvertDots();  // nothing of the previous glyph survives
        SampleDots(std::ref(canvas), 32, dots);
        EXPECT_EQ(dots.Get(3, 5), c.lit);
        EXPECT_EQ(dots.LitCount(), c.lit ? 1 : 0);
    }
}

TEST(CanvasVote, GreyIsBackgroundHoweverDark) {
    SyntheticCanvas canvas;
    for (int x = 0; x < 32; ++x) {
        for (int y = 0; y < 32; ++y) {
            canvas.grey.insert({x, y});
        }
    }
    DotMatrix dots;
    SampleDots(std::ref(canvas), 32, dots);
    EXPECT_EQ(dots.LitCount(), 0);
}

TEST(CanvasVote, ReadsColumnsInTheOuterLoopAndStaysOnTheLattice) {
    SyntheticCanvas canvas;
    DotMatrix dots;
    SampleDots(std::ref(canvas), 32, dots);
    ASSERT_EQ(canvas.reads.size(), 1024u);
    // The first 64 reads are the blocks of column 0, top to bottom.
    for (std::size_t i = 0; i < 64; ++i) {
        EXPECT_LE(canvas.reads[i].first, 1);
    }
    EXPECT_EQ(canvas.reads[4], std::make_pair(0, 2));
    for (auto [x, y] : canvas.reads) {
        EXPECT_GE(x, 0);
        EXPECT_LT(x, 32);
        EXPECT_GE(y, 0);
        EXPECT_LT(y, 32);
    }
}

// The lattice of every geometry: each dot reads the 2 x 2 points at the top-left of its square
// block, rows down and columns across (never transposed), so that the last dot of the glyph
// reads the last points; a half-width glyph reads the left part of the lattice and nothing to
// the right of it.
TEST(CanvasVote, EveryGeometryReadsItsBlocks) {
    struct Case {
        const char* name;
        GlyphGeometry geometry;
        int scale;
        int block;
    };
    const std::vector<Case> cases = {
        {"16 x 16", {16, 16}, 32, 2},
        {"12 x 12", {12, 12}, 24, 2},
        {"24 x 24", {24, 24}, 48, 2},
        {"32 x 32", {32, 32}, 64, 2},
        {"8 x 16", {8, 16}, 32, 2},
        {"16 x 32", {16, 32}, 64, 2},
        {"12 x 24", {12, 24}, 48, 2},
        {"48 x 48", {48, 48}, 96, 2},
        {"16 x 16 on 64 points", {16, 16}, 64, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int lastRow = c.geometry.height - 1;
        const int lastCol = c.geometry.width - 1;
        // Dot (1, 2) by two points, the last dot by two across, dot (0, 0) by one alone.
        SyntheticCanvas canvas;
        canvas.black = {{2 * c.block, c.block},
                        {2 * c.block + 1, c.block},
                        {c.block * lastCol, c.block * lastRow + 1},
                        {c.block * lastCol + 1, c.block * lastRow},
                        {1, 1}};
        // Ink beyond the glyph's own points: to its right and inside a block's unread part.
        for (int y = 0; y < c.scale; ++y) {
            canvas.black.insert({c.block * c.geometry.width, y});
        }
        if (c.block > 2) {
            canvas.black.insert({2, 2});
            canvas.black.insert({3, 3});
        }
        const DotMatrix dots = SampleDots(std::ref(canvas), c.scale, c.geometry);
        ASSERT_EQ(dots.Geometry(), c.geometry);
        EXPECT_TRUE(dots.Get(1, 2)) << dots.ToArt();
        EXPECT_TRUE(dots.Get(lastRow, lastCol)) << dots.ToArt();
        EXPECT_EQ(dots.LitCount(), 2) << dots.ToArt();

        ASSERT_EQ(canvas.reads.size(), static_cast<std::size_t>(4 * c.geometry.Dots()));
        for (std::size_t i = 0; i < canvas.reads.size(); ++i) {
            const auto [x, y] = canvas.reads[i];
            const int dot = static_cast<int>(i / 4);
            EXPECT_EQ(x / c.block, dot / c.geometry.height) << "columns in the outer loop";
            EXPECT_EQ(y / c.block, dot % c.geometry.height);
            EXPECT_LT(x % c.block, 2);
            EXPECT_LT(y % c.block, 2);
        }
    }
}

TEST(CanvasVote, AScaleBelowTheHeightSamplesNothing) {
    SyntheticCanvas canvas;
    DotMatrix dots({12, 24});
    dots.InvertDots();
    SampleDots(std::ref(canvas), 23, dots);
    EXPECT_TRUE(canvas.reads.empty());
    EXPECT_EQ(dots.LitCount(), 12 * 24);
    EXPECT_EQ(SampleDots(std::ref(canvas), 23, GlyphGeometry{12, 24}), DotMatrix({12, 24}));
}

}  // namespace
}  // namespace kestrova
