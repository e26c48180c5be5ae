#include "animation/scan_animation.h"

#include "glyph/glyph_geometry.h"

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
    if (++s.animCountB == kDotsPerByte) {
        s.animCountB = 0;
        ++s.animCountA;
    }
    if (s.animCountA == kGlyphHeight) {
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
            if (++b == kGlyphDots) {
                b = 0;
            }
            break;
        case AnimationMode::kBADC:
            s.animCell = s.animFlag ? (a + 1) * kDotsPerByte + b : (a - 1) * kDotsPerByte + b;
            cell = s.animCell;
            if (++b == kDotsPerByte) {
                b = 0;
                ++a;
                s.animFlag = !s.animFlag;
            }
            if (a == kGlyphBytes) {
                a = 0;
            }
            break;
        case AnimationMode::kACBD:
            s.animCell = s.animFlag ? a * kGlyphWidth + b : a * kGlyphWidth + b + kDotsPerByte;
            cell = s.animCell;
            StepHalfRows(s);
            break;
        case AnimationMode::kCADB:
            s.animCell = s.animFlag ? a * kGlyphWidth + b + kDotsPerByte : a * kGlyphWidth + b;
            cell = s.animCell;
            StepHalfRows(s);
            break;
        case AnimationMode::kColumns:
            cell = a * kGlyphWidth + b;
            if (++a == kGlyphHeight) {
                a = 0;
                if (++b == kGlyphWidth) {
                    b = 0;
                }
            }
            break;
        case AnimationMode::kColumnsSplit:
            if (b >= kColumnBytes * kGlyphWidth) {
                a = 0;
                b = 0;
                return -1;
            }
            cell = b < kGlyphWidth ? a * kGlyphWidth + b
                                   : (a + kDotsPerByte) * kGlyphWidth + (b - kGlyphWidth);
            if (++a == kDotsPerByte) {
                a = 0;
                ++b;
            }
            break;
        default:
            return -1;
    }
    // Counters only ever hold values from the tables above; guard anyway so a cell index can
    // never leave the grid.
    return (cell >= 0 && cell < kGlyphDots) ? cell : -1;
}

}  // namespace kestrova
