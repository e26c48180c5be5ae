#include "animation/scan_animation.h"

namespace kestrova {

void StartAnimation(AnimationState& state, ScanMode scanMode) {
    state.animCountA = 0;
    state.animCountB = 0;
    state.animMode = AnimationModeFor(scanMode);
    state.animFlag = true;
}

void ResetAnimationCounters(AnimationState& state) {
    state.animCountA = 0;
    state.animCountB = 0;
}

namespace {

// Modes 3 and 4 walk one half of every row, then the other.
void StepHalfRows(AnimationState& s) {
    if (++s.animCountB == 8) {
        s.animCountB = 0;
        ++s.animCountA;
    }
    if (s.animCountA == 16) {
        s.animCountA = 0;
        s.animFlag = !s.animFlag;
    }
}

}  // namespace

int AnimationTick(AnimationState& s) {
    int& a = s.animCountA;
    int& b = s.animCountB;
    int cell = -1;
    switch (s.animMode) {
        case AnimationMode::kABCD:
            cell = b;
            if (++b == 256) {
                b = 0;
            }
            break;
        case AnimationMode::kBADC:
            s.animCell = s.animFlag ? (a + 1) * 8 + b : (a - 1) * 8 + b;
            cell = s.animCell;
            if (++b == 8) {
                b = 0;
                ++a;
                s.animFlag = !s.animFlag;
            }
            if (a == 32) {
                a = 0;
            }
            break;
        case AnimationMode::kACBD:
            s.animCell = s.animFlag ? a * 16 + b : a * 16 + b + 8;
            cell = s.animCell;
            StepHalfRows(s);
            break;
        case AnimationMode::kCADB:
            s.animCell = s.animFlag ? a * 16 + b + 8 : a * 16 + b;
            cell = s.animCell;
            StepHalfRows(s);
            break;
        case AnimationMode::kColumns:
            cell = a * 16 + b;
            if (++a == 16) {
                a = 0;
                if (++b == 16) {
                    b = 0;
                }
            }
            break;
        case AnimationMode::kColumnsSplit:
            if (b > 31) {
                a = 0;
                b = 0;
                return -1;
            }
            cell = b <= 15 ? a * 16 + b : (a + 8) * 16 + (b - 16);
            if (++a == 8) {
                a = 0;
                ++b;
            }
            break;
        default:
            return -1;
    }
    // Counters only ever hold values from the tables above; guard anyway so a cell index can
    // never leave the grid.
    return (cell >= 0 && cell < 256) ? cell : -1;
}

}  // namespace kestrova
