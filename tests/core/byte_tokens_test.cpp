/*
 * Checks how a byte is written in assembler and C51 syntax, both as a token of its own and
 * appended to existing text.
 */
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
        // Two digits, and a further 0 only before a letter: 0x0A is 0AH, since its padding already
        // starts it with a digit, while 0xA0 needs 0A0H.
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
    // The syntax is chosen per call, and the comma comes from the caller.
    AppendByteToken(text, 0xE0, OutputSyntax::kAsm);
    text += ',';
    AppendByteToken(text, 0x01, OutputSyntax::kC51);
    EXPECT_EQ(text, "DB 0E0H,0x01");
}

}  // namespace
}  // namespace kestrova
