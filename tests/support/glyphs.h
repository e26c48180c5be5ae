#pragma once

#include "glyph/dot_matrix.h"

namespace kestrova::test {

// The nine-dot example glyph: E0 0F in row 0, 80 on the left of row 8, 01 on the right of
// row 15, so that every scan order puts its four bytes somewhere else.
inline const DotMatrix kNineDotGlyph = DotMatrix::FromArt(R"(
    ###.........####
    ................
    ................
    ................
    ................
    ................
    ................
    ................
    #...............
    ................
    ................
    ................
    ................
    ................
    ................
    ...............#
)");

// Library glyphs that no drawn character looks like: a checkerboard, and a frame around the
// edge of the grid.
inline const DotMatrix kCheckerGlyph = [] {
    DotMatrix m;
    for (int r = 0; r < DotMatrix::kSize; ++r) {
        for (int c = 0; c < DotMatrix::kSize; ++c) {
            m.Set(r, c, (r + c) % 2 == 0);
        }
    }
    return m;
}();

inline const DotMatrix kFrameGlyph = DotMatrix::FromArt(R"(
    ################
    #..............#
    #..............#
    #..............#
    #..............#
    #..............#
    #..............#
    #..............#
    #..............#
    #..............#
    #..............#
    #..............#
    #..............#
    #..............#
    #..............#
    ################
)");

}  // namespace kestrova::test
