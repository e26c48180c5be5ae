#include "firmware/text_decoding.h"

#include <windows.h>

#include <algorithm>

namespace kestrova {
namespace {

// Whether the bytes are whole characters of the code page: MB_ERR_INVALID_CHARS makes the
// conversion fail on a malformed or cut sequence instead of putting U+FFFD in its place.
bool Converts(std::string_view bytes, unsigned codePage) {
    if (bytes.empty()) {
        return true;
    }
    return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(),
                               static_cast<int>(bytes.size()), nullptr, 0) > 0;
}

// The longest sequence of UTF-8: four bytes.
constexpr std::size_t kLongestSequence = 4;

// The Windows code page of UTF-8.
constexpr unsigned kUtf8CodePage = 65001;

std::optional<std::size_t> MalformedOffsetInCodePage(std::string_view bytes, unsigned codePage) {
    if (!IsValidCodePage(codePage) || Converts(bytes, codePage)) {
        return std::nullopt;
    }
    // Decoding from a character's start is the same whatever came before, so the text is
    // taken in blocks that end where a character ends: a block that converts after giving up
    // at most three bytes at its end moves the start on. The block that does not convert
    // holds the fault, found there one character at a time.
    constexpr std::size_t kBlock = 4096;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t size = std::min(kBlock, bytes.size() - at);
        bool moved = false;
        for (std::size_t cut = 0; cut < kLongestSequence && cut < size; ++cut) {
            if (Converts(bytes.substr(at, size - cut), codePage)) {
                at += size - cut;
                moved = true;
                break;
            }
        }
        if (moved) {
            continue;
        }
        // One character at a time: the shortest run of bytes from here that converts.
        for (;;) {
            std::size_t length = 1;
            while (length <= kLongestSequence && at + length <= bytes.size() &&
                   !Converts(bytes.substr(at, length), codePage)) {
                ++length;
            }
            if (length > kLongestSequence || at + length > bytes.size()) {
                return at;
            }
            at += length;
        }
    }
    // Blocks that each convert make a whole that converts: not reached.
    return std::nullopt;
}

}  // namespace

std::optional<std::size_t> MalformedOffsetBySystem(std::string_view bytes, const char* encoding) {
    if (std::string_view(encoding) != "UTF-8") {
        return std::nullopt;
    }
    return MalformedOffsetInCodePage(bytes, kUtf8CodePage);
}

}  // namespace kestrova
