#include "table/table_generator.h"

#include "support/glyphs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrova {
namespace {

using enum OutputSyntax;
using enum ScanMode;

const DotMatrix& kNine = test::kNineDotGlyph;

std::string Join(const std::string& first, const std::string& second) {
    return first + "\r\n" + second;
}

TEST(TableGenerator, WorkedExamples) {
    struct Case {
        const char* name;
        DotMatrix dots;
        OutputSyntax syntax;
        ScanMode mode;
        std::string text;
    };
    const std::string asmZeros = "00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H";
    const std::string c51Zeros =
        "0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00";
    DotMatrix allLit;
    allLit.InvertDots();
    const std::string asmFF =
        "0FFH,0FFH,0FFH,0FFH,0FFH,0FFH,0FFH,0FFH,0FFH,0FFH,0FFH,0FFH,0FFH,0FFH,0FFH,0FFH";
    const std::string c51FF =
        "0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF";

    std::vector<Case> cases = {
        {"nine AB CD asm", kNine, kAsm, kModeABCD,
         Join("0E0H,0FH,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,",
              "   80H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,01H")},
        {"nine BA DC asm", kNine, kAsm, kModeBADC,
         Join("0FH,0E0H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,",
              "   00H,80H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,01H,00H")},
        {"nine AC BD asm", kNine, kAsm, kModeACBD,
         Join("0E0H,00H,00H,00H,00H,00H,00H,00H,80H,00H,00H,00H,00H,00H,00H,00H,",
              "   0FH,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,01H")},
        {"nine CA DB asm", kNine, kAsm, kModeCADB,
         Join("0FH,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,01H,",
              "   0E0H,00H,00H,00H,00H,00H,00H,00H,80H,00H,00H,00H,00H,00H,00H,00H")},
        {"nine 竖排 asm", kNine, kAsm, kModeColumns,
         Join("80H,80H,80H,00H,80H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,",
              "   00H,00H,00H,00H,00H,00H,00H,00H,80H,00H,80H,00H,80H,00H,80H,01H")},
        {"nine 竖排分离 asm", kNine, kAsm, kModeColumnsSplit,
         Join("80H,80H,80H,00H,00H,00H,00H,00H,00H,00H,00H,00H,80H,80H,80H,80H,",
              "   80H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,01H")},
        {"nine AB CD c51", kNine, kC51, kModeABCD,
         Join("0xE0,0x0F,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,",
              "0x80,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x01")},
        {"nine BA DC c51", kNine, kC51, kModeBADC,
         Join("0x0F,0xE0,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,",
              "0x00,0x80,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x01,0x00")},
        {"nine AC BD c51", kNine, kC51, kModeACBD,
         Join("0xE0,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x80,0x00,0x00,0x00,0x00,0x00,0x00,0x00,",
              "0x0F,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x01")},
        {"nine CA DB c51", kNine, kC51, kModeCADB,
         Join("0x0F,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x01,",
              "0xE0,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x80,0x00,0x00,0x00,0x00,0x00,0x00,0x00")},
        {"nine 竖排 c51", kNine, kC51, kModeColumns,
         Join("0x80,0x80,0x80,0x00,0x80,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,",
              "0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x80,0x00,0x80,0x00,0x80,0x00,0x80,0x01")},
        {"nine 竖排分离 c51", kNine, kC51, kModeColumnsSplit,
         Join("0x80,0x80,0x80,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x80,0x80,0x80,0x80,",
              "0x80,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x01")},
    };
    for (const ScanMode mode : kScanModes) {
        cases.push_back(
            {"clear asm", DotMatrix(), kAsm, mode, Join(asmZeros + ",", "   " + asmZeros)});
        cases.push_back({"clear c51", DotMatrix(), kC51, mode, Join(c51Zeros + ",", c51Zeros)});
        cases.push_back({"lit asm", allLit, kAsm, mode, Join(asmFF + ",", "   " + asmFF)});
        cases.push_back({"lit c51", allLit, kC51, mode, Join(c51FF + ",", c51FF)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " mode " + ScanModeCaption(c.mode));
        const DotMatrix before = c.dots;
        EXPECT_EQ(EncodeScanMode(c.dots, c.syntax, c.mode), c.text);
        EXPECT_EQ(EncodeScanMode(c.dots, c.syntax, c.mode), c.text);  // same inputs, same text
        EXPECT_EQ(c.dots, before);
    }
}

TEST(TableGenerator, GeneratorsAndFlagsServeTheirModes) {
    for (const OutputSyntax syntax : {kAsm, kC51}) {
        EXPECT_EQ(EncodeRows(kNine, syntax, true), EncodeScanMode(kNine, syntax, kModeABCD));
        EXPECT_EQ(EncodeRows(kNine, syntax, false), EncodeScanMode(kNine, syntax, kModeBADC));
        EXPECT_EQ(EncodeHalves(kNine, syntax, true), EncodeScanMode(kNine, syntax, kModeACBD));
        EXPECT_EQ(EncodeHalves(kNine, syntax, false), EncodeScanMode(kNine, syntax, kModeCADB));
        EXPECT_EQ(EncodeColumns(kNine, syntax, true), EncodeScanMode(kNine, syntax, kModeColumns));
        EXPECT_EQ(EncodeColumns(kNine, syntax, false),
                  EncodeScanMode(kNine, syntax, kModeColumnsSplit));
    }
}

TEST(TableGenerator, SingleDotLandsInOnePosition) {
    struct Case {
        int row, col;
        int position[6];
        int value[6];
    };
    const std::vector<Case> cases = {
        {0, 0, {0, 1, 0, 16, 0, 0}, {0x80, 0x80, 0x80, 0x80, 0x80, 0x80}},
        {0, 7, {0, 1, 0, 16, 14, 7}, {0x01, 0x01, 0x01, 0x01, 0x80, 0x80}},
        {0, 8, {1, 0, 16, 0, 16, 8}, {0x80, 0x80, 0x80, 0x80, 0x80, 0x80}},
        {0, 15, {1, 0, 16, 0, 30, 15}, {0x01, 0x01, 0x01, 0x01, 0x80, 0x80}},
        {7, 0, {14, 15, 7, 23, 0, 0}, {0x80, 0x80, 0x80, 0x80, 0x01, 0x01}},
        {8, 0, {16, 17, 8, 24, 1, 16}, {0x80, 0x80, 0x80, 0x80, 0x80, 0x80}},
        {15, 0, {30, 31, 15, 31, 1, 16}, {0x80, 0x80, 0x80, 0x80, 0x01, 0x01}},
        {15, 15, {31, 30, 31, 15, 31, 31}, {0x01, 0x01, 0x01, 0x01, 0x01, 0x01}},
        {5, 10, {11, 10, 21, 5, 20, 10}, {0x20, 0x20, 0x20, 0x20, 0x04, 0x04}},
        {9, 3, {18, 19, 9, 25, 7, 19}, {0x10, 0x10, 0x10, 0x10, 0x40, 0x40}},
    };
    for (const Case& c : cases) {
        DotMatrix dots;
        dots.Set(c.row, c.col, true);
        for (const ScanMode mode : kScanModes) {
            SCOPED_TRACE("dot (" + std::to_string(c.row) + ", " + std::to_string(c.col) +
                         ") mode " + ScanModeCaption(mode));
            const auto bytes = ScanBytes(dots, mode);
            for (int p = 0; p < 32; ++p) {
                EXPECT_EQ(bytes[static_cast<std::size_t>(p)],
                          p == c.position[ScanModeIndex(mode)] ? c.value[ScanModeIndex(mode)] : 0)
                    << "position " << p;
            }
        }
    }
}

TEST(TableGenerator, ModeZeroGivesTheLibraryRecordOrder) {
    const auto bytes = ScanBytes(kNine, kModeABCD);
    EXPECT_EQ(bytes[0], 0xE0);
    EXPECT_EQ(bytes[1], 0x0F);
    EXPECT_EQ(bytes[16], 0x80);
    EXPECT_EQ(bytes[31], 0x01);
}

TEST(TableGenerator, TokenBoundaries) {
    struct Case {
        int value;
        const char* asmToken;
        const char* c51Token;
    };
    for (const Case& c : std::vector<Case>{{0x00, "00H", "0x00"},
                                           {0x0A, "0AH", "0x0A"},
                                           {0x0F, "0FH", "0x0F"},
                                           {0x10, "10H", "0x10"},
                                           {0x80, "80H", "0x80"},
                                           {0x9F, "9FH", "0x9F"},
                                           {0xA0, "0A0H", "0xA0"},
                                           {0xE0, "0E0H", "0xE0"},
                                           {0xFF, "0FFH", "0xFF"}}) {
        std::array<std::uint8_t, 32> bytes{};
        bytes[0] = static_cast<std::uint8_t>(c.value);
        EXPECT_EQ(FormatTable(bytes, kAsm).substr(0, std::string(c.asmToken).size() + 1),
                  std::string(c.asmToken) + ",");
        EXPECT_EQ(FormatTable(bytes, kC51).substr(0, 5), std::string(c.c51Token) + ",");
    }
}

TEST(TableGenerator, LayoutHoldsForAnyMatrix) {
    // A pseudo-random walk over matrices: the layout rules must hold for every one of them.
    std::uint32_t seed = 12345;
    for (int n = 0; n < 200; ++n) {
        DotMatrix dots;
        for (int i = 0; i < 256; ++i) {
            seed = seed * 1664525u + 1013904223u;
            dots.Set(i / 16, i % 16, (seed >> 24) & 1);
        }
        for (const ScanMode mode : kScanModes) {
            const auto bytes = ScanBytes(dots, mode);
            int wide = 0;
            for (auto b : bytes) {
                wide += b >= 0xA0 ? 1 : 0;
            }
            const std::string asmText = EncodeScanMode(dots, kAsm, mode);
            const std::string c51Text = EncodeScanMode(dots, kC51, mode);
            EXPECT_EQ(asmText.size(), 132u + static_cast<unsigned>(wide));
            EXPECT_EQ(c51Text.size(), 161u);
            for (const std::string& text : {asmText, c51Text}) {
                const auto br = text.find("\r\n");
                ASSERT_NE(br, std::string::npos);
                EXPECT_EQ(text.find('\n', br + 2), std::string::npos);  // exactly one break
                EXPECT_EQ(text[br - 1], ',');
                EXPECT_NE(text.back(), ',');
            }
            EXPECT_EQ(asmText.back(), 'H');
            EXPECT_EQ(asmText.substr(asmText.find("\r\n") + 2, 4).substr(0, 3), "   ");
            EXPECT_NE(asmText[asmText.find("\r\n") + 5], ' ');
            EXPECT_EQ(c51Text.substr(c51Text.find("\r\n") + 2, 2), "0x");
        }
    }
}

TEST(TableGenerator, OneDotChangesOneByte) {
    for (const ScanMode mode : kScanModes) {
        const auto before = ScanBytes(kNine, mode);
        DotMatrix edited = kNine;
        edited.ToggleDot(5, 10);
        const auto after = ScanBytes(edited, mode);
        int changed = 0;
        for (int p = 0; p < 32; ++p) {
            changed += before[static_cast<std::size_t>(p)] != after[static_cast<std::size_t>(p)];
        }
        EXPECT_EQ(changed, 1) << ScanModeCaption(mode);
    }
}

TEST(TableGenerator, SelectedScanModeTestsOnlyTheFirstFive) {
    std::array<bool, 6> none{};
    EXPECT_EQ(SelectedScanMode(none), kModeColumnsSplit);
    std::array<bool, 6> third{false, false, true, false, false, false};
    EXPECT_EQ(SelectedScanMode(third), kModeACBD);
    std::array<bool, 6> last{false, false, false, false, false, true};
    EXPECT_EQ(SelectedScanMode(last), kModeColumnsSplit);
    std::array<bool, 6> two{false, true, false, true, false, false};
    EXPECT_EQ(SelectedScanMode(two), kModeBADC);
}

}  // namespace
}  // namespace kestrova
