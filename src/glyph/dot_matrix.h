#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "glyph/glyph_geometry.h"

namespace kestrova {

// The dot bitmap of one character: 16 x 16 (kGlyph) unless made with another geometry, up to
// kMaxGlyphSide dots each way. Row 0 is the top row, column 0 the leftmost; true means lit
// (ink). A new matrix is clear. A plain value: copy it freely.
//
// Callers keep row and column inside the matrix; the window maps presses outside the grid away
// before they reach a matrix.
class DotMatrix {
  public:
    DotMatrix() = default;
    // A clear matrix of the geometry, each side clamped to 1..kMaxGlyphSide.
    explicit DotMatrix(GlyphGeometry geometry);

    // Builds a matrix from lines of characters, '#' lit and anything else unlit, so that tests
    // and examples can draw glyphs in ASCII art: 16 x 16, or the geometry given. Lines and
    // characters beyond it are ignored, missing ones are unlit.
    static DotMatrix FromArt(std::string_view art);
    static DotMatrix FromArt(std::string_view art, GlyphGeometry geometry);
    // The inverse of FromArt: Height() lines of Width() '#' and '.', each ended by '\n'.
    std::string ToArt() const;

    GlyphGeometry Geometry() const { return {width_, height_}; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    bool Get(int row, int col) const { return ((rows_[Line(row)] >> col) & 1u) != 0; }
    void Set(int row, int col, bool lit) {
        const std::uint64_t bit = std::uint64_t{1} << col;
        rows_[Line(row)] = lit ? rows_[Line(row)] | bit : rows_[Line(row)] & ~bit;
    }
    // The dots of a row as bits, column c in bit c.
    std::uint64_t Row(int row) const { return rows_[Line(row)]; }
    // Bits past the last column are dropped.
    void SetRow(int row, std::uint64_t bits) { rows_[Line(row)] = bits & RowMask(); }

    void ToggleDot(int row, int col);
    void InvertDots();
    // 90 degrees counter-clockwise: the top-right corner goes to the top-left corner. A matrix
    // that is not square becomes as wide as it was high.
    void RotateLeft();
    // 90 degrees clockwise: the top-left corner goes to the top-right corner.
    void RotateRight();

    // Each shift moves the bitmap by one dot towards an edge and clears the opposite edge
    // line. It refuses, returning false and changing nothing, when a lit dot lies on the edge
    // line it moves towards: a shift never pushes ink off the matrix.
    bool ShiftLeft();
    bool ShiftRight();
    bool ShiftUp();
    bool ShiftDown();

    int LitCount() const;

    friend bool operator==(const DotMatrix&, const DotMatrix&) = default;

  private:
    static constexpr std::size_t Line(int row) { return static_cast<std::size_t>(row); }
    std::uint64_t RowMask() const { return (std::uint64_t{1} << width_) - 1; }

    int width_ = kGlyphWidth;
    int height_ = kGlyphHeight;
    // One word a row; rows past the height and bits past the width stay clear.
    std::array<std::uint64_t, kMaxGlyphSide> rows_{};
};

}  // namespace kestrova
