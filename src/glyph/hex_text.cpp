/*
 * Turns numbers into text without keeping state; the code point form is a prefix on the
 * hexadecimal digits.
 */
#include "glyph/hex_text.h"

#include <array>

namespace kestrova {

std::string Hex(std::uint64_t value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::array<char, 16> buffer{};
    std::size_t at = buffer.size();
    // Filled from the right and run at least once, so 0 still gives a digit.
    do {
        buffer[--at] = kDigits[value & 0xF];
        value >>= 4;
        --digits;
    } while ((value != 0 || digits > 0) && at > 0);
    return std::string(buffer.data() + at, buffer.size() - at);
}

std::string CodePointNotation(char32_t codePoint) {
    std::string text = "U+";
    text += Hex(codePoint, 4);
    return text;
}

std::string GroupedDigits(std::int64_t value) {
    const std::string digits = std::to_string(value);
    const std::size_t first = value < 0 ? 1 : 0;  // after the sign
    std::string text = digits.substr(0, first);
    for (std::size_t i = first; i < digits.size(); ++i) {
        // In 282752 three digits are left at i = 3, so the comma goes before the 7.
        if (i > first && (digits.size() - i) % 3 == 0) {
            text += ',';
        }
        text += digits[i];
    }
    return text;
}

}  // namespace kestrova
