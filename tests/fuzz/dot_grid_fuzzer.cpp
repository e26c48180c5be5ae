// The dot grid's press mapping and colour texts on arbitrary numbers. An input is two doubles
// (the press, in twips, any bit pattern: NaN and infinities included), four 32-bit integers
// (the grid's origin and cell size, any sign) and then a colour text. Missing bytes count as 0.
//
// What must hold:
// - a press maps to a dot in the 16 x 16 grid or to nothing, and to a dot exactly when its
//   offsets from the origin, rounded half to even, fall inside the grid's 16 x 16 cells;
// - rounding half to even agrees with the floating-point unit's own rounding;
// - a colour text gives a colour of 24 bits, and a colour written as "&H" and hex digits
//   reads back as itself, whatever follows the digits.

#include <array>
#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "glyph/dot_grid.h"

namespace kestrova {
namespace {

// The dot under a press, from the mapping's contract alone.
std::optional<DotPosition> ExpectedDot(double x, double y, int originLeft, int originTop,
                                       int cellWidth, int cellHeight) {
    if (cellWidth <= 0 || cellHeight <= 0) {
        return std::nullopt;
    }
    const double dx = x - originLeft;
    const double dy = y - originTop;
    if (!(dx >= 0) || !(dy >= 0) || dx > 16.0 * cellWidth || dy > 16.0 * cellHeight) {
        return std::nullopt;
    }
    // In the default rounding mode nearbyint rounds a half to the even neighbour.
    const auto col = static_cast<long long>(std::nearbyint(dx)) / cellWidth;
    const auto row = static_cast<long long>(std::nearbyint(dy)) / cellHeight;
    if (col >= 16 || row >= 16) {
        return std::nullopt;
    }
    return DotPosition{static_cast<int>(row), static_cast<int>(col)};
}

void CheckPress(double x, double y, int originLeft, int originTop, int cellWidth, int cellHeight) {
    const std::optional<DotPosition> dot =
        MapPressToDot(x, y, originLeft, originTop, cellWidth, cellHeight);
    if (dot) {
        FUZZ_CHECK(dot->row >= 0 && dot->row < 16);
        FUZZ_CHECK(dot->col >= 0 && dot->col < 16);
    }
    FUZZ_CHECK(dot == ExpectedDot(x, y, originLeft, originTop, cellWidth, cellHeight));
}

void CheckRounding(double value) {
    // Beyond this every double is a whole number and the result still fits a long long.
    if (!(std::fabs(value) < 0x1p62)) {
        return;
    }
    FUZZ_CHECK(RoundHalfEven(value) == static_cast<long long>(std::nearbyint(value)));
}

std::string HexText(std::uint32_t value, bool lowercase) {
    static constexpr char kUpper[] = "0123456789ABCDEF";
    static constexpr char kLower[] = "0123456789abcdef";
    const char* digits = lowercase ? kLower : kUpper;
    std::string text;
    do {
        text.insert(text.begin(), digits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return text;
}

void CheckColor(std::string_view text, std::uint32_t color, bool lowercase) {
    FUZZ_CHECK(ColorFromText(text) <= 0xFFFFFFu);
    // Anything after the digits is ignored; ';' ends the digits whatever the text holds.
    const std::string written = (lowercase ? "&h" : "&H") + HexText(color, lowercase);
    FUZZ_CHECK(ColorFromText(written) == color);
    FUZZ_CHECK(ColorFromText(written + ";" + std::string(text)) == color);
}

}  // namespace
}  // namespace kestrova

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::array<std::uint8_t, 32> head{};
    const std::size_t headSize = size < head.size() ? size : head.size();
    if (headSize != 0) {
        std::memcpy(head.data(), data, headSize);
    }
    double x = 0;
    double y = 0;
    std::array<std::int32_t, 4> ints{};
    std::memcpy(&x, head.data(), sizeof x);
    std::memcpy(&y, head.data() + 8, sizeof y);
    std::memcpy(ints.data(), head.data() + 16, sizeof ints);
    const std::string_view text =
        size > headSize
            ? std::string_view(reinterpret_cast<const char*>(data) + headSize, size - headSize)
            : std::string_view();

    FUZZ_CHECK(std::fegetround() == FE_TONEAREST);
    kestrova::CheckPress(x, y, ints[0], ints[1], ints[2], ints[3]);
    kestrova::CheckRounding(x);
    kestrova::CheckRounding(y);
    std::uint32_t color = 0;
    std::memcpy(&color, head.data() + 16, sizeof color);
    kestrova::CheckColor(text, color & 0xFFFFFFu, (head[20] & 1) != 0);
    return 0;
}
