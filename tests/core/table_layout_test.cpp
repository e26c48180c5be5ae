#include "table/table_layout.h"

#include "glyph/glyph_library.h"
#include "support/glyphs.h"

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kestrova {
namespace {

std::uint8_t Reversed(std::uint8_t value) {
    unsigned out = 0;
    for (int i = 0; i < 8; ++i) {
        if ((value >> i) & 1u) {
            out |= 0x80u >> i;
        }
    }
    return static_cast<std::uint8_t>(out);
}

std::string Describe(const TableLayout& layout) {
    return std::string(ScanModeCaption(layout.scanMode)) + " " +
           BitOrderShortName(layout.bitOrder) + " " + PolarityShortName(layout.polarity);
}

ScanMode ModeAt(int index) {
    return static_cast<ScanMode>(index);
}

// Every run of eight dots that any scan mode reads is an arc of three (upper half) or five
// (lower half) lit dots, shifted from row to row and between the left and right halves. An
// arc of odd length is never its own mirror image, so every byte of every mode differs from
// its bit reversal, and no byte is 00 or FF.
DotMatrix ArcGlyph() {
    DotMatrix dots;
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 16; ++c) {
            const int length = r < 8 ? 3 : 5;
            const int offset = c < 8 ? 0 : 2;
            dots.Set(r, c, ((c % 8) - (r % 8) - offset + 16) % 8 < length);
        }
    }
    return dots;
}

// A glyph of scattered dots, different on every seed.
DotMatrix RandomGlyph(unsigned seed) {
    std::mt19937 random(seed);
    DotMatrix dots;
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 16; ++c) {
            dots.Set(r, c, (random() & 1u) != 0);
        }
    }
    return dots;
}

std::string BuiltLibrary() {
    return KESTROVA_BUILT_LIBRARY;
}

// A glyph from the library the build makes; false when there is no library.
bool LibraryGlyph(const char* cp936, DotMatrix& dots) {
    const std::string library = BuiltLibrary();
    std::error_code ec;
    if (library.empty() || !std::filesystem::is_regular_file(library, ec)) {
        return false;
    }
    const std::string folder = std::filesystem::path(library).parent_path().string();
    return LoadLibraryGlyph(cp936, {folder}, dots).status == LibraryStatus::Loaded;
}

TEST(TableLayout, ListsEveryLayoutOnceInIndexOrder) {
    const auto& layouts = AllTableLayouts();
    std::set<int> seen;
    for (int i = 0; i < kLayoutCount; ++i) {
        const TableLayout& layout = layouts[static_cast<std::size_t>(i)];
        EXPECT_EQ(LayoutIndex(layout), i) << Describe(layout);
        seen.insert(static_cast<int>(layout.scanMode) * 4 +
                    (layout.bitOrder == BitOrder::kLsbFirst ? 2 : 0) +
                    (layout.polarity == Polarity::kLitIsZero ? 1 : 0));
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kLayoutCount));
    EXPECT_EQ(layouts[0], TableLayout{});
}

TEST(TableLayout, DefaultsGiveTheScanModesBytes) {
    const std::vector<DotMatrix> glyphs = {test::kNineDotGlyph, ArcGlyph(), RandomGlyph(1),
                                           RandomGlyph(2)};
    for (int m = 0; m < kScanModeCount; ++m) {
        TableLayout layout;
        layout.scanMode = ModeAt(m);
        for (std::size_t g = 0; g < glyphs.size(); ++g) {
            EXPECT_EQ(EncodeLayout(glyphs[g], layout), ScanBytes(glyphs[g], ModeAt(m)))
                << "mode " << ScanModeCaption(ModeAt(m)) << ", glyph " << g;
        }
    }
    EXPECT_EQ(EncodeLayout(test::kNineDotGlyph, TableLayout{}), PackRows(test::kNineDotGlyph));
}

TEST(TableLayout, BitOrderReversesAndPolarityInvertsEveryByte) {
    const DotMatrix glyph = ArcGlyph();
    for (int m = 0; m < kScanModeCount; ++m) {
        const auto plain = ScanBytes(glyph, ModeAt(m));
        // The fixture holds: a wrong bit order cannot go unseen on any byte.
        for (std::uint8_t b : plain) {
            ASSERT_NE(b, Reversed(b)) << ScanModeCaption(ModeAt(m));
        }
        struct Case {
            BitOrder bitOrder;
            Polarity polarity;
            bool reversed;
            bool inverted;
        };
        const Case cases[] = {
            {BitOrder::kLsbFirst, Polarity::kLitIsOne, true, false},
            {BitOrder::kMsbFirst, Polarity::kLitIsZero, false, true},
            {BitOrder::kLsbFirst, Polarity::kLitIsZero, true, true},
        };
        for (const Case& c : cases) {
            const TableLayout layout{ModeAt(m), c.bitOrder, c.polarity};
            const auto bytes = EncodeLayout(glyph, layout);
            for (std::size_t p = 0; p < 32; ++p) {
                std::uint8_t expected = c.reversed ? Reversed(plain[p]) : plain[p];
                if (c.inverted) {
                    expected = static_cast<std::uint8_t>(~expected);
                }
                EXPECT_EQ(bytes[p], expected) << Describe(layout) << ", position " << p;
            }
        }
    }
}

TEST(TableLayout, WorkedBitOrderExample) {
    // Row 0 reads ###....# then ........: E1 first dot in bit 7, 87 first dot in bit 0.
    const DotMatrix dots = DotMatrix::FromArt("###....#........\n");
    struct Case {
        BitOrder bitOrder;
        Polarity polarity;
        std::uint8_t first;
        std::uint8_t second;
    };
    const Case cases[] = {
        {BitOrder::kMsbFirst, Polarity::kLitIsOne, 0xE1, 0x00},
        {BitOrder::kLsbFirst, Polarity::kLitIsOne, 0x87, 0x00},
        {BitOrder::kMsbFirst, Polarity::kLitIsZero, 0x1E, 0xFF},
        {BitOrder::kLsbFirst, Polarity::kLitIsZero, 0x78, 0xFF},
    };
    for (const Case& c : cases) {
        const auto bytes =
            EncodeLayout(dots, TableLayout{ScanMode::kModeABCD, c.bitOrder, c.polarity});
        EXPECT_EQ(bytes[0], c.first);
        EXPECT_EQ(bytes[1], c.second);
    }
}

// The worked example of table_layout.h, byte for byte: the nine-dot glyph is the one drawn
// there.
TEST(TableLayout, HeaderWorkedExample) {
    struct Case {
        const char* name;
        TableLayout layout;
        std::uint8_t rest;                                        // every byte not listed
        std::vector<std::pair<std::size_t, std::uint8_t>> bytes;  // position, value
    };
    const std::vector<Case> cases = {
        {"AB CD msb lit1",
         {ScanMode::kModeABCD, BitOrder::kMsbFirst, Polarity::kLitIsOne},
         0x00,
         {{0, 0xE0}, {1, 0x0F}, {16, 0x80}, {31, 0x01}}},
        {"竖排分离 msb lit1",
         {ScanMode::kModeColumnsSplit, BitOrder::kMsbFirst, Polarity::kLitIsOne},
         0x00,
         {{0, 0x80},
          {1, 0x80},
          {2, 0x80},
          {12, 0x80},
          {13, 0x80},
          {14, 0x80},
          {15, 0x80},
          {16, 0x80},
          {31, 0x01}}},
        {"AB CD lsb lit1",
         {ScanMode::kModeABCD, BitOrder::kLsbFirst, Polarity::kLitIsOne},
         0x00,
         {{0, 0x07}, {1, 0xF0}, {16, 0x01}, {31, 0x80}}},
        {"AB CD msb lit0",
         {ScanMode::kModeABCD, BitOrder::kMsbFirst, Polarity::kLitIsZero},
         0xFF,
         {{0, 0x1F}, {1, 0xF0}, {16, 0x7F}, {31, 0xFE}}},
    };
    for (const Case& c : cases) {
        GlyphTable expected(kGlyphBytes, c.rest);
        for (const auto& [position, value] : c.bytes) {
            expected[position] = value;
        }
        EXPECT_EQ(EncodeLayout(test::kNineDotGlyph, c.layout), expected) << c.name;
        EXPECT_EQ(DecodeLayout(expected, c.layout), test::kNineDotGlyph) << c.name;
    }
}

TEST(TableLayout, DecodingInvertsEncodingForEveryLayout) {
    std::vector<DotMatrix> glyphs = {test::kNineDotGlyph, ArcGlyph(), DotMatrix{}, RandomGlyph(3)};
    DotMatrix allLit;
    allLit.InvertDots();
    glyphs.push_back(allLit);
    DotMatrix a;
    if (LibraryGlyph("\xB0\xA1", a)) {
        glyphs.push_back(a);
    }
    for (const TableLayout& layout : AllTableLayouts()) {
        for (std::size_t g = 0; g < glyphs.size(); ++g) {
            const auto bytes = EncodeLayout(glyphs[g], layout);
            EXPECT_EQ(DecodeLayout(bytes, layout), glyphs[g]) << Describe(layout) << " " << g;
        }
        // And the other way round: any 32 bytes come back from their picture.
        std::mt19937 random(static_cast<unsigned>(LayoutIndex(layout)));
        GlyphTable bytes(kGlyphBytes);
        for (auto& b : bytes) {
            b = static_cast<std::uint8_t>(random());
        }
        EXPECT_EQ(EncodeLayout(DecodeLayout(bytes, layout), layout), bytes) << Describe(layout);
    }
}

TEST(TableLayout, NamesAndParsing) {
    EXPECT_STREQ(BitOrderCaption(BitOrder::kMsbFirst), "高位在前");
    EXPECT_STREQ(BitOrderCaption(BitOrder::kLsbFirst), "低位在前");
    EXPECT_STREQ(PolarityCaption(Polarity::kLitIsOne), "亮点为 1");
    EXPECT_STREQ(PolarityCaption(Polarity::kLitIsZero), "亮点为 0");
    struct Case {
        const char* text;
        std::optional<BitOrder> bitOrder;  // what the text names, if it names one
        std::optional<Polarity> polarity;
    };
    const Case cases[] = {
        {"msb", BitOrder::kMsbFirst, {}},
        {"lsb", BitOrder::kLsbFirst, {}},
        {"lit1", {}, Polarity::kLitIsOne},
        {"lit0", {}, Polarity::kLitIsZero},
        {"MSB", {}, {}},
        {"lit", {}, {}},
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        // From either starting value: a failed parse leaves it as it was.
        for (BitOrder start : {BitOrder::kMsbFirst, BitOrder::kLsbFirst}) {
            BitOrder bitOrder = start;
            EXPECT_EQ(ParseBitOrder(c.text, bitOrder), c.bitOrder.has_value()) << c.text;
            EXPECT_EQ(bitOrder, c.bitOrder.value_or(start)) << c.text;
        }
        for (Polarity start : {Polarity::kLitIsOne, Polarity::kLitIsZero}) {
            Polarity polarity = start;
            EXPECT_EQ(ParsePolarity(c.text, polarity), c.polarity.has_value()) << c.text;
            EXPECT_EQ(polarity, c.polarity.value_or(start)) << c.text;
        }
    }
}

TEST(DisplayPreset, PresetsNameTheirLayouts) {
    struct Case {
        const char* shortName;
        const char* caption;
        TableLayout layout;
    };
    const Case cases[] = {
        {"hzk16",
         "HZK16 / LED 点阵（逐行，高位在前）",
         {ScanMode::kModeABCD, BitOrder::kMsbFirst, Polarity::kLitIsOne}},
        {"ssd1306",
         "SSD1306 / ST7565（页模式）",
         {ScanMode::kModeColumnsSplit, BitOrder::kLsbFirst, Polarity::kLitIsOne}},
    };
    for (const Case& c : cases) {
        const DisplayPreset* preset = FindPreset(c.shortName);
        ASSERT_NE(preset, nullptr) << c.shortName;
        EXPECT_STREQ(preset->caption, c.caption);
        EXPECT_EQ(preset->layout, c.layout) << c.shortName;
        EXPECT_EQ(PresetForLayout(c.layout), preset) << c.shortName;
    }
    EXPECT_EQ(DisplayPresets().front().layout, TableLayout{});
    EXPECT_EQ(FindPreset("HZK16"), nullptr);
    EXPECT_EQ(FindPreset(""), nullptr);
    EXPECT_EQ(PresetForLayout({ScanMode::kModeABCD, BitOrder::kLsbFirst, Polarity::kLitIsOne}),
              nullptr);
    std::set<std::string> names;
    for (const DisplayPreset& preset : DisplayPresets()) {
        EXPECT_TRUE(names.insert(preset.shortName).second) << preset.shortName;
    }
}

// The display memory of a page-mode controller: 8 pages of 8 rows over 128 columns; a data
// byte written at (page, column) lights the column's 8 dots of that page, bit 0 on the top
// row, and the column address steps on after each byte.
class PageMemory {
  public:
    void SetAddress(int page, int column) {
        page_ = page;
        column_ = column;
    }
    void Write(std::uint8_t value) {
        ram_[static_cast<std::size_t>(page_ * kColumns + column_)] = value;
        column_ = (column_ + 1) % kColumns;
    }
    bool Dot(int row, int column) const {
        const std::uint8_t value = ram_[static_cast<std::size_t>((row / 8) * kColumns + column)];
        return ((value >> (row % 8)) & 1u) != 0;
    }
    static constexpr int kColumns = 128;
    static constexpr int kRows = 64;

  private:
    std::array<std::uint8_t, kColumns * kRows / 8> ram_{};
    int page_ = 0;
    int column_ = 0;
};

// A row-major display memory as a row-by-row controller or an LED matrix driver keeps it:
// each row a run of bytes, the leftmost dot in bit 7.
class RowMemory {
  public:
    void Write(int row, int byteColumn, std::uint8_t value) {
        ram_[static_cast<std::size_t>(row * kRowBytes + byteColumn)] = value;
    }
    bool Dot(int row, int column) const {
        const std::uint8_t value = ram_[static_cast<std::size_t>(row * kRowBytes + column / 8)];
        return ((value >> (7 - column % 8)) & 1u) != 0;
    }
    static constexpr int kRowBytes = 16;
    static constexpr int kRows = 64;

  private:
    std::array<std::uint8_t, kRowBytes * kRows> ram_{};
};

// The whole memory as the picture of the glyph at (top, left) and nothing elsewhere.
template <typename Memory>
void ExpectGlyphAt(const Memory& memory, int rows, int columns, const DotMatrix& glyph, int top,
                   int left) {
    int wrong = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const bool inside =
                r >= top && r < top + glyph.Height() && c >= left && c < left + glyph.Width();
            const bool expected = inside && glyph.Get(r - top, c - left);
            if (memory.Dot(r, c) != expected) {
                ++wrong;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

std::vector<DotMatrix> DisplayGlyphs() {
    std::vector<DotMatrix> glyphs = {test::kNineDotGlyph};
    DotMatrix a;
    if (LibraryGlyph("\xB0\xA1", a)) {
        glyphs.push_back(a);
    } else {
        ADD_FAILURE() << "no glyph library at '" << BuiltLibrary() << "' for 啊";
    }
    return glyphs;
}

TEST(DisplayPreset, PageModeMemoryShowsTheGlyph) {
    const DisplayPreset* preset = FindPreset("ssd1306");
    ASSERT_NE(preset, nullptr);
    for (const DotMatrix& glyph : DisplayGlyphs()) {
        const auto bytes = EncodeLayout(glyph, preset->layout);
        // Page 3, column 37: the glyph's two pages, each written as one run of 16 columns.
        const int page = 3;
        const int column = 37;
        PageMemory memory;
        for (int half = 0; half < 2; ++half) {
            memory.SetAddress(page + half, column);
            for (int i = 0; i < 16; ++i) {
                memory.Write(bytes[static_cast<std::size_t>(half * 16 + i)]);
            }
        }
        ExpectGlyphAt(memory, PageMemory::kRows, PageMemory::kColumns, glyph, page * 8, column);
    }
}

TEST(DisplayPreset, RowMemoryShowsTheGlyph) {
    const DisplayPreset* preset = FindPreset("hzk16");
    ASSERT_NE(preset, nullptr);
    for (const DotMatrix& glyph : DisplayGlyphs()) {
        const auto bytes = EncodeLayout(glyph, preset->layout);
        // Row 21, byte column 5 (dot column 40): two bytes to each of 16 rows.
        const int top = 21;
        const int byteColumn = 5;
        RowMemory memory;
        for (int r = 0; r < 16; ++r) {
            memory.Write(top + r, byteColumn, bytes[static_cast<std::size_t>(2 * r)]);
            memory.Write(top + r, byteColumn + 1, bytes[static_cast<std::size_t>(2 * r + 1)]);
        }
        ExpectGlyphAt(memory, RowMemory::kRows, RowMemory::kRowBytes * 8, glyph, top,
                      byteColumn * 8);
    }
}

// 中 drawn at 12 x 12, and at 24 x 24 with every dot doubled.
DotMatrix Zhong12() {
    return DotMatrix::FromArt(R"(
        .....#......
        .....#......
        ###########.
        #....#....#.
        #....#....#.
        #....#....#.
        ###########.
        .....#......
        .....#......
        .....#......
        .....#......
        .....#......)",
                              FullWidthGlyph(12));
}

DotMatrix Doubled(const DotMatrix& small) {
    DotMatrix big(GlyphGeometry{small.Width() * 2, small.Height() * 2});
    for (int r = 0; r < big.Height(); ++r) {
        for (int c = 0; c < big.Width(); ++c) {
            big.Set(r, c, small.Get(r / 2, c / 2));
        }
    }
    return big;
}

// A 12-dot line of text on a page-mode display spans two pages: the glyph's second page holds
// its rows 8 to 11 in bits 0 to 3, and writes unlit dots below them. A 24-dot glyph is three
// whole pages.
TEST(DisplayPreset, PageModeMemoryShowsGlyphsOfOtherSizes) {
    const DisplayPreset* preset = FindPreset("ssd1306");
    ASSERT_NE(preset, nullptr);
    for (const DotMatrix& glyph : {Zhong12(), Doubled(Zhong12())}) {
        SCOPED_TRACE(GeometryText(glyph.Geometry()));
        const GlyphTable bytes = EncodeLayout(glyph, preset->layout);
        const int pages = glyph.Geometry().ColumnBytes();
        ASSERT_EQ(bytes.size(), static_cast<std::size_t>(pages * glyph.Width()));
        const int page = 2;
        const int column = 50;
        PageMemory memory;
        for (int band = 0; band < pages; ++band) {
            memory.SetAddress(page + band, column);
            for (int i = 0; i < glyph.Width(); ++i) {
                memory.Write(bytes[static_cast<std::size_t>(band * glyph.Width() + i)]);
            }
        }
        ExpectGlyphAt(memory, PageMemory::kRows, PageMemory::kColumns, glyph, page * 8, column);
    }
}

struct SizeCase {
    const char* name;
    GlyphGeometry geometry;
    int rowsBytes;    // a table in modes 0 to 3
    int columnBytes;  // in modes 4 and 5
};

const SizeCase kSizeCases[] = {
    {"12 x 12", FullWidthGlyph(12), 24, 24},   {"14 x 14", FullWidthGlyph(14), 28, 28},
    {"16 x 16", FullWidthGlyph(16), 32, 32},   {"24 x 24", FullWidthGlyph(24), 72, 72},
    {"32 x 32", FullWidthGlyph(32), 128, 128}, {"40 x 40", FullWidthGlyph(40), 200, 200},
    {"48 x 48", FullWidthGlyph(48), 288, 288}, {"6 x 12", HalfWidthGlyph(12), 12, 12},
    {"7 x 14", HalfWidthGlyph(14), 14, 14},    {"8 x 16", HalfWidthGlyph(16), 16, 16},
    {"12 x 24", HalfWidthGlyph(24), 48, 36},   {"16 x 32", HalfWidthGlyph(32), 64, 64},
    {"20 x 40", HalfWidthGlyph(40), 120, 100}, {"24 x 48", HalfWidthGlyph(48), 144, 144},
};

DotMatrix RandomGlyphOf(const GlyphGeometry& geometry, unsigned seed) {
    std::mt19937 random(seed);
    DotMatrix dots(geometry);
    for (int r = 0; r < dots.Height(); ++r) {
        for (int c = 0; c < dots.Width(); ++c) {
            dots.Set(r, c, (random() & 1u) != 0);
        }
    }
    return dots;
}

// At every size each dot lands in exactly one bit of the table, the table decodes back to the
// glyph, and the bits past a row's or a column's edge are unlit dots.
TEST(TableLayout, EverySizeEncodesEachDotOnceAndDecodesBack) {
    for (const SizeCase& c : kSizeCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GeometryText(c.geometry), c.name);
        const DotMatrix glyph = RandomGlyphOf(c.geometry, static_cast<unsigned>(c.rowsBytes));
        for (const TableLayout& layout : AllTableLayouts()) {
            SCOPED_TRACE(Describe(layout));
            const bool columns = layout.scanMode == ScanMode::kModeColumns ||
                                 layout.scanMode == ScanMode::kModeColumnsSplit;
            const int count = columns ? c.columnBytes : c.rowsBytes;
            EXPECT_EQ(TableBytes(c.geometry, layout.scanMode), count);
            const GlyphTable bytes = EncodeLayout(glyph, layout);
            ASSERT_EQ(bytes.size(), static_cast<std::size_t>(count));
            EXPECT_EQ(DecodeLayout(bytes, layout, c.geometry), glyph);
            // Every bit that no dot sets: clear and all lit give the same bit in both.
            DotMatrix lit(c.geometry);
            lit.InvertDots();
            const GlyphTable none = EncodeLayout(DotMatrix(c.geometry), layout);
            const GlyphTable all = EncodeLayout(lit, layout);
            int dotBits = 0;
            for (std::size_t p = 0; p < bytes.size(); ++p) {
                dotBits += std::popcount(static_cast<unsigned>(none[p] ^ all[p]));
            }
            EXPECT_EQ(dotBits, c.geometry.Dots());
            for (int dot = 0; dot < c.geometry.Dots(); dot += 7) {
                DotMatrix one(c.geometry);
                one.Set(dot / c.geometry.width, dot % c.geometry.width, true);
                const GlyphTable single = EncodeLayout(one, layout);
                int differing = 0;
                for (std::size_t p = 0; p < single.size(); ++p) {
                    differing += std::popcount(static_cast<unsigned>(single[p] ^ none[p]));
                }
                EXPECT_EQ(differing, 1) << "dot " << dot;
            }
        }
    }
}

// A 12 x 12 glyph with four corner dots and one on row 8: a row's second byte holds columns
// 8..11 in its top bits, a column's second byte rows 8..11.
TEST(TableLayout, TwelveDotWorkedExample) {
    const DotMatrix glyph = DotMatrix::FromArt(R"(
        #..........#
        ............
        ............
        ............
        ............
        ............
        ............
        ............
        #...........
        ............
        ............
        ...........#)",
                                               FullWidthGlyph(12));
    struct Case {
        const char* name;
        TableLayout layout;
        std::vector<std::pair<int, std::uint8_t>> bytes;  // the bytes that are not `rest`
        std::uint8_t rest;
    };
    const Case cases[] = {
        {"rows", {}, {{0, 0x80}, {1, 0x10}, {16, 0x80}, {23, 0x10}}, 0x00},
        {"rows right to left",
         {ScanMode::kModeBADC},
         {{0, 0x10}, {1, 0x80}, {17, 0x80}, {22, 0x10}},
         0x00},
        {"byte columns",
         {ScanMode::kModeACBD},
         {{0, 0x80}, {8, 0x80}, {12, 0x10}, {23, 0x10}},
         0x00},
        {"columns", {ScanMode::kModeColumns}, {{0, 0x80}, {1, 0x80}, {22, 0x80}, {23, 0x10}}, 0x00},
        {"pages",
         {ScanMode::kModeColumnsSplit},
         {{0, 0x80}, {11, 0x80}, {12, 0x80}, {23, 0x10}},
         0x00},
        {"pages, lsb, as a page-mode display takes them",
         {ScanMode::kModeColumnsSplit, BitOrder::kLsbFirst},
         {{0, 0x01}, {11, 0x01}, {12, 0x01}, {23, 0x08}},
         0x00},
        {"rows, lit is 0: the padding is unlit too",
         {ScanMode::kModeABCD, BitOrder::kMsbFirst, Polarity::kLitIsZero},
         {{0, 0x7F}, {1, 0xEF}, {16, 0x7F}, {23, 0xEF}},
         0xFF},
    };
    for (const Case& c : cases) {
        GlyphTable expected(24, c.rest);
        for (const auto& [position, value] : c.bytes) {
            expected[static_cast<std::size_t>(position)] = value;
        }
        EXPECT_EQ(EncodeLayout(glyph, c.layout), expected) << c.name;
    }
    EXPECT_EQ(EncodeLayout(glyph, TableLayout{}), PackRows(glyph));
    EXPECT_EQ(UnpackRows(PackRows(glyph), glyph.Geometry()), glyph);
}

TEST(TableLayout, ModeCaptionsAtEverySize) {
    struct Case {
        GlyphGeometry geometry;
        ScanMode mode;
        const char* caption;
    };
    const Case cases[] = {
        {FullWidthGlyph(16), ScanMode::kModeABCD, "AB CD"},
        {FullWidthGlyph(12), ScanMode::kModeCADB, "CA DB"},
        {FullWidthGlyph(24), ScanMode::kModeABCD, "rows"},
        {FullWidthGlyph(24), ScanMode::kModeBADC, "rows-reversed"},
        {FullWidthGlyph(32), ScanMode::kModeACBD, "byte-columns"},
        {FullWidthGlyph(48), ScanMode::kModeCADB, "byte-columns-reversed"},
        {FullWidthGlyph(24), ScanMode::kModeColumns, "竖排"},
        {FullWidthGlyph(24), ScanMode::kModeColumnsSplit, "竖排分离"},
        {HalfWidthGlyph(16), ScanMode::kModeABCD, "rows"},
        {HalfWidthGlyph(32), ScanMode::kModeBADC, "BA DC"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(ScanModeCaption(c.mode, c.geometry), c.caption)
            << GeometryText(c.geometry) << " mode " << ScanModeIndex(c.mode);
    }
    EXPECT_STREQ(ScanModeName(ScanMode::kModeColumnsSplit), "pages");

    // The command line takes a mode by index, caption or name.
    const std::pair<const char*, ScanMode> parsed[] = {
        {"0", ScanMode::kModeABCD},
        {"ab cd", ScanMode::kModeABCD},
        {"rows", ScanMode::kModeABCD},
        {"Rows-Reversed", ScanMode::kModeBADC},
        {"byte-columns", ScanMode::kModeACBD},
        {"CA DB", ScanMode::kModeCADB},
        {"竖排", ScanMode::kModeColumns},
        {"pages", ScanMode::kModeColumnsSplit},
    };
    for (const auto& [text, mode] : parsed) {
        ScanMode got = ScanMode::kModeColumns;
        EXPECT_TRUE(ParseScanMode(text, got)) << text;
        EXPECT_EQ(got, mode) << text;
    }
    for (const char* text : {"6", "-1", "page", "AB  CD", ""}) {
        ScanMode got = ScanMode::kModeCADB;
        EXPECT_FALSE(ParseScanMode(text, got)) << text;
        EXPECT_EQ(got, ScanMode::kModeCADB);
    }
}

// The scan order is the order in which EncodeLayout reads the dots: a glyph with only the dot
// at order[k] lit gives a table whose first set bit, reading each byte from bit 7, is bit k.
TEST(ScanOrder, IsTheEncodersOrderAtEverySize) {
    for (const GlyphGeometry geometry :
         {GlyphGeometry{16, 16}, GlyphGeometry{12, 12}, GlyphGeometry{24, 24},
          GlyphGeometry{12, 24}, GlyphGeometry{6, 12}}) {
        for (const ScanMode mode : kScanModes) {
            SCOPED_TRACE(GeometryText(geometry) + " " + ScanModeName(mode));
            const std::vector<int> order = ScanOrder(geometry, mode);
            ASSERT_EQ(order.size(), static_cast<std::size_t>(geometry.Dots()));
            EXPECT_EQ(std::set<int>(order.begin(), order.end()).size(), order.size());
            int previous = -1;
            for (const int dot : order) {
                DotMatrix one(geometry);
                one.Set(dot / geometry.width, dot % geometry.width, true);
                const GlyphTable table = EncodeLayout(one, TableLayout{mode});
                int bit = 0;
                for (std::size_t p = 0; p < table.size() && table[p] == 0; ++p) {
                    bit += 8;
                }
                bit += std::countl_zero(table[static_cast<std::size_t>(bit / 8)]);
                EXPECT_GT(bit, previous) << dot;
                previous = bit;
            }
        }
    }
    const std::vector<int> cadb = ScanOrder(kGlyph, ScanMode::kModeCADB);
    EXPECT_EQ(std::vector<int>(cadb.begin(), cadb.begin() + 10),
              (std::vector<int>{8, 9, 10, 11, 12, 13, 14, 15, 24, 25}));
    EXPECT_EQ(cadb[128], 0);
}

}  // namespace
}  // namespace kestrova
