// Every glyph library the build makes, held glyph for glyph against its source font as the
// test's own PCF reader (pcf_reader.h, no FreeType) decodes it.
//
// For each library, each record must be exactly the record this test makes from the decoded
// glyph: the glyph's ink at its metrics' place, its left column `leftBearing` columns right of
// the cell's left edge and its top row `ascent` rows above the baseline, which lies the
// library's constant number of rows below the top of the cell (the table below: the font's
// ascent, or where that puts the Chinese ink past the cell, the row the test names); the rows
// form, padding bits clear; an empty record where the font has no glyph. The builder may move
// a glyph whose ink would reach past the cell there: such a glyph must be one that does reach
// past the cell at that place (this test finds them itself), the builder must report it with
// the fewest rows and columns that bring its ink in, and its record must hold its ink moved by
// just that. Every other glyph stands where its metrics put it.
//
// The character a position names is the program's own rule (a GB2312 font's code; the code page
// 936 character in a Unicode font; code c as U+00cc half-width), taken from the platform's code
// page 936 as the builder takes it; the glyphs, their metrics and encodings are this test's own.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "library_builder/hzk16_builder.h"
#include "pcf_reader.h"
#include "platform/code_page.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;
using test::PcfFont;
using test::PcfGlyph;

struct LibraryCase {
    const char* library;
    const char* font;      // the path the build found the font at ("" when it found none)
    const char* fontName;  // its file name, and the package that installs it
    const char* package;
    int size;
    bool halfWidth;
    int baseline;  // rows of the cell above the baseline
};

void PrintTo(const LibraryCase& library, std::ostream* out) {
    *out << library.library;
}

// The baselines: each font's ascent, but for WenQuanYi Bitmap Song, whose line is 15 pixels
// (ascent 12, descent 3) for its 12-pixel size: its Chinese characters' ink lies in rows 2 to
// 12 of that line, one row below a cell whose top is the line's, so the baseline is one row
// higher.
const LibraryCase kLibraries[] = {
    {"HZK16.dat", KESTROVA_GB16ST_FONT, "gb16st.pcf.gz", "xfonts-base", 16, false, 14},
    {"HZK12.dat", KESTROVA_WQY12_FONT, "wenquanyi_9pt.pcf", "xfonts-wqy", 12, false, 11},
    {"HZK24.dat", KESTROVA_GB24ST_FONT, "gb24st.pcf.gz", "xfonts-base", 24, false, 22},
    {"ASC12.dat", KESTROVA_6X12_FONT, "6x12.pcf.gz", "xfonts-base", 12, true, 10},
    {"ASC16.dat", KESTROVA_8X16_FONT, "8x16.pcf.gz", "xfonts-base", 16, true, 14},
    {"ASC24.dat", KESTROVA_12X24_FONT, "12x24.pcf.gz", "xfonts-base", 24, true, 22},
};

std::optional<std::vector<std::uint8_t>> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string HexCode(unsigned code, int digits) {
    char text[8];
    std::snprintf(text, sizeof text, "%0*X", digits, code);
    return text;
}

// A record position of the library: the code the builder names it by in its report and the
// font's code of its character (none where the position names no character).
struct Position {
    std::string name;
    std::optional<unsigned> fontCode;
};

std::vector<Position> Positions(const LibraryCase& library, const PcfFont& font) {
    std::vector<Position> positions;
    if (library.halfWidth) {
        for (unsigned code = 0; code < 256; ++code) {
            positions.push_back({HexCode(code, 2), code});
        }
        return positions;
    }
    const bool gb2312 = font.Property("CHARSET_REGISTRY").starts_with("GB2312");
    for (unsigned zone = 1; zone <= 94; ++zone) {
        for (unsigned place = 1; place <= 94; ++place) {
            Position position{HexCode((0xA0 + zone) << 8 | (0xA0 + place), 4), std::nullopt};
            if (gb2312) {
                position.fontCode = (0x20 + zone) << 8 | (0x20 + place);
            } else {
                const char bytes[] = {static_cast<char>(0xA0 + zone),
                                      static_cast<char>(0xA0 + place)};
                const std::u32string text =
                    platform::FromCp936(QByteArray(bytes, 2)).toStdU32String();
                if (text.size() == 1 && text[0] != U'\uFFFD') {
                    position.fontCode = static_cast<unsigned>(text[0]);
                }
            }
            positions.push_back(position);
        }
    }
    return positions;
}

struct Shift {
    int down = 0;
    int right = 0;
    friend bool operator==(const Shift&, const Shift&) = default;
};

// The fewest rows and columns that bring the glyph's ink, placed by its metrics, into a cell
// of `width` x `height` dots; nothing for a glyph without ink.
std::optional<Shift> ShiftIntoCell(const PcfGlyph& glyph, int baseline, int width, int height) {
    int top = height, bottom = -1, left = width, right = -1;
    bool ink = false;
    for (int r = 0; r < glyph.Rows(); ++r) {
        for (int c = 0; c < glyph.Columns(); ++c) {
            if (glyph.Dot(r, c)) {
                ink = true;
                const int row = baseline - glyph.ascent + r;
                const int column = glyph.leftBearing + c;
                top = std::min(top, row);
                bottom = std::max(bottom, row);
                left = std::min(left, column);
                right = std::max(right, column);
            }
        }
    }
    if (!ink) {
        return std::nullopt;
    }
    const auto into = [](int first, int last, int cells) {
        return first < 0 ? -first : last >= cells ? cells - 1 - last : 0;
    };
    return Shift{into(top, bottom, height), into(left, right, width)};
}

// The record of the glyph in the rows form, its ink moved by `shift`; false when a dot would
// land outside the cell.
bool PlaceRecord(const PcfGlyph& glyph, int baseline, Shift shift, int width, int height,
                 std::vector<std::uint8_t>& record) {
    const int rowBytes = (width + 7) / 8;
    record.assign(static_cast<std::size_t>(rowBytes * height), 0);
    for (int r = 0; r < glyph.Rows(); ++r) {
        for (int c = 0; c < glyph.Columns(); ++c) {
            if (!glyph.Dot(r, c)) {
                continue;
            }
            const int row = baseline - glyph.ascent + r + shift.down;
            const int column = glyph.leftBearing + c + shift.right;
            if (row < 0 || row >= height || column < 0 || column >= width) {
                return false;
            }
            record[static_cast<std::size_t>(row * rowBytes + column / 8)] |=
                static_cast<std::uint8_t>(0x80 >> (column % 8));
        }
    }
    return true;
}

std::string Art(const std::vector<std::uint8_t>& record, int width, int height) {
    const int rowBytes = (width + 7) / 8;
    std::string art;
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            const bool lit =
                (record[static_cast<std::size_t>(r * rowBytes + c / 8)] & (0x80 >> (c % 8))) != 0;
            art += lit ? '#' : '.';
        }
        art += '\n';
    }
    return art;
}

class PcfLibraries : public testing::TestWithParam<LibraryCase> {};

TEST_P(PcfLibraries, EveryRecordIsItsFontsGlyphAtItsMetricsPlace) {
    const LibraryCase& library = GetParam();
    if (std::string(KESTROVA_BUILT_LIBRARY_DIR).empty()) {
        GTEST_SKIP() << "the build makes no glyph libraries (KESTROVA_BUILD_GLYPH_LIBRARY is OFF)";
    }
    ASSERT_NE(std::string(library.font), "")
        << "the build found no " << library.fontName << ", so " << library.library
        << " was not made; install " << library.package;
    const fs::path path = fs::path(KESTROVA_BUILT_LIBRARY_DIR) / library.library;
    const std::optional<std::vector<std::uint8_t>> built = ReadFile(path);
    ASSERT_TRUE(built) << path << " was not made by the build";

    std::string error;
    const std::optional<PcfFont> font = test::ReadPcf(library.font, error);
    ASSERT_TRUE(font) << error;
    const int width = library.halfWidth ? library.size / 2 : library.size;
    const int height = library.size;
    const std::size_t recordSize = static_cast<std::size_t>((width + 7) / 8 * height);
    const std::vector<Position> positions = Positions(library, *font);
    ASSERT_EQ(built->size(), positions.size() * recordSize) << path;

    // The builder's report of the same library: where it put the baseline and what it moved.
    const LibraryBuild build =
        BuildGlyphLibrary(library.font, LibraryOptions{library.size, library.halfWidth, {}});
    ASSERT_EQ(build.error, "");
    EXPECT_TRUE(build.bytes == *built)
        << path << " is not what the builder makes of " << library.font;
    EXPECT_EQ(build.baseline, library.baseline);
    std::map<std::string, Shift> reported;
    for (const GlyphMove& move : build.moves) {
        reported[move.code] = Shift{move.down, move.right};
    }

    int glyphs = 0;
    int failures = 0;
    std::map<std::string, Shift> moved;
    for (std::size_t i = 0; i < positions.size() && failures < 5; ++i) {
        const Position& position = positions[i];
        const PcfGlyph* glyph = position.fontCode ? font->Find(*position.fontCode) : nullptr;
        Shift shift;
        if (glyph != nullptr) {
            ++glyphs;
            if (const std::optional<Shift> needed =
                    ShiftIntoCell(*glyph, library.baseline, width, height);
                needed && *needed != Shift{}) {
                shift = *needed;
                moved[position.name] = shift;
            }
        }
        std::vector<std::uint8_t> expected(recordSize, 0);
        if (glyph != nullptr &&
            !PlaceRecord(*glyph, library.baseline, shift, width, height, expected)) {
            ADD_FAILURE() << library.library << " " << position.name
                          << ": the glyph's ink is larger than the cell";
            ++failures;
            continue;
        }
        const std::vector<std::uint8_t> record(
            built->begin() + static_cast<std::ptrdiff_t>(i * recordSize),
            built->begin() + static_cast<std::ptrdiff_t>((i + 1) * recordSize));
        if (record != expected) {
            ADD_FAILURE() << library.library << " " << position.name << " (font code "
                          << (position.fontCode ? HexCode(*position.fontCode, 4) : "none")
                          << "), moved down " << shift.down << ", right " << shift.right
                          << "\nthe font's glyph:\n"
                          << Art(expected, width, height) << "the record:\n"
                          << Art(record, width, height);
            ++failures;
        }
    }
    // The glyphs moved are exactly those past the cell, by the shift that brings each in.
    EXPECT_EQ(reported.size(), moved.size());
    for (const auto& [name, shift] : moved) {
        const auto it = reported.find(name);
        EXPECT_TRUE(it != reported.end() && it->second == shift)
            << library.library << " " << name << " lies past the cell by " << shift.down
            << " rows, " << shift.right << " columns; the builder reports "
            << (it == reported.end() ? "no move" : "another move");
    }
    EXPECT_GT(glyphs, library.halfWidth ? 90 : 7000) << library.library;
}

INSTANTIATE_TEST_SUITE_P(BuiltLibraries, PcfLibraries, testing::ValuesIn(kLibraries),
                         [](const testing::TestParamInfo<LibraryCase>& param) {
                             std::string name = param.param.library;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace kestrova
