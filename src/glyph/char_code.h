#pragma once

#include <cstdint>
#include <string_view>

namespace kestrova {

// The code of a text's first character in code page 936 (GBK), as a signed 16-bit number:
// a single-byte character gives its byte value (0..127, or up to 255 for the rare lone high
// byte); a double-byte character, lead byte 0x81 or more followed by a trail byte, gives
// lead * 256 + trail - 65536, which is negative. An empty text gives 0.
//
//   "A"       41          ->  65
//   "啊"      B0 A1       ->  0xB0A1 - 65536 = -20319
std::int16_t CharCode(std::string_view cp936Text);

// The two bytes of a negative code: u = code + 65536, lead = u / 256, trail = u % 256.
struct DoubleByte {
    std::uint8_t lead;
    std::uint8_t trail;
};
DoubleByte SplitCode(std::int16_t code);

// Whether a double-byte character is a GB2312 character, the set a 16 x 16 glyph library
// holds: lead and trail bytes both in 0xA1..0xFE.
bool IsGb2312(DoubleByte bytes);

}  // namespace kestrova
