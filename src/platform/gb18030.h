#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova::platform {

// Decodes GB18030 text into UTF-16 by the table of gb18030_table.h, the same on every system:
// one byte 00 to 7F is ASCII; a lead byte 81 to FE starts a two-byte code (trail 40 to 7E or
// 80 to FE) or a four-byte one (81 to FE, 30 to 39 in its second and fourth byte):
//   "A"          41           U+0041
//   "啊"         B0 A1        U+554A
//   "€"          A2 E3        U+20AC
//   "😀"         94 39 FC 36  U+1F600
// Returns the byte offset, from 0, where the first malformed code starts (80 or FF, a lead
// byte with no trail byte, a four-byte code that stands for nothing), or nothing when the text
// is whole. A code cut short by the end of the text is malformed where it starts. `text` holds
// what was decoded before the fault.
std::optional<std::size_t> DecodeGb18030(std::string_view bytes, std::u16string& text);

}  // namespace kestrova::platform
