// kestrova-table --identify and --decode on tables of other sizes than 16 x 16: the size is
// the one whose tables read the text and come closest to its library's glyphs, and each line of
// the report names it.

#include <QDir>
#include <QFile>
#include <string>
#include <vector>

#include "firmware/read_back.h"
#include "glyph/library_format.h"
#include "table/table_layout.h"
#include "table/table_parser.h"
#include "tool_fixture.h"

namespace kestrova {
namespace {

// The built libraries' folder, which holds HZK12, HZK16, HZK24, ASC12, ASC16 and ASC24.
QString BuiltLibraries() {
    return QString::fromUtf8(KESTROVA_BUILT_LIBRARY_DIR);
}

// The glyph of a code in one of the built libraries.
DotMatrix BuiltGlyph(const char* file, int code) {
    const std::string path = QDir(BuiltLibraries()).filePath(QString::fromUtf8(file)).toStdString();
    const LibraryFile library = OpenLibraryFile(path);
    EXPECT_TRUE(library.Opened()) << path;
    const FormGlyph glyph = LoadFormGlyph(library, code);
    EXPECT_EQ(glyph.status, FormGlyphStatus::kLoaded) << path;
    return glyph.dots;
}

// One DB line of values, in decimal.
QByteArray AsmLine(const std::vector<std::uint8_t>& bytes) {
    std::string line = "DB ";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) {
            line += ',';
        }
        line += std::to_string(bytes[i]);
    }
    return QByteArray::fromStdString(line + "\n");
}

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// The lines of a report.
QStringList Lines(const QByteArray& out) {
    return QString::fromUtf8(out).split('\n');
}

// The last `height` lines of a one-table report: its best picture.
QString Picture(const QByteArray& out, int height) {
    QStringList lines = Lines(out);
    while (!lines.isEmpty() && lines.back().isEmpty()) {
        lines.pop_back();
    }
    return lines.mid(lines.size() - height).join('\n') + '\n';
}

const TableLayout kRows{ScanMode::kModeABCD, BitOrder::kMsbFirst, Polarity::kLitIsOne};
const TableLayout kPages{ScanMode::kModeColumnsSplit, BitOrder::kLsbFirst, Polarity::kLitIsOne};

struct SizeCase {
    const char* name;
    const char* library;  // the built library the glyph comes from
    int code;
    const char* character;
    const char* found;  // how the report names it
    GlyphGeometry geometry;
    TableLayout layout;
};

const SizeCase kCases[] = {
    {"zhong 12 x 12 rows", "HZK12.dat", 0xD6D0, "中", "\"中\" GB2312 D6D0", {12, 12}, kRows},
    {"zhong 12 x 12 pages", "HZK12.dat", 0xD6D0, "中", "\"中\" GB2312 D6D0", {12, 12}, kPages},
    {"zhong 24 x 24 rows", "HZK24.dat", 0xD6D0, "中", "\"中\" GB2312 D6D0", {24, 24}, kRows},
    {"zhong 24 x 24 pages", "HZK24.dat", 0xD6D0, "中", "\"中\" GB2312 D6D0", {24, 24}, kPages},
    {"A 8 x 16 rows", "ASC16.dat", 0x41, "A", "\"A\" GB2312 41", {8, 16}, kRows},
    {"A 8 x 16 pages", "ASC16.dat", 0x41, "A", "\"A\" GB2312 41", {8, 16}, kPages},
    {"g 12 x 24 rows", "ASC24.dat", 0x67, "g", "\"g\" GB2312 67", {12, 24}, kRows},
    {"g 12 x 24 pages", "ASC24.dat", 0x67, "g", "\"g\" GB2312 67", {12, 24}, kPages},
};

class IdentifySizesTest : public ToolTest {
  protected:
    void SetUp() override {
        ToolTest::SetUp();
        ASSERT_STRNE(KESTROVA_BUILT_LIBRARY_DIR, "") << "this build makes no glyph libraries";
    }
    RunResult Identify(QStringList args, const QByteArray& input) const {
        return RunTool(QStringList{"--identify", "--library", BuiltLibraries()} + args, input);
    }
};

// Each table is read at its size and in its layout, with and without --char, its character
// first at 0 dots and the size named on the line; the picture is the glyph at that size.
TEST_F(IdentifySizesTest, TablesOfEachSizeAreReadAtTheirSizeAndLayout) {
    for (const SizeCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const DotMatrix dots = BuiltGlyph(c.library, c.code);
        ASSERT_EQ(dots.Geometry(), c.geometry);
        const QByteArray table = AsmLine(EncodeLayout(dots, c.layout));
        for (const QStringList& args : {QStringList{}, QStringList{"--char", c.character}}) {
            SCOPED_TRACE(args.join(' ').toStdString());
            const RunResult r = Identify(args, table);
            ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
            const QStringList lines = Lines(r.out);
            ASSERT_GE(lines.size(), 2);
            EXPECT_EQ(lines[0], QStringLiteral("table 1, line 1:"));
            const QString best = lines[1];
            EXPECT_TRUE(best.startsWith(QStringLiteral("*  1.   0 dots  ") + Text(c.found) + "  " +
                                        Text(GeometryText(c.geometry)) + "  "))
                << best.toStdString();
            EXPECT_TRUE(best.contains(Text(LayoutText(c.layout, c.geometry))))
                << best.toStdString();
            EXPECT_EQ(Picture(r.out, c.geometry.height), Text(PictureText(dots)));
        }
    }
}

// A 16 x 16 table reads as it always did: the libraries of the other sizes beside HZK16.dat
// change nothing in its report, which names no size.
TEST_F(IdentifySizesTest, SixteenBySixteenTablesAreReadAsBefore) {
    QDir().mkpath(Path(QStringLiteral("only16")));
    ASSERT_TRUE(QFile::copy(QDir(BuiltLibraries()).filePath(QStringLiteral("HZK16.dat")),
                            Path(QStringLiteral("only16/HZK16.dat"))));
    const DotMatrix dots = BuiltGlyph("HZK16.dat", 0xD6D0);
    const QByteArray text =
        AsmLine(EncodeLayout(dots, kPages)) + AsmLine(EncodeLayout(dots, kRows));
    for (const QStringList& args : {QStringList{}, QStringList{"--char", "中"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const RunResult all = Identify(args, text);
        const RunResult only16 = RunTool(
            QStringList{"--identify", "--library", Path(QStringLiteral("only16"))} + args, text);
        ASSERT_EQ(all.exitCode, 0) << all.err.toStdString();
        EXPECT_EQ(all.out, only16.out);
        EXPECT_FALSE(all.out.contains(" x "));
        EXPECT_TRUE(Lines(all.out)[1].startsWith(
            QStringLiteral("*  1.   0 dots  \"中\" GB2312 D6D0  ") + Text(LayoutText(kPages))));
    }
}

// 36 values are a 16 x 16 record with a Unicode key (4 + 32) in Kestrova's indexed assembler
// and a 12 x 24 table by columns. The indexed output reads as 16 x 16, as it always did; the 36
// values alone are no 16 x 16 table and read as 12 x 24 columns.
TEST_F(IdentifySizesTest, ThirtySixValuesAreAUnicodeRecordOrATwelveByTwentyFourColumnTable) {
    const RunResult indexed =
        RunTool({"--format", "asm", "--index", "unicode", "--library", BuiltLibraries(), "中"});
    ASSERT_EQ(indexed.exitCode, 0) << indexed.err.toStdString();
    const RunResult record = Identify({}, indexed.out);
    ASSERT_EQ(record.exitCode, 0) << record.err.toStdString();
    EXPECT_TRUE(Lines(record.out)[0].endsWith(QStringLiteral(", key U+4E2D:")))
        << Lines(record.out)[0].toStdString();
    EXPECT_TRUE(Lines(record.out)[1].startsWith(
        QStringLiteral("*  1.   0 dots  \"中\" GB2312 D6D0  mode 0")))
        << Lines(record.out)[1].toStdString();

    const DotMatrix g = BuiltGlyph("ASC24.dat", 0x67);
    const std::vector<std::uint8_t> columns = EncodeLayout(g, kPages);
    ASSERT_EQ(columns.size(), 36u);
    const RunResult table = Identify({}, AsmLine(columns));
    ASSERT_EQ(table.exitCode, 0) << table.err.toStdString();
    EXPECT_TRUE(Lines(table.out)[1].startsWith(
        QStringLiteral("*  1.   0 dots  \"g\" GB2312 67  12 x 24  mode 5")))
        << Lines(table.out)[1].toStdString();
}

// Several sizes read one text: 48 values are one 12 x 24 table by rows, two of 12 x 12, three of
// 8 x 16 or four of 6 x 12. The size whose tables come closest to its glyphs is reported, here
// two tables of 中 at 12 x 12.
TEST_F(IdentifySizesTest, TheSizeWhoseTablesComeClosestIsReported) {
    const DotMatrix zhong = BuiltGlyph("HZK12.dat", 0xD6D0);
    std::vector<std::uint8_t> two = EncodeLayout(zhong, kRows);
    two.insert(two.end(), two.begin(), two.end());
    const RunResult r = Identify({}, AsmLine(two));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = Lines(r.out);
    EXPECT_TRUE(r.out.startsWith("table 1, line 1:\n*  1.   0 dots  \"中\" GB2312 D6D0  12 x 12  "))
        << r.out.toStdString();
    EXPECT_TRUE(
        r.out.contains("\n\ntable 2, line 1:\n*  1.   0 dots  \"中\" GB2312 D6D0  12 x 12  "))
        << r.out.toStdString();

    // A text that no size reads keeps the 16 x 16 message.
    const RunResult none = Identify({}, "DB 01H,02H,03H,04H,05H\n");
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.err, "kestrova-table: standard input: line 1: 5 values; a table has 32\n");
    EXPECT_TRUE(none.out.isEmpty());
}

// A library file serves its own size, and a size without a library is not read: with HZK24.dat
// alone, a 24 x 24 table is named, and a 12 x 12 one gets the 16 x 16 reading's message.
TEST_F(IdentifySizesTest, OnlySizesWithALibraryAreRead) {
    const QString file = QDir(BuiltLibraries()).filePath(QStringLiteral("HZK24.dat"));
    const QByteArray table24 = AsmLine(EncodeLayout(BuiltGlyph("HZK24.dat", 0xD6D0), kRows));
    const RunResult named = RunTool({"--identify", "--library", file}, table24);
    ASSERT_EQ(named.exitCode, 0) << named.err.toStdString();
    EXPECT_TRUE(
        named.out.startsWith("table 1, line 1:\n*  1.   0 dots  \"中\" GB2312 D6D0  24 x 24  "))
        << named.out.toStdString();

    const QByteArray table12 = AsmLine(EncodeLayout(BuiltGlyph("HZK12.dat", 0xD6D0), kRows));
    const RunResult none = RunTool({"--identify", "--library", file}, table12);
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.err, "kestrova-table: standard input: line 1: 24 values; a table has 32\n");
    EXPECT_TRUE(none.out.isEmpty());
}

// --size (and --half-width) names the one size read: 48 values that read best as two 12 x 12
// tables are read as one 12 x 24 table when --size 24 --half-width says so; a size that does
// not read the text, or whose library is missing, is an error.
TEST_F(IdentifySizesTest, SizeNamesTheOneSizeRead) {
    const DotMatrix zhong = BuiltGlyph("HZK12.dat", 0xD6D0);
    std::vector<std::uint8_t> two = EncodeLayout(zhong, kRows);
    two.insert(two.end(), two.begin(), two.end());
    const QByteArray text = AsmLine(two);
    const RunResult half = Identify({"--size", "24", "--half-width"}, text);
    ASSERT_EQ(half.exitCode, 0) << half.err.toStdString();
    EXPECT_TRUE(Lines(half.out)[1].contains(QStringLiteral("  12 x 24  mode 0 ")))
        << half.out.toStdString();
    EXPECT_FALSE(half.out.contains("table 2,"));
    const RunResult twelve = Identify({"--size", "12"}, text);
    ASSERT_EQ(twelve.exitCode, 0) << twelve.err.toStdString();
    EXPECT_TRUE(
        twelve.out.contains("\n\ntable 2, line 1:\n*  1.   0 dots  \"中\" GB2312 D6D0  12 x 12  "))
        << twelve.out.toStdString();

    const RunResult at16 = Identify({"--size", "16"}, text);
    EXPECT_EQ(at16.exitCode, 1);
    EXPECT_EQ(at16.err, "kestrova-table: standard input: line 1: 48 values; a table has 32\n");
    const RunResult at32 = Identify({"--size", "32"}, text);
    EXPECT_EQ(at32.exitCode, 1);
    EXPECT_TRUE(at32.err.contains("32 x 32 glyphs (HZK32.dat), which was not found"))
        << at32.err.toStdString();
    EXPECT_TRUE(at32.out.isEmpty());

    const RunResult decoded = RunTool({"--decode", "--size", "24", "--half-width"}, text);
    ASSERT_EQ(decoded.exitCode, 0) << decoded.err.toStdString();
    EXPECT_EQ(decoded.out,
              QByteArray::fromStdString("table 1, line 1:\n" +
                                        PictureText(DecodeLayout(two, kRows, {12, 24}))));
}

// --decode at 24 x 24: 72 values in the scan mode of --from-mode are one 24 x 24 table, shown
// as its picture or written again in another layout at that size.
TEST_F(IdentifySizesTest, DecodeReadsTheSizeThatTheScanModeGives) {
    const DotMatrix zhong = BuiltGlyph("HZK24.dat", 0xD6D0);
    const QByteArray table = AsmLine(EncodeLayout(zhong, kPages));
    const QStringList from = {"--decode", "--from-mode", "5", "--from-bit-order", "lsb"};
    const RunResult pictures = RunTool(from, table);
    ASSERT_EQ(pictures.exitCode, 0) << pictures.err.toStdString();
    EXPECT_EQ(pictures.out, QByteArray::fromStdString("table 1, line 1:\n" + PictureText(zhong)));

    const RunResult rows = RunTool(from + QStringList{"--format", "c", "--mode", "0"}, table);
    ASSERT_EQ(rows.exitCode, 0) << rows.err.toStdString();
    const TableParseResult parsed = ParseTables(rows.out.toStdString(), 72);
    ASSERT_TRUE(parsed.Ok()) << parsed.error;
    ASSERT_EQ(parsed.tables.size(), 1u);
    EXPECT_EQ(parsed.tables[0].bytes, EncodeLayout(zhong, kRows));
}

}  // namespace
}  // namespace kestrova
