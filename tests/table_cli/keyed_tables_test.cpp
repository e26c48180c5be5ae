// The writer's formats with and without an index, in process: the records, their keys and
// order, the layout in every format, pictures, and the limits of an 8051 table.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "firmware/table_writer.h"
#include "table/table_layout.h"
#include "table/table_parser.h"

namespace kestrova {
namespace {

// A glyph of its own for every seed, with no symmetry that a scan mode or bit order could
// hide: a diagonal stroke, a bar at the seed's row and the seed's bits in the last row.
DotMatrix SeedGlyph(unsigned seed) {
    // Set takes the row first, then the column. The stroke runs from row 0, column 2 to row 11,
    // column 13, so mirroring the glyph or swapping its rows and columns moves it to other dots.
    DotMatrix dots;
    for (int i = 0; i < 12; ++i) {
        dots.Set(i, i + 2, true);
    }
    // The remainder keeps the bar in rows 0 to 12, clear of the last row whatever the seed. For
    // U+6E29, 28201 % 13 = 4, so the bar lies in row 4.
    for (int col = 0; col < 5; ++col) {
        dots.Set(static_cast<int>(seed % 13), col, true);
    }
    // Bit n goes to column n, and nothing else touches row 15, so two seeds below 65536 can't
    // share a glyph even when their bars fall in the same row. U+6E29 lights columns 0, 3, 5, 9,
    // 10, 11, 13 and 14. A larger seed such as U+1F600 loses its upper bits here, but the bar is
    // still taken from the whole number.
    for (int bit = 0; bit < 16; ++bit) {
        dots.Set(15, bit, ((seed >> bit) & 1u) != 0);
    }
    return dots;
}

// The bytes of cp936 are given by hand rather than converted, so the expected keys don't depend on
// a codec of the machine that runs the tests. The high byte comes first: CE C2 is the key 0xCEC2.
struct Character {
    const char* utf8;
    std::string cp936;  // "?" for a character that code page 936 lacks
};

// A sequence as the tool loads it: each distinct character once, in order of first use, with
// a glyph that depends on the character alone.
GlyphSequence Sequence(const std::vector<Character>& text) {
    // Entries of order are indexes into distinct. The text 温A度温 gives three distinct glyphs and
    // the order 0, 1, 2, 0.
    GlyphSequence glyphs;
    std::vector<QString> seen;
    for (const Character& c : text) {
        const QString ch = QString::fromUtf8(c.utf8);
        std::uint32_t at = 0;
        // For a new character the search stops at seen.size(), which is also the index the
        // character gets when it is appended, so the value can go into order in both cases.
        while (at < seen.size() && seen[at] != ch) {
            ++at;
        }
        if (at == seen.size()) {
            seen.push_back(ch);
            // seen and distinct must grow together, since an index found in one is used for the
            // other. toUcs4 joins a surrogate pair into one code point, so a character beyond
            // U+FFFF gets its full number as the seed.
            glyphs.distinct.push_back({ch, c.cp936, SeedGlyph(ch.toUcs4().value(0))});
        }
        glyphs.order.push_back(at);
    }
    return glyphs;
}

// Latin, GB2312 with duplicates, a GBK character outside GB2312 (丂, 81 40), a question mark
// that is one, and a character that code page 936 lacks (ก).
const Character kA{"A", "A"};
const Character kWen{"温", "\xCE\xC2"};
const Character kDu{"度", "\xB6\xC8"};
const Character kKao{"丂", "\x81\x40"};
const Character kQuestion{"?", "?"};
// The same "?" as kQuestion, on purpose: the byte alone can't tell a real question mark from a
// missing character, so MakeRecords has to look at the character too. kQuestion must get the key
// 0x3F and this one must be refused.
const Character kThai{"ก", "?"};

// Checks MakeRecords by itself, before any format is involved. Without an index there is a record
// for each position of the text, with key 0 and repeats kept; with an index there is one for each
// character used, in ascending order of key.
TEST(KeyedTables, RecordsTheirKeysAndOrder) {
    const GlyphSequence glyphs = Sequence({kWen, kA, kDu, kWen, kKao, kQuestion, kA});
    struct Case {
        IndexKind index;
        std::vector<std::uint32_t> keys;
        std::vector<std::uint32_t> glyphs;
    };
    // The glyph numbers follow first use: 温 0, A 1, 度 2, 丂 3, ? 4. Seven characters therefore give
    // seven records without an index but five with one, and 温, first in the text, comes last
    // because its key is the highest in both indexes.
    const Case cases[] = {
        {IndexKind::None, {0, 0, 0, 0, 0, 0, 0}, {0, 1, 2, 0, 3, 4, 1}},
        {IndexKind::Gb2312, {0x3F, 0x41, 0x8140, 0xB6C8, 0xCEC2}, {4, 1, 3, 2, 0}},
        {IndexKind::Unicode, {0x3F, 0x41, 0x4E02, 0x5EA6, 0x6E29}, {4, 1, 3, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(IndexShortName(c.index));
        std::vector<TableRecord> records;
        std::string error;
        ASSERT_TRUE(MakeRecords(glyphs, c.index, records, error)) << error;
        std::vector<std::uint32_t> keys;
        std::vector<std::uint32_t> order;
        for (const TableRecord& r : records) {
            keys.push_back(r.key);
            order.push_back(r.glyph);
        }
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(order, c.glyphs);
    }

    // A character with no code page 936 bytes has a code point but no GB2312 key.
    const GlyphSequence thai = Sequence({kA, kThai});
    std::vector<TableRecord> records;
    std::string error;
    // A has a valid key and comes first, yet the call must not hand back a partial list: one
    // character without a key fails the whole sequence.
    EXPECT_FALSE(MakeRecords(thai, IndexKind::Gb2312, records, error));
    EXPECT_EQ(error,
              "U+0E01 \"ก\" is not in code page 936 and has no GB2312 key; use --index "
              "unicode");
    EXPECT_TRUE(records.empty());
    EXPECT_TRUE(MakeRecords(thai, IndexKind::Unicode, records, error));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].key, 0x0E01u);
    // A sequence's glyph that the text does not use has no record.
    GlyphSequence unused = Sequence({kA, kWen});
    // Both positions now point to 温, and A stays in distinct without being used. A record for A
    // would show up as a second one, with the key 0x41.
    unused.order = {1, 1};
    EXPECT_TRUE(MakeRecords(unused, IndexKind::Gb2312, records, error));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].key, 0xCEC2u);
}

// The numbers of a source text, comments left out: "0x41", "0E0H", "0x006E29ul" each give one
// number; the table format's "DB" prefix and a C count macro give none.
std::vector<std::uint32_t> Numbers(const std::string& text, OutputFormat format) {
    QString code = QString::fromStdString(text);
    if (format == OutputFormat::C) {
        // The lazy match ends at the first closing mark; a greedy one would swallow the data
        // between the first comment and the last. The dot has to match newlines as well because a
        // picture spans many lines.
        code.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"),
                                       QRegularExpression::DotMatchesEverythingOption));
        code.remove(QRegularExpression(QStringLiteral("#define KESTROVA_GLYPH_COUNT \\d+u")));
        // The array size is a plain decimal number, which would otherwise be reported below as a
        // failure.
        code.remove(QStringLiteral("[32]"));
    } else {
        // The match stops short of the newline, so the data on the next line stays.
        code.remove(QRegularExpression(QStringLiteral(";[^\n]*")));
    }
    std::vector<std::uint32_t> numbers;
    // The groups tell the notations apart: 0x41 fills the first, 0E0H the second (read as E0), and
    // a bare 32 the third. Hex digits are matched in upper case only, which keeps the suffix ul
    // out of the number, and DB isn't taken for hex because no H follows it.
    const QRegularExpression token(
        QStringLiteral("\\b0x([0-9A-F]+)(?:ul)?\\b|\\b([0-9A-F]+)H\\b|\\b(\\d+)\\b"));
    for (const QRegularExpressionMatch& m : token.globalMatch(code)) {
        // Data is expected in hex, so a decimal number is a failure in its own right. It is left
        // out of the result and the scan goes on, so that the caller's comparison still runs on
        // the rest.
        if (!m.captured(3).isEmpty()) {
            ADD_FAILURE() << "a plain number in the data: " << m.captured(0).toStdString();
            continue;
        }
        const QString hex = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
        numbers.push_back(hex.toUInt(nullptr, 16));
    }
    return numbers;
}

// Every format in each of three layouts holds exactly the bytes of its records in that layout:
// the count (assembler, with an index), then for each record its key and its 32 bytes.
TEST(KeyedTables, EveryFormatHoldsItsRecordsInTheLayout) {
    // Five characters, four of them distinct: five records without an index and four with one, so
    // a writer that followed the text instead of the records would be caught.
    const GlyphSequence glyphs = Sequence({kDu, kA, kWen, kDu, kKao});
    const TableLayout layouts[] = {
        {},
        {ScanMode::kModeColumnsSplit, BitOrder::kLsbFirst, Polarity::kLitIsZero},
        {ScanMode::kModeACBD, BitOrder::kLsbFirst, Polarity::kLitIsOne},
    };
    struct Case {
        OutputFormat format;
        IndexKind index;
        OutputSyntax syntax;
    };
    const Case cases[] = {
        {OutputFormat::Table, IndexKind::None, OutputSyntax::kAsm},
        {OutputFormat::Table, IndexKind::None, OutputSyntax::kC51},
        {OutputFormat::C, IndexKind::None, OutputSyntax::kAsm},
        {OutputFormat::C, IndexKind::Gb2312, OutputSyntax::kAsm},
        {OutputFormat::C, IndexKind::Unicode, OutputSyntax::kAsm},
        {OutputFormat::Asm, IndexKind::None, OutputSyntax::kAsm},
        {OutputFormat::Asm, IndexKind::Gb2312, OutputSyntax::kAsm},
        {OutputFormat::Asm, IndexKind::Unicode, OutputSyntax::kAsm},
        {OutputFormat::Sdas, IndexKind::None, OutputSyntax::kAsm},
        {OutputFormat::Sdas, IndexKind::Gb2312, OutputSyntax::kAsm},
        {OutputFormat::Sdas, IndexKind::Unicode, OutputSyntax::kAsm},
        {OutputFormat::Bin, IndexKind::None, OutputSyntax::kAsm},
        {OutputFormat::Bin, IndexKind::Gb2312, OutputSyntax::kAsm},
        {OutputFormat::Bin, IndexKind::Unicode, OutputSyntax::kAsm},
    };
    for (const TableLayout& layout : layouts) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(FormatShortName(c.format)) + " " + IndexShortName(c.index) +
                         " " + (c.syntax == OutputSyntax::kAsm ? "asm" : "c51") + ", layout " +
                         std::to_string(LayoutIndex(layout)));
            // Pictures are on, so the comments hold rows of dots and code points that must not
            // leak into the numbers read back.
            const WriterOptions options{c.format, c.index, true, layout, c.syntax};
            std::vector<TableRecord> records;
            std::string error;
            ASSERT_TRUE(MakeRecords(glyphs, c.index, records, error)) << error;
            const std::size_t keyWidth = c.index == IndexKind::Gb2312    ? 2
                                         : c.index == IndexKind::Unicode ? 4
                                                                         : 0;
            // What each format should hold, as numbers, and the keys file of bin.
            std::vector<std::uint32_t> expected;
            std::string keys;
            const bool assembler = c.format == OutputFormat::Asm || c.format == OutputFormat::Sdas;
            if (assembler && c.index != IndexKind::None) {
                // High byte first, as the assembler formats store it: the four records here give
                // 0, 4.
                expected = {static_cast<std::uint32_t>(records.size() >> 8),
                            static_cast<std::uint32_t>(records.size() & 0xFF)};
            }
            for (const TableRecord& r : records) {
                // Counts down from the highest byte to the lowest; the test comes before the
                // decrement, so an unsigned i ends cleanly and a width of 0 skips the loop. The
                // key 0xCEC2 gives CE then C2, and as a code point 0x6E29 gives 00 00 6E 29.
                for (std::size_t i = keyWidth; i-- > 0;) {
                    const auto byte = static_cast<std::uint8_t>(r.key >> (8 * i));
                    if (assembler) {
                        expected.push_back(byte);
                    }
                    // Gathered for every format but compared only for bin, the one format that
                    // puts its keys in a file of their own.
                    keys += static_cast<char>(byte);
                }
                // C source holds the key as a single number, not as separate bytes.
                if (c.format == OutputFormat::C && c.index != IndexKind::None) {
                    expected.push_back(r.key);
                }
                // The expected bytes come from the encoder itself, so this test checks which
                // glyphs are written, in what order and framing, and not whether the encoder is
                // right.
                for (const std::uint8_t b : EncodeLayout(glyphs.distinct[r.glyph].dots, layout)) {
                    expected.push_back(b);
                }
            }

            StringSink main;
            StringSink index;
            // The index sink is passed for every format, so that a text format writing keys to it
            // would be noticed.
            ASSERT_TRUE(WriteGlyphTables(glyphs, options, main, &index, error)) << error;
            if (c.format == OutputFormat::Bin) {
                std::vector<std::uint32_t> bytes;
                // The cast matters where char is signed: the byte CE would otherwise widen to
                // 0xFFFFFFCE and not match.
                for (const char b : main.Text()) {
                    bytes.push_back(static_cast<std::uint8_t>(b));
                }
                EXPECT_EQ(bytes, expected);
                EXPECT_EQ(index.Text(), keys);
            } else {
                EXPECT_EQ(Numbers(main.Text(), c.format), expected);
                EXPECT_TRUE(index.Text().empty());
            }
            // MeasureTable sees only the number of records, not the text. For bin its figures must
            // equal the real files: with a GB2312 index, 4 records make 128 bytes of glyphs and 8
            // bytes of keys, counted apart.
            const TableSize size = MeasureTable(records.size(), options);
            EXPECT_EQ(size.glyphs, records.size());
            if (c.format == OutputFormat::Bin) {
                EXPECT_EQ(size.bytes, main.Text().size());
                EXPECT_EQ(size.indexBytes, index.Text().size());
            }
        }
    }
}

// Every text the writer makes reads back through the parser as the records it wrote: the
// bytes of each glyph in the layout, and the key of each with its kind.
TEST(KeyedTables, EveryTextFormatReadsBackAsItsRecordsAndKeys) {
    // Takes two UTF-16 units and a code point above FFFF, so its key 0x0001F600 needs more than
    // the low two bytes.
    const Character smile{"\xF0\x9F\x98\x80", "?"};  // U+1F600, beyond the code page
    const GlyphSequence inCodePage = Sequence({kDu, kA, kWen, kDu, kKao, kQuestion});
    const GlyphSequence anyCharacter = Sequence({kThai, kDu, smile, kA, kThai});
    const TableLayout layouts[] = {
        {},
        {ScanMode::kModeColumnsSplit, BitOrder::kLsbFirst, Polarity::kLitIsZero},
        {ScanMode::kModeBADC, BitOrder::kMsbFirst, Polarity::kLitIsZero},
        FindPreset("ssd1306")->layout,
    };
    struct Case {
        OutputFormat format;
        OutputSyntax syntax;
    };
    const Case formats[] = {
        {OutputFormat::Table, OutputSyntax::kAsm}, {OutputFormat::Table, OutputSyntax::kC51},
        {OutputFormat::C, OutputSyntax::kAsm},     {OutputFormat::Asm, OutputSyntax::kAsm},
        {OutputFormat::Sdas, OutputSyntax::kAsm},
    };
    for (const Case& c : formats) {
        for (const IndexKind index : {IndexKind::None, IndexKind::Gb2312, IndexKind::Unicode}) {
            if (index != IndexKind::None && !FormatTakesIndex(c.format)) {
                continue;
            }
            // A GB2312 index would refuse ก and the smile, so they appear with the Unicode index
            // only.
            const GlyphSequence& glyphs = index == IndexKind::Unicode ? anyCharacter : inCodePage;
            std::vector<TableRecord> records;
            std::string error;
            ASSERT_TRUE(MakeRecords(glyphs, index, records, error)) << error;
            for (const TableLayout& layout : layouts) {
                // Pictures are comments to the parser: the same tables must come back with them
                // and without.
                for (const bool art : {false, true}) {
                    SCOPED_TRACE(std::string(FormatShortName(c.format)) + " " +
                                 (c.syntax == OutputSyntax::kAsm ? "asm" : "c51") + ", index " +
                                 IndexShortName(index) + ", layout " +
                                 std::to_string(LayoutIndex(layout)) + (art ? ", art" : ""));
                    StringSink text;
                    ASSERT_TRUE(WriteGlyphTables(glyphs, {c.format, index, art, layout, c.syntax},
                                                 text, nullptr, error))
                        << error;
                    const TableParseResult parsed = ParseTables(text.Text());
                    ASSERT_TRUE(parsed.Ok()) << parsed.error << "\n" << text.Text();
                    // Must stop the test on a mismatch, as the loop below uses the same index for
                    // records and parsed tables.
                    ASSERT_EQ(parsed.tables.size(), records.size());
                    for (std::size_t i = 0; i < records.size(); ++i) {
                        const ParsedTable& table = parsed.tables[i];
                        const DotMatrix& dots = glyphs.distinct[records[i].glyph].dots;
                        // The parser isn't told the layout, so it returns the bytes as written;
                        // decoding them with the layout used for writing must then give back the
                        // original dots.
                        EXPECT_EQ(table.bytes, EncodeLayout(dots, layout)) << "table " << i;
                        EXPECT_EQ(DecodeLayout(table.bytes, layout), dots) << "table " << i;
                        if (index == IndexKind::None) {
                            EXPECT_FALSE(table.key) << "table " << i;
                        } else {
                            EXPECT_EQ(table.key, records[i].key) << "table " << i;
                            // The kind isn't passed in either: the parser has to find it in the
                            // text.
                            EXPECT_EQ(table.keyKind, index == IndexKind::Unicode
                                                         ? KeyKind::kCodePoint
                                                         : KeyKind::kCode936);
                        }
                    }
                }
            }
        }
    }
}

// Each expected picture is built as one string, from the note through the dots to the first code
// after them, so the search also proves that the comment stands directly above its own record.
TEST(KeyedTables, PicturesNameEachGlyphAndShowItsDots) {
    const GlyphSequence glyphs = Sequence({kWen, kA, kWen});
    struct Case {
        OutputFormat format;
        IndexKind index;
        std::string note;  // the first line of the comment, before the 16 lines of dots
        std::string prefix;
        std::string end;  // what follows them
    };
    // All the cases look for 温, which is glyph 0. With an index its record follows that of A (0x41
    // is below 0xCEC2 and 0x6E29), so the picture is searched for anywhere in the text.
    const Case cases[] = {
        {OutputFormat::C, IndexKind::Gb2312, "    /* U+6E29 \"温\", GB2312 CEC2\n", "       ",
         "    */\n    {0xCEC2, {"},
        {OutputFormat::C, IndexKind::None, "/* U+6E29 \"温\", GB2312 CEC2\n", "   ",
         "*/\nconst unsigned char KESTROVA_CODE glyph_0[32]"},
        {OutputFormat::Asm, IndexKind::Unicode, "; U+6E29 \"温\", GB2312 CEC2\n", "; ",
         "        DB      00H,00H,6EH,29H\n"},
        {OutputFormat::Sdas, IndexKind::Gb2312, "; U+6E29 \"温\", GB2312 CEC2\n", "; ",
         "        .db     0xCE,0xC2\n"},
        {OutputFormat::Sdas, IndexKind::None, "; U+6E29 \"温\", GB2312 CEC2\n", "; ",
         "        .globl  _glyph_0\n_glyph_0:\n"},
    };
    std::string art;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(FormatShortName(c.format)) + " " + IndexShortName(c.index));
        std::string picture = c.note;
        const std::string lines = glyphs.distinct[0].dots.ToArt();
        // Each step takes one line with its newline and adds the prefix. The art must end in a
        // newline: without it find would return npos, npos + 1 wraps to 0, and the loop would
        // start over without end.
        for (std::size_t at = 0; at < lines.size(); at = lines.find('\n', at) + 1) {
            picture += c.prefix + lines.substr(at, lines.find('\n', at) + 1 - at);
        }
        picture += c.end;
        for (const bool withArt : {true, false}) {
            StringSink sink;
            std::string error;
            ASSERT_TRUE(WriteGlyphTables(glyphs, {c.format, c.index, withArt, {}, {}}, sink,
                                         nullptr, error));
            EXPECT_EQ(sink.Text().find(picture) != std::string::npos, withArt) << sink.Text();
            // Without pictures no line of dots at all.
            EXPECT_EQ(sink.Text().find("................") != std::string::npos, withArt);
        }
    }
}

// Without an index the formats are what they were; in C the only qualifier of an indexed table
// is the macro, and the file names neither the text nor its order, only its characters.
TEST(KeyedTables, CSourceWithAnIndexDependsOnTheCharactersOnly) {
    // EXPECT_TRUE is needed here: a fatal ASSERT returns without a value, which doesn't compile in
    // a lambda that returns a string.
    auto write = [](const GlyphSequence& glyphs, IndexKind index) {
        StringSink sink;
        std::string error;
        EXPECT_TRUE(WriteGlyphTables(glyphs, {OutputFormat::C, index, false, {}, {}}, sink, nullptr,
                                     error));
        return sink.Text();
    };
    for (const IndexKind index : {IndexKind::Gb2312, IndexKind::Unicode}) {
        SCOPED_TRACE(IndexShortName(index));
        const std::string c = write(Sequence({kWen, kDu, kWen, kA}), index);
        // The two texts number their glyphs differently (温 is 0 in one and 2 in the other) and one
        // repeats a character. Equal files show that neither the numbering nor the repeat gets
        // through.
        EXPECT_EQ(c, write(Sequence({kA, kDu, kWen}), index));
        EXPECT_EQ(c.find("#include"), std::string::npos);
        EXPECT_NE(c.find("#define KESTROVA_CODE __code\n"), std::string::npos);
        EXPECT_NE(c.find("#define KESTROVA_CODE code\n"), std::string::npos);
        EXPECT_NE(c.find("#define KESTROVA_CODE const\n"), std::string::npos);
        EXPECT_NE(
            c.find("\nKESTROVA_CODE kestrova_glyph kestrova_glyphs[KESTROVA_GLYPH_COUNT] = {\n"),
            std::string::npos);
        EXPECT_NE(c.find("#define KESTROVA_GLYPH_COUNT 3u\n"), std::string::npos);
        // The first text begins with these two characters, so finding them side by side would mean
        // the text had been copied into the file.
        EXPECT_EQ(c.find("温度"), std::string::npos);
        EXPECT_NE(c.find(std::string("index ") + IndexShortName(index)), std::string::npos);
        EXPECT_NE(c.find("bit order msb"), std::string::npos);
    }
}

// Two separate limits: going past the code space brings only a warning, while a count that two
// bytes can't hold makes the writer fail.
TEST(KeyedTables, LimitsOfAnEightyFiftyOneTable) {
    // An 8051 has 64 KiB of code: the largest table that fits, and one record more.
    struct Case {
        OutputFormat format;
        IndexKind index;
        std::size_t fits;  // records; one more does not fit
    };
    // A record takes 32 bytes plus its key, and 2 bytes are set aside for a count. For asm, 1820
    // records take 1820 * 36 + 2 = 65522 bytes and one more takes 65558. Without an index 2048
    // records fill exactly 65536 bytes, which must still pass, so the limit is inclusive.
    const Case cases[] = {
        {OutputFormat::C, IndexKind::Gb2312, (65536 - 2) / 34},
        {OutputFormat::Asm, IndexKind::Unicode, (65536 - 2) / 36},
        {OutputFormat::Sdas, IndexKind::None, 65536 / 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(FormatShortName(c.format)) + " " + IndexShortName(c.index));
        const WriterOptions options{c.format, c.index, false, {}, {}};
        EXPECT_EQ(SizeWarning(MeasureTable(c.fits, options), options), "");
        const TableSize over = MeasureTable(c.fits + 1, options);
        EXPECT_GT(over.bytes, kCodeSpaceBytes);
        EXPECT_EQ(SizeWarning(over, options),
                  "warning: the table takes " + std::to_string(over.bytes) +
                      " bytes, more than the 65536 bytes of an 8051's code space");
    }
    // A binary file is for a flash chip: no warning at any size.
    const WriterOptions bin{OutputFormat::Bin, IndexKind::Gb2312, false, {}, {}};
    // These glyphs alone take 3,200,000 bytes. Sizes are worked out from a count, so no such table
    // has to be built.
    EXPECT_EQ(SizeWarning(MeasureTable(100000, bin), bin), "");

    // The count of an assembler table is two bytes: 65,535 records at most.
    GlyphSequence glyphs;
    // Starting at U+10000 gives 65536 code points in a row without crossing the surrogates, and
    // makes each glyph's index the code minus 0x10000. The "?" means they have no GB2312 key, so
    // the cases below use the Unicode index.
    for (char32_t code = 0x10000; code < 0x10000 + 65536; ++code) {
        glyphs.distinct.push_back({QString::fromUcs4(&code, 1), "?", DotMatrix()});
        glyphs.order.push_back(static_cast<std::uint32_t>(code - 0x10000));
    }
    for (const OutputFormat format : {OutputFormat::Asm, OutputFormat::Sdas}) {
        StringSink sink;
        std::string error;
        EXPECT_FALSE(WriteGlyphTables(glyphs, {format, IndexKind::Unicode, false, {}, {}}, sink,
                                      nullptr, error));
        EXPECT_EQ(error,
                  "65536 distinct characters are more than the two-byte count of an "
                  "assembler table holds (65535)");
        // The count has to be checked before the first write, or a failed call would leave the
        // head of a table behind.
        EXPECT_TRUE(sink.Text().empty());
    }
    // Only order shrinks; distinct still has 65536 glyphs. The call passes because the limit
    // applies to the characters used, now 65535.
    glyphs.order.pop_back();
    StringSink sink;
    std::string error;
    EXPECT_TRUE(WriteGlyphTables(glyphs, {OutputFormat::Sdas, IndexKind::Unicode, false, {}, {}},
                                 sink, nullptr, error))
        << error;
    // 65535 is FFFF, the highest count two bytes hold. The table is far larger than the code
    // space, yet it is written: its size is a matter for SizeWarning.
    EXPECT_NE(sink.Text().find(".db     0xFF,0xFF\n"), std::string::npos);
}

// Each case must fail with its own message and leave both sinks empty, so a caller never gets half
// a result.
TEST(KeyedTables, OptionsThatDoNotFitTogetherWriteNothing) {
    const GlyphSequence glyphs = Sequence({kA, kThai});
    struct Case {
        WriterOptions options;
        bool withIndexSink;
        std::string error;
    };
    // ก has no GB2312 key, so the first case is wrong in two ways and shows that the format is
    // checked before the keys. The second uses Unicode, where both characters have keys, leaving
    // the absent sink as the sole cause. In the third the options are fine and the text is what
    // fails.
    const Case cases[] = {
        {{OutputFormat::Table, IndexKind::Gb2312, false, {}, {}},
         true,
         "format table takes no index: give --format c, asm, sdas or bin"},
        {{OutputFormat::Bin, IndexKind::Unicode, false, {}, {}},
         false,
         "a bin file with an index needs a file for the keys: give --index-output FILE"},
        {{OutputFormat::Bin, IndexKind::Gb2312, false, {}, {}},
         true,
         "U+0E01 \"ก\" is not in code page 936 and has no GB2312 key; use --index unicode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        StringSink main;
        StringSink index;
        std::string error;
        EXPECT_FALSE(
            WriteGlyphTables(glyphs, c.options, main, c.withIndexSink ? &index : nullptr, error));
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(main.Text().empty());
        EXPECT_TRUE(index.Text().empty());
    }
}

}  // namespace
}  // namespace kestrova
