#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kestrova {

// Decodes UTF-8, handing each code point to `put` as it is decoded. The bytes must be well
// formed throughout: no overlong form, no surrogate, nothing beyond U+10FFFF, no sequence cut
// short. A byte order mark stays a character (U+FEFF). Returns the offset of the first
// malformed sequence, whose code points and what follows it are not handed on; nothing when
// every byte was well formed.
template <typename Put>
std::optional<std::size_t> DecodeUtf8(std::string_view bytes, Put&& put) {
    const auto* const begin = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::uint8_t* in = begin;
    const std::uint8_t* const end = in + bytes.size();
    const auto continuation = [](std::uint8_t c) { return (c & 0xC0) == 0x80; };
    while (in < end) {
        const std::uint8_t lead = *in;
        const auto left = static_cast<std::size_t>(end - in);
        char32_t code = 0;
        if (lead < 0x80) {
            code = lead;
            ++in;
        } else if (left >= 3 && lead >= 0xE1 && lead <= 0xEF && lead != 0xED &&
                   ((in[1] & 0xC0u) | (in[2] & 0xC0u) << 8) == 0x8080u) {
            // Three bytes whose second byte may be any continuation byte: the Chinese
            // characters and most of the BMP, checked and decoded in one step.
            code = static_cast<char32_t>((lead & 0x0Fu) << 12 | (in[1] & 0x3Fu) << 6 |
                                         (in[2] & 0x3Fu));
            in += 3;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            if (left < 2 || !continuation(in[1])) {
                break;
            }
            code = static_cast<char32_t>((lead & 0x1Fu) << 6 | (in[1] & 0x3Fu));
            in += 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            // The second byte's range rules out overlong forms (after E0) and surrogates
            // (after ED).
            const std::uint8_t low = lead == 0xE0 ? 0xA0 : 0x80;
            const std::uint8_t high = lead == 0xED ? 0x9F : 0xBF;
            if (left < 3 || in[1] < low || in[1] > high || !continuation(in[2])) {
                break;
            }
            code = static_cast<char32_t>((lead & 0x0Fu) << 12 | (in[1] & 0x3Fu) << 6 |
                                         (in[2] & 0x3Fu));
            in += 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            // Overlong forms after F0, and what lies beyond U+10FFFF after F4.
            const std::uint8_t low = lead == 0xF0 ? 0x90 : 0x80;
            const std::uint8_t high = lead == 0xF4 ? 0x8F : 0xBF;
            if (left < 4 || in[1] < low || in[1] > high || !continuation(in[2]) ||
                !continuation(in[3])) {
                break;
            }
            code = static_cast<char32_t>((lead & 0x07u) << 18 | (in[1] & 0x3Fu) << 12 |
                                         (in[2] & 0x3Fu) << 6 | (in[3] & 0x3Fu));
            in += 4;
        } else {
            break;  // a continuation byte without its lead, C0, C1 or F5 to FF
        }
        // One place that hands a code point on, so that `put` is inlined once.
        put(code);
    }
    if (in < end) {
        return static_cast<std::size_t>(in - begin);
    }
    return std::nullopt;
}

}  // namespace kestrova
