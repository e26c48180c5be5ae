#pragma once

#include <cstdint>
#include <functional>

#include "glyph/dot_matrix.h"

namespace kestrova {

// Reads the colour (0x00BBGGRR) at an integer point of a canvas's user scale.
using PointReader = std::function<std::uint32_t(int x, int y)>;

// Samples a drawn character into all 256 dots. The scale (32 for the canvas) is split into
// blocks of scale / 16 points; dot (row, col) owns the 2 x 2 points at the top-left of its
// block, X = block * col + 0..1, Y = block * row + 0..1. A point is ink only when it is exactly
// 0, pure black; grey is background. Two or more ink points of four light the dot. Columns are
// walked in the outer loop. A scale below 16 samples nothing.
//
//   points of one dot    ink    dot
//   ##                   4      lit
//   #.                   2      lit (a tie lights)
//   .#
//   #.                   1      unlit
//   ..
void SampleDots(const PointReader& point, int scale, DotMatrix& dots);

}  // namespace kestrova
