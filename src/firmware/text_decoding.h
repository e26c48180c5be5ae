#pragma once

// Where UTF-8 text is malformed, through the code page of Windows, where the Windows build has
// no iconv. (GB18030 is decoded by the table that both builds share.)

#ifdef _WIN32

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

// The Windows code page of UTF-8.
inline constexpr unsigned kUtf8CodePage = 65001;

// The byte offset, from 0, where the first malformed sequence starts, or nothing when there
// is none; a sequence cut short by the end of the bytes counts as malformed where it starts.
std::optional<std::size_t> MalformedOffsetInCodePage(std::string_view bytes, unsigned codePage);

}  // namespace kestrova

#endif
