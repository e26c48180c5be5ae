#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "glyph/render_font.h"

namespace kestrova {

// The rules that every front end shares: which characters the glyph library gives, how the
// input box styles a character, and how a text splits into characters.

// Whether a character's glyph comes from the glyph library: a GB2312 character, whose code
// page 936 bytes are both in 0xA1..0xFE. Every other character (single-byte, GBK outside
// GB2312, outside code page 936) is drawn on the canvas and sampled.
bool GlyphFromLibrary(std::string_view cp936Text);

// Whether a character is one that code page 936 cannot hold, from its code page 936 bytes:
// the code page writes "?" in its place, while a real "?" is held as itself.
//
//   "?" for U+1F600 -> outside     "?" for U+003F -> inside     "\xB0\xA1" for 啊 -> inside
bool OutsideCodePage936(std::string_view cp936Text, char32_t character);

// What the input box does to the style options when it takes a character. A single-byte
// character is drawn bold and twice as wide, with the font options open to the user; a
// double-byte one (a Chinese character) neither bold nor wide, with the options closed.
struct InputStyle {
    bool singleByte = false;
    bool wide = false;
    bool bold = false;

    bool operator==(const InputStyle&) const = default;
};

// The style of the first character of a code page 936 text. wideOutsideCodePage says that
// the character is one code page 936 cannot hold (its bytes are then "?") whose East Asian
// width is wide or fullwidth, an emoji or a CJK Extension B character: it is styled as a
// double-byte character, so that it is drawn one em wide and the whole of it reaches the grid.
//
//   "A"                          -> single-byte     "啊" (B0 A1)          -> double-byte
//   "?" for "😀" (wide, outside)  -> double-byte     "?" for Thai "ก" (narrow) -> single-byte
InputStyle InputStyleFor(std::string_view cp936Text, bool wideOutsideCodePage);

// The font style the input box's style gives a character, with the other font options at
// their start-up values: a single-byte character wide and bold, a double-byte one neither,
// none italic, underlined or struck out.
RenderStyle RenderStyleFor(const InputStyle& inputStyle);

// The code points of a text. A lone surrogate (a high one not followed by a low one, or a low
// one not after a high one) is no character: it is dropped, as are surrogate code points and
// values beyond U+10FFFF in UTF-32.
//
//   u"A\xD83D\xDE00" -> U"A😀"      u"\xD83Dx" -> U"x"      u"\xDE00" -> U""
std::u32string SplitCodePoints(std::u16string_view utf16);
std::u32string SplitCodePoints(std::u32string_view utf32);

// The first code point of a UTF-16 text by the same rule, with the number of UTF-16 units up
// to and including it (lone surrogates before it count); nothing for a text without one.
struct FirstCodePoint {
    char32_t codePoint = 0;
    std::size_t end = 0;
};
std::optional<FirstCodePoint> FindFirstCodePoint(std::u16string_view utf16);

}  // namespace kestrova
