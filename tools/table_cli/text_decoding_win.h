#pragma once

// Text in UTF-8 and GB18030 through the code pages of Windows, where the Windows build has
// neither iconv nor a Qt with ICU (whose decoders know GB18030 by name).

#ifdef _WIN32

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

// The Windows code pages of the two input encodings.
inline constexpr unsigned kUtf8CodePage = 65001;
inline constexpr unsigned kGb18030CodePage = 54936;

// The text as UTF-16. Malformed when some bytes are no character in the code page;
// Unsupported when the system lacks the code page (wine has no 54936).
enum class CodePageResult { Decoded, Malformed, Unsupported };
CodePageResult DecodeCodePage(std::string_view bytes, unsigned codePage, std::u16string& text);

// The byte offset, from 0, where the first malformed sequence starts, or nothing when there
// is none; a sequence cut short by the end of the bytes counts as malformed where it starts.
std::optional<std::size_t> MalformedOffsetInCodePage(std::string_view bytes, unsigned codePage);

}  // namespace kestrova

#endif
