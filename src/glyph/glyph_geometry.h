#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kestrova {

// The size of a glyph and of what is made from it. Every other file names these values
// instead of writing the numbers, so that a glyph of another size is a change of the values
// here.
//
// A glyph is `width` x `height` dots. A row is packed into bytes of eight dots from its left
// end, a column into bytes of eight dots from its top; a last byte that is not full is padded
// with unlit dots. A library record holds the glyph row by row.
//
//   16 x 16:  a row is 2 bytes, a column 2 bytes, a record 2 x 16 = 32 bytes
struct GlyphGeometry {
    int width = 0;   // dots in a row
    int height = 0;  // dots in a column

    constexpr int Dots() const { return width * height; }
    constexpr int RowBytes() const { return (width + 7) / 8; }
    constexpr int ColumnBytes() const { return (height + 7) / 8; }
    constexpr int RecordSize() const { return RowBytes() * height; }

    friend constexpr bool operator==(const GlyphGeometry&, const GlyphGeometry&) = default;
};

// The glyph that the window, the tools and the library file use.
inline constexpr GlyphGeometry kGlyph{16, 16};

// The sizes of full-width glyphs, in dots a side. A half-width glyph of a size is half as
// wide: 6 x 12, 8 x 16, 12 x 24, 16 x 32.
inline constexpr std::array<int, 7> kGlyphSizes = {12, 14, 16, 24, 32, 40, 48};
// The most dots a glyph has each way.
inline constexpr int kMaxGlyphSide = 48;

constexpr bool IsGlyphSize(int size) {
    for (int s : kGlyphSizes) {
        if (s == size) {
            return true;
        }
    }
    return false;
}
constexpr GlyphGeometry FullWidthGlyph(int size) {
    return {size, size};
}
constexpr GlyphGeometry HalfWidthGlyph(int size) {
    return {size / 2, size};
}

// "24 x 24", "12 x 24": width first.
std::string GeometryText(const GlyphGeometry& geometry);

inline constexpr int kGlyphWidth = kGlyph.width;
inline constexpr int kGlyphHeight = kGlyph.height;
inline constexpr int kGlyphDots = kGlyph.Dots();           // 256
inline constexpr int kRowBytes = kGlyph.RowBytes();        // 2
inline constexpr int kColumnBytes = kGlyph.ColumnBytes();  // 2
inline constexpr int kRecordSize = kGlyph.RecordSize();    // 32
// The bytes of one glyph's table: as many as a record, in every scan order.
inline constexpr int kGlyphBytes = kRecordSize;
static_assert(kColumnBytes * kGlyphWidth == kGlyphBytes,
              "a table read by columns has as many bytes as one read by rows");

// The eight dots that make a byte.
inline constexpr int kDotsPerByte = 8;

// The glyph library: a record for each of the 94 x 94 GB2312 positions, zone by zone.
inline constexpr int kZones = 94;
inline constexpr int kPositions = 94;
inline constexpr int kLibraryPositions = kZones * kPositions;  // 8,836
// The bytes of every record of the library, 282,752.
inline constexpr std::int64_t kLibraryBytes = std::int64_t{kLibraryPositions} * kRecordSize;

}  // namespace kestrova
