#include "platform/east_asian_width.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/uversion.h>

#include <cstdio>
#include <string>

#include "platform/east_asian_width_table.h"

namespace kestrova::platform {
namespace {

bool IcuWide(char32_t codePoint) {
    const auto width = static_cast<UEastAsianWidth>(
        u_getIntPropertyValue(static_cast<UChar32>(codePoint), UCHAR_EAST_ASIAN_WIDTH));
    return width == U_EA_WIDE || width == U_EA_FULLWIDTH;
}

std::string Hex(char32_t codePoint) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(codePoint));
    return text;
}

// The width on this platform (ICU) and through the table that the Windows build reads.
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
        {"unassigned in plane 3 (wide)", U'\U0003FFFD', true},
        {"last code point", U'\U0010FFFF', false},
        {"beyond U+10FFFF", static_cast<char32_t>(0x110000), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsEastAsianWide(c.codePoint), c.wide) << c.name;
        EXPECT_EQ(InEastAsianWideRanges(c.codePoint), c.wide) << c.name << " (table)";
    }
}

// The table is searched by halving: its ranges must be in order, apart and not empty.
TEST(EastAsianWidth, TableRangesAscendAndAreApart) {
    for (std::size_t i = 0; i < kEastAsianWideRanges.size(); ++i) {
        const CodePointRange& r = kEastAsianWideRanges[i];
        EXPECT_LE(r.first, r.last) << "range " << i;
        EXPECT_LE(r.last, char32_t{0x10FFFF}) << "range " << i;
        if (i > 0) {
            // Touching ranges would have been written as one.
            EXPECT_GT(r.first, kEastAsianWideRanges[i - 1].last + 1) << "range " << i;
        }
    }
}

// Windows reads the table, Linux reads ICU: both must give every code point the same width.
// A difference names the ranges where they part and both Unicode versions, so that a newer
// ICU shows what scripts/east_asian_width must be run again for.
TEST(EastAsianWidth, TableAgreesWithIcuForEveryCodePoint) {
    std::string differences;
    int differing = 0;
    for (char32_t code = 0; code <= 0x10FFFF; ++code) {
        const bool table = InEastAsianWideRanges(code);
        if (table == IcuWide(code)) {
            continue;
        }
        char32_t last = code;
        while (last < 0x10FFFF && InEastAsianWideRanges(last + 1) == table &&
               IcuWide(last + 1) != table) {
            ++last;
        }
        if (++differing <= 20) {
            differences += "\n  " + Hex(code) + (last > code ? ".." + Hex(last) : "") +
                           (table ? ": wide in the table only" : ": wide in ICU only");
        }
        code = last;
    }
    EXPECT_EQ(differing, 0) << "the table (Unicode " << kEastAsianWidthUnicodeMajor << "."
                            << kEastAsianWidthUnicodeMinor << ") and ICU (Unicode "
                            << U_UNICODE_VERSION << ") differ in " << differing
                            << " ranges:" << differences;
}

}  // namespace
}  // namespace kestrova::platform
