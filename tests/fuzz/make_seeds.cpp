// Writes the seed corpus of the fuzz targets: make_seeds <folder> fills <folder>/<target>/ with
// a few inputs each, chosen to reach every branch of the code under test, and removes seeds of
// an earlier run first. The inputs are made here rather than kept as binary files so that each
// one says what it is.

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "support/sfnt_bitmap_font.h"

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

void Write(const fs::path& folder, const std::string& name, const Bytes& bytes) {
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "make_seeds: cannot write %s\n", (folder / name).string().c_str());
        std::exit(1);
    }
}

// A library of `records` whole records and `extra` bytes of the next, every byte different
// from its neighbours so that a record read from the wrong place shows.
Bytes Library(int records, int extra) {
    Bytes file(static_cast<std::size_t>(records) * 32 + static_cast<std::size_t>(extra));
    for (std::size_t i = 0; i < file.size(); ++i) {
        file[i] = static_cast<std::uint8_t>((i * 37 + i / 32) & 0xFF);
    }
    return file;
}

Bytes Join(Bytes text, const Bytes& file) {
    text.insert(text.end(), file.begin(), file.end());
    return text;
}

void LibraryReaderSeeds(const fs::path& folder) {
    const int b0a1 = (0xB0 - 0xA1) * 94;  // record 1410
    Write(folder, "empty", {});
    Write(folder, "single_byte_A", Join({'A'}, Library(2, 0)));
    Write(folder, "lone_lead_byte", {0xB0});
    Write(folder, "gbk_lead_below_a1", Join({0x81, 0x40}, Library(2, 0)));
    Write(folder, "gbk_trail_below_a1", Join({0xB0, 0x40}, Library(2, 0)));
    Write(folder, "lead_ff", Join({0xFF, 0xA1}, Library(2, 0)));
    Write(folder, "trail_ff", Join({0xA1, 0xFF}, Library(2, 0)));
    Write(folder, "a1a1_first_record", Join({0xA1, 0xA1}, Library(2, 0)));
    Write(folder, "a1a2_cut_record", Join({0xA1, 0xA2}, Library(1, 16)));
    Write(folder, "a1a1_empty_file", {0xA1, 0xA1});
    Write(folder, "b0a1_whole_record", Join({0xB0, 0xA1}, Library(b0a1 + 1, 0)));
    Write(folder, "b0a1_cut_record", Join({0xB0, 0xA1}, Library(b0a1, 8)));
    Write(folder, "fefe_beyond_end", Join({0xFE, 0xFE}, Library(3, 8)));
    // The same characters with files of other lengths: read from memory only.
    Write(folder, "a1a2_cut_record_odd_length", Join({0xA1, 0xA2}, Library(1, 13)));
    Write(folder, "b0a1_cut_record_odd_length", Join({0xB0, 0xA1}, Library(b0a1, 7)));
}

// The header of a library_format input: the size (0: the content's length; else 1 + an index
// into the fuzzer's sizes, six a form in the forms' order: 95, 96, 128 and 256 records, the
// least and the most; then 600,048 and 588,816), its signed delta, the name's index, the named
// form (0: none, 1 + the form's index), the code to load. Then one record, repeated.
Bytes FormInput(int sizeIndex, int delta, int name, int form, int code, const Bytes& record) {
    Bytes input = {static_cast<std::uint8_t>(sizeIndex < 0 ? 0 : sizeIndex + 1),
                   static_cast<std::uint8_t>(delta & 0xFF),
                   static_cast<std::uint8_t>(name),
                   static_cast<std::uint8_t>(form),
                   static_cast<std::uint8_t>(code >> 8),
                   static_cast<std::uint8_t>(code & 0xFF)};
    input.insert(input.end(), record.begin(), record.end());
    return input;
}

// A record of `width` x `height` dots, one bar across row `row`, in rows (`lineBytes` a row)
// or in columns (`lineBytes` a column).
Bytes BarRecord(int width, int height, int lineBytes, int row, bool columns) {
    Bytes record(static_cast<std::size_t>(lineBytes * (columns ? width : height)));
    for (int c = 0; c < width; ++c) {
        const int line = columns ? c : row;
        const int along = columns ? row : c;
        record[static_cast<std::size_t>(line * lineBytes + along / 8)] |=
            static_cast<std::uint8_t>(0x80 >> (along % 8));
    }
    return record;
}

void LibraryFormSeeds(const fs::path& folder) {
    // Forms by index: 0 HZK12, 2 HZK16, 3 HZK24, 4 HZK24S, 5 HZK24T, 9 ASC12, 10 ASC16.
    auto at = [](int form, int which) { return form * 6 + which; };
    const Bytes bar16 = BarRecord(16, 16, 2, 7, false);
    const Bytes bar24Rows = BarRecord(24, 24, 3, 11, false);
    const Bytes bar24Columns = BarRecord(24, 24, 3, 11, true);
    Write(folder, "hzk16_94_zones_of_bars", FormInput(at(2, 5), 0, 0, 0, 0xB0A1, bar16));
    Write(folder, "hzk16_87_zones_6_byte_trailer", FormInput(at(2, 4), 6, 1, 0, 0xF7FE, bar16));
    Write(folder, "hzk16_one_byte_short", FormInput(at(2, 4), -1, 0, 0, 0xA1A1, bar16));
    Write(folder, "hzk16_clear_probe_fails", FormInput(at(2, 5), 0, 0, 0, 0xD2BB, {}));
    Write(folder, "hzk12_bars",
          FormInput(at(0, 5), 0, 9, 0, 0xA1A2, BarRecord(12, 12, 2, 5, false)));
    Write(folder, "hzk24_converted", FormInput(84, 0, 0, 0, 0xD2BB, bar24Rows));
    Write(folder, "hzk24_converted_read_as_columns", FormInput(84, 0, 0, 0, 0xD2BB, bar24Columns));
    Write(folder, "hzk24s_original", FormInput(at(4, 5), 0, 6, 0, 0xA1A1, bar24Columns));
    Write(folder, "hzk24s_rows_probe_fails", FormInput(at(4, 5), 0, 6, 0, 0xB0A1, bar24Rows));
    Write(folder, "hzk24t_original", FormInput(at(5, 5), 0, 7, 0, 0xAFFE, bar24Columns));
    Write(folder, "asc_1536_unnamed_ambiguous", FormInput(at(9, 2), 0, 1, 0, '-', {}));
    Write(folder, "asc_1536_named_asc12",
          FormInput(at(9, 2), 0, 2, 0, 'A', BarRecord(6, 12, 1, 6, false)));
    Write(folder, "asc_1536_named_asc16",
          FormInput(at(10, 1), 0, 3, 0, 0x1F, BarRecord(8, 16, 1, 8, false)));
    Write(folder, "asc16_95_records",
          FormInput(at(10, 0), 0, 1, 0, 0x7F, BarRecord(8, 16, 1, 8, false)));
    Write(folder, "own_size_unknown", FormInput(-1, 0, 1, 0, 0, Bytes(100, 0x55)));
    Write(folder, "own_size_named_hzk24s", FormInput(-1, 0, 1, 5, 0xB0A1, Bytes(200, 0xA5)));
    Write(folder, "named_asc48_empty", FormInput(-1, 0, 1, 14, '-', {}));
}

// 32 bytes of dots, a syntax byte and a scan mode byte.
Bytes Table(const Bytes& dots, std::uint8_t syntax, std::uint8_t mode) {
    Bytes input = dots;
    input.resize(32);
    input.push_back(syntax);
    input.push_back(mode);
    return input;
}

void TableGeneratorSeeds(const fs::path& folder) {
    // Rows 0, 8 and 15 of a glyph with three runs: E0 0F on row 0, 80 on row 8, 01 on row 15.
    Bytes nine(32);
    nine[0] = 0xE0;
    nine[1] = 0x0F;
    nine[16] = 0x80;
    nine[31] = 0x01;
    // Every token width: values either side of 0x10 and of 0xA0.
    Bytes edges(32);
    const std::uint8_t values[] = {0x00, 0x0F, 0x10, 0x9F, 0xA0, 0xFF};
    for (std::size_t i = 0; i < edges.size(); ++i) {
        edges[i] = values[i % 6];
    }
    const Bytes clear(32);
    const Bytes lit(32, 0xFF);
    for (std::uint8_t mode = 0; mode < 6; ++mode) {
        const std::string m = std::to_string(mode);
        Write(folder, "nine_dots_asm_mode" + m, Table(nine, 1, mode));
        Write(folder, "nine_dots_c51_mode" + m, Table(nine, 2, mode));
        Write(folder, "edges_asm_mode" + m, Table(edges, 1, mode));
    }
    Write(folder, "clear_asm", Table(clear, 1, 0));
    Write(folder, "clear_c51", Table(clear, 2, 3));
    Write(folder, "lit_asm", Table(lit, 1, 4));
    Write(folder, "lit_c51", Table(lit, 2, 5));
    Write(folder, "syntax_0_is_c51", Table(edges, 0, 2));
    Write(folder, "syntax_minus_1_is_c51", Table(edges, 0xFF, 1));
    Write(folder, "mode_byte_above_5", Table(nine, 1, 0xFB));
    Write(folder, "short_input", {0xE0, 0x0F});
}

// Two doubles, four 32-bit integers, then the colour text.
Bytes Press(double x, double y, std::int32_t left, std::int32_t top, std::int32_t width,
            std::int32_t height, const std::string& color) {
    Bytes input(32 + color.size());
    std::memcpy(input.data(), &x, 8);
    std::memcpy(input.data() + 8, &y, 8);
    const std::int32_t ints[] = {left, top, width, height};
    std::memcpy(input.data() + 16, ints, sizeof ints);
    std::copy(color.begin(), color.end(), input.begin() + 32);
    return input;
}

void DotGridSeeds(const fs::path& folder) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Write(folder, "first_cell", Press(60, 60, 0, 0, 240, 240, "&HFF"));
    Write(folder, "last_cell", Press(3839.4, 3839.4, 0, 0, 240, 240, "&HFFFF00"));
    Write(folder, "origin_offset", Press(1500, 700, 120, 90, 225, 225, "&H400040"));
    Write(folder, "half_rounds_to_even", Press(2.5, 3.5, 0, 0, 3, 3, "&hff00ff"));
    Write(folder, "right_edge_of_grid", Press(48, 5, 0, 0, 3, 3, "&H"));
    Write(folder, "bottom_edge_of_grid", Press(5, 47.5, 0, 0, 3, 3, "0"));
    Write(folder, "left_of_grid", Press(-0.4, 5, 0, 0, 3, 3, "&HFFFFFFFF"));
    Write(folder, "nan_press", Press(nan, nan, 0, 0, 240, 240, "40"));
    Write(folder, "infinite_press", Press(inf, -inf, 0, 0, 240, 240, "&H12G34"));
    Write(folder, "zero_cell", Press(0, 0, 0, 0, 0, -240, ""));
    Write(folder, "huge_cell", Press(1e12, 3e10, -2147483647, 5, 2147483647, 2147483647, "&"));
    Write(folder, "short_input", {0x00, 0x00, 0x00});
}

}  // namespace

Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// A BDF font of 16-pixel glyphs; each glyph is "encoding rows..." with rows of four hex digits.
std::string Bdf(const std::string& registry, const std::vector<std::string>& glyphs) {
    std::string out =
        "STARTFONT 2.1\nFONT -seed-song-medium-r-normal--16-160-75-75-c-160-" + registry +
        "\nSIZE 16 75 75\nFONTBOUNDINGBOX 16 16 0 -2\nSTARTPROPERTIES 4\nFONT_ASCENT 14\n"
        "FONT_DESCENT 2\nCHARSET_REGISTRY \"" +
        registry.substr(0, registry.find('-')) + "\"\nCHARSET_ENCODING \"" +
        registry.substr(registry.find('-') + 1) + "\"\nENDPROPERTIES\nCHARS " +
        std::to_string(glyphs.size()) + "\n";
    for (const std::string& glyph : glyphs) {
        out += "STARTCHAR g\nENCODING " + glyph + "ENDCHAR\n";
    }
    return out + "ENDFONT\n";
}

// "code\nSWIDTH..BITMAP\n" and `rows` rows of a 16 x 16 box.
std::string Glyph(unsigned code, int rows, const char* row = "8001") {
    std::string out =
        std::to_string(code) + "\nSWIDTH 1000 0\nDWIDTH 16 0\nBBX 16 16 0 -2\nBITMAP\n";
    for (int i = 0; i < rows; ++i) {
        out += std::string(row) + "\n";
    }
    return out;
}

Bytes Gzip(const std::vector<std::string>& members) {
    Bytes out;
    for (const std::string& member : members) {
        z_stream zip{};
        deflateInit2(&zip, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        Bytes buffer(deflateBound(&zip, static_cast<uLong>(member.size())));
        zip.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(member.data()));
        zip.avail_in = static_cast<uInt>(member.size());
        zip.next_out = buffer.data();
        zip.avail_out = static_cast<uInt>(buffer.size());
        deflate(&zip, Z_FINISH);
        out.insert(out.end(), buffer.begin(),
                   buffer.begin() + static_cast<std::ptrdiff_t>(zip.total_out));
        deflateEnd(&zip);
    }
    return out;
}

void Hzk16FontSeeds(const fs::path& folder) {
    const std::string gb = Bdf("GB2312.1980-0", {Glyph(0x3021, 16), Glyph(0x7E7E, 16, "FFFF")});
    Write(folder, "gb2312_two_glyphs.bdf", Text(gb));
    Write(folder, "iso10646_ah.bdf", Text(Bdf("ISO10646-1", {Glyph(0x554A, 16)})));
    // A bounding box and no bitmap rows: FreeType gave such a glyph no bitmap at all.
    Write(folder, "bounding_box_no_bitmap.bdf", Text(Bdf("GB2312.1980-0", {Glyph(0x3021, 0)})));
    Write(folder, "euc_codes.bdf", Text(Bdf("GB2312.1980-0", {Glyph(0xB0A1, 16)})));
    Write(folder, "duplicate_encoding.bdf",
          Text(Bdf("GB2312.1980-0", {Glyph(0x3021, 16), Glyph(0x3021, 16)})));
    Write(folder, "row_not_hex.bdf", Text(Bdf("GB2312.1980-0", {Glyph(0x3021, 16, "80G1")})));
    Write(folder, "too_many_rows.bdf", Text(Bdf("GB2312.1980-0", {Glyph(0x3021, 17)})));
    Write(folder, "ink_outside.bdf",
          Text(Bdf("GB2312.1980-0", {"12321\nBBX 4 4 14 0\nBITMAP\nF0\nF0\nF0\nF0\n"})));
    Write(folder, "koi8.bdf", Text(Bdf("KOI8-R", {Glyph(0x41, 16)})));
    Write(folder, "gzip_one_member.bdf.gz", Gzip({gb}));
    Write(folder, "gzip_two_members.bdf.gz", Gzip({gb.substr(0, 200), gb.substr(200)}));
    Bytes cut = Gzip({gb});
    cut.resize(cut.size() / 2);
    Write(folder, "gzip_cut.gz", cut);
    Bytes tail = Gzip({gb});
    tail.push_back('x');
    Write(folder, "gzip_trailing_junk.gz", tail);
    Write(folder, "pcf_header_only.pcf", {0x01, 'f', 'c', 'p', 0x02, 0, 0, 0});
    Write(folder, "empty", {});

    // BDF in the other spellings FreeType reads: CR line ends, lines before STARTFONT, a code
    // given as ENCODING -1 N, tabs between fields.
    const std::string minusOne =
        Bdf("GB2312.1980-0", {Glyph(0x3021, 16), "-1 " + Glyph(0x3021, 16)});
    Write(folder, "duplicate_as_minus_one.bdf", Text(minusOne));
    std::string cr = gb;
    std::replace(cr.begin(), cr.end(), '\n', '\r');
    Write(folder, "cr_line_ends.bdf", Text(cr));
    Write(folder, "comment_before_startfont.bdf", Text("COMMENT x\n\n# y\n" + gb));
    std::string tabs = gb;
    tabs.replace(tabs.find("BBX 16 16 0 -2\nBITMAP"), 14, "BBX\t16\t16\t0\t-2");
    Write(folder, "tabs_in_bbx.bdf", Text(tabs));

    // Bitmap-only TrueType fonts: strikes of 12 and 16 pixels, a Unicode map, an em box.
    using kestrova::SfntFont;
    using kestrova::SfntGlyph;
    using kestrova::SfntStrike;
    const std::vector<SfntGlyph> glyphs = {
        {0x554A, {"################", "#..............#", "################"}, 0, 13},
        {0xFF01, {"#"}, 15, -1},
        {0x0041, {"####"}, 0, 8},
    };
    SfntStrike small{12, 10, 2, 12, glyphs};
    SfntStrike cell{16, 14, 2, 16, glyphs};
    Write(folder, "sfnt_two_strikes.otb", kestrova::SfntBitmapFont({{small, cell}}));
    SfntStrike tall = cell;
    tall.ascent = 15;
    tall.descent = 3;
    Write(folder, "sfnt_em_box.otb", kestrova::SfntBitmapFont({{tall}, true, 896}));
    Write(folder, "sfnt_no_unicode_map.otb", kestrova::SfntBitmapFont({{cell}, false}));
    Write(folder, "sfnt_no_16_pixel_strike.otb", kestrova::SfntBitmapFont({{small}}));
    SfntStrike outside = cell;
    outside.glyphs[1].left = 16;
    Write(folder, "sfnt_ink_outside.otb", kestrova::SfntBitmapFont({{outside}}));
    const Bytes otb = kestrova::SfntBitmapFont({{cell}});
    Write(folder, "sfnt_gzip.otb.gz", Gzip({std::string(otb.begin(), otb.end())}));
}

// Arguments separated by NUL; see table_text_fuzzer.cpp.
void TableTextSeeds(const fs::path& folder) {
    const auto args = [](std::initializer_list<std::string> words, unsigned char selector) {
        Bytes out{selector};
        bool first = true;
        for (const std::string& w : words) {
            if (!first) {
                out.push_back(0);
            }
            out.insert(out.end(), w.begin(), w.end());
            first = false;
        }
        return out;
    };
    Write(folder, "options_all",
          args({"--bold", "--no-wide", "--mode", "AB CD", "--syntax=c51", "--format", "asm",
                "--library", "lib", "--output", "o", "--", "-x"},
               0));
    Write(folder, "options_errors", args({"--mode", "6", "--frob", "--bold=1"}, 0));
    Write(folder, "options_input_and_text", args({"--input", "f", "A"}, 0));
    Write(folder, "options_value_missing", args({"--output"}, 0));
    // Found by fuzzing: a line break in an option's name made its message two lines.
    Write(folder, "options_line_break_in_name", args({"-\n-vero", "\r\n"}, 0));
    Write(folder, "options_identify",
          args({"--identify", "--char", "中", "--record=2", "--input", "t.asm", "--library", "lib",
                "--no-bold"},
               0));
    Write(folder, "options_decode",
          args({"--decode", "--from-mode", "竖排分离", "--from-bit-order=lsb", "--from-polarity",
                "lit0", "--format", "c", "--mode", "2"},
               0));
    Write(folder, "options_decode_preset", args({"--decode", "--from-preset", "ssd1306"}, 0));
    Write(folder, "options_read_back_conflicts",
          args({"--identify", "--decode", "--from-preset=hzk16", "--from-mode", "1", "--char", "ab",
                "--record", "0", "A"},
               0));
    Write(folder, "options_read_back_without_action", args({"--record", "3", "--char=A"}, 0));
    Write(folder, "options_identify_with_writing_option", args({"--identify", "--mode", "1"}, 0));
    // Found by fuzzing: --list-presets let a read-back option through without its action.
    Write(folder, "options_list_presets_with_read_back",
          args({"--list-presets", "--from-mode", "竖排分离"}, 0));
    Write(folder, "text_mixed", args({"中A,7\r\n啊。"}, 1));
    Write(folder, "text_file_bom", args({"\xEF\xBB\xBF中A"}, 3));
    Write(folder, "text_bom_after_start", args({"A\xEF\xBB\xBF"}, 1));
    Write(folder, "text_file_two_boms",
          args({"\xEF\xBB\xBF\xEF\xBB\xBF"
                "A"},
               3));
    Write(folder, "text_hangul_filler", args({"A\xE3\x85\xA4"}, 1));
    Write(folder, "text_unassigned", args({"\xCD\xB8"}, 3));
    Write(folder, "text_zero_width_space",
          args({"A\xE2\x80\x8B"
                "B"},
               1));
    Write(folder, "text_variation_selector", args({"\xE4\xB8\xAD\xEF\xB8\x8F"}, 1));
    Write(folder, "text_noncharacter", args({"\xEF\xB7\x90"}, 1));
    Write(folder, "text_astral", args({"\xF0\x9F\x98\x80\xF4\x8F\xBF\xBE"}, 1));
    Write(folder, "text_not_utf8", args({"A\xFF"}, 3));
    Write(folder, "text_surrogate_in_utf8", args({"\xED\xA0\x80"}, 1));
    Write(folder, "text_only_line_breaks", args({"\r\n\n"}, 1));
    Write(folder, "text_control", args({"A\tB"}, 1));
    Write(folder, "options_index_and_layout",
          args({"--format", "bin", "--index", "gb2312", "--index-output", "k", "--art", "--preset",
                "ssd1306", "--bit-order", "msb", "--polarity=lit0", "--input-encoding", "gb18030",
                "--input", "f"},
               0));
    Write(folder, "options_index_errors",
          args({"--index", "unicode", "--format", "table", "--preset", "x"}, 0));
    Write(folder, "text_gb18030",
          args({"\xCE\xC2"
                "A\x81\x30\x81\x30\x81\x40"},
               7));
    Write(folder, "text_gb18030_bom", args({"\x84\x31\x95\x33\xCE\xC2"}, 7));
    Write(folder, "text_gb18030_bad_trail", args({"\xCE\xC2\xCE\x20"}, 7));
    Write(folder, "text_gb18030_cut_short", args({"A\x81\x30\x81"}, 7));
    Write(folder, "text_not_utf8_far_in", args({"\xE4\xB8\xAD\xE4\xB8\xAD\xC3("}, 3));
}

// Options in byte 0, the layout in byte 1, the glyphs' size in byte 2, then a glyph in three
// bytes of its character and a rows record of the size; see table_read_back_fuzzer.cpp.
void TableReadBackSeeds(const fs::path& folder) {
    // Three bytes of a character: ASCII, GB2312, any code point, none.
    const std::uint8_t ascii[] = {0, 0x21, 0};                 // 'A'
    const std::uint8_t gb2312[] = {1, 0x0F, 0x00};             // B0A1 "啊"
    const std::uint8_t gbk[] = {2 | (0 << 2), 0x4E, 0x02};     // U+4E02, GBK 8140 only
    const std::uint8_t thai[] = {2, 0x0E, 0x01};               // U+0E01, not in code page 936
    const std::uint8_t astral[] = {2 | (1 << 2), 0xF6, 0x00};  // U+1F600
    const std::uint8_t none[] = {3, 0, 0};
    const auto glyph = [](const std::uint8_t* character, unsigned seed, unsigned recordSize) {
        Bytes out(character, character + 3);
        for (unsigned i = 0; i < recordSize; ++i) {
            out.push_back(static_cast<std::uint8_t>((seed * 29 + i * 37) & 0xFF));
        }
        return out;
    };
    // Duplicates, each kind of character, and the keys out of text order.
    const auto text = [&](std::initializer_list<const std::uint8_t*> characters,
                          unsigned recordSize = 32) {
        Bytes out;
        unsigned seed = 1;
        for (const std::uint8_t* c : characters) {
            const Bytes g = glyph(c, seed++, recordSize);
            out.insert(out.end(), g.begin(), g.end());
        }
        return out;
    };
    // The options, the layout and the size (0: 16 x 16), then the glyphs.
    const auto input = [](std::uint8_t options, std::uint8_t layout, std::uint8_t size,
                          const Bytes& glyphs) {
        Bytes out{options, layout, size};
        out.insert(out.end(), glyphs.begin(), glyphs.end());
        return out;
    };
    const Bytes latinAndHan = text({gb2312, ascii, gb2312, gbk});
    const Bytes everyKind = text({thai, astral, ascii, gb2312, gbk, ascii});
    const Bytes unkeyed = text({none, ascii, none});
    const char* formats[] = {"table", "c", "asm", "sdas"};
    const char* indexes[] = {"none", "gb2312", "unicode"};
    // Every format, index and picture setting, each in a layout of its own.
    int layout = 0;
    for (unsigned f = 0; f < 4; ++f) {
        for (unsigned i = 0; i < 3; ++i) {
            for (unsigned art = 0; art < 2; ++art) {
                const auto options = static_cast<std::uint8_t>(f | i << 2 | art << 4);
                const std::string name = std::string(formats[f]) + "_" + indexes[i] +
                                         (art != 0 ? "_art" : "") + "_layout_" +
                                         std::to_string(layout);
                Write(folder, name,
                      input(options, static_cast<std::uint8_t>(layout++), 0,
                            i == 2 ? everyKind : latinAndHan));
            }
        }
    }
    // Every layout and preset (24 layouts, then the presets), in the table format's two
    // syntaxes and in C with pictures.
    for (unsigned at = 0; at < 32; ++at) {
        const std::uint8_t options = at % 2 == 0 ? 0x20 : 0x11;
        Write(folder, "layout_" + std::to_string(at) + (at % 2 == 0 ? "_table_c51" : "_c_art"),
              input(options, static_cast<std::uint8_t>(at), 0, latinAndHan));
    }
    // Other sizes (the size byte, its name, its rows record), each in every format: with an
    // index and pictures in C, by code point in assembler, in a column mode (where 12 x 24 and
    // 20 x 40 have fewer bytes than by rows) and in the table format.
    const struct {
        std::uint8_t pick;
        const char* name;
        unsigned recordSize;
    } sizes[] = {
        {10, "12x12", 24}, {2, "24x24", 72},  {1, "8x16", 16},  {3, "12x24", 48},
        {8, "48x48", 288}, {9, "24x48", 144}, {13, "7x14", 14}, {7, "20x40", 120},
    };
    for (const auto& size : sizes) {
        const std::string name = size.name;
        const Bytes han = text({gb2312, ascii, gb2312, gbk}, size.recordSize);
        const Bytes every = text({thai, astral, ascii, gb2312}, size.recordSize);
        Write(folder, name + "_c_gb2312_art_rows", input(0x15, 0, size.pick, han));
        Write(folder, name + "_asm_unicode_columns", input(0x0A, 16, size.pick, every));
        Write(folder, name + "_sdas_none_pages_lsb", input(0x03, 22, size.pick, han));
        Write(folder, name + "_table_c51_byte_columns", input(0x20, 8, size.pick, han));
    }
    // Tables with no character, as --decode writes them; a half glyph; no glyph at all.
    for (unsigned f = 0; f < 4; ++f) {
        Write(folder, std::string("unkeyed_") + formats[f],
              input(static_cast<std::uint8_t>(f), 5, 0, unkeyed));
    }
    Write(folder, "c_gb2312_cut_glyph",
          input(0x05, 0, 0, Bytes(latinAndHan.begin(), latinAndHan.begin() + 50)));
    Write(folder, "24x24_c_gb2312_cut_glyph",
          input(0x05, 0, 2, Bytes(latinAndHan.begin(), latinAndHan.begin() + 50)));
    Write(folder, "no_glyph", {0x05, 0});
}

// Each seed is the fuzzer's reading of its input: the number of steps that build the tree
// (each: where, what, and what it needs), then one or two outputs (the number less one; each:
// a top name, one of the fuzzer's descriptors, the shape of the path, and the length of its
// bytes in sixteens), then the bytes.
void OutputTargetSeeds(const fs::path& folder) {
    // Where: 0-3 the top names a-d, 4-6 sub/a, sub/b, sub/deeper/a. What: 0 a file (mode
    // byte, length byte, bytes), 1 a folder, 2 a link (other name, descriptor, text shape), 3 a
    // FIFO, 4 a second name of a top file (which). Lengths are in sixteens: 1 is 16 bytes.
    const Bytes old(16, 'o');
    const Bytes fresh(16, 'n');
    const auto join = [](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const Bytes& part : parts) {
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    };
    Write(folder, "new_file", join({{0, 0, 0, 0, 0, 1}, fresh}));
    Write(folder, "file_replaced_beside_a_folder",
          join({{2, 0, 0, 0, 1}, old, {1, 1, 0, 0, 0, 0, 1}, fresh}));
    Write(folder, "file_with_a_second_name",
          join({{2, 0, 0, 0, 1}, old, {1, 4, 0, 0, 0, 0, 0, 1}, fresh}));
    Write(folder, "pair_through_absolute_link_and_double_slash",
          join({{2, 0, 0, 1, 0, 1, 2, 0, 0, 5, 1, 1, 0, 1, 1}, fresh, {2, 0, 2, 1}, fresh}));
    Write(folder, "loop_and_dangling_link", {2, 0, 2, 0, 0, 8, 1, 2, 0, 0, 9, 1, 0, 0, 0, 1, 0, 0});
    Write(folder, "fifo_and_pipe_by_descriptor",
          join({{1, 0, 3, 1, 0, 0, 0, 1}, fresh, {0, 2, 7, 1}, fresh}));
    Write(folder, "new_name_through_the_folder_descriptor", join({{0, 0, 0, 1, 9, 1}, fresh}));
    Write(folder, "link_to_the_file_descriptor", join({{1, 0, 2, 0, 0, 7, 0, 0, 0, 0, 1}, fresh}));
    Write(folder, "thread_self_descriptor", join({{0, 0, 0, 0, 8, 1}, fresh}));
    Write(folder, "link_in_sub_through_dotdot",
          join({{2, 0, 0, 0, 1}, old, {5, 2, 0, 0, 1, 0, 0, 0, 6, 1, 1}, fresh}));
    Write(folder, "name_below_a_link_to_a_folder_and_the_link",
          join({{1, 0, 2, 0, 0, 10, 1, 0, 0, 5, 1}, fresh, {0, 0, 0}}));
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds <folder>\n");
        return 2;
    }
    const fs::path root(argv[1]);
    const struct {
        const char* target;
        void (*make)(const fs::path&);
    } targets[] = {
        {"library_reader", LibraryReaderSeeds},   {"library_format", LibraryFormSeeds},
        {"table_generator", TableGeneratorSeeds}, {"dot_grid", DotGridSeeds},
        {"hzk16_font", Hzk16FontSeeds},           {"table_text", TableTextSeeds},
        {"table_read_back", TableReadBackSeeds},  {"output_target", OutputTargetSeeds},
    };
    for (const auto& t : targets) {
        const fs::path folder = root / t.target;
        fs::remove_all(folder);
        fs::create_directories(folder);
        t.make(folder);
    }
    return 0;
}
