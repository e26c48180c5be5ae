// Libraries of every size from Debian's bitmap fonts: WenQuanYi Bitmap Song (xfonts-wqy), whose
// lines are higher than its pixel size, the Song faces and the fixed ASCII fonts of xfonts-base.
// Each record is checked against FreeType's own bitmap of the glyph, placed where the baseline
// and the glyph's move put it, so that nothing is cropped or lost.

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "glyph/glyph_library.h"
#include "glyph/hex_text.h"
#include "library_builder/hzk16_builder.h"
#include "platform/code_page.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFonts = "/usr/share/fonts/X11/misc/";

bool Installed(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// The font's character code of a library position, as the builder's charsets define it; none
// where code page 936 has no character.
std::optional<unsigned long> FontCode(bool gb2312, bool halfWidth, std::size_t record) {
    if (halfWidth) {
        return static_cast<unsigned long>(record);  // U+0000 too: 6x12 has a glyph there
    }
    const auto zone = static_cast<int>(record / kPositions);
    const auto position = static_cast<int>(record % kPositions);
    if (gb2312) {
        return static_cast<unsigned long>((0x21 + zone) << 8 | (0x21 + position));
    }
    const char pair[] = {static_cast<char>(0xA1 + zone), static_cast<char>(0xA1 + position)};
    const std::u32string text = platform::FromCp936(QByteArray(pair, 2)).toStdU32String();
    if (text.size() != 1 || text[0] == U'\uFFFD') {
        return std::nullopt;
    }
    return static_cast<unsigned long>(text[0]);
}

// Every record of the library against FreeType's bitmap of its glyph at the build's baseline,
// moved as the build says: equal, with every lit dot of the bitmap inside the cell.
void ExpectFontsBitmaps(const std::string& path, const LibraryOptions& options,
                        const LibraryBuild& build) {
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0);
    ASSERT_EQ(FT_Select_Size(face, 0), 0);
    const bool gb2312 = FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0;
    if (gb2312) {
        ASSERT_EQ(FT_Set_Charmap(face, face->charmaps[0]), 0);
    }
    std::map<std::string, std::pair<int, int>> moves;
    for (const GlyphMove& move : build.moves) {
        moves[move.code] = {move.down, move.right};
    }
    const GlyphGeometry cell = LibraryGlyph(options);
    const std::size_t recordSize = LibraryRecordSize(options);
    int compared = 0;
    for (std::size_t record = 0; record < static_cast<std::size_t>(LibraryPositions(options));
         ++record) {
        DotMatrix expected(cell);
        const std::optional<unsigned long> code = FontCode(gb2312, options.halfWidth, record);
        const FT_UInt glyph = code ? FT_Get_Char_Index(face, *code) : 0;
        if (glyph != 0) {
            ASSERT_EQ(FT_Load_Glyph(face, glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO), 0);
            const FT_GlyphSlot slot = face->glyph;
            const std::string name =
                options.halfWidth
                    ? Hex(static_cast<unsigned long>(record), 2)
                    : Hex((0xA1 + record / kPositions) << 8 | (0xA1 + record % kPositions), 4);
            const auto move = moves.find(name);
            const int down = move != moves.end() ? move->second.first : 0;
            const int right = move != moves.end() ? move->second.second : 0;
            for (int y = 0; y < static_cast<int>(slot->bitmap.rows); ++y) {
                for (int x = 0; x < static_cast<int>(slot->bitmap.width); ++x) {
                    const unsigned char* row = slot->bitmap.buffer + y * slot->bitmap.pitch;
                    if ((row[x / 8] & (0x80 >> (x % 8))) == 0) {
                        continue;
                    }
                    const int r = build.baseline - slot->bitmap_top + y + down;
                    const int c = slot->bitmap_left + x + right;
                    ASSERT_TRUE(r >= 0 && r < cell.height && c >= 0 && c < cell.width)
                        << name << ": a dot of the font's bitmap lies outside the cell";
                    expected.Set(r, c, true);
                }
            }
            ++compared;
        }
        const DotMatrix built =
            UnpackRows(std::span(build.bytes).subspan(record * recordSize, recordSize), cell);
        ASSERT_EQ(built.ToArt(), expected.ToArt()) << "record " << record;
    }
    EXPECT_GE(compared, build.glyphCount);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

// Each font at its size: the baseline the build chose (rows of the cell above it), where the
// font's own ascent would have put it, and every glyph that moved, with how far.
TEST(BitmapFonts, EachBuildsAtItsSizeWithItsInkWhole) {
    struct Case {
        const char* font;
        LibraryOptions options;
        int baseline;
        int fontAscent;
        std::vector<std::pair<std::string, std::pair<int, int>>> moves;  // code, down, right
    };
    const Case cases[] = {
        // 12 pixels, a line of 15 (ascent 12, descent 3): the Chinese characters' ink spans 11
        // rows from one below the baseline, so the baseline moves one row up; the section sign
        // reaches two below it and moves up one row more.
        {"wenquanyi_9pt.pcf", {12, false, {}}, 11, 12, {{"A1EC", {-1, 0}}}},
        // 16 pixels, a line of 18 (ascent 14, descent 4): everything fits at the ascent.
        {"wenquanyi_12pt.pcf", {16, false, {}}, 14, 14, {}},
        {"gb16st.pcf.gz", {16, false, {}}, 14, 14, {}},
        {"gb24st.pcf.gz", {24, false, {}}, 22, 22, {}},
        {"6x12.pcf.gz", {12, true, {}}, 10, 10, {}},
        {"8x16.pcf.gz", {16, true, {}}, 14, 14, {}},
        {"12x24.pcf.gz", {24, true, {}}, 22, 22, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        const std::string path = std::string(kFonts) + c.font;
        if (!Installed(path)) {
            std::cout << "skipped " << path << ": not installed (xfonts-base, xfonts-wqy)\n";
            continue;
        }
        const LibraryBuild build = BuildGlyphLibrary(path, c.options);
        ASSERT_EQ(build.error, "");
        EXPECT_EQ(build.baseline, c.baseline);
        EXPECT_EQ(build.fontAscent, c.fontAscent);
        std::vector<std::pair<std::string, std::pair<int, int>>> moves;
        for (const GlyphMove& move : build.moves) {
            moves.push_back({move.code, {move.down, move.right}});
        }
        EXPECT_EQ(moves, c.moves);
        EXPECT_EQ(build.bytes.size(), LibraryBytes(c.options));
        EXPECT_GT(build.glyphCount, c.options.halfWidth ? 180 : 7000);
        ExpectFontsBitmaps(path, c.options, build);
    }
}

// The half-width library of a size stands on the baseline of the full-width one: in "中Ag啊"
// the capital's foot lies in the lowest quarter of the Chinese characters' ink, its top no
// higher than theirs, and the descender of g below the capital's foot, inside the cell. Fonts
// made for the cell (ascent and descent as high as it) keep their own baselines, which are
// the same row at 16 and 24; WenQuanYi's baseline at 12 lies a row lower than 6x12's, as its
// Chinese characters reach a row below it.
TEST(BitmapFonts, MixedLineStandsOnOneBaseline) {
    struct Case {
        int size;
        const char* fullWidth;
        const char* halfWidth;
        int baselines;  // the full-width library's baseline less the half-width one's
    };
    const Case cases[] = {
        {12, "wenquanyi_9pt.pcf", "6x12.pcf.gz", 1},
        {16, "gb16st.pcf.gz", "8x16.pcf.gz", 0},
        {24, "gb24st.pcf.gz", "12x24.pcf.gz", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string full = std::string(kFonts) + c.fullWidth;
        const std::string half = std::string(kFonts) + c.halfWidth;
        if (!Installed(full) || !Installed(half)) {
            std::cout << "skipped " << c.size << ": the fonts are not installed\n";
            continue;
        }
        const LibraryBuild hzk = BuildGlyphLibrary(full, LibraryOptions{c.size, false, {}});
        const LibraryBuild asc = BuildGlyphLibrary(half, LibraryOptions{c.size, true, {}});
        ASSERT_EQ(hzk.error, "");
        ASSERT_EQ(asc.error, "");
        const std::vector<std::string> line = LineOfText(
            "\xD6\xD0"
            "Ag\xB0\xA1",
            hzk.bytes, asc.bytes, c.size);
        ASSERT_EQ(line.size(), static_cast<std::size_t>(c.size));
        std::string art;
        for (const std::string& row : line) {
            art += row + "\n";
        }
        SCOPED_TRACE(art);
        const int halfSide = c.size / 2;
        // The rows that have ink in the columns [from, from + width).
        const auto inkRows = [&](int from, int width) {
            std::pair<int, int> rows{c.size, -1};
            for (int r = 0; r < c.size; ++r) {
                const std::string& row = line[static_cast<std::size_t>(r)];
                if (row.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(width))
                        .find('#') != std::string::npos) {
                    rows.first = std::min(rows.first, r);
                    rows.second = std::max(rows.second, r);
                }
            }
            return rows;
        };
        const auto zhong = inkRows(0, c.size);
        const auto capital = inkRows(c.size, halfSide);
        const auto g = inkRows(c.size + halfSide, halfSide);
        const auto ah = inkRows(c.size + 2 * halfSide, c.size);
        const int chineseTop = std::min(zhong.first, ah.first);
        const int chineseBottom = std::max(zhong.second, ah.second);
        EXPECT_LE(capital.second, chineseBottom);
        EXPECT_GE(capital.second, chineseBottom - c.size / 4);
        EXPECT_GE(capital.first, chineseTop);
        EXPECT_GT(g.second, capital.second);
        EXPECT_EQ(hzk.baseline - asc.baseline, c.baselines);
    }
}

}  // namespace
}  // namespace kestrova
