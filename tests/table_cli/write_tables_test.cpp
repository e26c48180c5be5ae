// WriteTables, the one way a table reaches its files: what it writes is the writer's text
// byte for byte (and the keys of a bin table in the second file), and a refused request
// leaves every file as it was.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>
#include <string>
#include <vector>

#include "firmware/table_writer.h"
#include "firmware/write_tables.h"
#include "platform/output_target.h"

namespace kestrova {
namespace {

// 啊 (B0A1), A, and ™, which code page 936 lacks, each with dots of its own.
GlyphSequence Glyphs(bool withTradeMark) {
    GlyphSequence glyphs;
    const std::vector<std::pair<QString, std::string>> characters = {
        {QString::fromUtf8("啊"), "\xB0\xA1"}, {QStringLiteral("A"), "A"}};
    for (const auto& [character, cp936] : characters) {
        glyphs.distinct.push_back({character, cp936, DotMatrix()});
    }
    if (withTradeMark) {
        glyphs.distinct.push_back({QString::fromUtf8("™"), "?", DotMatrix()});
    }
    for (std::size_t g = 0; g < glyphs.distinct.size(); ++g) {
        for (int i = 0; i < 16; ++i) {
            glyphs.distinct[g].dots.Set(i, (i + static_cast<int>(g) * 5) % 16, true);
        }
    }
    glyphs.order = {1, 0, 1};
    if (withTradeMark) {
        glyphs.order.push_back(2);
    }
    return glyphs;
}

std::string Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<none>");
}

void Put(const QString& path, const std::string& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.data(), static_cast<qint64>(text.size()));
}

OutputPlan Plan(const QString& path) {
    std::string error;
    std::optional<OutputPlan> plan = PlanOutput(path.toStdString(), error);
    EXPECT_TRUE(plan.has_value()) << error;
    return plan.value_or(OutputPlan{});
}

TEST(WriteTables, WritesTheWritersTextAndTheKeysBeside) {
    struct Case {
        const char* name;
        WriterOptions writer;
        bool indexFile;
    };
    const Case cases[] = {
        {"table in C51",
         {OutputFormat::Table, IndexKind::None, false, {}, OutputSyntax::kC51},
         false},
        {"c with pictures", {OutputFormat::C, IndexKind::None, true, {}, {}}, false},
        {"asm by code point",
         {OutputFormat::Asm,
          IndexKind::Unicode,
          false,
          {ScanMode::kModeColumns, BitOrder::kLsbFirst, Polarity::kLitIsZero},
          {}},
         false},
        {"sdas by code page", {OutputFormat::Sdas, IndexKind::Gb2312, true, {}, {}}, false},
        {"bin", {OutputFormat::Bin, IndexKind::None, false, {}, {}}, false},
        {"bin and its keys", {OutputFormat::Bin, IndexKind::Gb2312, false, {}, {}}, true},
    };
    const GlyphSequence glyphs = Glyphs(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("glyphs"));
        const QString keys = dir.filePath(QStringLiteral("keys"));
        StringSink main;
        StringSink index;
        std::string error;
        ASSERT_TRUE(
            WriteGlyphTables(glyphs, c.writer, main, c.indexFile ? &index : nullptr, error));
        const OutputPlan plan = Plan(path);
        const OutputPlan indexPlan = Plan(keys);
        TableSize size;
        const Failure f =
            WriteTables(glyphs, c.writer, plan, c.indexFile ? &indexPlan : nullptr, &size);
        ASSERT_FALSE(f.Failed()) << f.message;
        EXPECT_EQ(Contents(path), main.Text());
        EXPECT_EQ(Contents(keys), c.indexFile ? index.Text() : "<none>");
        const std::size_t records = c.writer.index == IndexKind::None ? 3 : 2;
        EXPECT_EQ(size.glyphs, records);
        EXPECT_EQ(size.bytes, MeasureTable(records, c.writer).bytes);
    }
}

TEST(WriteTables, ARefusedRequestLeavesEveryFileAsItWas) {
    struct Case {
        const char* name;
        WriterOptions writer;
        bool tradeMark;
        bool indexFile;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {"an index with the table format",
         {OutputFormat::Table, IndexKind::Unicode, false, {}, {}},
         false,
         false,
         kExitUsage,
         "format table takes no index: give --format c, asm, sdas or bin"},
        {"bin keys with no file for them",
         {OutputFormat::Bin, IndexKind::Unicode, false, {}, {}},
         false,
         false,
         kExitUsage,
         "a bin file with an index needs a file for the keys: give --index-output FILE"},
        {"a GB2312 key for a character outside code page 936",
         {OutputFormat::Bin, IndexKind::Gb2312, false, {}, {}},
         true,
         true,
         kExitNoGlyph,
         "U+2122 \"™\" is not in code page 936 and has no GB2312 key; use --index unicode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("glyphs"));
        const QString keys = dir.filePath(QStringLiteral("keys"));
        Put(path, "the glyphs before");
        Put(keys, "the keys before");
        const OutputPlan plan = Plan(path);
        const OutputPlan indexPlan = Plan(keys);
        const Failure f =
            WriteTables(Glyphs(c.tradeMark), c.writer, plan, c.indexFile ? &indexPlan : nullptr);
        EXPECT_EQ(f.exitCode, c.exitCode);
        EXPECT_EQ(f.message, c.message);
        EXPECT_EQ(Contents(path), "the glyphs before");
        EXPECT_EQ(Contents(keys), "the keys before");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
}

// Every format's name is the one the command line takes, and only the formats that take an
// index or pictures say so.
TEST(WriteTables, EachFormatIsNamedOnceWithWhatItTakes) {
    for (const OutputFormatInfo& info : OutputFormats()) {
        SCOPED_TRACE(info.shortName);
        OutputFormat parsed = OutputFormat::Table;
        ASSERT_TRUE(ParseOutputFormat(info.shortName, parsed));
        EXPECT_EQ(parsed, info.format);
        EXPECT_EQ(&FormatInfo(info.format), &info);
        StringSink main;
        StringSink index;
        std::string error;
        const bool indexed = WriteGlyphTables(
            Glyphs(false), {info.format, IndexKind::Unicode, false, {}, {}}, main, &index, error);
        EXPECT_EQ(indexed, info.takesIndex) << error;
        EXPECT_EQ(!index.Text().empty(), info.indexInOwnFile);
    }
}

}  // namespace
}  // namespace kestrova
