/*
 * Turns the leading bytes of a code page 936 text into one signed 16-bit code and back into two
 * bytes, whose ranges then decide membership of GB2312.
 */
#include "glyph/char_code.h"

namespace kestrova {

std::int16_t CharCode(std::string_view cp936Text) {
    if (cp936Text.empty()) {
        return 0;
    }
    const auto lead = static_cast<std::uint8_t>(cp936Text[0]);
    if (lead >= 0x81 && cp936Text.size() >= 2) {
        const auto trail = static_cast<std::uint8_t>(cp936Text[1]);
        // Taking off 65536 puts the pairs 0x8100..0xFFFF in -32512..-1, which fits 16 bits and
        // lets the sign alone mark a double-byte character.
        return static_cast<std::int16_t>(lead * 256 + trail - 65536);
    }
    return static_cast<std::int16_t>(lead);
}

DoubleByte SplitCode(std::int16_t code) {
    const int u = code + 65536;
    return {static_cast<std::uint8_t>((u / 256) & 0xFF), static_cast<std::uint8_t>(u % 256)};
}

bool IsGb2312(DoubleByte bytes) {
    return bytes.lead >= 0xA1 && bytes.lead <= 0xFE && bytes.trail >= 0xA1 && bytes.trail <= 0xFE;
}

}  // namespace kestrova
