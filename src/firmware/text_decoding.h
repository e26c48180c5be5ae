#pragma once

// Where UTF-8 text is malformed, by the system's own converter: iconv(3) on POSIX systems
// (text_decoding_posix.cpp), the code page of Windows, which has no iconv
// (text_decoding_win.cpp). GB18030 is decoded by the table that both builds share.

#include <cstddef>
#include <optional>
#include <string_view>

namespace kestrova {

// The byte offset, from 0, where the first malformed sequence of `bytes` in `encoding` starts,
// or nothing when there is none or the system cannot convert from the encoding; a sequence
// cut short by the end of the bytes counts as malformed where it starts.
std::optional<std::size_t> MalformedOffsetBySystem(std::string_view bytes, const char* encoding);

}  // namespace kestrova
