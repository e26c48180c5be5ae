/*
 * Checks the sizes derived from a glyph's width and height, and the constants for the 16 x 16
 * glyph and its library.
 */
#include "glyph/glyph_geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrova {
namespace {

// A row or column that is not a whole number of bytes takes one more, partly filled.
TEST(GlyphGeometry, BytesOfRowsColumnsAndRecords) {
    struct Case {
        GlyphGeometry geometry;
        int dots;
        int rowBytes;
        int columnBytes;
        int recordSize;
    };
    // The 9 x 17 case tells rows from columns: 9 dots need 2 bytes and 17 need 3. A record is
    // stored by rows, so it takes 2 * 17 = 34 bytes, not the 27 that 9 columns of 3 bytes would.
    const std::vector<Case> cases = {
        {{16, 16}, 256, 2, 2, 32}, {{8, 16}, 128, 1, 2, 16}, {{12, 12}, 144, 2, 2, 24},
        {{24, 24}, 576, 3, 3, 72}, {{9, 17}, 153, 2, 3, 34}, {{48, 48}, 2304, 6, 6, 288},
    };
    for (const Case& c : cases) {
        const GlyphGeometry& g = c.geometry;
        EXPECT_EQ(g.Dots(), c.dots) << g.width << " x " << g.height;
        EXPECT_EQ(g.RowBytes(), c.rowBytes) << g.width << " x " << g.height;
        EXPECT_EQ(g.ColumnBytes(), c.columnBytes) << g.width << " x " << g.height;
        EXPECT_EQ(g.RecordSize(), c.recordSize) << g.width << " x " << g.height;
    }
}

TEST(GlyphGeometry, TheGlyphAndItsLibrary) {
    EXPECT_EQ(kGlyph, (GlyphGeometry{16, 16}));
    EXPECT_EQ(kGlyphDots, 256);
    EXPECT_EQ(kRecordSize, 32);
    EXPECT_EQ(kGlyphBytes, 32);
    // The positions are 94 * 94 = 8836, and at 32 bytes a record they make 282752 bytes.
    EXPECT_EQ(kLibraryPositions, 8836);
    EXPECT_EQ(kLibraryBytes, 282752);
}

}  // namespace
}  // namespace kestrova
