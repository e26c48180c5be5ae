#include "glyph/canvas_vote.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace kestrova {
namespace {

// A 32 x 32 point canvas, white but for the points given.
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

}  // namespace
}  // namespace kestrova
