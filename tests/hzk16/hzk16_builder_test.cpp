#include "library_builder/hzk16_builder.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "bdf_fixture.h"
#include "support/sfnt_bitmap_font.h"

namespace kestrova {
namespace {

// A 16 x 16 cell in ASCII art with only the given rows drawn, each from column 0.
std::string Cell(const std::vector<std::pair<int, std::string>>& rows) {
    std::vector<std::string> lines(16, std::string(16, '.'));
    for (const auto& [row, text] : rows) {
        lines[static_cast<std::size_t>(row)].replace(0, text.size(), text);
    }
    std::string art;
    for (const std::string& line : lines) {
        art += line + "\n";
    }
    return art;
}

std::string RecordArt(const std::vector<std::uint8_t>& library, std::size_t index) {
    DotMatrix dots;
    UnpackRecord(std::span<const std::uint8_t, kRecordSize>(library.data() + index * kRecordSize,
                                                            kRecordSize),
                 dots);
    return dots.ToArt();
}

// Every record of the library: the listed ones hold exactly their art, all others are zero.
void ExpectRecords(const std::vector<std::uint8_t>& library,
                   const std::map<std::size_t, std::string>& expected) {
    ASSERT_EQ(library.size(), kLibrarySize);
    for (std::size_t index = 0; index < kLibrarySize / kRecordSize; ++index) {
        const auto it = expected.find(index);
        if (it != expected.end()) {
            EXPECT_EQ(RecordArt(library, index), it->second) << "record " << index;
        } else {
            const auto begin = library.begin() + static_cast<std::ptrdiff_t>(index * kRecordSize);
            EXPECT_TRUE(std::all_of(begin, begin + kRecordSize, [](auto b) { return b == 0; }))
                << "record " << index << " should be empty:\n"
                << RecordArt(library, index);
        }
    }
}

class Hzk16Builder : public ::testing::Test {
  protected:
    std::string Path(const std::string& name) const {
        return dir_.filePath(name.c_str()).toStdString();
    }

    QTemporaryDir dir_;
};

// Four glyphs that test the placement: a full cell, a small bitmap moved by its offsets, a row
// across both bytes, and a bitmap whose blank margins hang over three edges. 0x217F is no
// GB2312 position and must land nowhere.
BdfFont Gb2312Font() {
    BdfFont font;
    font.glyphs = {
        {0x2121,
         {"################", "##.............#", "#.#............#", "#..............#",
          "#..............#", "#..............#", "#..............#", "#..............#",
          "#..............#", "#..............#", "#..............#", "#..............#",
          "#..............#", "#..............#", "#.............##", "################"},
         0,
         -2},
        {0x2122, {".################.", ".................."}, -1, -3},
        {0x3021, {"#.#", ".#."}, 1, -1},
        {0x7E7E, {"#........#"}, 6, 13},
        {0x217F, {"####"}, 0, 0},
    };
    return font;
}

const std::map<std::size_t, std::string>& Gb2312Records() {
    static const std::map<std::size_t, std::string> records = {
        {0, Cell({{0, "################"},
                  {1, "##.............#"},
                  {2, "#.#............#"},
                  {3, "#..............#"},
                  {4, "#..............#"},
                  {5, "#..............#"},
                  {6, "#..............#"},
                  {7, "#..............#"},
                  {8, "#..............#"},
                  {9, "#..............#"},
                  {10, "#..............#"},
                  {11, "#..............#"},
                  {12, "#..............#"},
                  {13, "#..............#"},
                  {14, "#.............##"},
                  {15, "################"}})},
        // Baseline at row 14; three rows below it from yOffset -3, the blank one hanging over.
        {1, Cell({{15, "################"}})},
        // B0 A1: bottom row at yOffset -1 is row 14.
        {1410, Cell({{13, ".#.#"}, {14, "..#"}})},
        // The last record; top row 13 + 1 above the baseline is row 0.
        {8835, Cell({{0, "......#........#"}})},
    };
    return records;
}

TEST_F(Hzk16Builder, Gb2312FontFillsItsPositionsAndNothingElse) {
    ASSERT_TRUE(WriteBdf(Path("gb.bdf"), Gb2312Font()));
    const LibraryBuild build = BuildGlyphLibrary(Path("gb.bdf"));
    ASSERT_EQ(build.error, "");
    EXPECT_EQ(build.glyphCount, 4);
    ExpectRecords(build.bytes, Gb2312Records());
    // The bytes themselves, at the address the reader uses for B0 A1.
    ASSERT_EQ(build.bytes.size(), kLibrarySize);
    EXPECT_EQ(build.bytes[45120 + 26], 0x50);
    EXPECT_EQ(build.bytes[45120 + 27], 0x00);
    EXPECT_EQ(build.bytes[45120 + 28], 0x20);
    EXPECT_EQ(build.bytes[8835 * 32 + 0], 0x02);
    EXPECT_EQ(build.bytes[8835 * 32 + 1], 0x01);
}

TEST_F(Hzk16Builder, GzipCompressedFontGivesTheSameLibrary) {
    ASSERT_TRUE(WriteBdf(Path("gb.bdf.gz"), Gb2312Font(), true));
    const LibraryBuild build = BuildGlyphLibrary(Path("gb.bdf.gz"));
    ASSERT_EQ(build.error, "");
    ExpectRecords(build.bytes, Gb2312Records());
}

TEST_F(Hzk16Builder, Iso10646FontIsMappedThroughCodePage936) {
    BdfFont font;
    font.registry = "ISO10646";
    font.encoding = "1";
    font.glyphs = {
        {0x554A, {"##"}, 0, 0},    // 啊  B0 A1
        {0xFF01, {"#"}, 15, -2},   // ！  A3 A1
        {0x9F44, {"###"}, 4, 13},  // 齄  F7 FE, the last GB2312 character
        {0x4E02, {"####"}, 0, 0},  // 丂  81 40: GBK, not GB2312
        {0x0041, {"####"}, 0, 0},  // A: a single byte
    };
    ASSERT_TRUE(WriteBdf(Path("uni.bdf"), font));
    const LibraryBuild build = BuildGlyphLibrary(Path("uni.bdf"));
    ASSERT_EQ(build.error, "");
    EXPECT_EQ(build.glyphCount, 3);
    ExpectRecords(build.bytes, {
                                   {1410, Cell({{13, "##"}})},
                                   {2 * 94, Cell({{15, "...............#"}})},
                                   {86 * 94 + 93, Cell({{0, "....###"}})},
                               });
}

// A strike for SfntFontIsReadThroughItsUnicodeMap: the characters of the ISO10646 font above,
// or at other sizes one dot each, in the same place.
SfntStrike Strike(int ppem, int ascent, int descent) {
    SfntStrike strike;
    strike.ppem = ppem;
    strike.ascent = ascent;
    strike.descent = descent;
    strike.advance = ppem;
    strike.glyphs = {
        {0x554A, {"##"}, 0, 1},    // 啊  B0 A1
        {0xFF01, {"#"}, 15, 0},    // ！  A3 A1
        {0x9F44, {"###"}, 4, 13},  // 齄  F7 FE
        {0x4E02, {"####"}, 0, 4},  // 丂  GBK, not GB2312
        {0x0041, {"####"}, 0, 4},  // A
    };
    if (ppem != 16) {
        for (SfntGlyph& glyph : strike.glyphs) {
            glyph.art = {"#"};
        }
    }
    return strike;
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// A bitmap-only TrueType font (an .otb) is read through its Unicode map and code page 936, from
// its 16-pixel strike of several, with the baseline where the font's em box puts it, or without
// an em box at the strike's ascender.
TEST_F(Hzk16Builder, SfntFontIsReadThroughItsUnicodeMap) {
    struct Case {
        const char* name;
        int emAscender;    // 0: no em box
        int strikeAscent;  // and descent, in the 16-pixel strike's line metrics
        int strikeDescent;
        int baseline;  // the cell's row the baseline lies below
    };
    const Case cases[] = {
        {"the strike's ascender", 0, 14, 2, 14},
        {"a taller strike's ascender", 0, 15, 1, 15},
        // As in AR PL UMing: the strike's line is 18 pixels high, its em box 16.
        {"the em box", 896, 15, 3, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SfntFont font;
        font.strikes = {Strike(24, 21, 3), Strike(16, c.strikeAscent, c.strikeDescent),
                        Strike(12, 10, 2)};
        font.emAscender = c.emAscender;
        ASSERT_TRUE(WriteFile(Path("font.otb"), SfntBitmapFont(font)));
        const LibraryBuild build = BuildGlyphLibrary(Path("font.otb"));
        ASSERT_EQ(build.error, "");
        EXPECT_EQ(build.glyphCount, 3);
        const int b = c.baseline;
        ExpectRecords(build.bytes, {
                                       {1410, Cell({{b - 1, "##"}})},
                                       {2 * 94, Cell({{b, "...............#"}})},
                                       {86 * 94 + 93, Cell({{b - 13, "....###"}})},
                                   });
    }
}

TEST_F(Hzk16Builder, SfntFontWithoutUnicodeMapOr16PixelStrikeIsRefused) {
    struct Case {
        const char* name;
        SfntFont font;
        std::string message;
    };
    SfntFont noUnicode{{Strike(16, 14, 2)}, false};
    SfntFont no16{{Strike(12, 10, 2), Strike(24, 21, 3)}};
    SfntFont tooHigh{{Strike(16, 14, 2)}};
    tooHigh.strikes[0].glyphs[0] = {0x554A, std::vector<std::string>(17, "#"), 0, 15};
    const Case cases[] = {
        {"no Unicode map", noUnicode,
         "no usable encoding (no Unicode character map; a TrueType or OpenType font needs one)"},
        // 16 pixels from the ascender of the 12-pixel strike to the descender of the 24-pixel one.
        {"no 16-pixel strike", no16,
         "the font is 12, 24 pixels high; a 16-pixel font is needed (--size 12 makes a library "
         "of its size)"},
        {"ink higher than the cell", tooHigh,
         "glyph 0x554A does not fit the 16 x 16 cell (its ink is 1 x 17 dots)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFile(Path("font.otb"), SfntBitmapFont(c.font)));
        const LibraryBuild build = BuildGlyphLibrary(Path("font.otb"));
        EXPECT_EQ(build.error, Path("font.otb") + ": " + c.message);
        EXPECT_TRUE(build.bytes.empty());
    }
}

// Ink wider or higher than the cell is refused with the glyph's code, at every size; nothing
// is cropped.
TEST_F(Hzk16Builder, GlyphLargerThanTheCellIsAnError) {
    struct Case {
        const char* name;
        int size;
        bool halfWidth;
        BdfGlyph glyph;
        std::string message;
    };
    const Case cases[] = {
        {"too wide",
         16,
         false,
         {0x3021, {"#...............#"}, 0, 0},
         "glyph 0x3021 does not fit the 16 x 16 cell (its ink is 17 x 1 dots)"},
        {"too high",
         16,
         false,
         {0x3021, std::vector<std::string>(17, "#"), 0, -2},
         "glyph 0x3021 does not fit the 16 x 16 cell (its ink is 1 x 17 dots)"},
        {"too wide at 12",
         12,
         false,
         {0x3021, {"#...........#"}, 0, 0},
         "glyph 0x3021 does not fit the 12 x 12 cell (its ink is 13 x 1 dots)"},
        {"too wide for half-width 24",
         24,
         true,
         {0x41, {"#...........#"}, 0, 0},
         "glyph 0x0041 does not fit the 12 x 24 cell (its ink is 13 x 1 dots)"},
        {"too high at 48",
         48,
         false,
         {0x3021, std::vector<std::string>(49, "#"), 0, -2},
         "glyph 0x3021 does not fit the 48 x 48 cell (its ink is 1 x 49 dots)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BdfFont font;
        font.pixelSize = c.size;
        font.ascent = c.size - 2;
        if (c.halfWidth) {
            font.registry = "ISO10646";
            font.encoding = "1";
        }
        // A wide blank margin is no ink: the first glyph fits.
        font.glyphs = {{c.halfWidth ? 0x21ul : 0x2121ul, {"#" + std::string(60, '.')}, 0, 0},
                       c.glyph};
        ASSERT_TRUE(WriteBdf(Path("big.bdf"), font));
        const LibraryBuild build =
            BuildGlyphLibrary(Path("big.bdf"), LibraryOptions{c.size, c.halfWidth, {}});
        EXPECT_EQ(build.error, Path("big.bdf") + ": " + c.message);
        EXPECT_TRUE(build.bytes.empty());
    }
}

// The baseline stays at the font's ascent unless the Chinese characters' ink (zones 16 to 87)
// would reach past the cell; then it moves by the fewest rows that bring them in, or centres
// them where together they are higher than the cell. Any glyph still past the cell moves by the
// fewest rows and columns, and is listed.
TEST_F(Hzk16Builder, BaselineAndGlyphsMoveByTheFewestRowsThatFit) {
    struct Case {
        const char* name;
        std::vector<BdfGlyph> glyphs;  // in a 16-pixel font of ascent 14, descent 2
        int baseline;
        std::vector<std::pair<std::string, std::pair<int, int>>> moves;  // code, down, right
        std::map<std::size_t, std::string> records;
    };
    const Case cases[] = {
        {"everything fits: the font's ascent",
         {{0x3021, {"#"}, 0, 13}, {0x3022, {"#"}, 15, -2}, {0x2121, {"#"}, 0, -2}},
         14,
         {},
         {{1410, Cell({{0, "#"}})},
          {1411, Cell({{15, "...............#"}})},
          {0, Cell({{15, "#"}})}}},
        {"Chinese ink above the cell moves the baseline down one row",
         {{0x3021, {"#"}, 0, 14}, {0x3022, {"#"}, 0, -1}, {0x2121, {"#"}, 3, -2}},
         15,
         {{"A1A1", {-1, 0}}},
         {{1410, Cell({{0, "#"}})}, {1411, Cell({{15, "#"}})}, {0, Cell({{15, "...#"}})}}},
        {"Chinese ink below the cell moves the baseline up",
         {{0x3021, {"#"}, 0, -4}, {0x3022, {"#"}, 0, 11}},
         12,
         {},
         {{1410, Cell({{15, "#"}})}, {1411, Cell({{0, "#"}})}}},
        {"Chinese ink higher than the cell is centred, each glyph moved in",
         {{0x3021, {"#"}, 0, 14}, {0x3022, {"#"}, 0, -3}, {0x3023, {"#"}, 0, 0}},
         14,
         {{"B0A1", {1, 0}}, {"B0A2", {-1, 0}}},
         {{1410, Cell({{0, "#"}})}, {1411, Cell({{15, "#"}})}, {1412, Cell({{13, "#"}})}}},
        {"a symbol off the left edge moves right",
         {{0x2122, {"##"}, -2, 0}},
         14,
         {{"A1A2", {0, 2}}},
         {{1, Cell({{13, "##"}})}}},
        {"a symbol off the right and bottom edges moves left and up",
         {{0x2123, {"##", "##"}, 15, -3}},
         14,
         {{"A1A3", {-1, -1}}},
         {{2, Cell({{14, "..............##"}, {15, "..............##"}})}}},
        {"blank margins over the edges move nothing",
         {{0x2124, {"....", ".##.", "...."}, -1, 12}},
         14,
         {},
         {{3, Cell({{0, "##"}})}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BdfFont font;
        font.glyphs = c.glyphs;
        ASSERT_TRUE(WriteBdf(Path("move.bdf"), font));
        const LibraryBuild build = BuildGlyphLibrary(Path("move.bdf"));
        ASSERT_EQ(build.error, "");
        EXPECT_EQ(build.fontAscent, 14);
        EXPECT_EQ(build.baseline, c.baseline);
        std::vector<std::pair<std::string, std::pair<int, int>>> moves;
        for (const GlyphMove& move : build.moves) {
            moves.push_back({move.code, {move.down, move.right}});
        }
        EXPECT_EQ(moves, c.moves);
        ExpectRecords(build.bytes, c.records);
    }
}

TEST_F(Hzk16Builder, WriteReplacesAnExistingFileWhole) {
    const std::string path = Path("HZK16.dat");
    {
        std::ofstream old(path, std::ios::binary);
        old << std::string(300000, 'x');
    }
    std::vector<std::uint8_t> bytes(kLibrarySize, 0);
    bytes.back() = 0xAB;
    ASSERT_EQ(WriteGlyphLibrary(path, bytes), "");
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> read((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
    EXPECT_EQ(read, bytes);
}

// The same BDF text in each of the spellings FreeType reads alike: its line ends (never a CR
// of one line and the LF of the next, which make one CR LF), and lines it skips before
// STARTFONT (blank, `#` and COMMENT lines), which come first and move every other line down by
// `shift`.
struct BdfSpelling {
    const char* name;
    std::string (*spell)(const std::string& lf);
    int shift;
};

std::string ReplaceLineEnds(const std::string& lf, const std::vector<std::string>& ends) {
    std::string out;
    std::size_t line = 0;
    for (const char c : lf) {
        if (c == '\n') {
            out += ends[line++ % ends.size()];
        } else {
            out += c;
        }
    }
    return out;
}

const BdfSpelling kBdfSpellings[] = {
    {"LF", [](const std::string& lf) { return lf; }, 0},
    {"CR LF", [](const std::string& lf) { return ReplaceLineEnds(lf, {"\r\n"}); }, 0},
    {"CR", [](const std::string& lf) { return ReplaceLineEnds(lf, {"\r"}); }, 0},
    {"mixed line ends",
     [](const std::string& lf) {
         return ReplaceLineEnds(lf, {"\r", "\r\n", "\n", "\r\n"});
     },
     0},
    {"blank lines first", [](const std::string& lf) { return "\n\r\n\r" + lf; }, 3},
    // FreeType ends a keyword at a NUL as at a space.
    {"a NUL after STARTFONT",
     [](const std::string& lf) { return std::string("STARTFONT\0", 10) + lf.substr(9); }, 0},
    {"comment lines first",
     [](const std::string& lf) { return "COMMENT drawn by hand\n# a note\nCOMMENT\n" + lf; }, 3},
};

// "line N" in a message, N moved down by `shift`.
std::string ShiftLines(const std::string& message, int shift) {
    const std::regex line("line ([0-9]+)");
    std::string out;
    auto from = message.cbegin();
    for (std::sregex_iterator it(message.begin(), message.end(), line), end; it != end; ++it) {
        out.append(from, (*it)[0].first);
        out += "line " + std::to_string(std::stoi((*it)[1].str()) + shift);
        from = (*it)[0].second;
    }
    out.append(from, message.cend());
    return out;
}

// Writes the text, `from` replaced once by `to`, in the spelling.
void WriteSpelled(const std::string& path, std::string text, const std::string& from,
                  const std::string& to, const BdfSpelling& spelling) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << spelling.spell(text);
}

// What FreeType reads leniently, half or not at all, is refused with the line it is on, in
// every spelling of the text.
TEST_F(Hzk16Builder, MalformedBdfIsRefusedWithItsLine) {
    BdfFont font;
    font.glyphs = {{0x3021, {"#.#", ".#."}, 0, 0}, {0x3022, {"#"}, 0, 0}};
    const std::string good = BdfText(font);
    ASSERT_NE(good.find("BITMAP\nA0\n40\nENDCHAR\n"), std::string::npos) << good;
    struct Case {
        const char* name;
        std::string from;  // replaced once, by
        std::string to;
        std::string message;
    };
    const Case cases[] = {
        {"a row that is not hexadecimal", "\nA0\n", "\nG0\n",
         "line 19: a bitmap row of glyph 0x3021 is not hexadecimal"},
        {"a row too long", "\nA0\n", "\nA000\n",
         "line 19: a bitmap row of glyph 0x3021 has 4 hexadecimal digits; its bounding box 3 "
         "dots wide needs 2"},
        {"a row too short", "\n40\n", "\n4\n",
         "line 20: a bitmap row of glyph 0x3021 has 1 hexadecimal digits; its bounding box 3 "
         "dots wide needs 2"},
        {"too few rows", "\n40\n", "\n",
         "line 20: glyph 0x3021 has 1 bitmap row; its bounding box 3 x 2 needs 2"},
        {"too many rows", "\n40\n", "\n40\n00\n",
         "line 21: glyph 0x3021 has more bitmap rows than its bounding box is high (2)"},
        {"a bounding box but no bitmap", "BITMAP\nA0\n40\n", "BITMAP\n",
         "line 19: glyph 0x3021 has 0 bitmap rows; its bounding box 3 x 2 needs 2"},
        {"no BITMAP line at all", "BITMAP\nA0\n40\n", "",
         "line 18: glyph 0x3021 has 0 bitmap rows; its bounding box 3 x 2 needs 2"},
        {"a duplicate encoding", "ENCODING 12322", "ENCODING 12321",
         "line 23: encoding 0x3021 is given twice (first on line 14)"},
        // FreeType takes the second number of a negative ENCODING as the glyph's code.
        {"a duplicate written as ENCODING -1 N", "ENCODING 12322", "ENCODING -1 12321",
         "line 23: encoding 0x3021 is given twice (first on line 14)"},
        {"a duplicate written as ENCODING -2 N", "ENCODING 12322", "ENCODING -2 12321",
         "line 23: encoding 0x3021 is given twice (first on line 14)"},
        {"a duplicate of one written as ENCODING -1 N", "ENCODING 12321", "ENCODING -1 12322",
         "line 23: encoding 0x3022 is given twice (first on line 14)"},
        {"no ENDCHAR", "80\nENDCHAR\nENDFONT\n", "80\n",
         "line 28: the font ends inside glyph 0x3022 (from line 22)"},
        {"a bitmap before its bounding box", "BBX 3 2 0 0\nBITMAP", "BITMAP",
         "line 17: glyph 0x3021 has a BITMAP but no BBX before it"},
        // FreeType separates these fields by spaces only: it would read a bounding box of 0 x 0
        // and drop the rows, or code 0.
        {"tabs in BBX", "BBX 3 2 0 0", "BBX\t3\t2\t0\t0",
         "line 17: the fields of BBX of glyph 0x3021 are separated by a tab, where BDF has "
         "spaces"},
        {"a tab in ENCODING", "ENCODING 12322", "ENCODING\t12322",
         "line 23: the fields of ENCODING of glyph c12322 are separated by a tab, where BDF has "
         "spaces"},
    };
    for (const BdfSpelling& spelling : kBdfSpellings) {
        SCOPED_TRACE(spelling.name);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            WriteSpelled(Path("bad.bdf"), good, c.from, c.to, spelling);
            const LibraryBuild build = BuildGlyphLibrary(Path("bad.bdf"));
            EXPECT_EQ(build.error, Path("bad.bdf") + ": " + ShiftLines(c.message, spelling.shift));
            EXPECT_TRUE(build.bytes.empty());
        }
    }
}

// A well-formed font gives the same library in every spelling; blank lines, which FreeType
// skips, pass, and so does a glyph without a code.
TEST_F(Hzk16Builder, WellFormedBdfPassesInEverySpelling) {
    BdfFont font;
    font.glyphs = {{0x3021, {"#.#", ".#."}, 0, 0}, {0x3022, {"#"}, 0, 0}};
    const std::string good = BdfText(font);
    std::ofstream(Path("lf.bdf"), std::ios::binary) << good;
    const LibraryBuild lf = BuildGlyphLibrary(Path("lf.bdf"));
    ASSERT_EQ(lf.error, "");
    ASSERT_EQ(lf.glyphCount, 2);
    struct Change {
        const char* name;
        std::string from;
        std::string to;
    };
    const Change changes[] = {
        {"none", "", ""},
        {"blank lines in a bitmap", "\n40\n", "\n\n40\n\n"},
        {"a glyph without a code", "ENDFONT",
         "STARTCHAR none\nENCODING -1\nBBX 1 1 0 0\nBITMAP\n80\n"
         "ENDCHAR\nENDFONT"},
    };
    for (const BdfSpelling& spelling : kBdfSpellings) {
        SCOPED_TRACE(spelling.name);
        for (const Change& change : changes) {
            SCOPED_TRACE(change.name);
            WriteSpelled(Path("good.bdf"), good, change.from, change.to, spelling);
            const LibraryBuild build = BuildGlyphLibrary(Path("good.bdf"));
            EXPECT_EQ(build.error, "");
            EXPECT_EQ(build.bytes, lf.bytes);
        }
    }
}

// Writes the text as gzip members, one for each piece.
void WriteGzipMembers(const std::string& path, const std::vector<std::string>& pieces) {
    bool first = true;
    for (const std::string& piece : pieces) {
        gzFile file = gzopen(path.c_str(), first ? "wb" : "ab");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(gzwrite(file, piece.data(), static_cast<unsigned>(piece.size())),
                  static_cast<int>(piece.size()));
        ASSERT_EQ(gzclose(file), Z_OK);
        first = false;
    }
}

TEST_F(Hzk16Builder, FontSizeIsBoundedAndEveryGzipMemberIsRead) {
    const std::string text = BdfText(Gb2312Font());
    const std::size_t half = text.size() / 2;
    WriteGzipMembers(Path("two.bdf.gz"), {text.substr(0, half), text.substr(half)});
    std::ofstream(Path("plain.bdf"), std::ios::binary) << text;
    const LibraryBuild plain = BuildGlyphLibrary(Path("plain.bdf"));
    ASSERT_EQ(plain.error, "");
    const LibraryBuild two = BuildGlyphLibrary(Path("two.bdf.gz"));
    EXPECT_EQ(two.error, "");
    EXPECT_EQ(two.bytes, plain.bytes);

    // Something that is not gzip after the last member.
    {
        std::ofstream tail(Path("two.bdf.gz"), std::ios::binary | std::ios::app);
        tail << "junk";
    }
    EXPECT_EQ(BuildGlyphLibrary(Path("two.bdf.gz")).error,
              "cannot read font " + Path("two.bdf.gz") +
                  ": broken gzip data (something other than gzip after its end)");
    // A member cut short.
    WriteGzipMembers(Path("cut.gz"), {text});
    std::filesystem::resize_file(Path("cut.gz"), std::filesystem::file_size(Path("cut.gz")) - 9);
    EXPECT_EQ(BuildGlyphLibrary(Path("cut.gz")).error,
              "cannot read font " + Path("cut.gz") + ": broken gzip data (it ends too soon)");

    struct Case {
        const char* name;
        std::string path;
        std::size_t limit;
        std::string message;
    };
    const Case cases[] = {
        {"a file over the limit", Path("plain.bdf"), text.size() - 1,
         "cannot read font " + Path("plain.bdf") + ": larger than " +
             std::to_string(text.size() - 1) + " bytes, the most a font may have"},
        {"a file at the limit", Path("plain.bdf"), text.size(), ""},
        {"inflated over the limit", Path("two.bdf.gz"), text.size() - 1,
         "cannot read font " + Path("two.bdf.gz") + ": it inflates to more than " +
             std::to_string(text.size() - 1) + " bytes, the most a font may have"},
    };
    WriteGzipMembers(Path("two.bdf.gz"), {text.substr(0, half), text.substr(half)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BuildGlyphLibrary(c.path, c.limit).error, c.message);
    }
    // The limit itself: 65 MiB of zeros are a gzip file of 65 KiB.
    WriteGzipMembers(Path("bomb.gz"), {std::string(std::size_t{65} << 20, '\0')});
    EXPECT_LT(std::filesystem::file_size(Path("bomb.gz")), std::uintmax_t{1} << 20);
    EXPECT_EQ(BuildGlyphLibrary(Path("bomb.gz")).error,
              "cannot read font " + Path("bomb.gz") +
                  ": it inflates to more than 64 MiB, the most a font may have");
}

}  // namespace
}  // namespace kestrova

namespace kestrova {
namespace {

// A font of `size` pixels, ascent size - 2, with the glyphs given.
BdfFont SizedFont(int size, bool halfWidth, std::vector<BdfGlyph> glyphs) {
    BdfFont font;
    font.pixelSize = size;
    font.ascent = size - 2;
    font.descent = 2;
    if (halfWidth) {
        font.registry = "ISO10646";
        font.encoding = "1";
    }
    font.glyphs = std::move(glyphs);
    return font;
}

// The bytes of one record.
std::vector<std::uint8_t> Record(const LibraryBuild& build, const LibraryOptions& options,
                                 std::size_t index) {
    const std::size_t size = LibraryRecordSize(options);
    const auto begin = build.bytes.begin() + static_cast<std::ptrdiff_t>(index * size);
    return {begin, begin + static_cast<std::ptrdiff_t>(size)};
}

// Every size, full-width and half-width: the library's bytes, and a glyph that fills its cell's
// top row and the last column of its bottom row, in the rows form with the last byte of a row
// padded.
TEST_F(Hzk16Builder, EverySizeMakesItsLibrary) {
    struct Case {
        int size;
        bool halfWidth;
        std::size_t bytes;
        std::vector<std::uint8_t> top;     // the record's first row
        std::vector<std::uint8_t> bottom;  // its last row
    };
    const Case cases[] = {
        {12, false, 8836 * 24, {0xFF, 0xF0}, {0x00, 0x10}},
        {14, false, 8836 * 28, {0xFF, 0xFC}, {0x00, 0x04}},
        {16, false, 8836 * 32, {0xFF, 0xFF}, {0x00, 0x01}},
        {24, false, 8836 * 72, {0xFF, 0xFF, 0xFF}, {0x00, 0x00, 0x01}},
        {32, false, 8836 * 128, {0xFF, 0xFF, 0xFF, 0xFF}, {0x00, 0x00, 0x00, 0x01}},
        {40, false, 8836 * 200, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {0x00, 0x00, 0x00, 0x00, 0x01}},
        {48, false, 8836 * 288, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {0, 0, 0, 0, 0, 0x01}},
        {12, true, 3072, {0xFC}, {0x04}},
        {14, true, 256 * 14, {0xFE}, {0x02}},
        {16, true, 4096, {0xFF}, {0x01}},
        {24, true, 12288, {0xFF, 0xF0}, {0x00, 0x10}},
        {48, true, 256 * 3 * 48, {0xFF, 0xFF, 0xFF}, {0x00, 0x00, 0x01}},
    };
    for (const Case& c : cases) {
        const LibraryOptions options{c.size, c.halfWidth, {}};
        const GlyphGeometry glyph = LibraryGlyph(options);
        SCOPED_TRACE(GeometryText(glyph));
        // The top row and the bottom row's last dot, over the whole cell's height.
        std::vector<std::string> art(static_cast<std::size_t>(glyph.height),
                                     std::string(static_cast<std::size_t>(glyph.width), '.'));
        art.front() = std::string(static_cast<std::size_t>(glyph.width), '#');
        art.back().back() = '#';
        const unsigned long code = c.halfWidth ? 0x41 : 0x3021;  // A, or 啊 B0 A1
        ASSERT_TRUE(
            WriteBdf(Path("sized.bdf"), SizedFont(c.size, c.halfWidth, {{code, art, 0, -2}})));
        const LibraryBuild build = BuildGlyphLibrary(Path("sized.bdf"), options);
        ASSERT_EQ(build.error, "");
        EXPECT_EQ(build.glyphCount, 1);
        EXPECT_EQ(build.baseline, c.size - 2);
        EXPECT_TRUE(build.moves.empty());
        ASSERT_EQ(build.bytes.size(), c.bytes);
        ASSERT_EQ(LibraryBytes(options), c.bytes);
        const std::vector<std::uint8_t> record = Record(build, options, c.halfWidth ? 0x41 : 1410);
        const std::size_t rowBytes = c.top.size();
        ASSERT_EQ(record.size(), rowBytes * static_cast<std::size_t>(c.size));
        const auto row = static_cast<std::ptrdiff_t>(rowBytes);
        EXPECT_EQ(std::vector<std::uint8_t>(record.begin(), record.begin() + row), c.top);
        EXPECT_EQ(std::vector<std::uint8_t>(record.end() - row, record.end()), c.bottom);
        const auto lit = std::count_if(build.bytes.begin(), build.bytes.end(),
                                       [](std::uint8_t b) { return b != 0; });
        EXPECT_EQ(static_cast<std::size_t>(lit), rowBytes + 1);
    }
}

// A font's size is its pixel size, not its line: a 12-pixel font 15 rows high (as WenQuanYi's)
// makes a 12 x 12 library and no other.
TEST_F(Hzk16Builder, FontSizeIsItsPixelSizeNotItsLineHeight) {
    BdfFont font = SizedFont(12, false, {{0x3021, {"#"}, 0, 9}, {0x3022, {"#"}, 0, -1}});
    font.ascent = 12;
    font.descent = 3;
    ASSERT_TRUE(WriteBdf(Path("tall.bdf"), font));
    const LibraryBuild twelve = BuildGlyphLibrary(Path("tall.bdf"), LibraryOptions{12, false, {}});
    ASSERT_EQ(twelve.error, "");
    // At its ascent of 12 the row below the baseline would be row 12; one row up, it is row 11.
    EXPECT_EQ(twelve.fontAscent, 12);
    EXPECT_EQ(twelve.baseline, 11);
    EXPECT_EQ(Record(twelve, {12, false, {}}, 1410),
              std::vector<std::uint8_t>({0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                         0, 0, 0,    0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Record(twelve, {12, false, {}}, 1411)[22], 0x80);
    for (const int size : {14, 16}) {
        EXPECT_EQ(BuildGlyphLibrary(Path("tall.bdf"), LibraryOptions{size, false, {}}).error,
                  Path("tall.bdf") + ": the font is 12 pixels high; a " + std::to_string(size) +
                      "-pixel font is needed (--size 12 makes a library of its size)");
    }
    // Sizes that have no glyph geometry.
    for (const int size : {0, 13, 15, 64}) {
        EXPECT_EQ(BuildGlyphLibrary(Path("tall.bdf"), LibraryOptions{size, false, {}}).error,
                  "no library is made of " + std::to_string(size) +
                      "-dot glyphs; the sizes are 12, 14, 16, 24, 32, 40 and 48");
    }
}

// Half-width code c is the character U+00cc: control codes where the font has glyphs, ASCII,
// Latin-1; a character past U+00FF lands nowhere. ISO10646 and ISO8859-1 fonts give them, a
// font of another charset is refused.
TEST_F(Hzk16Builder, HalfWidthCodesAreTheFirst256Characters) {
    const std::vector<BdfGlyph> glyphs = {
        {0x01, {"#"}, 0, 0}, {0x41, {"##"}, 0, 0}, {0xE9, {"###"}, 0, 0}, {0x3B1, {"#"}, 0, 0}};
    struct Case {
        const char* registry;
        const char* encoding;
        std::string message;  // empty: builds
    };
    const Case cases[] = {
        {"ISO10646", "1", ""},
        {"ISO8859", "1", ""},
        {"GB2312.1980", "0",
         "no usable encoding (charset GB2312.1980-0; a half-width library needs ISO10646 or "
         "ISO8859-1)"},
        {"KOI8", "R",
         "no usable encoding (charset KOI8-R; a half-width library needs ISO10646 or ISO8859-1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.registry) + "-" + c.encoding);
        BdfFont font = SizedFont(16, true, glyphs);
        font.registry = c.registry;
        font.encoding = c.encoding;
        ASSERT_TRUE(WriteBdf(Path("half.bdf"), font));
        const LibraryOptions options{16, true, {}};
        const LibraryBuild build = BuildGlyphLibrary(Path("half.bdf"), options);
        if (!c.message.empty()) {
            EXPECT_EQ(build.error, Path("half.bdf") + ": " + c.message);
            continue;
        }
        ASSERT_EQ(build.error, "");
        EXPECT_EQ(build.glyphCount, 3);
        ASSERT_EQ(build.bytes.size(), 4096u);
        for (std::size_t code = 0; code < 256; ++code) {
            std::vector<std::uint8_t> expected(16, 0);
            if (code == 0x01) {
                expected[13] = 0x80;
            } else if (code == 0x41) {
                expected[13] = 0xC0;
            } else if (code == 0xE9) {
                expected[13] = 0xE0;
            }
            EXPECT_EQ(Record(build, options, code), expected) << "code " << code;
        }
    }
}

// A library in a layout: every record is the glyph's table in it, blank positions the table of
// a blank glyph; positions stay, the record size follows the mode.
TEST_F(Hzk16Builder, LibraryInALayoutHoldsEachGlyphsTable) {
    struct Case {
        const char* name;
        LibraryOptions options;
        std::size_t recordSize;
    };
    const Case cases[] = {
        {"16 x 16 in pages", {16, false, {ScanMode::kModeColumnsSplit}}, 32},
        {"16 x 16 lsb, lit0",
         {16, false, {ScanMode::kModeABCD, BitOrder::kLsbFirst, Polarity::kLitIsZero}},
         32},
        {"12 x 12 by columns", {12, false, {ScanMode::kModeColumns}}, 24},
        {"24 x 24 rows reversed", {24, false, {ScanMode::kModeBADC}}, 72},
        {"12 x 24 half-width in pages", {24, true, {ScanMode::kModeColumnsSplit}}, 36},
        {"6 x 12 half-width by byte columns, lit0",
         {12, true, {ScanMode::kModeACBD, BitOrder::kMsbFirst, Polarity::kLitIsZero}},
         12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int size = c.options.size;
        const bool half = c.options.halfWidth;
        const unsigned long first = half ? 0x41 : 0x3021;
        const unsigned long last = half ? 0xFF : 0x7E7E;
        ASSERT_TRUE(WriteBdf(Path("layout.bdf"), SizedFont(size, half,
                                                           {{first, {"##.#", "#...", "..##"}, 1, 3},
                                                            {last, {"#", ".", "#"}, 0, -2}})));
        const LibraryOptions rowsForm{size, half, {}};
        const LibraryBuild rows = BuildGlyphLibrary(Path("layout.bdf"), rowsForm);
        ASSERT_EQ(rows.error, "");
        const LibraryBuild laid = BuildGlyphLibrary(Path("layout.bdf"), c.options);
        ASSERT_EQ(laid.error, "");
        ASSERT_EQ(LibraryRecordSize(c.options), c.recordSize);
        const auto positions = static_cast<std::size_t>(LibraryPositions(c.options));
        ASSERT_EQ(laid.bytes.size(), positions * c.recordSize);
        const GlyphGeometry glyph = LibraryGlyph(c.options);
        for (std::size_t index = 0; index < positions; ++index) {
            const DotMatrix dots = UnpackRows(Record(rows, rowsForm, index), glyph);
            ASSERT_EQ(Record(laid, c.options, index), EncodeLayout(dots, c.options.layout))
                << "record " << index << "\n"
                << dots.ToArt();
        }
        EXPECT_EQ(laid.glyphCount, 2);
    }
}

}  // namespace
}  // namespace kestrova
