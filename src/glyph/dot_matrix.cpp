/*
 * Edits a dot bitmap stored as one 64-bit word a row, with column c in bit c. Turning builds a
 * second matrix and assigns it back, while inverting and shifting work on whole words in place.
 * Equality, LitCount and the edge tests of the shifts rely on unused bits and rows staying clear,
 * so each whole-word change has to preserve that.
 */
#include "glyph/dot_matrix.h"

#include <algorithm>
#include <bit>

namespace kestrova {

std::string GeometryText(const GlyphGeometry& geometry) {
    return std::to_string(geometry.width) + " x " + std::to_string(geometry.height);
}

// The clamp keeps row indexes inside the array and the width at 48 or less, so the shift by width_
// in RowMask stays below 64.
DotMatrix::DotMatrix(GlyphGeometry geometry)
    : width_(std::clamp(geometry.width, 1, kMaxGlyphSide)),
      height_(std::clamp(geometry.height, 1, kMaxGlyphSide)) {}

DotMatrix DotMatrix::FromArt(std::string_view art) {
    return FromArt(art, kGlyph);
}

DotMatrix DotMatrix::FromArt(std::string_view art, GlyphGeometry geometry) {
    DotMatrix m(geometry);
    int row = 0;
    int col = 0;
    for (char ch : art) {
        if (ch == '\n') {
            // A line without dots, such as the one after the opening of a raw string, does not use
            // up a row. An unlit row must therefore be written out with characters like '.'.
            if (col > 0) {
                ++row;
            }
            col = 0;
            continue;
        }
        if (ch == ' ' && col == 0) {
            continue;  // indentation of a raw string literal
        }
        if (row < m.height_ && col < m.width_) {
            m.Set(row, col, ch == '#');
        }
        ++col;
    }
    return m;
}

std::string DotMatrix::ToArt() const {
    std::string art;
    art.reserve(static_cast<std::size_t>(height_ * (width_ + 1)));
    for (int r = 0; r < height_; ++r) {
        for (int c = 0; c < width_; ++c) {
            art += Get(r, c) ? '#' : '.';
        }
        art += '\n';
    }
    return art;
}

void DotMatrix::ToggleDot(int row, int col) {
    Set(row, col, !Get(row, col));
}

void DotMatrix::InvertDots() {
    for (int r = 0; r < height_; ++r) {
        // The mask limits the flip to real columns; a plain complement would light the unused bits
        // of the word.
        rows_[Line(r)] ^= RowMask();
    }
}

void DotMatrix::RotateLeft() {
    DotMatrix turned(GlyphGeometry{height_, width_});
    for (int r = 0; r < turned.height_; ++r) {
        for (int c = 0; c < turned.width_; ++c) {
            // Row r of the result is read down column width_ - 1 - r of the source, so the last
            // column becomes the top row.
            turned.Set(r, c, Get(c, width_ - 1 - r));
        }
    }
    *this = turned;
}

void DotMatrix::RotateRight() {
    DotMatrix turned(GlyphGeometry{height_, width_});
    for (int r = 0; r < turned.height_; ++r) {
        for (int c = 0; c < turned.width_; ++c) {
            // Row r of the result is column r of the source read from the bottom up, so the
            // bottom-left dot lands in the top-left corner.
            turned.Set(r, c, Get(height_ - 1 - c, r));
        }
    }
    *this = turned;
}

bool DotMatrix::ShiftLeft() {
    // All rows are tested before one is moved, so a refusal leaves the matrix whole.
    for (int r = 0; r < height_; ++r) {
        if ((rows_[Line(r)] & 1u) != 0) {
            return false;
        }
    }
    for (int r = 0; r < height_; ++r) {
        // Column 0 is the lowest bit, so a move to the left on screen is a right shift of the
        // word.
        rows_[Line(r)] >>= 1;
    }
    return true;
}

bool DotMatrix::ShiftRight() {
    // Without this test a dot in the last column would move to an unused bit, where Get over the
    // real columns misses it but LitCount and equality still see it.
    const std::uint64_t last = std::uint64_t{1} << (width_ - 1);
    for (int r = 0; r < height_; ++r) {
        if ((rows_[Line(r)] & last) != 0) {
            return false;
        }
    }
    for (int r = 0; r < height_; ++r) {
        rows_[Line(r)] <<= 1;
    }
    return true;
}

bool DotMatrix::ShiftUp() {
    if (rows_[0] != 0) {
        return false;
    }
    // The ranges overlap; copying forwards is right here because each row moves to a lower index.
    std::copy(rows_.begin() + 1, rows_.begin() + height_, rows_.begin());
    rows_[Line(height_ - 1)] = 0;
    return true;
}

bool DotMatrix::ShiftDown() {
    if (rows_[Line(height_ - 1)] != 0) {
        return false;
    }
    // Rows move to higher indexes, so the copy runs from the bottom up; forwards, it would spread
    // row 0 over the rows below.
    std::copy_backward(rows_.begin(), rows_.begin() + height_ - 1, rows_.begin() + height_);
    rows_[0] = 0;
    return true;
}

int DotMatrix::LitCount() const {
    int count = 0;
    for (int r = 0; r < height_; ++r) {
        count += std::popcount(rows_[Line(r)]);
    }
    return count;
}

}  // namespace kestrova
