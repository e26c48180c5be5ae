#pragma once

#include <cstdint>
#include <string>

namespace kestrova {

// Output syntax, numbered as the window's syntax codes are: 1 assembler, 2 C51.
enum class OutputSyntax : int { kAsm = 1, kC51 = 2 };

// Appends one byte as a number of the syntax, without a separator. Assembler: two upper-case
// hex digits and H, with a leading 0 when the first digit is a letter so that the assembler
// reads a number, not a name; C51: 0x and two upper-case hex digits.
//
//   value   0x0F    0x80    0xA0     0xE0     0xFF
//   kAsm    0FH     80H     0A0H     0E0H     0FFH
//   kC51    0x0F    0x80    0xA0     0xE0     0xFF
inline void AppendByteToken(std::string& text, std::uint8_t value, OutputSyntax outputSyntax) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    const char high = kDigits[value >> 4];
    const char low = kDigits[value & 0xF];
    if (outputSyntax == OutputSyntax::kAsm) {
        if (value >= 0xA0) {
            text += '0';
        }
        text += high;
        text += low;
        text += 'H';
    } else {
        text += "0x";
        text += high;
        text += low;
    }
}
std::string ByteToken(std::uint8_t value, OutputSyntax outputSyntax);

}  // namespace kestrova
