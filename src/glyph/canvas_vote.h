#pragma once

#include <cstdint>
#include <functional>

#include "glyph/dot_matrix.h"
#include "glyph/glyph_geometry.h"

namespace kestrova {

// Reads the colour (0x00BBGGRR) at an integer point of a canvas's user scale.
using PointReader = std::function<std::uint32_t(int x, int y)>;

// Samples a drawn character into every dot of a glyph. `scale` is the number of points of the
// canvas's lattice from top to bottom (its user scale height, two points a dot: 32 for a glyph
// 16 dots high). It is split into square blocks of scale / height points; dot (row, col) owns
// the 2 x 2 points at the top-left of its block, X = block * col + 0..1, Y = block * row +
// 0..1. A glyph narrower than it is high (a half-width one) reads the left part of the
// lattice. A point is ink only when it is exactly 0, pure black; grey is background. Two or
// more ink points of four light the dot. Columns are walked in the outer loop. A scale below
// the glyph's height samples nothing.
//
//   points of one dot    ink    dot
//   ##                   4      lit
//   #.                   2      lit (a tie lights)
//   .#
//   #.                   1      unlit
//   ..
//
//   glyph     scale   block   dot (row, col) reads
//   16 x 16   32      2       X 2col..2col+1, Y 2row..2row+1: the whole lattice
//   24 x 24   48      2       dot (23, 23) reads X, Y 46..47
//   12 x 24   48      2       X 0..23 only, the left half of the lattice
void SampleDots(const PointReader& point, int scale, DotMatrix& dots);
// The same into a new glyph of the geometry (clear when the scale is below its height).
DotMatrix SampleDots(const PointReader& point, int scale, GlyphGeometry geometry);

}  // namespace kestrova
