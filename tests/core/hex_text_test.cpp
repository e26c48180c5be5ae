/*
 * Checks hex text with a minimum digit count, and the U+ notation of code points built on the same
 * idea: short values are padded with zeros, long ones keep every digit.
 */
#include "glyph/hex_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace kestrova {
namespace {

TEST(HexText, HexPadsButNeverShortens) {
    struct Case {
        std::uint64_t value;
        // A minimum, not a limit: 0xA at 2 gives "0A", while 0x5EA6 at 2 keeps all four digits.
        int digits;
        const char* text;
    };
    const std::vector<Case> cases = {
        {0x0, 1, "0"},
        {0x0, 4, "0000"},
        {0xA, 2, "0A"},
        {0xB0A1, 4, "B0A1"},
        {0x5EA6, 2, "5EA6"},
        {0x1F600, 4, "1F600"},
        {0x10FFFF, 6, "10FFFF"},
        {0xFFFFFFFFu, 1, "FFFFFFFF"},
        {0x123456789ABCDEF0u, 0, "123456789ABCDEF0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Hex(c.value, c.digits), c.text) << c.text;
    }
}

TEST(HexText, CodePointNotation) {
    // 0x41 has two digits and is padded to four; the code points above U+FFFF below take five and
    // six.
    EXPECT_EQ(CodePointNotation(U'A'), "U+0041");
    EXPECT_EQ(CodePointNotation(U'\u554A'), "U+554A");
    EXPECT_EQ(CodePointNotation(U'\U0001F600'), "U+1F600");
    EXPECT_EQ(CodePointNotation(U'\U0010FFFF'), "U+10FFFF");
}

}  // namespace
}  // namespace kestrova
