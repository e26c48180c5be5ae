#pragma once

#include "table/table_generator.h"

namespace kestrova {

// The animation's mode: the scan mode it walks, numbered from 1, or none before the first
// start.
enum class AnimationMode : int {
    kNotStarted = 0,
    kABCD = 1,
    kBADC = 2,
    kACBD = 3,
    kCADB = 4,
    kColumns = 5,
    kColumnsSplit = 6
};

constexpr AnimationMode AnimationModeFor(ScanMode scanMode) {
    return static_cast<AnimationMode>(ScanModeIndex(scanMode) + 1);
}

// The animation's counters, named as the window keeps them.
struct AnimationState {
    AnimationMode animMode = AnimationMode::kNotStarted;
    int animCell = 0;
    int animCountA = 0;
    int animCountB = 0;
    bool animFlag = false;
};

inline constexpr int kAnimationIntervalMs = 100;

// The start of a pass: counters 0, the mode fixed from the selected scan mode, animFlag true.
void StartAnimation(AnimationState& state, ScanMode scanMode);

// Clears the counters; animMode, animFlag and animCell stay.
void ResetAnimationCounters(AnimationState& state);

// One tick: returns the cell (0..255) to light, or -1 when this tick lights nothing (the
// empty tick that ends a "竖排分离" pass, or no animation started). The first pass lights the
// cells in exactly the order in which the scan mode packs the dots into bytes:
//
//   1 "AB CD"   0, 1, ..., 15, 16, ...            4 "CA DB"  8..15, 24..31, ..., then 0..7, ...
//   2 "BA DC"   8..15, 0..7, 24..31, 16..23, ...  5 "竖排"   0, 16, ..., 240, 1, 17, ...
//   3 "AC BD"   0..7, 16..23, ..., then 8..15,    6 "竖排分离" 0, 16, ..., 112, 1, ..., 127,
//               24..31, ...                                 then 128, 144, ..., then empty
int AnimationTick(AnimationState& state);

}  // namespace kestrova
