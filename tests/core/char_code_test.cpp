/*
 * Checks how the first character of a code page 936 byte string becomes one signed number, and how
 * that number splits back into a lead and a trail byte for the GB2312 range test.
 */
#include "glyph/char_code.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrova {
namespace {

TEST(CharCode, FromCodePage936Bytes) {
    struct Case {
        const char* name;
        std::string bytes;
        int code;
    };
    // A double-byte code reads as a signed 16-bit number, so it comes out negative: B0A1 is 45217,
    // less 65536 gives -20319. A single byte stays positive even when it is high, so 80 gives 128,
    // and a lead byte with no trail keeps its own value.
    const std::vector<Case> cases = {
        {"empty", "", 0},
        {"A", "A", 65},
        {"space", " ", 32},
        {"only the first character counts", "AB", 65},
        {"啊 B0A1", "\xB0\xA1", 0xB0A1 - 65536},
        {"first GB2312 A1A1", "\xA1\xA1", 0xA1A1 - 65536},
        {"last GBK FEFE", "\xFE\xFE", 0xFEFE - 65536},
        {"GBK 8140", "\x81\x40", 0x8140 - 65536},
        {"double-byte then more",
         "\xB0\xA1"
         "A",
         0xB0A1 - 65536},
        {"euro sign 80 is single-byte", "\x80", 128},
        {"lone lead byte", "\xB0", 0xB0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CharCode(c.bytes), c.code);
    }
}

TEST(CharCode, SplitAndGb2312Range) {
    // Splitting has to undo the sign: -20319 must give B0 and A1 again.
    const auto bytes = SplitCode(CharCode("\xB0\xA1"));
    EXPECT_EQ(bytes.lead, 0xB0);
    EXPECT_EQ(bytes.trail, 0xA1);
    struct Case {
        int lead, trail;
        bool gb2312;
    };
    // Both bytes must lie in A1..FE. The refused pairs put one byte just past a bound while the
    // other is valid, except 81 40, where both fall short.
    for (const Case& c : std::vector<Case>{{0xA1, 0xA1, true},
                                           {0xFE, 0xFE, true},
                                           {0xB0, 0xA1, true},
                                           {0xA0, 0xA1, false},
                                           {0x81, 0x40, false},
                                           {0xB0, 0xA0, false},
                                           {0xB0, 0xFF, false},
                                           {0xFF, 0xA1, false}}) {
        EXPECT_EQ(IsGb2312({static_cast<std::uint8_t>(c.lead), static_cast<std::uint8_t>(c.trail)}),
                  c.gb2312)
            << std::hex << c.lead << " " << c.trail;
    }
}

}  // namespace
}  // namespace kestrova
