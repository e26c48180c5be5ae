/*
 * Reduces a drawn canvas to dots by counting black points, four to a dot; the returning form fills
 * a new matrix through the other.
 */
#include "glyph/canvas_vote.h"

namespace kestrova {

void SampleDots(const PointReader& point, int scale, DotMatrix& dots) {
    // Rounds down: scale 50 at height 16 gives blocks of 3, leaving points 48 and 49 unread.
    const int block = scale / dots.Height();
    if (block <= 0) {
        return;
    }
    for (int x0 = 0; x0 < block * dots.Width(); x0 += block) {
        for (int y0 = 0; y0 < block * dots.Height(); y0 += block) {
            int count = 0;
            for (int j = 0; j <= 1; ++j) {
                for (int k = 0; k <= 1; ++k) {
                    if (point(x0 + j, y0 + k) == 0) {
                        ++count;
                    }
                }
            }
            dots.Set(y0 / block, x0 / block, count >= 2);
        }
    }
}

DotMatrix SampleDots(const PointReader& point, int scale, GlyphGeometry geometry) {
    DotMatrix dots(geometry);
    SampleDots(point, scale, dots);
    return dots;
}

}  // namespace kestrova
