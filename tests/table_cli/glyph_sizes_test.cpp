// The firmware writer at glyph sizes other than 16 x 16: every table has the bytes of its
// glyphs' size in the layout's scan mode, the text says that size and count, each table stands
// on two lines of half its bytes, and what is written reads back as the glyphs it holds, through
// the parser and through --decode's pictures and rewrite at that size.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "firmware/read_back.h"
#include "firmware/table_writer.h"
#include "firmware/write_tables.h"
#include "glyph/glyph_geometry.h"
#include "mixed_glyphs.h"
#include "platform/output_target.h"
#include "table/table_layout.h"
#include "table/table_parser.h"

namespace kestrova {
namespace {

// 啊 (B0A1), A and 中 (D6D0) at a size, each with dots of its own that reach the last row and
// column, so that a byte lost at the end of a table shows; the text is "A啊A中".
GlyphSequence GlyphsOf(const GlyphGeometry& geometry) {
    GlyphSequence glyphs;
    const struct {
        const char* character;
        const char* cp936;
    } characters[] = {{"啊", "\xB0\xA1"}, {"A", "A"}, {"中", "\xD6\xD0"}};
    int seed = 0;
    for (const auto& c : characters) {
        DotMatrix dots(geometry);
        for (int r = 0; r < geometry.height; ++r) {
            dots.Set(r, (r * 3 + seed) % geometry.width, true);
        }
        dots.Set(geometry.height - 1, geometry.width - 1, true);
        glyphs.distinct.push_back({QString::fromUtf8(c.character), c.cp936, dots});
        seed += 5;
    }
    glyphs.order = {1, 0, 1, 2};
    return glyphs;
}

// The lines of a text that begin with `prefix` after their indentation.
std::vector<std::string> LinesAfter(const std::string& text, std::string_view prefix) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end;
        std::string_view line(text.data() + at, end - at);
        line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
        if (line.starts_with(prefix)) {
            lines.emplace_back(line);
        }
        at = end + 1;
    }
    return lines;
}

// The byte tokens of a line ("0xE0", "0E0H"), whatever stands around them ("}},").
std::size_t Tokens(std::string_view line) {
    std::size_t tokens = 0;
    while (!line.empty()) {
        const std::size_t comma = std::min(line.find(','), line.size());
        std::string_view piece = line.substr(0, comma);
        piece.remove_prefix(std::min(piece.rfind(' ') + 1, piece.size()));  // "DB      0E0H"
        tokens += piece.starts_with("0x") || piece.ends_with('H') ? 1 : 0;
        line.remove_prefix(std::min(comma + 1, line.size()));
    }
    return tokens;
}

struct SizeCase {
    const char* name;
    GlyphGeometry geometry;
    TableLayout layout;
    int tableBytes;
    // The first line of the plain C file, what its heading says of the size and layout.
    const char* cHeading;
};

const SizeCase kSizes[] = {
    {"12 x 12",
     FullWidthGlyph(12),
     {},
     24,
     "/* 4 glyphs of 12 x 12 dots, 24 bytes each, scan mode 0 \"AB CD\"; made by "
     "kestrova-table. */"},
    {"24 x 24",
     FullWidthGlyph(24),
     {ScanMode::kModeBADC, BitOrder::kLsbFirst, Polarity::kLitIsOne},
     72,
     "/* 4 glyphs of 24 x 24 dots, 72 bytes each, scan mode 1 \"rows-reversed\", bit order lsb "
     "(first dot in bit 0), polarity lit1 (lit dot = 1); made by kestrova-table. */"},
    {"8 x 16, half width",
     HalfWidthGlyph(16),
     {ScanMode::kModeColumnsSplit},
     16,
     "/* 4 glyphs of 8 x 16 dots, 16 bytes each, scan mode 5 \"竖排分离\"; made by "
     "kestrova-table. */"},
    {"12 x 24 by rows",
     HalfWidthGlyph(24),
     {ScanMode::kModeACBD},
     48,
     "/* 4 glyphs of 12 x 24 dots, 48 bytes each, scan mode 2 \"AC BD\"; made by "
     "kestrova-table. */"},
    {"12 x 24 by columns",
     HalfWidthGlyph(24),
     {ScanMode::kModeColumns, BitOrder::kMsbFirst, Polarity::kLitIsZero},
     36,
     "/* 4 glyphs of 12 x 24 dots, 36 bytes each, scan mode 4 \"竖排\", bit order msb (first dot "
     "in bit 7), polarity lit0 (lit dot = 0); made by kestrova-table. */"},
    {"48 x 48",
     FullWidthGlyph(48),
     {ScanMode::kModeCADB},
     288,
     "/* 4 glyphs of 48 x 48 dots, 288 bytes each, scan mode 3 \"byte-columns-reversed\"; made "
     "by kestrova-table. */"},
};

// Every text format and index: the counts the text names, two lines of half a table each, and
// the tables, keys and dots read back at the size.
TEST(GlyphSizes, TextsNameTheSizeAndReadBack) {
    const struct {
        OutputFormat format;
        IndexKind index;
        bool art;
        const char* dataPrefix;  // what the lines of a table's bytes begin with
    } formats[] = {
        {OutputFormat::Table, IndexKind::None, false, ""},
        {OutputFormat::C, IndexKind::None, true, "0x"},
        {OutputFormat::C, IndexKind::Gb2312, false, "0x"},
        {OutputFormat::C, IndexKind::Unicode, true, "0x"},
        {OutputFormat::Asm, IndexKind::None, true, "DB      "},
        {OutputFormat::Asm, IndexKind::Gb2312, false, "DB      "},
        {OutputFormat::Sdas, IndexKind::Unicode, true, ".db     "},
    };
    for (const SizeCase& size : kSizes) {
        const GlyphSequence glyphs = GlyphsOf(size.geometry);
        const auto n = static_cast<std::size_t>(size.tableBytes);
        ASSERT_EQ(TableBytes(size.geometry, size.layout.scanMode), size.tableBytes);
        for (const auto& f : formats) {
            WriterOptions options;
            options.format = f.format;
            options.index = f.index;
            options.art = f.art;
            options.layout = size.layout;
            const std::string text = test::WrittenTables(glyphs, options);
            SCOPED_TRACE(std::string(size.name) + ", format " + FormatShortName(f.format) +
                         ", index " + IndexShortName(f.index) + "\n" + text);
            const std::string count = std::to_string(n);
            if (f.format == OutputFormat::C && f.index == IndexKind::None) {
                EXPECT_EQ(text.substr(0, text.find('\n')), size.cHeading);
                EXPECT_EQ(LinesAfter(text, "const unsigned char KESTROVA_CODE glyph_").size(), 4u);
                EXPECT_NE(text.find("glyph_3[" + count + "] = {"), std::string::npos);
            } else if (f.format == OutputFormat::C) {
                EXPECT_NE(text.find("/* One glyph: its key and its " + count + " bytes. */"),
                          std::string::npos);
                EXPECT_NE(text.find("unsigned char bits[" + count + "];"), std::string::npos);
            } else if (f.index != IndexKind::None) {
                EXPECT_NE(text.find("its key, high byte first, and its " + count + " bytes."),
                          std::string::npos);
            }
            if (f.format != OutputFormat::Table) {
                EXPECT_NE(
                    text.find(GeometryText(size.geometry) + " dots, " + count + " bytes each"),
                    std::string::npos);
            }
            // The lines of bytes: two of half a table for each table (a key line beside them in
            // assembler with an index).
            if (*f.dataPrefix != '\0') {
                std::vector<std::string> lines = LinesAfter(text, f.dataPrefix);
                if (f.format != OutputFormat::C && f.index != IndexKind::None) {
                    lines.erase(lines.begin());  // the count
                    for (std::size_t i = 0; i < lines.size(); i += 2) {
                        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));  // a key
                    }
                }
                const std::size_t tables = f.index == IndexKind::None ? 4 : 3;
                ASSERT_EQ(lines.size(), 2 * tables);
                for (const std::string& line : lines) {
                    EXPECT_EQ(Tokens(line), n / 2) << line;
                }
            }

            const TableParseResult parsed = ParseTables(text, size.tableBytes);
            ASSERT_TRUE(parsed.Ok()) << parsed.error;
            std::vector<TableRecord> records;
            std::string error;
            ASSERT_TRUE(MakeRecords(glyphs, f.index, records, error)) << error;
            ASSERT_EQ(parsed.tables.size(), records.size());
            for (std::size_t i = 0; i < records.size(); ++i) {
                const ParsedTable& table = parsed.tables[i];
                const DotMatrix& dots = glyphs.distinct[records[i].glyph].dots;
                EXPECT_EQ(table.bytes, EncodeLayout(dots, size.layout));
                EXPECT_EQ(DecodeLayout(table.bytes, size.layout, size.geometry), dots);
                if (f.index == IndexKind::None) {
                    EXPECT_FALSE(table.key.has_value());
                } else {
                    EXPECT_EQ(table.key, records[i].key);
                }
            }
            // A reader that knows the size but not the layout finds the same tables.
            EXPECT_EQ(ParseTables(text, size.geometry).tables, parsed.tables);
        }
    }
}

// The binary format: a table's bytes per record, the keys beside them; the size WriteTables
// reports is the size of the files it wrote.
TEST(GlyphSizes, BinaryRecordsHaveTheTablesBytes) {
    for (const SizeCase& size : kSizes) {
        SCOPED_TRACE(size.name);
        const GlyphSequence glyphs = GlyphsOf(size.geometry);
        const auto n = static_cast<std::size_t>(size.tableBytes);
        for (const IndexKind index : {IndexKind::None, IndexKind::Gb2312, IndexKind::Unicode}) {
            SCOPED_TRACE(IndexShortName(index));
            WriterOptions options;
            options.format = OutputFormat::Bin;
            options.index = index;
            options.layout = size.layout;
            std::string keys;
            const std::string bin = test::WrittenTables(glyphs, options, &keys);
            std::vector<TableRecord> records;
            std::string error;
            ASSERT_TRUE(MakeRecords(glyphs, index, records, error)) << error;
            ASSERT_EQ(bin.size(), records.size() * n);
            for (std::size_t i = 0; i < records.size(); ++i) {
                const GlyphTable expected =
                    EncodeLayout(glyphs.distinct[records[i].glyph].dots, size.layout);
                EXPECT_EQ(bin.substr(i * n, n), std::string(expected.begin(), expected.end()));
            }
            const std::size_t keyWidth =
                index == IndexKind::None ? 0 : (index == IndexKind::Gb2312 ? 2 : 4);
            EXPECT_EQ(keys.size(), records.size() * keyWidth);

            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            const std::string path = dir.filePath(QStringLiteral("glyphs.bin")).toStdString();
            const std::string keysPath = dir.filePath(QStringLiteral("glyphs.idx")).toStdString();
            std::optional<OutputPlan> plan = PlanOutput(path, error);
            std::optional<OutputPlan> keysPlan = PlanOutput(keysPath, error);
            ASSERT_TRUE(plan && keysPlan) << error;
            TableSize measured;
            const Failure f = WriteTables(
                glyphs, options, *plan, index == IndexKind::None ? nullptr : &*keysPlan, &measured);
            ASSERT_FALSE(f.Failed()) << f.message;
            EXPECT_EQ(measured.glyphs, records.size());
            EXPECT_EQ(measured.bytes, bin.size());
            EXPECT_EQ(measured.indexBytes, keys.size());
            EXPECT_EQ(QFile(QString::fromStdString(path)).size(), static_cast<qint64>(bin.size()));
        }
        // In a text format with an index: the count, then each key and table.
        WriterOptions asm51;
        asm51.format = OutputFormat::Asm;
        asm51.index = IndexKind::Unicode;
        asm51.layout = size.layout;
        EXPECT_EQ(MeasureTable(3, asm51, size.geometry).bytes, 2 + 3 * (4 + n));
    }
}

// One table holds glyphs of one size: a sequence of two is refused in every format, before
// anything is written.
TEST(GlyphSizes, GlyphsOfTwoSizesAreRefused) {
    GlyphSequence glyphs = GlyphsOf(kGlyph);
    glyphs.distinct[2].dots = DotMatrix(FullWidthGlyph(24));
    for (const OutputFormatInfo& format : OutputFormats()) {
        SCOPED_TRACE(format.shortName);
        WriterOptions options;
        options.format = format.format;
        StringSink main;
        std::string error;
        EXPECT_FALSE(CheckGlyphTables(glyphs, options, false, error));
        EXPECT_EQ(error,
                  "the glyphs are of two sizes, 16 x 16 and 24 x 24; a table holds glyphs of one "
                  "size");
        error.clear();
        EXPECT_FALSE(WriteGlyphTables(glyphs, options, main, nullptr, error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(main.Text().empty());
    }
}

std::string Contents(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<none>");
}

// Reading back at a size: --decode's pictures are the glyphs' dots at that size, and a table
// rewritten in another layout is the writer's table of those glyphs.
TEST(GlyphSizes, TablesReadBackAtTheirSize) {
    for (const SizeCase& size : kSizes) {
        SCOPED_TRACE(size.name);
        const GlyphSequence glyphs = GlyphsOf(size.geometry);
        WriterOptions options;
        options.format = OutputFormat::Asm;
        options.layout = size.layout;
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const std::string input = dir.filePath(QStringLiteral("glyphs.asm")).toStdString();
        {
            QFile file(QString::fromStdString(input));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            const std::string text = test::WrittenTables(glyphs, options);
            file.write(text.data(), static_cast<qint64>(text.size()));
        }
        ReadBackRequest request;
        request.text.inputFile = input;
        request.from = size.layout;
        request.geometry = size.geometry;
        std::string error;

        request.kind = ReadBackKind::kPictures;
        const std::string pictures = dir.filePath(QStringLiteral("pictures")).toStdString();
        std::optional<OutputPlan> plan = PlanOutput(pictures, error);
        ASSERT_TRUE(plan) << error;
        Failure f = RunReadBack(request, *plan, nullptr);
        ASSERT_FALSE(f.Failed()) << f.message;
        std::string expected;
        for (std::size_t i = 0; i < glyphs.order.size(); ++i) {
            // Each glyph's first DB line: the heading, then a blank line, a comment and a
            // label before each table.
            expected += (i > 0 ? "\n" : "") + std::string("table ") + std::to_string(i + 1) +
                        ", line " + std::to_string(5 + 5 * i) + ", label GLYPH_" +
                        std::to_string(i) + ":\n" + glyphs.distinct[glyphs.order[i]].dots.ToArt();
        }
        EXPECT_EQ(Contents(pictures), expected);

        request.kind = ReadBackKind::kRewrite;
        request.table.writer.format = OutputFormat::C;
        request.table.writer.layout = {ScanMode::kModeColumnsSplit};
        const std::string rewritten = dir.filePath(QStringLiteral("glyphs.c")).toStdString();
        plan = PlanOutput(rewritten, error);
        ASSERT_TRUE(plan) << error;
        f = RunReadBack(request, *plan, nullptr);
        ASSERT_FALSE(f.Failed()) << f.message;
        GlyphSequence unnamed;
        for (const std::uint32_t g : glyphs.order) {
            unnamed.order.push_back(static_cast<std::uint32_t>(unnamed.distinct.size()));
            unnamed.distinct.push_back({QString(), "", glyphs.distinct[g].dots});
        }
        EXPECT_EQ(Contents(rewritten), test::WrittenTables(unnamed, request.table.writer));
    }
}

}  // namespace
}  // namespace kestrova
