#pragma once

namespace kestrova::platform {

// Two character properties that Qt does not publish, from the same Unicode version on every
// system (ICU on Linux, a table of Unicode's data on Windows).

// Whether a code point is unassigned (General_Category Cn): no character stands for it, so a
// font that keeps to Unicode has no glyph of it. The non-characters (U+FDD0..U+FDEF, U+nFFFE,
// U+nFFFF) are among them; a value beyond U+10FFFF is not.
bool IsUnassigned(char32_t codePoint);

// Whether a code point is default-ignorable (Default_Ignorable_Code_Point): a text shows
// nothing for it when it cannot do what it stands for, as for a zero-width space, a variation
// selector, the Hangul fillers (U+115F, U+1160, U+3164, U+FFA0) or the combining grapheme
// joiner (U+034F).
bool IsDefaultIgnorable(char32_t codePoint);

}  // namespace kestrova::platform
