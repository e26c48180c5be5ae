#include <iconv.h>

#include <array>
#include <cerrno>

#include "firmware/text_decoding.h"

namespace kestrova {

std::optional<std::size_t> MalformedOffsetBySystem(std::string_view bytes, const char* encoding) {
    // To UTF-32, whose converter refuses what is no code point (beyond U+10FFFF, as a 5- or
    // 6-byte form of UTF-8 gives), as Qt's decoder does; glibc's UTF-8 output would take it.
    const iconv_t converter = iconv_open("UTF-32BE", encoding);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    // iconv takes a non-const input pointer but does not write through it.
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    std::array<char, 4096> out{};
    std::optional<std::size_t> offset;
    while (inLeft > 0) {
        char* outAt = out.data();
        std::size_t outLeft = out.size();
        if (iconv(converter, &in, &inLeft, &outAt, &outLeft) != static_cast<std::size_t>(-1)) {
            continue;
        }
        if (errno == E2BIG) {
            continue;
        }
        // EILSEQ: an invalid sequence starts here; EINVAL: the input ends inside one.
        offset = bytes.size() - inLeft;
        break;
    }
    iconv_close(converter);
    return offset;
}

}  // namespace kestrova
