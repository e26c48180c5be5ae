#include "glyph/dot_matrix.h"

#include <algorithm>

namespace kestrova {

namespace {
constexpr int kLast = DotMatrix::kSize - 1;
}

DotMatrix DotMatrix::FromArt(std::string_view art) {
    DotMatrix m;
    int row = 0;
    int col = 0;
    for (char ch : art) {
        if (ch == '\n') {
            if (col > 0) {
                ++row;
            }
            col = 0;
            continue;
        }
        if (ch == ' ' && col == 0) {
            continue;  // indentation of a raw string literal
        }
        if (row < kSize && col < kSize) {
            m.Set(row, col, ch == '#');
        }
        ++col;
    }
    return m;
}

std::string DotMatrix::ToArt() const {
    std::string art;
    art.reserve(kSize * (kSize + 1));
    for (int r = 0; r < kSize; ++r) {
        for (int c = 0; c < kSize; ++c) {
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
    for (bool& b : bits_) {
        b = !b;
    }
}

void DotMatrix::RotateLeft() {
    DotMatrix turned;
    for (int r = 0; r < kSize; ++r) {
        for (int c = 0; c < kSize; ++c) {
            turned.Set(r, c, Get(c, kLast - r));
        }
    }
    *this = turned;
}

void DotMatrix::RotateRight() {
    DotMatrix turned;
    for (int r = 0; r < kSize; ++r) {
        for (int c = 0; c < kSize; ++c) {
            turned.Set(r, c, Get(kLast - c, r));
        }
    }
    *this = turned;
}

bool DotMatrix::ShiftLeft() {
    for (int r = 0; r < kSize; ++r) {
        if (Get(r, 0)) {
            return false;
        }
    }
    for (int r = 0; r < kSize; ++r) {
        for (int c = 0; c < kLast; ++c) {
            Set(r, c, Get(r, c + 1));
        }
        Set(r, kLast, false);
    }
    return true;
}

bool DotMatrix::ShiftRight() {
    for (int r = 0; r < kSize; ++r) {
        if (Get(r, kLast)) {
            return false;
        }
    }
    for (int r = 0; r < kSize; ++r) {
        for (int c = kLast; c > 0; --c) {
            Set(r, c, Get(r, c - 1));
        }
        Set(r, 0, false);
    }
    return true;
}

bool DotMatrix::ShiftUp() {
    for (int c = 0; c < kSize; ++c) {
        if (Get(0, c)) {
            return false;
        }
    }
    for (int r = 0; r < kLast; ++r) {
        for (int c = 0; c < kSize; ++c) {
            Set(r, c, Get(r + 1, c));
        }
    }
    for (int c = 0; c < kSize; ++c) {
        Set(kLast, c, false);
    }
    return true;
}

bool DotMatrix::ShiftDown() {
    for (int c = 0; c < kSize; ++c) {
        if (Get(kLast, c)) {
            return false;
        }
    }
    for (int r = kLast; r > 0; --r) {
        for (int c = 0; c < kSize; ++c) {
            Set(r, c, Get(r - 1, c));
        }
    }
    for (int c = 0; c < kSize; ++c) {
        Set(0, c, false);
    }
    return true;
}

int DotMatrix::LitCount() const {
    return static_cast<int>(std::count(bits_.begin(), bits_.end(), true));
}

}  // namespace kestrova
