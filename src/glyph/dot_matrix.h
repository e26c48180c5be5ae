#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "glyph/glyph_geometry.h"

namespace kestrova {

// The dot bitmap of one character, kGlyph in size (16 x 16). Row 0 is the top row, column 0
// the leftmost; true means lit (ink). A new matrix is clear. A plain value: copy it freely.
//
// Callers keep row and column in 0..kSize - 1; the window maps presses outside the grid away
// before they reach a matrix.
class DotMatrix {
  public:
    // The side of the square glyph: the rotations turn rows into columns.
    static constexpr int kSize = kGlyphWidth;
    static_assert(kGlyphWidth == kGlyphHeight, "a rotated glyph keeps its size");

    DotMatrix() = default;

    // Builds a matrix from kSize lines of kSize characters, '#' lit and anything else unlit, so
    // that tests and examples can draw glyphs in ASCII art.
    static DotMatrix FromArt(std::string_view art);
    // The inverse of FromArt: kSize lines of '#' and '.', each ended by '\n'.
    std::string ToArt() const;

    bool Get(int row, int col) const { return bits_[Index(row, col)]; }
    void Set(int row, int col, bool lit) { bits_[Index(row, col)] = lit; }

    void ToggleDot(int row, int col);
    void InvertDots();
    // 90 degrees counter-clockwise: the top-right corner goes to the top-left corner.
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
    static constexpr std::size_t Index(int row, int col) {
        return static_cast<std::size_t>(row * kSize + col);
    }

    std::array<bool, kGlyphDots> bits_{};
};

}  // namespace kestrova
