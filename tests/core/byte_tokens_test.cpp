#include "table/byte_tokens.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kestrova {
namespace {

TEST(ByteTokens, AsmAndC51Tokens) {
    struct Case {
        std::uint8_t value;
        const char* asmToken;
        const char* c51Token;
    };
    // 9F and A0 are where the assembler's leading 0 starts.
    const std::vector<Case> cases = {
        {0x00, "00H", "0x00"},  {0x0A, "0AH", "0x0A"},  {0x0F, "0FH", "0x0F"},
        {0x10, "10H", "0x10"},  {0x9F, "9FH", "0x9F"},  {0xA0, "0A0H", "0xA0"},
        {0xE0, "0E0H", "0xE0"}, {0xFF, "0FFH", "0xFF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ByteToken(c.value, OutputSyntax::kAsm), c.asmToken);
        EXPECT_EQ(ByteToken(c.value, OutputSyntax::kC51), c.c51Token);
    }
    // Appending keeps what the text held.
    std::string text = "DB ";
    AppendByteToken(text, 0xE0, OutputSyntax::kAsm);
    text += ',';
    AppendByteToken(text, 0x01, OutputSyntax::kC51);
    EXPECT_EQ(text, "DB 0E0H,0x01");
}

TEST(ByteTokens, HexPadsButNeverShortens) {
    struct Case {
        std::uint64_t value;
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

TEST(ByteTokens, CodePointNotation) {
    EXPECT_EQ(CodePointNotation(U'A'), "U+0041");
    EXPECT_EQ(CodePointNotation(U'\u554A'), "U+554A");
    EXPECT_EQ(CodePointNotation(U'\U0001F600'), "U+1F600");
    EXPECT_EQ(CodePointNotation(U'\U0010FFFF'), "U+10FFFF");
}

}  // namespace
}  // namespace kestrova
