/*
 * Turns GB18030 bytes into UTF-16 in one pass from left to right that stops at the first malformed
 * code. A two-byte code indexes a flat table directly, while a four-byte code is first folded into
 * one linear number, which is then looked up in sorted ranges or split into a surrogate pair.
 * Nothing is kept between calls.
 */
#include "platform/gb18030.h"

#include <algorithm>
#include <cstdint>

#include "platform/gb18030_table.h"

namespace kestrova::platform {
namespace {

// A code point of the Basic Multilingual Plane from the number of its four-byte code.
char16_t FourByteBmp(std::uint32_t number) {
    // The first range that starts after the number follows the one that holds it. This needs the
    // table sorted by `first`.
    const auto after =
        std::upper_bound(kGb18030FourByteBmp.begin(), kGb18030FourByteBmp.end(), number,
                         [](std::uint32_t n, const Gb18030Range& r) { return n < r.first; });
    const Gb18030Range& range = *(after - 1);  // the first range starts at number 0
    return static_cast<char16_t>(range.code + (number - range.first));
}

bool IsTrail(unsigned byte) {
    return byte >= 0x40 && byte <= 0xFE && byte != 0x7F;
}

bool IsDigit(unsigned byte) {
    return byte >= 0x30 && byte <= 0x39;
}

bool IsLead(unsigned byte) {
    return byte >= 0x81 && byte <= 0xFE;
}

}  // namespace

std::optional<std::size_t> DecodeGb18030(std::string_view bytes, std::u16string& text) {
    text.clear();
    // No code gives more UTF-16 units than it has bytes, so the text never has to grow again.
    text.reserve(bytes.size());
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const std::size_t size = bytes.size();
    std::size_t i = 0;
    while (i < size) {
        const unsigned first = at(i);
        if (first < 0x80) {
            text.push_back(static_cast<char16_t>(first));
            ++i;
            continue;
        }
        // A lead byte at the very end is refused here, before at(i + 1) would read past the text.
        if (!IsLead(first) || i + 1 == size) {
            return i;
        }
        const unsigned second = at(i + 1);
        if (IsTrail(second)) {
            // 0x7F is no trail byte, so the trails above it move down by one to close the gap:
            // 0x7E gives 62, 0x80 gives 63.
            const std::size_t trail = second < 0x7F ? second - 0x40 : second - 0x41;
            text.push_back(kGb18030TwoByte[(first - 0x81) * kGb18030TrailsPerLead + trail]);
            i += 2;
            continue;
        }
        if (!IsDigit(second) || i + 3 >= size || !IsLead(at(i + 2)) || !IsDigit(at(i + 3))) {
            return i;
        }
        // The four bytes are digits with 126, 10, 126 and 10 values: 94 39 FC 36 gives ((19 * 10 +
        // 9) * 126 + 123) * 10 + 6 = 251976.
        const std::uint32_t number =
            (((first - 0x81) * 10 + (second - 0x30)) * 126 + (at(i + 2) - 0x81)) * 10 +
            (at(i + 3) - 0x30);
        if (number < kGb18030FourByteBmpCount) {
            text.push_back(FourByteBmp(number));
        } else if (number >= kGb18030FourByteSupplementaryFirst &&
                   number - kGb18030FourByteSupplementaryFirst <= 0xFFFFF) {
            // The offset counts from U+10000: U+1F600 has the offset 0xF600, which gives D83D and
            // DE00.
            const std::uint32_t offset = number - kGb18030FourByteSupplementaryFirst;
            text.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
        } else {
            return i;
        }
        i += 4;
    }
    return std::nullopt;
}

}  // namespace kestrova::platform
