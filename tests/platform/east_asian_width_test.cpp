#include "platform/east_asian_width.h"

#include <gtest/gtest.h>

namespace kestrova::platform {
namespace {

TEST(EastAsianWidth, WideAndFullwidthOnly) {
    struct Case {
        const char* name;
        char32_t codePoint;
        bool wide;
    };
    const Case cases[] = {
        {"Latin A (narrow)", U'A', false},
        {"Thai ko kai (neutral)", U'\u0E01', false},
        {"Greek alpha (ambiguous)", U'\u03B1', false},
        {"halfwidth katakana", U'\uFF71', false},
        {"啊 (wide)", U'\u554A', true},
        {"Hangul syllable (wide)", U'\uD55C', true},
        {"fullwidth A", U'\uFF21', true},
        {"emoji (wide)", U'\U0001F600', true},
        {"CJK Extension B (wide)", U'\U00020000', true},
        {"beyond U+10FFFF", static_cast<char32_t>(0x110000), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsEastAsianWide(c.codePoint), c.wide) << c.name;
    }
}

}  // namespace
}  // namespace kestrova::platform
