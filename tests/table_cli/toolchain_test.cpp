#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextStream>
#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "firmware/table_writer.h"
#include "firmware/write_tables.h"
#include "glyph/glyph_geometry.h"
#include "mixed_glyphs.h"
#include "platform/code_page.h"
#include "platform/output_target.h"
#include "table/table_layout.h"
#include "tool_fixture.h"

namespace kestrova {
namespace {

const QString kText = QString::fromUtf8("中A啊7g,。丂");

class ToolchainTest : public ToolTest {
  protected:
    // The glyphs of kText in a scan mode, as --format table gives them.
    std::vector<std::vector<std::uint8_t>> Glyphs(const QString& mode) {
        const RunResult run =
            RunTool({"--library", LibraryFolder(), "--syntax", "c51", "--mode", mode, kText});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        std::vector<std::vector<std::uint8_t>> glyphs;
        for (const QByteArray& block : TableBlocks(run.out)) {
            glyphs.push_back(TableBytes(block));
            EXPECT_EQ(glyphs.back().size(), 32u);
        }
        EXPECT_EQ(glyphs.size(), 8u);
        return glyphs;
    }

    static QByteArray Read(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }

    static std::vector<std::uint8_t> Slice(const std::map<int, std::uint8_t>& image, int at) {
        std::vector<std::uint8_t> bytes;
        for (int i = at; i < at + 32; ++i) {
            const auto it = image.find(i);
            bytes.push_back(it == image.end() ? 0xEE : it->second);
            EXPECT_NE(it, image.end()) << "no byte at " << i;
        }
        return bytes;
    }
};

TEST_F(ToolchainTest, CSourceBuiltBySdccHoldsTheGlyphs) {
    const QString sdcc = QStandardPaths::findExecutable(QStringLiteral("sdcc"));
    if (sdcc.isEmpty()) {
        GTEST_SKIP() << "sdcc is not installed (scripts/deps installs it)";
    }
    const auto glyphs = Glyphs(QStringLiteral("AC BD"));
    const QString build = Path(QStringLiteral("sdcc"));
    ASSERT_TRUE(QDir().mkpath(build));
    RunResult run = RunTool({"--library", LibraryFolder(), "--format", "c", "--mode", "2",
                             "--output", build + "/glyphs.c", kText});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    const QByteArray source = Read(build + "/glyphs.c");
    // The characters themselves appear in comments only: no string or character literal.
    EXPECT_FALSE(source.contains("'")) << source.toStdString();
    EXPECT_EQ(source.count("\""), 2 * 8 + 2);  // the quoted caption and the quoted names

    QFile main(build + "/main.c");
    ASSERT_TRUE(main.open(QIODevice::WriteOnly));
    main.write("void main(void) {}\n");
    main.close();
    run = RunProgram(sdcc, {"-mmcs51", "-c", "glyphs.c"}, {}, build);
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    run = RunProgram(sdcc, {"-mmcs51", "main.c", "glyphs.rel"}, {}, build);
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();

    // The linker's map gives each array's address in code memory ("C:   00000067  _glyph_0").
    const QString map = QString::fromLatin1(Read(build + "/main.map"));
    const std::map<int, std::uint8_t> image = ReadIntelHex(Read(build + "/main.ihx"));
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        SCOPED_TRACE(i);
        const QRegularExpression symbol(
            QStringLiteral("C:\\s+([0-9A-Fa-f]+)\\s+_glyph_%1\\b").arg(i));
        const QRegularExpressionMatch m = symbol.match(map);
        ASSERT_TRUE(m.hasMatch()) << map.toStdString();
        EXPECT_EQ(Slice(image, m.captured(1).toInt(nullptr, 16)), glyphs[i]);
    }
}

TEST_F(ToolchainTest, CSourceBuildsWithTheHostCompilerToo) {
    const QString cc = QStandardPaths::findExecutable(QStringLiteral("cc"));
    if (cc.isEmpty()) {
        GTEST_SKIP() << "no host C compiler";
    }
    // Characters that could end a comment, continue a line or start a literal, were they
    // written as they are.
    const RunResult run = RunTool({"--library", LibraryFolder(), "--format", "c", "--output",
                                   Path(QStringLiteral("glyphs.c")), kText + "*/\\\"'?/*"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const RunResult built = RunProgram(cc, {"-std=c99", "-Wall", "-Wextra", "-pedantic", "-Werror",
                                            "-c", "glyphs.c", "-o", "glyphs.o"});
    EXPECT_EQ(built.exitCode, 0) << built.err.toStdString();
}

TEST_F(ToolchainTest, AsmSourceAssembledByMcu8051ideHoldsTheGlyphs) {
    const QString ide = QStandardPaths::findExecutable(QStringLiteral("mcu8051ide"));
    if (ide.isEmpty()) {
        GTEST_SKIP() << "mcu8051ide is not installed (scripts/deps installs it)";
    }
    const auto glyphs = Glyphs(QStringLiteral("4"));
    const QString build = Path(QStringLiteral("asm"));
    ASSERT_TRUE(QDir().mkpath(build));
    RunResult run = RunTool({"--library", LibraryFolder(), "--format", "asm", "--mode", "竖排",
                             "--output", build + "/glyphs.asm", kText});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    run = RunProgram(ide,
                     {"--nocolor", "--quiet", "--no-plugins", "--comp-quiet", "--no-sim",
                      "--no-bin", "--no-lst", "--compile", "glyphs.asm"},
                     {}, build);
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_FALSE(run.out.toLower().contains("error")) << run.out.toStdString();
    EXPECT_FALSE(run.out.contains("END")) << run.out.toStdString();  // "Missing `END'"

    // Without ORG the glyphs lie one after another from address 0, nothing else between.
    const std::map<int, std::uint8_t> image = ReadIntelHex(Read(build + "/glyphs.hex"));
    EXPECT_EQ(image.size(), 32 * glyphs.size());
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Slice(image, static_cast<int>(32 * i)), glyphs[i]);
    }
}

// Latin, GB2312 from the library and drawn, duplicates, and 丂, a GBK character outside GB2312.
const QString kKeyedText = QString::fromUtf8("中A啊7g,。丂中AA啊");

// A glyph with its key.
struct KeyedGlyph {
    QString character;
    std::uint32_t key = 0;
    std::vector<std::uint8_t> bytes;
};

class KeyedToolchainTest : public ToolchainTest {
  protected:
    // The characters of kKeyedText in text order, each with its key and its glyph as
    // --format table gives it in the layout of `layoutArgs`.
    std::vector<KeyedGlyph> TextGlyphs(const QString& index, const QStringList& layoutArgs = {}) {
        const RunResult run = RunTool(QStringList{"--library", LibraryFolder(), "--syntax", "c51"} +
                                      layoutArgs + QStringList{kKeyedText});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        const std::vector<QByteArray> blocks = TableBlocks(run.out);
        std::vector<KeyedGlyph> glyphs;
        const QList<uint> codes = kKeyedText.toUcs4();
        EXPECT_EQ(blocks.size(), static_cast<std::size_t>(codes.size()));
        for (std::size_t i = 0; i < blocks.size() && i < static_cast<std::size_t>(codes.size());
             ++i) {
            KeyedGlyph g;
            const char32_t code = codes[static_cast<qsizetype>(i)];
            g.character = QString::fromUcs4(&code, 1);
            if (index == QStringLiteral("unicode")) {
                g.key = code;
            } else {
                const QByteArray b = platform::ToCp936(g.character);
                g.key = b.size() == 1 ? static_cast<std::uint8_t>(b[0])
                                      : (std::uint32_t{static_cast<std::uint8_t>(b[0])} << 8) |
                                            static_cast<std::uint8_t>(b[1]);
            }
            g.bytes = TableBytes(blocks[i]);
            glyphs.push_back(std::move(g));
        }
        // The library's own records reach the table as they are.
        const std::pair<const char*, const DotMatrix*> library[] = {
            {"中", &kZhongGlyph}, {"啊", &kAhGlyph}, {"。", &kFullStopGlyph}};
        if (layoutArgs.isEmpty()) {
            for (const auto& [ch, dots] : library) {
                const auto record = ScanBytes(*dots, ScanMode::kModeABCD);
                for (const KeyedGlyph& g : glyphs) {
                    if (g.character == QString::fromUtf8(ch)) {
                        EXPECT_EQ(g.bytes, std::vector<std::uint8_t>(record.begin(), record.end()))
                            << ch;
                    }
                }
            }
        }
        return glyphs;
    }

    // Each distinct character once, by ascending key.
    static std::vector<KeyedGlyph> Records(std::vector<KeyedGlyph> glyphs) {
        std::stable_sort(glyphs.begin(), glyphs.end(),
                         [](const KeyedGlyph& a, const KeyedGlyph& b) { return a.key < b.key; });
        glyphs.erase(
            std::unique(glyphs.begin(), glyphs.end(),
                        [](const KeyedGlyph& a, const KeyedGlyph& b) { return a.key == b.key; }),
            glyphs.end());
        return glyphs;
    }

    // The bytes of an assembler table with an index: the count, high byte first, then each
    // record's key (keyWidth bytes, high first) and its 32 bytes.
    static std::vector<std::uint8_t> AsmImage(const std::vector<KeyedGlyph>& records,
                                              std::size_t keyWidth) {
        std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(records.size() >> 8),
                                        static_cast<std::uint8_t>(records.size())};
        for (const KeyedGlyph& r : records) {
            for (std::size_t i = keyWidth; i-- > 0;) {
                bytes.push_back(static_cast<std::uint8_t>(r.key >> (8 * i)));
            }
            bytes.insert(bytes.end(), r.bytes.begin(), r.bytes.end());
        }
        return bytes;
    }

    static std::vector<std::uint8_t> ImageFrom(const std::map<int, std::uint8_t>& image, int at,
                                               std::size_t count) {
        std::vector<std::uint8_t> bytes;
        for (int i = at; i < at + static_cast<int>(count); ++i) {
            const auto it = image.find(i);
            bytes.push_back(it == image.end() ? 0xEE : it->second);
        }
        return bytes;
    }

    // The lookup of the README, as it is shown there.
    static QByteArray ReadmeLookup() {
        const QString readme = QString::fromUtf8(Read(QStringLiteral(KESTROVA_README)));
        const QRegularExpression block(
            QStringLiteral("```c\n(int kestrova_find\\(unsigned long key\\).*?)```"),
            QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch m = block.match(readme);
        EXPECT_TRUE(m.hasMatch()) << "README.md shows no lookup";
        EXPECT_LE(m.captured(1).count(QLatin1Char('\n')), 10);
        return m.captured(1).toUtf8();
    }

    // The README's drawing of a character of a mixed table.
    static QByteArray ReadmeDraw() {
        const QString readme = QString::fromUtf8(Read(QStringLiteral(KESTROVA_README)));
        const QRegularExpression block(
            QStringLiteral("```c\n(unsigned char kestrova_draw\\(.*?)```"),
            QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch m = block.match(readme);
        EXPECT_TRUE(m.hasMatch()) << "README.md shows no kestrova_draw";
        return m.captured(1).toUtf8();
    }

    void WriteFile(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }
};

// The C table with each index, built for the 8051 by SDCC with the README's lookup: each
// record lies in code memory as the compiler lays out the record type (key low byte first).
TEST_F(KeyedToolchainTest, IndexedCSourceBuiltBySdccHoldsEachRecord) {
    const QString sdcc = QStandardPaths::findExecutable(QStringLiteral("sdcc"));
    if (sdcc.isEmpty()) {
        GTEST_SKIP() << "sdcc is not installed (scripts/deps installs it)";
    }
    for (const auto& [index, keyWidth] : {std::pair{"gb2312", 2}, std::pair{"unicode", 4}}) {
        SCOPED_TRACE(index);
        const std::vector<KeyedGlyph> records = Records(TextGlyphs(QString::fromLatin1(index)));
        const QString build = Path(QStringLiteral("sdcc-") + index);
        ASSERT_TRUE(QDir().mkpath(build));
        RunResult run = RunTool({"--library", LibraryFolder(), "--format", "c", "--index", index,
                                 "--art", "--output", build + "/glyphs.c", kKeyedText});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        WriteFile(build + "/main.c", "#include \"glyphs.c\"\n" + ReadmeLookup() +
                                         "volatile int found;\n"
                                         "void main(void) { found = kestrova_find(0x41); }\n");
        run = RunProgram(sdcc, {"-mmcs51", "main.c"}, {}, build);
        ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();

        const QString map = QString::fromLatin1(Read(build + "/main.map"));
        const std::map<int, std::uint8_t> image = ReadIntelHex(Read(build + "/main.ihx"));
        auto address = [&map](const char* symbol) {
            const QRegularExpression line(
                QStringLiteral("C:\\s+([0-9A-Fa-f]+)\\s+%1\\b").arg(QLatin1String(symbol)));
            const QRegularExpressionMatch m = line.match(map);
            EXPECT_TRUE(m.hasMatch()) << symbol << "\n" << map.toStdString();
            return m.captured(1).toInt(nullptr, 16);
        };
        const int count = address("_kestrova_glyph_count");
        EXPECT_EQ(ImageFrom(image, count, 2),
                  (std::vector<std::uint8_t>{static_cast<std::uint8_t>(records.size()), 0}));
        const int table = address("_kestrova_glyphs");
        const auto width = static_cast<std::size_t>(keyWidth);
        for (std::size_t i = 0; i < records.size(); ++i) {
            SCOPED_TRACE(records[i].character.toStdString());
            std::vector<std::uint8_t> expected;
            for (std::size_t b = 0; b < width; ++b) {
                expected.push_back(static_cast<std::uint8_t>(records[i].key >> (8 * b)));
            }
            expected.insert(expected.end(), records[i].bytes.begin(), records[i].bytes.end());
            EXPECT_EQ(ImageFrom(image, table + static_cast<int>(i * (width + 32)), width + 32),
                      expected);
        }
    }
}

// A program for the PC, built with the C table and the README's lookup, finds every character
// of the text by its key, duplicates included, and nothing for a key the text lacks.
TEST_F(KeyedToolchainTest, ReadmeLookupFindsEveryCharacterOnTheHost) {
    const QString cc = QStandardPaths::findExecutable(QStringLiteral("cc"));
    if (cc.isEmpty()) {
        GTEST_SKIP() << "no host C compiler";
    }
    for (const char* index : {"gb2312", "unicode"}) {
        SCOPED_TRACE(index);
        const std::vector<KeyedGlyph> text = TextGlyphs(QString::fromLatin1(index));
        const QString build = Path(QStringLiteral("host-") + index);
        ASSERT_TRUE(QDir().mkpath(build));
        RunResult run = RunTool({"--library", LibraryFolder(), "--format", "c", "--index", index,
                                 "--output", build + "/glyphs.c", kKeyedText});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        WriteFile(build + "/find.c",
                  "#include <stdio.h>\n#include <stdlib.h>\n#include \"glyphs.c\"\n" +
                      ReadmeLookup() +
                      "int main(int argc, char **argv) {\n"
                      "    int i, b;\n"
                      "    for (i = 1; i < argc; ++i) {\n"
                      "        int found = kestrova_find(strtoul(argv[i], 0, 16));\n"
                      "        if (found < 0) { printf(\"none\\n\"); continue; }\n"
                      "        for (b = 0; b < 32; ++b)\n"
                      "            printf(\"%02X\", kestrova_glyphs[found].bits[b]);\n"
                      "        printf(\"\\n\");\n"
                      "    }\n"
                      "    return 0;\n"
                      "}\n");
        run = RunProgram(
            cc, {"-std=c99", "-Wall", "-Wextra", "-pedantic", "-Werror", "find.c", "-o", "find"},
            {}, build);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        QStringList keys;
        QString expected;
        for (const KeyedGlyph& g : text) {
            keys << QString::number(g.key, 16);
            for (const std::uint8_t b : g.bytes) {
                expected += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
            }
            expected += QLatin1Char('\n');
        }
        keys << QStringLiteral("1234");  // no character of the text
        expected += QStringLiteral("none\n");
        run = RunProgram(build + "/find", keys, {}, build);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(QString::fromLatin1(run.out), expected);
    }
}

// The sdas output assembled and linked by SDCC's own tools: from address 0 the Intel HEX holds
// exactly the count, the keys and the glyphs, or without an index the glyphs in text order;
// with pictures and in the page-mode layout.
TEST_F(KeyedToolchainTest, SdasSourceAssembledAndLinkedBySdccTools) {
    const QString as = QStandardPaths::findExecutable(QStringLiteral("sdas8051"));
    const QString ld = QStandardPaths::findExecutable(QStringLiteral("sdld"));
    if (as.isEmpty() || ld.isEmpty()) {
        GTEST_SKIP() << "sdas8051 and sdld are not installed (the sdcc package has them)";
    }
    const QStringList layout{"--preset", "ssd1306"};
    for (const char* index : {"none", "gb2312", "unicode"}) {
        SCOPED_TRACE(index);
        const std::vector<KeyedGlyph> text = TextGlyphs(QString::fromLatin1(index), layout);
        std::vector<std::uint8_t> expected;
        if (QByteArray(index) == "none") {
            for (const KeyedGlyph& g : text) {
                expected.insert(expected.end(), g.bytes.begin(), g.bytes.end());
            }
        } else {
            expected = AsmImage(Records(text), QByteArray(index) == "gb2312" ? 2 : 4);
        }
        const QString build = Path(QStringLiteral("sdas-") + index);
        ASSERT_TRUE(QDir().mkpath(build));
        RunResult run =
            RunTool(QStringList{"--library", LibraryFolder(), "--format", "sdas", "--index", index,
                                "--art", "--output", build + "/glyphs.s"} +
                    layout + QStringList{kKeyedText});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        run = RunProgram(as, {"-plosgff", "glyphs.rel", "glyphs.s"}, {}, build);
        ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
        run = RunProgram(ld, {"-i", "glyphs.ihx", "glyphs.rel"}, {}, build);
        ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
        const std::map<int, std::uint8_t> image = ReadIntelHex(Read(build + "/glyphs.ihx"));
        EXPECT_EQ(image.size(), expected.size());
        EXPECT_EQ(ImageFrom(image, 0, expected.size()), expected);
    }
}

TEST_F(KeyedToolchainTest, IndexedAsmSourceAssembledByMcu8051ide) {
    const QString ide = QStandardPaths::findExecutable(QStringLiteral("mcu8051ide"));
    if (ide.isEmpty()) {
        GTEST_SKIP() << "mcu8051ide is not installed (scripts/deps installs it)";
    }
    for (const auto& [index, keyWidth] : {std::pair{"gb2312", 2}, std::pair{"unicode", 4}}) {
        SCOPED_TRACE(index);
        const std::vector<std::uint8_t> expected = AsmImage(
            Records(TextGlyphs(QString::fromLatin1(index))), static_cast<std::size_t>(keyWidth));
        const QString build = Path(QStringLiteral("asm-") + index);
        ASSERT_TRUE(QDir().mkpath(build));
        RunResult run = RunTool({"--library", LibraryFolder(), "--format", "asm", "--index", index,
                                 "--art", "--output", build + "/glyphs.asm", kKeyedText});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        run = RunProgram(ide,
                         {"--nocolor", "--quiet", "--no-plugins", "--comp-quiet", "--no-sim",
                          "--no-bin", "--no-lst", "--compile", "glyphs.asm"},
                         {}, build);
        ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
        EXPECT_FALSE(run.out.toLower().contains("error")) << run.out.toStdString();
        EXPECT_FALSE(run.out.contains("END")) << run.out.toStdString();  // "Missing `END'"
        const std::map<int, std::uint8_t> image = ReadIntelHex(Read(build + "/glyphs.hex"));
        EXPECT_EQ(image.size(), expected.size());
        EXPECT_EQ(ImageFrom(image, 0, expected.size()), expected);
    }
}

}  // namespace
}  // namespace kestrova

namespace kestrova {
namespace {

// Tables of every size, full-width, half-width and mixed, written by WriteTables and taken by
// each toolchain: the image the compiler or assembler makes holds each record where the
// format's layout puts it.
struct SizeCase {
    std::string name;
    int size = 16;
    QString text;
    bool halfWidth = false;
    TableLayout layout;
};

std::vector<SizeCase> SizeCases() {
    const TableLayout layouts[] = {
        {},
        {ScanMode::kModeColumnsSplit, BitOrder::kLsbFirst, Polarity::kLitIsOne},
        {ScanMode::kModeCADB, BitOrder::kMsbFirst, Polarity::kLitIsZero},
        {ScanMode::kModeColumns},
    };
    std::vector<SizeCase> cases;
    std::size_t l = 0;
    for (const int size : kGlyphSizes) {
        const std::string n = std::to_string(size);
        cases.push_back({n + " x " + n, size, QString::fromUtf8("温度25°C温"), false,
                         layouts[l++ % std::size(layouts)]});
        cases.push_back({std::to_string(size / 2) + " x " + n, size, QStringLiteral("25C%5"), true,
                         layouts[l++ % std::size(layouts)]});
        cases.push_back({n + " x " + n + " with " + std::to_string(size / 2) + " x " + n, size,
                         QString::fromUtf8("温度25°C温5"), true,
                         layouts[l++ % std::size(layouts)]});
    }
    return cases;
}

class SizesToolchainTest : public KeyedToolchainTest {
  protected:
    // The glyphs of a case and the records of an index (the text's characters without one).
    struct Table {
        GlyphSequence glyphs;
        std::vector<TableRecord> records;
        bool mixed = false;
    };
    static Table Glyphs(const SizeCase& c, IndexKind index) {
        Table t;
        t.glyphs =
            test::MadeUpGlyphs(c.text, c.size, c.halfWidth, static_cast<std::uint32_t>(c.size));
        std::string error;
        EXPECT_TRUE(MakeRecords(t.glyphs, index, t.records, error)) << error;
        TableGeometry geometry;
        EXPECT_TRUE(GlyphsTableGeometry(t.glyphs, geometry, error)) << error;
        t.mixed = geometry.Mixed();
        return t;
    }

    void WriteTable(const Table& t, const WriterOptions& options, const QString& path) {
        std::string error;
        const std::optional<OutputPlan> plan = PlanOutput(path.toStdString(), error);
        ASSERT_TRUE(plan) << error;
        const Failure f = WriteTables(t.glyphs, options, *plan, nullptr);
        ASSERT_FALSE(f.Failed()) << f.message;
    }

    static GlyphTable BytesOf(const Table& t, const TableRecord& r, const TableLayout& layout) {
        return EncodeLayout(t.glyphs.distinct[r.glyph].dots, layout);
    }

    static void Append(std::vector<std::uint8_t>& to, std::uint64_t value, int bytes,
                       bool highFirst) {
        for (int i = 0; i < bytes; ++i) {
            const int shift = 8 * (highFirst ? bytes - 1 - i : i);
            to.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    }

    // What an assembler table puts in code memory, as the README describes it: without an
    // index each glyph's bytes (after its width byte in a mixed table); with one the count,
    // each record's key (and in a mixed table its width and offset from the bytes' label), all
    // high byte first, and the bytes (after the records in a mixed table).
    static std::vector<std::uint8_t> AsmImage(const Table& t, IndexKind index,
                                              const TableLayout& layout) {
        std::vector<std::uint8_t> image;
        const int keyWidth = index == IndexKind::Gb2312 ? 2 : 4;
        if (index != IndexKind::None) {
            Append(image, t.records.size(), 2, true);
        }
        std::vector<std::uint8_t> bits;
        for (const TableRecord& r : t.records) {
            const GlyphTable bytes = BytesOf(t, r, layout);
            const int width = t.glyphs.distinct[r.glyph].dots.Width();
            if (index == IndexKind::None) {
                if (t.mixed) {
                    image.push_back(static_cast<std::uint8_t>(width));
                }
                image.insert(image.end(), bytes.begin(), bytes.end());
                continue;
            }
            Append(image, test::KeyOf(t.glyphs.distinct[r.glyph], index), keyWidth, true);
            if (t.mixed) {
                image.push_back(static_cast<std::uint8_t>(width));
                Append(image, bits.size(), 2, true);
                bits.insert(bits.end(), bytes.begin(), bytes.end());
            } else {
                image.insert(image.end(), bytes.begin(), bytes.end());
            }
        }
        image.insert(image.end(), bits.begin(), bits.end());
        return image;
    }

    static int Symbol(const QString& map, const QString& name) {
        const QRegularExpression line(QStringLiteral("C:\\s+([0-9A-Fa-f]+)\\s+%1\\b").arg(name));
        const QRegularExpressionMatch m = line.match(map);
        EXPECT_TRUE(m.hasMatch()) << name.toStdString() << "\n" << map.toStdString();
        return m.captured(1).toInt(nullptr, 16);
    }
};

// SDCC builds the C file without an index (each glyph an array of its size, a mixed table's
// GLYPH_<n>_WIDTH taken into a table of the program) and with one (records as SDCC lays out
// the record type, key low byte first; in a mixed table width and offset, the bytes in
// kestrova_bits).
TEST_F(SizesToolchainTest, SdccBuildsTheCTableOfEverySize) {
    const QString sdcc = QStandardPaths::findExecutable(QStringLiteral("sdcc"));
    if (sdcc.isEmpty()) {
        GTEST_SKIP() << "sdcc is not installed (scripts/deps installs it)";
    }
    for (const SizeCase& c : SizeCases()) {
        for (const IndexKind index : {IndexKind::None, IndexKind::Gb2312, IndexKind::Unicode}) {
            SCOPED_TRACE(c.name + ", index " + IndexShortName(index));
            const Table t = Glyphs(c, index);
            const QString build = Path(QStringLiteral("sdcc-%1-%2")
                                           .arg(QString::fromStdString(c.name))
                                           .arg(QLatin1String(IndexShortName(index)))
                                           .replace(QLatin1Char(' '), QLatin1Char('_')));
            ASSERT_TRUE(QDir().mkpath(build));
            WriterOptions options;
            options.format = OutputFormat::C;
            options.index = index;
            options.art = true;
            options.layout = c.layout;
            WriteTable(t, options, build + "/glyphs.c");
            QByteArray program = "#include \"glyphs.c\"\n";
            if (index == IndexKind::None && t.mixed) {
                program += "__code unsigned char widths[] = {";
                for (std::size_t i = 0; i < t.records.size(); ++i) {
                    program += (i > 0 ? ", GLYPH_" : "GLYPH_") + QByteArray::number(i) + "_WIDTH";
                }
                program += "};\n";
            }
            if (index != IndexKind::None && t.mixed) {
                // The README's way of drawing a character of a mixed table, built for the 8051.
                program +=
                    "volatile unsigned int lit;\n"
                    "void set_dot(unsigned int x, unsigned int y) { lit += x + y; }\n" +
                    ReadmeLookup() + ReadmeDraw() +
                    "void main(void) { lit = kestrova_draw(0x32, 0); }\n";
            } else {
                program += "void main(void) {}\n";
            }
            WriteFile(build + "/main.c", program);
            const RunResult run = RunProgram(sdcc, {"-mmcs51", "main.c"}, {}, build);
            ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
            const QString map = QString::fromLatin1(Read(build + "/main.map"));
            const std::map<int, std::uint8_t> image = ReadIntelHex(Read(build + "/main.ihx"));

            if (index == IndexKind::None) {
                std::vector<std::uint8_t> widths;
                for (std::size_t i = 0; i < t.records.size(); ++i) {
                    const GlyphTable bytes = BytesOf(t, t.records[i], c.layout);
                    EXPECT_EQ(ImageFrom(image, Symbol(map, QStringLiteral("_glyph_%1").arg(i)),
                                        bytes.size()),
                              bytes)
                        << i;
                    widths.push_back(static_cast<std::uint8_t>(
                        t.glyphs.distinct[t.records[i].glyph].dots.Width()));
                }
                if (t.mixed) {
                    EXPECT_EQ(
                        ImageFrom(image, Symbol(map, QStringLiteral("_widths")), widths.size()),
                        widths);
                }
                continue;
            }
            const int keyWidth = index == IndexKind::Gb2312 ? 2 : 4;
            std::vector<std::uint8_t> records;
            std::vector<std::uint8_t> bits;
            for (const TableRecord& r : t.records) {
                const GlyphTable bytes = BytesOf(t, r, c.layout);
                Append(records, test::KeyOf(t.glyphs.distinct[r.glyph], index), keyWidth, false);
                if (t.mixed) {
                    records.push_back(
                        static_cast<std::uint8_t>(t.glyphs.distinct[r.glyph].dots.Width()));
                    Append(records, bits.size(), 2, false);
                    bits.insert(bits.end(), bytes.begin(), bytes.end());
                } else {
                    records.insert(records.end(), bytes.begin(), bytes.end());
                }
            }
            EXPECT_EQ(
                ImageFrom(image, Symbol(map, QStringLiteral("_kestrova_glyphs")), records.size()),
                records);
            if (t.mixed) {
                EXPECT_EQ(
                    ImageFrom(image, Symbol(map, QStringLiteral("_kestrova_bits")), bits.size()),
                    bits);
            }
            EXPECT_EQ(ImageFrom(image, Symbol(map, QStringLiteral("_kestrova_glyph_count")), 2),
                      (std::vector<std::uint8_t>{static_cast<std::uint8_t>(t.records.size()), 0}));
        }
    }
}

// sdas8051 and sdld assemble and link the sdas file, MCU 8051 IDE assembles the asm file (with
// no warning of a missing END): from address 0 the image is the table as documented, as many
// bytes as MeasureGlyphTable says.
TEST_F(SizesToolchainTest, AssemblersTakeTheTablesOfEverySize) {
    const QString as = QStandardPaths::findExecutable(QStringLiteral("sdas8051"));
    const QString ld = QStandardPaths::findExecutable(QStringLiteral("sdld"));
    const QString ide = QStandardPaths::findExecutable(QStringLiteral("mcu8051ide"));
    if (as.isEmpty() || ld.isEmpty() || ide.isEmpty()) {
        GTEST_SKIP()
            << "sdas8051, sdld or mcu8051ide is not installed (scripts/deps installs them)";
    }
    for (const SizeCase& c : SizeCases()) {
        for (const OutputFormat format : {OutputFormat::Sdas, OutputFormat::Asm}) {
            for (const IndexKind index : {IndexKind::None, IndexKind::Gb2312, IndexKind::Unicode}) {
                SCOPED_TRACE(c.name + ", format " + FormatShortName(format) + ", index " +
                             IndexShortName(index));
                const Table t = Glyphs(c, index);
                const QString build = Path(QStringLiteral("%1-%2-%3")
                                               .arg(QLatin1String(FormatShortName(format)))
                                               .arg(QString::fromStdString(c.name))
                                               .arg(QLatin1String(IndexShortName(index)))
                                               .replace(QLatin1Char(' '), QLatin1Char('_')));
                ASSERT_TRUE(QDir().mkpath(build));
                WriterOptions options;
                options.format = format;
                options.index = index;
                options.art = true;
                options.layout = c.layout;
                QString hex;
                if (format == OutputFormat::Sdas) {
                    WriteTable(t, options, build + "/glyphs.s");
                    RunResult run =
                        RunProgram(as, {"-plosgff", "glyphs.rel", "glyphs.s"}, {}, build);
                    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
                    run = RunProgram(ld, {"-i", "glyphs.ihx", "glyphs.rel"}, {}, build);
                    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
                    hex = build + "/glyphs.ihx";
                } else {
                    WriteTable(t, options, build + "/glyphs.asm");
                    const RunResult run =
                        RunProgram(ide,
                                   {"--nocolor", "--quiet", "--no-plugins", "--comp-quiet",
                                    "--no-sim", "--no-bin", "--no-lst", "--compile", "glyphs.asm"},
                                   {}, build);
                    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
                    EXPECT_FALSE(run.out.toLower().contains("error")) << run.out.toStdString();
                    EXPECT_FALSE(run.out.toLower().contains("warning")) << run.out.toStdString();
                    hex = build + "/glyphs.hex";
                }
                const std::map<int, std::uint8_t> image = ReadIntelHex(Read(hex));
                const std::vector<std::uint8_t> expected = AsmImage(t, index, c.layout);
                EXPECT_EQ(image.size(), expected.size());
                EXPECT_EQ(ImageFrom(image, 0, expected.size()), expected);
                EXPECT_EQ(MeasureGlyphTable(t.glyphs, options).bytes, expected.size());
            }
        }
    }
}

}  // namespace
}  // namespace kestrova
