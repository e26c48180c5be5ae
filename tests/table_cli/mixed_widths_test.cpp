// Tables of full-width and half-width glyphs together: which sizes pair, and in the table and
// bin formats where each record lies and how wide it is, read the documented way. (The C and
// assembler outputs are read by their compilers in toolchain_test.cpp.)

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <optional>
#include <string>
#include <vector>

#include "firmware/table_writer.h"
#include "firmware/write_tables.h"
#include "mixed_glyphs.h"
#include "platform/output_target.h"
#include "table/table_layout.h"
#include "tool_fixture.h"

namespace kestrova {
namespace {

// A text of full-width (温 度 ° and the full-width Ａ) and half-width (2 5 C) characters, some
// twice.
const QString kText = QString::fromUtf8("温度25°C，Ａ5温");

// Stops at the end of the text, so a table that is cut short gives fewer bytes and fails the
// comparison instead of being read out of bounds.
std::vector<std::uint8_t> Bytes(const std::string& text, std::size_t at, std::size_t count) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = at; i < at + count && i < text.size(); ++i) {
        bytes.push_back(static_cast<std::uint8_t>(text[i]));
    }
    return bytes;
}

// Reads a number stored high byte first: 12 34 gives 0x1234. A count above 8 would push the first
// bytes out of the 64-bit value.
std::uint64_t HighFirst(const std::string& text, std::size_t at, std::size_t count) {
    std::uint64_t value = 0;
    for (const std::uint8_t b : Bytes(text, at, count)) {
        value = value << 8 | b;
    }
    return value;
}

// Each list of sizes is judged twice, by GlyphsTableGeometry directly and then through the writer
// of each output format, and both must agree on the result and on the message.
TEST(MixedWidths, FullAndHalfWidthOfOneSizePair) {
    struct Case {
        const char* name;
        std::vector<GlyphGeometry> sizes;  // of the distinct glyphs, in order
        // Empty when the sizes do not go together and the glyphs must be refused.
        std::optional<TableGeometry> table;
        const char* error;
    };
    // The order of the glyphs does not matter for a pair: the full-width size lands in `full` even
    // when it comes second. Half-width glyphs alone also go into `full`, with `half` empty, so
    // `full` does not always mean a square glyph. A refusal names the first size and the one that
    // does not fit it, which is why the third-size case reports 16 x 16 and 12 x 12 and leaves out
    // 8 x 16.
    const Case cases[] = {
        {"24 x 24 and 12 x 24",
         {FullWidthGlyph(24), HalfWidthGlyph(24), FullWidthGlyph(24)},
         TableGeometry{FullWidthGlyph(24), HalfWidthGlyph(24)},
         ""},
        {"the half-width glyph first",
         {HalfWidthGlyph(14), FullWidthGlyph(14)},
         TableGeometry{FullWidthGlyph(14), HalfWidthGlyph(14)},
         ""},
        {"half-width glyphs alone are a table of one size",
         {HalfWidthGlyph(16), HalfWidthGlyph(16)},
         TableGeometry{HalfWidthGlyph(16), std::nullopt},
         ""},
        {"a half-width glyph of another height",
         {kGlyph, HalfWidthGlyph(24)},
         std::nullopt,
         "the glyphs are of two sizes, 16 x 16 and 12 x 24; a table holds glyphs of one size"},
        {"two full-width sizes",
         {FullWidthGlyph(24), kGlyph},
         std::nullopt,
         "the glyphs are of two sizes, 24 x 24 and 16 x 16; a table holds glyphs of one size"},
        {"a third size beside a pair",
         {kGlyph, HalfWidthGlyph(16), FullWidthGlyph(12)},
         std::nullopt,
         "the glyphs are of two sizes, 16 x 16 and 12 x 12; a table holds glyphs of one size"},
        {"two half widths",
         {HalfWidthGlyph(24), HalfWidthGlyph(12)},
         std::nullopt,
         "the glyphs are of two sizes, 12 x 24 and 6 x 12; a table holds glyphs of one size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GlyphSequence glyphs;
        for (const GlyphGeometry& g : c.sizes) {
            // The place is taken before the glyph is added, so it is the index the glyph is about
            // to get.
            glyphs.order.push_back(static_cast<std::uint32_t>(glyphs.distinct.size()));
            // All glyphs carry the same character, since sizes are what this test is about.
            glyphs.distinct.push_back({QStringLiteral("A"), "A", DotMatrix(g)});
        }
        TableGeometry table;
        std::string error;
        EXPECT_EQ(GlyphsTableGeometry(glyphs, table, error), c.table.has_value());
        EXPECT_EQ(error, c.error);
        if (c.table) {
            EXPECT_EQ(table.full, c.table->full);
            EXPECT_EQ(table.half, c.table->half);
        }
        // Every format takes a pair and refuses anything else with the same message.
        for (const OutputFormatInfo& format : OutputFormats()) {
            WriterOptions options;
            options.format = format.format;
            StringSink main;
            // The string is shared by the formats, and an accepted table is expected to leave it
            // empty, so a message from an earlier round must not linger.
            error.clear();
            EXPECT_EQ(WriteGlyphTables(glyphs, options, main, nullptr, error), c.table.has_value())
                << format.shortName;
            EXPECT_EQ(error, c.error) << format.shortName;
            // A refused table must leave the output untouched, with no partial text in it.
            EXPECT_EQ(main.Text().empty(), !c.table.has_value());
        }
    }
}

// The default layout and two others that between them change the scan mode, the bit order and the
// polarity, so record sizes and bytes are checked for more than plain rows.
const TableLayout kLayouts[] = {
    {},
    {ScanMode::kModeColumnsSplit, BitOrder::kLsbFirst, Polarity::kLitIsOne},
    {ScanMode::kModeColumns, BitOrder::kMsbFirst, Polarity::kLitIsZero},
};

// The table format: each character's table at its own size, in the text's order.
TEST(MixedWidths, TableTextHasEachGlyphAtItsSize) {
    // At 12 dots a half-width glyph is 6 wide and at 24 it is 12 wide, so lines that do not fill
    // their last byte are covered along with the 8-dot lines of size 16.
    for (const int size : {12, 16, 24}) {
        const GlyphSequence glyphs = test::MadeUpGlyphs(kText, size, true, 1);
        for (const TableLayout& layout : kLayouts) {
            SCOPED_TRACE("size " + std::to_string(size) + ", mode " +
                         std::to_string(ScanModeIndex(layout.scanMode)));
            WriterOptions options;
            options.layout = layout;
            const std::vector<QByteArray> blocks =
                TableBlocks(QByteArray::fromStdString(test::WrittenTables(glyphs, options)));
            // Repeated characters get a table each time they occur: kText has 10 characters but 8
            // distinct ones, and 10 blocks are expected. Fatal, because the loop uses the block
            // number as an index into the order.
            ASSERT_EQ(blocks.size(), glyphs.order.size());
            for (std::size_t i = 0; i < blocks.size(); ++i) {
                // The expected bytes come from encoding the same dots on their own, so a block
                // with the wrong glyph, width or layout differs.
                const GlyphTable expected =
                    EncodeLayout(glyphs.distinct[glyphs.order[i]].dots, layout);
                EXPECT_EQ(TableBytes(blocks[i]), expected) << i;
            }
        }
    }
}

// The bin format: the records' bytes one after another, each of its own size; the index gives
// each record's key, width and offset (key, one byte, four bytes high first), and the sizes
// WriteTables reports are those of the files.
TEST(MixedWidths, BinaryIndexGivesEachRecordsWidthAndPlace) {
    for (const int size : {12, 14, 16, 24, 32, 40, 48}) {
        const GlyphSequence glyphs = test::MadeUpGlyphs(kText, size, true, 2);
        for (const IndexKind index : {IndexKind::None, IndexKind::Gb2312, IndexKind::Unicode}) {
            for (const TableLayout& layout : kLayouts) {
                SCOPED_TRACE("size " + std::to_string(size) + ", index " + IndexShortName(index) +
                             ", mode " + std::to_string(ScanModeIndex(layout.scanMode)));
                WriterOptions options;
                options.format = OutputFormat::Bin;
                options.index = index;
                options.layout = layout;
                std::string keys;
                const std::string bin = test::WrittenTables(glyphs, options, &keys);
                std::vector<TableRecord> records;
                std::string error;
                // The records come in the order the table stores them, which the loop follows to
                // check the bin text and the index side by side.
                ASSERT_TRUE(MakeRecords(glyphs, index, records, error)) << error;
                // The running sum of the encoded sizes so far. With two widths in one table an
                // offset cannot be had by multiplying the record number; at size 16, for instance,
                // records of 32 and 16 bytes are mixed.
                std::size_t at = 0;
                const std::size_t keyWidth = index == IndexKind::Gb2312 ? 2 : 4;
                // An index entry is the key, one byte of width and four of offset: 7 bytes for
                // GB2312 and 9 for Unicode. Without an index it is 0, so the size check after the
                // loop then demands an empty index.
                const std::size_t entry = index == IndexKind::None ? 0 : keyWidth + 5;
                for (std::size_t i = 0; i < records.size(); ++i) {
                    const GlyphEntry& glyph = glyphs.distinct[records[i].glyph];
                    const GlyphTable expected = EncodeLayout(glyph.dots, layout);
                    if (index != IndexKind::None) {
                        const std::size_t e = i * entry;
                        // A single-byte character fills the two-byte GB2312 key with a leading
                        // zero, so 2 is stored as 00 32 and reads back as the 0x32 that KeyOf
                        // gives.
                        EXPECT_EQ(HighFirst(keys, e, keyWidth), test::KeyOf(glyph, index));
                        EXPECT_EQ(HighFirst(keys, e + keyWidth, 1),
                                  static_cast<std::uint64_t>(glyph.dots.Width()));
                        EXPECT_EQ(HighFirst(keys, e + keyWidth + 1, 4), at);
                    }
                    EXPECT_EQ(Bytes(bin, at, expected.size()), expected) << i;
                    at += expected.size();
                }
                // Together with the checks in the loop, this leaves no room for padding or stray
                // bytes after the last record.
                EXPECT_EQ(bin.size(), at);
                EXPECT_EQ(keys.size(), records.size() * entry);

                // The same table is now written to real files. The directory is made anew for each
                // combination and removed with its contents at the end of the round.
                QTemporaryDir dir;
                ASSERT_TRUE(dir.isValid());
                std::optional<OutputPlan> plan =
                    PlanOutput(dir.filePath(QStringLiteral("g.bin")).toStdString(), error);
                std::optional<OutputPlan> keysPlan =
                    PlanOutput(dir.filePath(QStringLiteral("g.idx")).toStdString(), error);
                // Both paths are planned even when no index is wanted; in that case the index plan
                // is simply not handed to WriteTables.
                ASSERT_TRUE(plan && keysPlan) << error;
                TableSize measured;
                const Failure f =
                    WriteTables(glyphs, options, *plan,
                                index == IndexKind::None ? nullptr : &*keysPlan, &measured);
                ASSERT_FALSE(f.Failed()) << f.message;
                // The sizes reported for the files have to match the text written in memory above,
                // which was already checked byte by byte.
                EXPECT_EQ(measured.glyphs, records.size());
                EXPECT_EQ(measured.bytes, bin.size());
                EXPECT_EQ(measured.indexBytes, keys.size());
            }
        }
    }
}

// An assembler table reaches a record's bytes by a two-byte offset: a mixed table whose last
// record begins past 65,535 is refused before anything is written; C takes it with offsets of
// an unsigned long.
TEST(MixedWidths, OffsetsPastTwoBytesAreRefusedInAssembler) {
    GlyphSequence glyphs;
    // The half-width glyph comes first so that it shifts each record after it by 144 bytes and the
    // table is a mixed one.
    glyphs.distinct.push_back({QStringLiteral("A"), "A", DotMatrix(HalfWidthGlyph(48))});
    // 228 glyphs of 288 bytes and a half-width one of 144 before them: the last record begins
    // at 144 + 227 x 288 = 65,520, within two bytes; one more passes them.
    for (const int count : {228, 229}) {
        SCOPED_TRACE(count);
        // Keeps the half-width glyph and drops the full-width ones of the previous count.
        glyphs.distinct.resize(1);
        for (int i = 0; i < count; ++i) {
            // Consecutive code points give each glyph its own key. The code page bytes are a plain
            // "?" throughout, which does no harm because the index is by Unicode.
            const char32_t code = U'\u4E00' + static_cast<char32_t>(i);
            glyphs.distinct.push_back(
                {QString::fromUcs4(&code, 1), "?", DotMatrix(FullWidthGlyph(48))});
        }
        glyphs.order.clear();
        for (std::uint32_t g = 0; g < glyphs.distinct.size(); ++g) {
            glyphs.order.push_back(g);
        }
        // With 229 full-width glyphs the last record begins at 144 + 228 x 288 = 65,808, past what
        // two bytes can hold.
        const bool fits = count == 228;
        for (const OutputFormat format : {OutputFormat::Asm, OutputFormat::Sdas, OutputFormat::C}) {
            SCOPED_TRACE(FormatShortName(format));
            WriterOptions options;
            options.format = format;
            options.index = IndexKind::Unicode;
            StringSink main;
            std::string error;
            // No index sink is passed, since these formats carry the offsets in the table text
            // itself.
            const bool written = WriteGlyphTables(glyphs, options, main, nullptr, error);
            if (format == OutputFormat::C) {
                ASSERT_TRUE(written) << error;
                // The field's type is looked for as it is printed, indentation included: the
                // offsets widen to unsigned long only when the last record needs it.
                EXPECT_NE(main.Text().find(fits ? "    unsigned short offset;\n"
                                                : "    unsigned long offset;\n"),
                          std::string::npos);
                // Despite its name this counts bytes: 144 for the half-width glyph and 288 for
                // each of the others, 65,808 for the smaller table.
                const std::size_t bits = 144 + static_cast<std::size_t>(count) * 288;
                // Each entry counts four bytes of key, one of width and two or four of offset, and
                // the table two bytes more. For 228 that is 2 + 229 x 7 + 65,808 = 67,413; for 229
                // it is 2 + 230 x 9 + 66,096 = 68,168.
                EXPECT_EQ(MeasureGlyphTable(glyphs, options).bytes,
                          2 + (glyphs.distinct.size()) * (4 + 1 + (fits ? 2u : 4u)) + bits);
            } else {
                // Both assembler formats must accept and refuse at the same count, with the same
                // message.
                EXPECT_EQ(written, fits);
                EXPECT_EQ(error, fits ? ""
                                      : "the glyphs' bytes are more than the two-byte offsets of "
                                        "an assembler table reach (65,535); give fewer "
                                        "characters or --format bin");
                EXPECT_EQ(main.Text().empty(), !fits);
            }
        }
    }
}

}  // namespace
}  // namespace kestrova
