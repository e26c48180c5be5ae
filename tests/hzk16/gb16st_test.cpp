// The library the build makes from Debian's gb16st.pcf.gz, read back with the window's reader
// and compared with FreeType's own bitmaps of the same characters.

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <QTemporaryDir>

#include <filesystem>
#include <string>
#include <vector>

#include "glyph/glyph_library.h"
#include "library_builder/hzk16_builder.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDefaultFont = "/usr/share/fonts/X11/misc/gb16st.pcf.gz";

std::string InstalledFont() {
    for (const std::string& path : {std::string(KESTROVA_GB16ST_FONT), std::string(kDefaultFont)}) {
        std::error_code ec;
        if (!path.empty() && fs::is_regular_file(path, ec)) {
            return path;
        }
    }
    return {};
}

struct FontGlyph {
    unsigned long code;  // 0x2121..0x7E7E
    DotMatrix dots;      // FreeType's bitmap, which fills the cell in this font
};

// Every glyph of the font that has ink, with FreeType's bitmap of it.
std::vector<FontGlyph> InkedGlyphs(const std::string& fontPath) {
    std::vector<FontGlyph> glyphs;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        ADD_FAILURE() << "FreeType does not start";
        return glyphs;
    }
    if (FT_New_Face(library, fontPath.c_str(), 0, &face) != 0 || face->num_charmaps < 1 ||
        FT_Set_Charmap(face, face->charmaps[0]) != 0 || FT_Select_Size(face, 0) != 0) {
        ADD_FAILURE() << "FreeType does not open " << fontPath;
        FT_Done_FreeType(library);
        return glyphs;
    }
    const long ascent = face->size->metrics.ascender >> 6;
    FT_UInt index = 0;
    for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0;
         code = FT_Get_Next_Char(face, code, &index)) {
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) {
            ADD_FAILURE() << "FreeType does not render " << std::hex << code;
            continue;
        }
        const FT_GlyphSlot slot = face->glyph;
        // Each bitmap of this face is the whole cell, so FreeType's rows are the cell's rows.
        EXPECT_EQ(slot->bitmap.width, 16u);
        EXPECT_EQ(slot->bitmap.rows, 16u);
        EXPECT_EQ(slot->bitmap_left, 0);
        EXPECT_EQ(slot->bitmap_top, ascent);
        FontGlyph glyph{code, {}};
        for (int r = 0; r < 16 && r < static_cast<int>(slot->bitmap.rows); ++r) {
            const unsigned char* row = slot->bitmap.buffer + r * slot->bitmap.pitch;
            for (int c = 0; c < 16 && c < static_cast<int>(slot->bitmap.width); ++c) {
                glyph.dots.Set(r, c, (row[c / 8] & (0x80 >> (c % 8))) != 0);
            }
        }
        if (glyph.dots.LitCount() > 0) {
            glyphs.push_back(glyph);
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return glyphs;
}

TEST(Gb16st, BuiltLibraryHoldsTheFontsGlyphs) {
    const std::string font = InstalledFont();
    if (font.empty()) {
        GTEST_SKIP() << "gb16st.pcf.gz is not installed (package xfonts-base)";
    }
    // The file the build made; where the build was told not to make one, make it here.
    QTemporaryDir scratch;
    std::string folder = fs::path(KESTROVA_BUILT_LIBRARY).parent_path().string();
    if (std::string(KESTROVA_BUILT_LIBRARY).empty()) {
        folder = scratch.path().toStdString();
        const LibraryBuild build = BuildGlyphLibrary(font);
        ASSERT_EQ(build.error, "");
        ASSERT_EQ(WriteGlyphLibrary(LibraryPath(folder), build.bytes), "");
    }
    ASSERT_EQ(fs::file_size(LibraryPath(folder)), 94u * 94u * 32u);

    const std::vector<FontGlyph> glyphs = InkedGlyphs(font);
    ASSERT_GT(glyphs.size(), 7000u);
    // 50 characters evenly spread from the first zone's symbols to the last hanzi.
    constexpr std::size_t kSamples = 50;
    std::vector<int> zones;
    for (std::size_t i = 0; i < kSamples; ++i) {
        const FontGlyph& glyph = glyphs[i * (glyphs.size() - 1) / (kSamples - 1)];
        const std::string text{static_cast<char>((glyph.code >> 8) + 0x80),
                               static_cast<char>((glyph.code & 0xFF) + 0x80)};
        DotMatrix dots;
        const LibraryOutcome outcome = LoadLibraryGlyph(text, {folder}, dots);
        ASSERT_EQ(outcome.status, LibraryStatus::Loaded) << std::hex << glyph.code;
        EXPECT_EQ(dots.ToArt(), glyph.dots.ToArt()) << "GB2312 " << std::hex << glyph.code;
        zones.push_back(static_cast<int>(glyph.code >> 8) - 0x20);
    }
    EXPECT_EQ(zones.front(), 1);
    EXPECT_EQ(zones.back(), 87);

    // Positions the font leaves empty: the unassigned zone 10 and the end of zone 55.
    for (const std::string& text : {std::string("\xAA\xA1"), std::string("\xD7\xFA")}) {
        DotMatrix dots;
        dots.InvertDots();  // all 256 lit, so that a load that writes nothing shows
        ASSERT_EQ(dots.LitCount(), 256);
        ASSERT_EQ(LoadLibraryGlyph(text, {folder}, dots).status, LibraryStatus::Loaded);
        EXPECT_EQ(dots.LitCount(), 0);
    }
}

}  // namespace
}  // namespace kestrova
