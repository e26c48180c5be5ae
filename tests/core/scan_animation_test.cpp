#include "animation/scan_animation.h"

#include <gtest/gtest.h>

#include <vector>

#include "glyph/dot_grid.h"
#include "support/packing_order.h"
#include "table/table_generator.h"

namespace kestrova {
namespace {

std::vector<int> Ticks(AnimationState& state, int n) {
    std::vector<int> cells;
    for (int i = 0; i < n; ++i) {
        cells.push_back(AnimationTick(state));
    }
    return cells;
}

TEST(ScanAnimation, FirstPassFollowsThePackingOrderOfEveryMode) {
    for (const ScanMode mode : kScanModes) {
        SCOPED_TRACE(ScanModeCaption(mode));
        AnimationState state;
        StartAnimation(state, mode);
        EXPECT_EQ(state.animMode, AnimationModeFor(mode));
        EXPECT_EQ(static_cast<int>(state.animMode), ScanModeIndex(mode) + 1);
        EXPECT_TRUE(state.animFlag);
        EXPECT_EQ(Ticks(state, 256), test::PackingOrder(mode));
    }
}

TEST(ScanAnimation, PassesRepeatAndCountersWrap) {
    for (const ScanMode mode : kScanModes) {
        SCOPED_TRACE(ScanModeCaption(mode));
        AnimationState state;
        StartAnimation(state, mode);
        const std::vector<int> first = Ticks(state, 256);
        if (mode == ScanMode::kModeColumnsSplit) {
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
        ScanMode mode;
        std::vector<int> first;
    };
    using enum ScanMode;
    for (const Case& c :
         std::vector<Case>{{kModeABCD, {0, 1, 2}},
                           {kModeBADC, {8, 9, 10, 11, 12, 13, 14, 15, 0, 1}},
                           {kModeACBD, {0, 1, 2, 3, 4, 5, 6, 7, 16}},
                           {kModeCADB, {8, 9, 10, 11, 12, 13, 14, 15, 24}},
                           {kModeColumns, {0, 16, 32}},
                           {kModeColumnsSplit, {0, 16, 32, 48, 64, 80, 96, 112, 1}}}) {
        AnimationState state;
        StartAnimation(state, c.mode);
        EXPECT_EQ(Ticks(state, static_cast<int>(c.first.size())), c.first)
            << ScanModeCaption(c.mode);
    }
    // "CA DB" reaches cell 0 only at tick 128.
    AnimationState state;
    StartAnimation(state, ScanMode::kModeCADB);
    const std::vector<int> cells = Ticks(state, 129);
    EXPECT_EQ(cells[128], 0);
    EXPECT_EQ(std::count(cells.begin(), cells.begin() + 128, 0), 0);
}

TEST(ScanAnimation, RestartAndReset) {
    AnimationState state;
    EXPECT_EQ(AnimationTick(state), -1);  // never started
    StartAnimation(state, ScanMode::kModeACBD);
    Ticks(state, 37);
    StartAnimation(state, ScanMode::kModeABCD);
    EXPECT_EQ(AnimationTick(state), 0);
    ResetAnimationCounters(state);
    EXPECT_EQ(state.animCountA, 0);
    EXPECT_EQ(state.animCountB, 0);
    EXPECT_EQ(state.animMode, AnimationMode::kABCD);
}

}  // namespace
}  // namespace kestrova
