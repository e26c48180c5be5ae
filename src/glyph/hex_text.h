#pragma once

#include <cstdint>
#include <string>

namespace kestrova {

// A number in upper-case hexadecimal, with leading zeros up to `digits` digits and never
// shortened: Hex(0xA, 2) "0A", Hex(0x5EA6, 4) "5EA6", Hex(0x1F600, 4) "1F600", Hex(0, 1) "0".
std::string Hex(std::uint64_t value, int digits);

// A code point as Unicode writes it: "U+" and at least four hex digits ("U+0041", "U+1F600").
std::string CodePointNotation(char32_t codePoint);

// A number with its digits in groups of three: 282752 "282,752", -1000 "-1,000".
std::string GroupedDigits(std::int64_t value);

}  // namespace kestrova
