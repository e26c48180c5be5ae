/*
 * Checks the decisions taken for a character before its glyph is made. Its code page 936 bytes
 * decide whether the library supplies the glyph and which input style applies, and that style in
 * turn picks the font style. A lone question mark is ambiguous in those bytes, so some rules also
 * take a flag or the character itself. The last test covers the step from UTF-16 or UTF-32 text to
 * code points, where surrogates without a partner are dropped.
 */
#include "glyph/character_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrova {
namespace {

TEST(CharacterRules, OnlyGb2312CharactersComeFromTheLibrary) {
    struct Case {
        const char* name;
        std::string cp936;
        bool fromLibrary;
    };
    // The library is used for two bytes that both lie in A1..FE. A question mark put in place of a
    // character the code page lacks is one byte, so it is turned away just as Latin is.
    const std::vector<Case> cases = {
        {"empty", "", false},
        {"Latin", "A", false},
        {"the '?' of a character outside the code page", "?", false},
        {"lone high byte", "\x80", false},
        {"啊, first hanzi", "\xB0\xA1", true},
        {"first record", "\xA1\xA1", true},
        {"last record", "\xFE\xFE", true},
        {"GBK lead below GB2312", "\x81\x40", false},
        {"GBK trail below GB2312", "\xB0\x40", false},
        {"lead A0", "\xA0\xA1", false},
        {"trail FF", "\xB0\xFF", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GlyphFromLibrary(c.cp936), c.fromLibrary) << c.name;
    }
}

TEST(CharacterRules, InputStylePolicy) {
    struct Case {
        const char* name;
        std::string cp936;
        bool wideOutsideCodePage;
        bool singleByte;
    };
    // The two question mark cases have the same bytes and differ in the flag alone, so the flag
    // must decide between them. NUL is one byte long but does not get the single-byte style; it is
    // built with a length because a plain literal would end at the NUL and give an empty string.
    const std::vector<Case> cases = {
        {"Latin", "A", false, true},
        {"space", " ", false, true},
        {"euro, one byte", "\x80", false, true},
        {"a narrow character outside the code page", "?", false, true},
        {"a wide character outside the code page", "?", true, false},
        {"啊", "\xB0\xA1", false, false},
        {"GBK outside GB2312", "\x81\x40", false, false},
        {"NUL", std::string(1, '\0'), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InputStyle style = InputStyleFor(c.cp936, c.wideOutsideCodePage);
        // Single-byte: bold and wide; double-byte: neither.
        EXPECT_EQ(style, (InputStyle{c.singleByte, c.singleByte, c.singleByte}));
    }
}

TEST(CharacterRules, OutsideCodePageIsAQuestionMarkForAnotherCharacter) {
    struct Case {
        const char* name;
        std::string cp936;
        char32_t character;
        bool outside;
    };
    // The answer is yes when the bytes are exactly one question mark and the character is
    // something else. A typed question mark has the same byte but matches its character, so it
    // counts as inside the code page.
    const std::vector<Case> cases = {
        {"emoji", "?", U'\U0001F600', true},
        {"Thai", "?", U'\u0E01', true},
        {"a real question mark", "?", U'?', false},
        {"啊", "\xB0\xA1", U'\u554A', false},
        {"Latin", "A", U'A', false},
        {"two question marks are bytes of the code page", "??", U'\U0001F600', false},
        {"no bytes", "", U'\U0001F600', false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OutsideCodePage936(c.cp936, c.character), c.outside) << c.name;
    }
}

// The input box's style picks the width and weight of the font; the other options keep their
// start-up values.
TEST(CharacterRules, InputStyleGivesTheFontStyle) {
    RenderStyle singleByte;
    singleByte.wide = true;
    singleByte.bold = true;
    RenderStyle doubleByte;
    doubleByte.wide = false;
    doubleByte.bold = false;
    EXPECT_EQ(RenderStyleFor(InputStyleFor("A", false)), singleByte);
    EXPECT_EQ(RenderStyleFor(InputStyleFor("\xB0\xA1", false)), doubleByte);
    // By its byte alone this would get the single-byte style; the flag for a wide character moves
    // it to the double-byte one.
    EXPECT_EQ(RenderStyleFor(InputStyleFor("?", true)), doubleByte);
}

TEST(CharacterRules, LoneSurrogatesAreNoCharacters) {
    struct Case {
        const char* name;
        std::u16string utf16;
        std::u32string codePoints;
        std::size_t firstEnd;  // 0: no first code point
    };
    // firstEnd counts UTF-16 units from the start of the text, dropped surrogates included. With a
    // lone high surrogate before x, the letter is unit 1 and the end is 2; with two high
    // surrogates before a low one, units 1 and 2 form the pair and the end is 3.
    const std::vector<Case> cases = {
        {"empty", u"", U"", 0},
        {"Latin and Chinese", u"A啊", U"A啊", 1},
        {"a surrogate pair", u"\xD83D\xDE00z", U"\U0001F600z", 2},
        {"Extension B", u"\xD840\xDC00", U"\U00020000", 2},
        {"lone high surrogate before a letter", u"\xD83Dx", U"x", 2},
        {"lone high surrogate at the end", u"x\xD83D", U"x", 1},
        {"lone low surrogate", u"\xDE00", U"", 0},
        {"two high surrogates, then a pair", u"\xD83D\xD83D\xDE00", U"\U0001F600", 3},
        {"reversed pair", u"\xDE00\xD83D", U"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitCodePoints(c.utf16), c.codePoints);
        const std::optional<FirstCodePoint> first = FindFirstCodePoint(c.utf16);
        // This must stop the test on a mismatch, because front() below is undefined on an empty
        // string.
        ASSERT_EQ(first.has_value(), c.firstEnd != 0);
        if (first) {
            EXPECT_EQ(first->codePoint, c.codePoints.front());
            EXPECT_EQ(first->end, c.firstEnd);
        }
    }
    // UTF-32 by the same rule: surrogate code points and values beyond U+10FFFF are dropped.
    EXPECT_EQ(SplitCodePoints(std::u32string_view(U"A\xD800"
                                                  U"B\xDFFF\x110000\U0010FFFF")),
              U"AB\U0010FFFF");
}

}  // namespace
}  // namespace kestrova
