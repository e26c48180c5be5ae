#include "animation/scan_animation.h"

#include <gtest/gtest.h>

#include <vector>

#include "glyph/dot_grid.h"
#include "table/table_generator.h"

namespace kestrova {
namespace {

// The order in which a scan mode packs the dots: for output position p = 0..31 and bit 7
// down to 0, the one dot that, lit alone, sets that bit.
std::vector<int> PackingOrder(int mode) {
    std::vector<int> order(256, -1);
    for (int row = 0; row < 16; ++row) {
        for (int col = 0; col < 16; ++col) {
            DotMatrix dots;
            dots.Set(row, col, true);
            const auto bytes = ScanBytes(dots, mode);
            for (int p = 0; p < 32; ++p) {
                for (int bit = 7; bit >= 0; --bit) {
                    if ((bytes[static_cast<std::size_t>(p)] >> bit) & 1) {
                        order[static_cast<std::size_t>(p * 8 + 7 - bit)] = CellIndex(row, col);
                    }
                }
            }
        }
    }
    return order;
}

std::vector<int> Ticks(AnimationState& state, int n) {
    std::vector<int> cells;
    for (int i = 0; i < n; ++i) {
        cells.push_back(AnimationTick(state));
    }
    return cells;
}

TEST(ScanAnimation, FirstPassFollowsThePackingOrderOfEveryMode) {
    for (int mode = 0; mode < kScanModeCount; ++mode) {
        SCOPED_TRACE(ScanModeCaption(mode));
        AnimationState state;
        StartAnimation(state, mode);
        EXPECT_EQ(state.animMode, mode + 1);
        EXPECT_TRUE(state.animFlag);
        EXPECT_EQ(Ticks(state, 256), PackingOrder(mode));
    }
}

TEST(ScanAnimation, PassesRepeatAndCountersWrap) {
    for (int mode = 0; mode < kScanModeCount; ++mode) {
        SCOPED_TRACE(ScanModeCaption(mode));
        AnimationState state;
        StartAnimation(state, mode);
        const std::vector<int> first = Ticks(state, 256);
        if (mode == kModeColumnsSplit) {
            // The tick after cell 255 lights nothing and only resets the counters.
            EXPECT_EQ(AnimationTick(state), -1);
            EXPECT_EQ(state.animCountA, 0);
            EXPECT_EQ(state.animCountB, 0);
        }
        EXPECT_EQ(state.animCountA, 0);
        EXPECT_EQ(state.animCountB, 0);
        EXPECT_TRUE(state.animFlag);
        EXPECT_EQ(Ticks(state, 256), first);
    }
}

TEST(ScanAnimation, FirstCellsAsDescribed) {
    struct Case {
        int mode;
        std::vector<int> first;
    };
    for (const Case& c : std::vector<Case>{{0, {0, 1, 2}},
                                           {1, {8, 9, 10, 11, 12, 13, 14, 15, 0, 1}},
                                           {2, {0, 1, 2, 3, 4, 5, 6, 7, 16}},
                                           {3, {8, 9, 10, 11, 12, 13, 14, 15, 24}},
                                           {4, {0, 16, 32}},
                                           {5, {0, 16, 32, 48, 64, 80, 96, 112, 1}}}) {
        AnimationState state;
        StartAnimation(state, c.mode);
        EXPECT_EQ(Ticks(state, static_cast<int>(c.first.size())), c.first) << c.mode;
    }
    // "CA DB" reaches cell 0 only at tick 128.
    AnimationState state;
    StartAnimation(state, kModeCADB);
    const std::vector<int> cells = Ticks(state, 129);
    EXPECT_EQ(cells[128], 0);
    EXPECT_EQ(std::count(cells.begin(), cells.begin() + 128, 0), 0);
}

TEST(ScanAnimation, RestartAndReset) {
    AnimationState state;
    EXPECT_EQ(AnimationTick(state), -1);  // never started
    StartAnimation(state, kModeACBD);
    Ticks(state, 37);
    StartAnimation(state, kModeABCD);
    EXPECT_EQ(AnimationTick(state), 0);
    ResetAnimationCounters(state);
    EXPECT_EQ(state.animCountA, 0);
    EXPECT_EQ(state.animCountB, 0);
    EXPECT_EQ(state.animMode, 1);
}

}  // namespace
}  // namespace kestrova
