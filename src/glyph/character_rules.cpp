/*
 * Classifies and styles characters from their code page 936 bytes, and cuts Unicode texts into
 * code points. The byte rules rest on the sign of CharCode: negative means a double-byte
 * character. Both UTF-16 functions walk the text with StepAt, so they agree on what counts as a
 * character and on where the next one starts.
 */
#include "glyph/character_rules.h"

#include "glyph/char_code.h"

namespace kestrova {

namespace {

constexpr bool IsHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
constexpr bool IsLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The code point that starts at `at`, and where the next one starts; a lone surrogate gives
// nothing and one unit.
struct Step {
    std::optional<char32_t> codePoint;
    std::size_t next = 0;
};

// Needs at < utf16.size(). The next position is at least at + 1, which is what ends the callers'
// loops.
Step StepAt(std::u16string_view utf16, std::size_t at) {
    const char32_t unit = utf16[at];
    if (IsHighSurrogate(unit)) {
        if (at + 1 < utf16.size() && IsLowSurrogate(utf16[at + 1])) {
            const char32_t low = utf16[at + 1];
            // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            return {0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), at + 2};
        }
        // Only the high surrogate is passed over, so the unit after it is still read in its own
        // right.
        return {std::nullopt, at + 1};
    }
    if (IsLowSurrogate(unit)) {
        return {std::nullopt, at + 1};
    }
    return {unit, at + 1};
}

}  // namespace

bool GlyphFromLibrary(std::string_view cp936Text) {
    const std::int16_t code = CharCode(cp936Text);
    // SplitCode is meant for negative codes, so the sign is tested first.
    return code < 0 && IsGb2312(SplitCode(code));
}

bool OutsideCodePage936(std::string_view cp936Text, char32_t character) {
    return cp936Text == "?" && character != U'?';
}

InputStyle InputStyleFor(std::string_view cp936Text, bool wideOutsideCodePage) {
    InputStyle style;
    // An empty text has code 0 and so gets no style at all. A "?" standing for a wide character
    // has code 63, and only the flag keeps it from counting as single-byte.
    style.singleByte = CharCode(cp936Text) > 0 && !wideOutsideCodePage;
    style.wide = style.singleByte;
    style.bold = style.singleByte;
    return style;
}

RenderStyle RenderStyleFor(const InputStyle& inputStyle) {
    RenderStyle style;
    style.wide = inputStyle.wide;
    style.bold = inputStyle.bold;
    return style;
}

std::u32string SplitCodePoints(std::u16string_view utf16) {
    std::u32string out;
    out.reserve(utf16.size());
    for (std::size_t at = 0; at < utf16.size();) {
        const Step step = StepAt(utf16, at);
        if (step.codePoint) {
            out += *step.codePoint;
        }
        at = step.next;
    }
    return out;
}

std::u32string SplitCodePoints(std::u32string_view utf32) {
    std::u32string out;
    out.reserve(utf32.size());
    for (const char32_t c : utf32) {
        if (!IsHighSurrogate(c) && !IsLowSurrogate(c) && c <= 0x10FFFF) {
            out += c;
        }
    }
    return out;
}

std::optional<FirstCodePoint> FindFirstCodePoint(std::u16string_view utf16) {
    for (std::size_t at = 0; at < utf16.size();) {
        const Step step = StepAt(utf16, at);
        if (step.codePoint) {
            // The end counts dropped units too: D83D D83D DE00 gives U+1F600 with end 3.
            return FirstCodePoint{*step.codePoint, step.next};
        }
        at = step.next;
    }
    return std::nullopt;
}

}  // namespace kestrova
