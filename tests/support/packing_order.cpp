#include "support/packing_order.h"

#include "glyph/dot_grid.h"
#include "glyph/dot_matrix.h"

namespace kestrova::test {

std::vector<int> PackingOrder(ScanMode mode) {
    std::vector<int> order(256, -1);
    for (int row = 0; row < kGlyphHeight; ++row) {
        for (int col = 0; col < kGlyphWidth; ++col) {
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

}  // namespace kestrova::test
