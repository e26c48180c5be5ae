#pragma once

namespace kestrova::platform {

// Whether a character's East Asian width is wide or fullwidth (Unicode's W and F): a
// character that takes a whole em in East Asian text, such as an emoji, a CJK ideograph of
// any extension, a Hangul syllable or a fullwidth form. Ambiguous, narrow and neutral
// characters are not wide; neither is a value that is no code point.
bool IsEastAsianWide(char32_t codePoint);

}  // namespace kestrova::platform
