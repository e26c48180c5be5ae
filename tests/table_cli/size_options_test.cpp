// kestrova-table --size and --half-width: the glyphs of every size from the libraries of that
// size (HZK<N>.dat, ASC<N>.dat in the library folders, or library files of that form), drawn
// at the size where there is none, in every format; the usage errors of the two options and
// of --syntax with a format of its own; 16 x 16 as it was without them.

#include <QDir>
#include <QFile>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "glyph/character_rules.h"
#include "glyph/glyph_geometry.h"
#include "glyph/glyph_library.h"
#include "render/glyph_renderer.h"
#include "table/table_layout.h"
#include "table/table_parser.h"
#include "tool_fixture.h"

namespace kestrova {
namespace {

QString BuiltFolder() {
    return QString::fromUtf8(KESTROVA_BUILT_LIBRARY_DIR);
}

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// The record at `index` of a library file in the rows form of `geometry`, read straight from
// its bytes.
DotMatrix RecordOf(const QByteArray& library, std::int64_t index, const GlyphGeometry& geometry) {
    const std::int64_t size = geometry.RecordSize();
    EXPECT_LE((index + 1) * size, library.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(library.constData()) + index * size;
    return UnpackRows({bytes, static_cast<std::size_t>(size)}, geometry);
}

// The record of a GB2312 character (two code page 936 bytes) in an HZK file of N x N rows.
DotMatrix HzkGlyph(const QByteArray& library, const char* cp936, int size) {
    const auto lead = static_cast<unsigned char>(cp936[0]);
    const auto trail = static_cast<unsigned char>(cp936[1]);
    return RecordOf(library, (lead - 0xA1) * 94 + (trail - 0xA1), FullWidthGlyph(size));
}

// The record of a byte in an ASCII file of 256 records from 00, N / 2 x N.
DotMatrix AscGlyph(const QByteArray& library, char byte, int size) {
    return RecordOf(library, static_cast<unsigned char>(byte), HalfWidthGlyph(size));
}

// A character drawn as the run draws it where no library of the size holds it: in the input
// box's style, a half-width glyph never wide.
DotMatrix Drawn(const QString& character, const GlyphGeometry& geometry) {
    RenderStyle style = RenderStyleFor(CharacterInputStyle(character));
    style.wide = style.wide && geometry.width == geometry.height;
    GlyphRenderer renderer(geometry.height);
    const std::optional<DotMatrix> dots = renderer.Draw(character, style, geometry);
    EXPECT_TRUE(dots.has_value()) << character.toStdString();
    return dots.value_or(DotMatrix(geometry));
}

// The tables of one output, in the order written: the tokens of each block of --format table,
// the tables the parser reads from c, asm and sdas, the bytes of bin cut into tables.
std::vector<GlyphTable> TablesOf(const QByteArray& out, const std::string& format, int tableBytes) {
    std::vector<GlyphTable> tables;
    if (format == "table") {
        for (const QByteArray& block : TableBlocks(out)) {
            tables.push_back(TableBytes(block));
        }
    } else if (format == "bin") {
        for (qsizetype at = 0; at + tableBytes <= out.size(); at += tableBytes) {
            const QByteArray table = out.mid(at, tableBytes);
            tables.emplace_back(table.begin(), table.end());
        }
        EXPECT_EQ(out.size() % tableBytes, 0);
    } else {
        const TableParseResult parsed = ParseTables(out.toStdString(), tableBytes);
        EXPECT_TRUE(parsed.Ok()) << parsed.error;
        for (const ParsedTable& table : parsed.tables) {
            tables.push_back(table.bytes);
        }
    }
    return tables;
}

const char* const kFormats[] = {"table", "c", "asm", "sdas", "bin"};

class SizeOptionsTest : public ToolTest {
  protected:
    void SetUp() override {
        ToolTest::SetUp();
        ASSERT_STRNE(KESTROVA_BUILT_LIBRARY_DIR, "") << "this build makes no glyph libraries";
    }

    // A library folder of the test's own holding copies of some of the built libraries.
    QString FolderWith(const QString& name, const QStringList& files) const {
        EXPECT_TRUE(QDir(dir.path()).mkpath(name));
        for (const QString& file : files) {
            Write(name + QLatin1Char('/') + file,
                  FileBytes(BuiltFolder() + QLatin1Char('/') + file));
        }
        return Path(name);
    }

    // The tables a run writes, with the run's own checks.
    std::vector<GlyphTable> Tables(const QStringList& args, const std::string& format,
                                   int tableBytes) const {
        const RunResult run =
            RunTool(QStringList{"--format", QString::fromStdString(format)} + args);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.err, "");
        return TablesOf(run.out, format, tableBytes);
    }
};

struct SizeCase {
    int size;
    const char* library;  // the built file of the size, or nullptr: drawn
    TableLayout layout;
};

const SizeCase kSizes[] = {
    {12, "HZK12.dat", {ScanMode::kModeABCD, BitOrder::kMsbFirst, Polarity::kLitIsOne}},
    {14, nullptr, {ScanMode::kModeColumns, BitOrder::kLsbFirst, Polarity::kLitIsOne}},
    {16, "HZK16.dat", {ScanMode::kModeCADB, BitOrder::kMsbFirst, Polarity::kLitIsZero}},
    {24, "HZK24.dat", {ScanMode::kModeColumnsSplit, BitOrder::kLsbFirst, Polarity::kLitIsOne}},
    {32, nullptr, {ScanMode::kModeACBD, BitOrder::kMsbFirst, Polarity::kLitIsOne}},
    {40, nullptr, {ScanMode::kModeBADC, BitOrder::kMsbFirst, Polarity::kLitIsOne}},
    {48, nullptr, {ScanMode::kModeColumnsSplit, BitOrder::kMsbFirst, Polarity::kLitIsZero}},
};

QStringList LayoutArgs(const TableLayout& layout) {
    return {"--mode",      QString::number(ScanModeIndex(layout.scanMode)),
            "--bit-order", QLatin1String(BitOrderShortName(layout.bitOrder)),
            "--polarity",  QLatin1String(PolarityShortName(layout.polarity))};
}

// Every size in every format: each table is the library's record of its character at that
// size in the layout, or the character drawn at the size where the build makes no library.
TEST_F(SizeOptionsTest, EverySizeAndFormatHoldsTheLibraryRecordOrTheDrawnGlyph) {
    const struct {
        const char* character;
        const char* cp936;
    } text[] = {{"中", "\xD6\xD0"}, {"啊", "\xB0\xA1"}, {"中", "\xD6\xD0"}, {"一", "\xD2\xBB"}};
    QString joined;
    for (const auto& c : text) {
        joined += QString::fromUtf8(c.character);
    }
    for (const SizeCase& c : kSizes) {
        SCOPED_TRACE(c.size);
        const QByteArray library = c.library != nullptr
                                       ? FileBytes(BuiltFolder() + QLatin1Char('/') + c.library)
                                       : QByteArray();
        std::vector<GlyphTable> expected;
        for (const auto& t : text) {
            const DotMatrix dots = c.library != nullptr ? HzkGlyph(library, t.cp936, c.size)
                                                        : Drawn(QString::fromUtf8(t.character),
                                                                FullWidthGlyph(c.size));
            ASSERT_EQ(dots.Geometry(), FullWidthGlyph(c.size));
            ASSERT_GT(dots.LitCount(), 0) << t.character;
            expected.push_back(EncodeLayout(dots, c.layout));
        }
        const int tableBytes = TableBytes(FullWidthGlyph(c.size), c.layout.scanMode);
        for (const char* format : kFormats) {
            SCOPED_TRACE(format);
            const QStringList args =
                QStringList{"--size", QString::number(c.size), "--library", BuiltFolder()} +
                LayoutArgs(c.layout) + QStringList{joined};
            EXPECT_EQ(Tables(args, format, tableBytes), expected);
        }
    }
}

// With --half-width a single-byte character is the ASCII library's record of its height, or
// drawn at its natural width in a glyph half as wide where there is none (ASC14 and ASC40 are
// no form; the build makes no ASC32 or ASC48).
TEST_F(SizeOptionsTest, HalfWidthTakesTheAsciiGlyphs) {
    const QString text = QStringLiteral("Ag%A");
    for (const SizeCase& c : kSizes) {
        SCOPED_TRACE(c.size);
        const QString ascii = QStringLiteral("ASC%1.dat").arg(c.size);
        const bool built = QFile::exists(BuiltFolder() + QLatin1Char('/') + ascii);
        EXPECT_EQ(built, c.size == 12 || c.size == 16 || c.size == 24);
        const QByteArray library =
            built ? FileBytes(BuiltFolder() + QLatin1Char('/') + ascii) : QByteArray();
        std::vector<GlyphTable> expected;
        for (const QChar ch : text) {
            const DotMatrix dots = built ? AscGlyph(library, ch.toLatin1(), c.size)
                                         : Drawn(QString(ch), HalfWidthGlyph(c.size));
            ASSERT_EQ(dots.Geometry(), HalfWidthGlyph(c.size));
            ASSERT_GT(dots.LitCount(), 0);
            expected.push_back(EncodeLayout(dots, c.layout));
        }
        const int tableBytes = TableBytes(HalfWidthGlyph(c.size), c.layout.scanMode);
        for (const char* format : {"table", "c", "bin"}) {
            SCOPED_TRACE(format);
            const QStringList args = QStringList{"--size", QString::number(c.size), "--half-width",
                                                 "--library", BuiltFolder()} +
                                     LayoutArgs(c.layout) + QStringList{text};
            EXPECT_EQ(Tables(args, format, tableBytes), expected);
        }
    }
    // A narrow character outside code page 936 is drawn half-width, not the ASCII library's
    // "?" that the code page puts in its place.
    const QByteArray asc24 = FileBytes(BuiltFolder() + QStringLiteral("/ASC24.dat"));
    const GlyphTable drawnS = EncodeLayout(Drawn("ŝ", HalfWidthGlyph(24)), {});
    ASSERT_NE(drawnS, EncodeLayout(AscGlyph(asc24, '?', 24), {}));
    EXPECT_EQ(Tables({"--size", "24", "--half-width", "--library", BuiltFolder(), "ŝ?"}, "bin", 48),
              (std::vector<GlyphTable>{drawnS, EncodeLayout(AscGlyph(asc24, '?', 24), {})}));
    // Without --half-width the same characters are drawn full-width, bold and wide, as at 16.
    const std::vector<GlyphTable> full =
        Tables({"--size", "24", "--library", BuiltFolder(), "A"}, "bin", 72);
    EXPECT_EQ(full, std::vector<GlyphTable>{EncodeLayout(Drawn("A", FullWidthGlyph(24)), {})});
    // --no-half-width undoes it.
    EXPECT_EQ(
        Tables({"--size", "24", "--half-width", "--no-half-width", "--library", BuiltFolder(), "A"},
               "bin", 72),
        full);
}

// With --half-width a text of both kinds is one table: each full-width character the HZK
// record of the size (drawn at 32), each single-byte one the ASC record (drawn where the build
// makes none), in the text's order, each table at its own size.
TEST_F(SizeOptionsTest, HalfWidthBesideFullWidthInOneTable) {
    const QString text = QString::fromUtf8("温度25°C");
    for (const int size : {12, 16, 24, 32}) {
        SCOPED_TRACE(size);
        const QString hzkFile = BuiltFolder() + QStringLiteral("/HZK%1.dat").arg(size);
        const QString ascFile = BuiltFolder() + QStringLiteral("/ASC%1.dat").arg(size);
        const bool built = size != 32;
        const QByteArray hzk = built ? FileBytes(hzkFile) : QByteArray();
        const QByteArray asc = built ? FileBytes(ascFile) : QByteArray();
        const TableLayout layout{ScanMode::kModeColumnsSplit, BitOrder::kLsbFirst,
                                 Polarity::kLitIsOne};
        std::vector<GlyphTable> expected;
        QByteArray bin;
        for (const QChar ch : text) {
            const bool half = ch.unicode() < 0x80;
            DotMatrix dots;
            if (half) {
                dots = built ? AscGlyph(asc, ch.toLatin1(), size)
                             : Drawn(QString(ch), HalfWidthGlyph(size));
            } else {
                const char* bytes = ch == QChar(0x6E29)   ? "\xCE\xC2"
                                    : ch == QChar(0x5EA6) ? "\xB6\xC8"
                                                          : "\xA1\xE3";
                dots =
                    built ? HzkGlyph(hzk, bytes, size) : Drawn(QString(ch), FullWidthGlyph(size));
            }
            ASSERT_EQ(dots.Geometry(), half ? HalfWidthGlyph(size) : FullWidthGlyph(size));
            expected.push_back(EncodeLayout(dots, layout));
            bin.append(reinterpret_cast<const char*>(expected.back().data()),
                       static_cast<qsizetype>(expected.back().size()));
        }
        const QStringList args = QStringList{"--size", QString::number(size), "--half-width",
                                             "--library", BuiltFolder()} +
                                 LayoutArgs(layout) + QStringList{text};
        EXPECT_EQ(Tables(args, "table", 0), expected);
        const RunResult run = RunTool(QStringList{"--format", "bin"} + args);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, bin);
    }
}

// A library file named by --library serves the glyphs of its form: an HZK file of the size the
// full-width ones, an ASC file the half-width ones, given together or beside folders, searched
// in order.
TEST_F(SizeOptionsTest, LibraryFilesServeTheGlyphsOfTheirForm) {
    const QByteArray hzk24 = FileBytes(BuiltFolder() + QStringLiteral("/HZK24.dat"));
    const QByteArray asc24 = FileBytes(BuiltFolder() + QStringLiteral("/ASC24.dat"));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("fonts")));
    Write(QStringLiteral("fonts/song24.bin"), hzk24);
    Write(QStringLiteral("fonts/latin24"), asc24);
    const QString empty = FolderWith(QStringLiteral("empty"), {});
    const std::vector<GlyphTable> fromLibraries = {
        EncodeLayout(HzkGlyph(hzk24, "\xD6\xD0", 24), {}),
    };
    struct Case {
        const char* name;
        QStringList libraries;
    };
    for (const Case& c : std::vector<Case>{
             {"the files", {"--library", Path("fonts/song24.bin")}},
             {"a folder without, then the file",
              {"--library", empty, "--library", Path("fonts/song24.bin")}},
             {"the built folder", {"--library", BuiltFolder()}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Tables(QStringList{"--size", "24"} + c.libraries + QStringList{"中"}, "bin", 72),
                  fromLibraries);
    }
    // An HZK file and an ASC file together: each glyph from its own.
    EXPECT_EQ(Tables({"--size", "24", "--half-width", "--library", Path("fonts/latin24"),
                      "--library", Path("fonts/song24.bin"), "g"},
                     "bin", 48),
              (std::vector<GlyphTable>{EncodeLayout(AscGlyph(asc24, 'g', 24), {})}));
    // The original HZK24S and HZK24T forms, columns from B0A1 and of zones 1 to 15: alone,
    // HZK24S gives its 中 as the rows file has it, and draws 。 (A1A3), which it does not
    // hold; with HZK24T after it, 。 is HZK24T's.
    auto columnsOf = [&hzk24](int firstRecord, int endRecord) {
        QByteArray columns;
        for (int record = firstRecord; record < endRecord; ++record) {
            const GlyphTable bytes =
                EncodeLayout(RecordOf(hzk24, record, FullWidthGlyph(24)), {ScanMode::kModeColumns});
            columns.append(reinterpret_cast<const char*>(bytes.data()),
                           static_cast<qsizetype>(bytes.size()));
        }
        return columns;
    };
    Write(QStringLiteral("fonts/HZK24S"), columnsOf(15 * 94, 87 * 94));
    Write(QStringLiteral("fonts/HZK24T"), columnsOf(0, 15 * 94));
    const GlyphTable zhong = EncodeLayout(HzkGlyph(hzk24, "\xD6\xD0", 24), {});
    const GlyphTable fullStop = EncodeLayout(HzkGlyph(hzk24, "\xA1\xA3", 24), {});
    const GlyphTable drawnFullStop = EncodeLayout(Drawn("。", FullWidthGlyph(24)), {});
    ASSERT_NE(fullStop, drawnFullStop);
    EXPECT_EQ(Tables({"--size", "24", "--library", Path("fonts/HZK24S"), "中。"}, "bin", 72),
              (std::vector<GlyphTable>{zhong, drawnFullStop}));
    EXPECT_EQ(Tables({"--size", "24", "--library", Path("fonts/HZK24S"), "--library",
                      Path("fonts/HZK24T"), "中。"},
                     "bin", 72),
              (std::vector<GlyphTable>{zhong, fullStop}));
}

// Where the folders hold no library of the size, the GB2312 characters are drawn at it, and the
// half-width ones where they hold no ASCII library; at 16 a missing HZK16.dat is the error it
// was. The first complete library of the folders wins; a short one alone gives no glyphs.
TEST_F(SizeOptionsTest, AMissingLibraryOfTheSizeIsDrawn) {
    const QString only12 = FolderWith(QStringLiteral("only12"), {"HZK12.dat", "ASC16.dat"});
    const QByteArray hzk12 = FileBytes(BuiltFolder() + QStringLiteral("/HZK12.dat"));
    const QByteArray hzk24 = FileBytes(BuiltFolder() + QStringLiteral("/HZK24.dat"));
    EXPECT_EQ(Tables({"--size", "12", "--library", only12, "中"}, "bin", 24),
              (std::vector<GlyphTable>{EncodeLayout(HzkGlyph(hzk12, "\xD6\xD0", 12), {})}));
    const std::vector<GlyphTable> drawn24 = {EncodeLayout(Drawn("中", FullWidthGlyph(24)), {})};
    ASSERT_NE(drawn24[0], EncodeLayout(HzkGlyph(hzk24, "\xD6\xD0", 24), {}));
    EXPECT_EQ(Tables({"--size", "24", "--library", only12, "中"}, "bin", 72), drawn24);
    // A character whose record the library of the size leaves blank is that blank record, as
    // at 16, not a drawn glyph.
    QByteArray blank = hzk24;
    blank.replace(((0xD6 - 0xA1) * 94 + 0xD0 - 0xA1) * 72, 72, QByteArray(72, '\0'));
    const QString blanked = FolderWith(QStringLiteral("blank"), {});
    Write(QStringLiteral("blank/HZK24.dat"), blank);
    EXPECT_EQ(Tables({"--size", "24", "--library", blanked, "中"}, "bin", 72),
              (std::vector<GlyphTable>{GlyphTable(72, 0)}));
    EXPECT_EQ(Tables({"--size", "24", "--half-width", "--library", only12, "A"}, "bin", 48),
              (std::vector<GlyphTable>{EncodeLayout(Drawn("A", HalfWidthGlyph(24)), {})}));
    // ASC16.dat is read at 16 beside HZK16.dat's error: the folder has none.
    const RunResult missing16 = RunTool({"--library", only12, "中"});
    EXPECT_EQ(missing16.exitCode, 1);
    EXPECT_TRUE(missing16.err.contains("the glyph library was not found at " +
                                       QFile::encodeName(only12) + "/HZK16.dat"))
        << missing16.err.toStdString();
    const QByteArray asc16 = FileBytes(BuiltFolder() + QStringLiteral("/ASC16.dat"));
    EXPECT_EQ(Tables({"--half-width", "--library", only12, "A"}, "bin", 16),
              (std::vector<GlyphTable>{EncodeLayout(AscGlyph(asc16, 'A', 16), {})}));

    // A short HZK24.dat is passed over for a complete one in a later folder, and refused alone.
    const QString cut = FolderWith(QStringLiteral("cut"), {});
    Write(QStringLiteral("cut/HZK24.dat"), hzk24.left(1000));
    const QString full = FolderWith(QStringLiteral("full"), {"HZK24.dat"});
    EXPECT_EQ(Tables({"--size", "24", "--library", cut, "--library", full, "中"}, "bin", 72),
              (std::vector<GlyphTable>{EncodeLayout(HzkGlyph(hzk24, "\xD6\xD0", 24), {})}));
    const RunResult alone = RunTool({"--size", "24", "--library", cut, "中"});
    EXPECT_EQ(alone.exitCode, 1);
    EXPECT_EQ(alone.out, "");
    EXPECT_EQ(alone.err.toStdString(),
              ("kestrova-table: 中 (U+4E2D, GB2312 D6D0) has no glyph source: the glyph library " +
               Path("cut/HZK24.dat") +
               " holds 1,000 bytes, too few for the 588,816 of zones 1 to 87 of GB2312\n")
                  .toStdString());
    // The first complete library of the folders, not a later one.
    QByteArray other = hzk24;
    for (qsizetype i = 0; i < other.size(); ++i) {
        other[i] = static_cast<char>(~other[i]);
    }
    const QString inverted = FolderWith(QStringLiteral("inverted"), {});
    Write(QStringLiteral("inverted/HZK24.dat"), other);
    const std::vector<GlyphTable> first =
        Tables({"--size", "24", "--library", inverted, "--library", full, "中"}, "bin", 72);
    EXPECT_EQ(first, (std::vector<GlyphTable>{EncodeLayout(HzkGlyph(other, "\xD6\xD0", 24), {})}));
    // The library the run reads at the size is no output.
    const RunResult overwrite =
        RunTool({"--size", "24", "--library", full, "--output", full + "/HZK24.dat", "中"});
    EXPECT_EQ(overwrite.exitCode, 3);
    EXPECT_TRUE(overwrite.err.contains("is the glyph library")) << overwrite.err.toStdString();
    EXPECT_EQ(FileBytes(full + "/HZK24.dat"), hzk24);
}

TEST_F(SizeOptionsTest, UsageErrors) {
    Write(QStringLiteral("HZK16"), FileBytes(QStringLiteral(KESTROVA_BUILT_LIBRARY)));
    Write(QStringLiteral("ASC24"), FileBytes(BuiltFolder() + QStringLiteral("/ASC24.dat")));
    const QString syntax =
        "--syntax applies to --format table only; the c, asm, sdas and bin formats have their "
        "own syntax (see kestrova-table --help)";
    struct Case {
        QStringList args;
        int exitCode;
        QString message;
    };
    const QString sizes = "': give 12, 14, 16, 24, 32, 40 or 48 (see kestrova-table --help)";
    for (const Case& c : std::vector<Case>{
             {{"--size", "13", "A"}, 2, "unknown size '13" + sizes},
             {{"--size=0", "A"}, 2, "unknown size '0" + sizes},
             {{"--size", "016", "A"}, 2, "unknown size '016" + sizes},
             {{"--size", "24x24", "A"}, 2, "unknown size '24x24" + sizes},
             {{"--size", "", "A"}, 2, "unknown size '" + sizes},
             {{"--size"}, 2, "option '--size' needs a value (see kestrova-table --help)"},
             {{"--half-width=1", "A"},
              2,
              "option '--half-width' takes no value (see kestrova-table --help)"},
             {{"--syntax", "c51", "--format", "c", "A"}, 2, syntax},
             {{"--format", "asm", "--syntax", "asm", "A"}, 2, syntax},
             {{"--syntax=asm", "--format=sdas", "A"}, 2, syntax},
             {{"--format", "bin", "--syntax", "c51", "A"}, 2, syntax},
             {{"--size", "24", "--library", Path("HZK16"), "A"},
              2,
              Path("HZK16") + " holds 16 x 16 glyphs (HZK16, rows from A1A1); give --size 16"},
             {{"--size", "24", "--library", Path("ASC24"), "A"},
              2,
              Path("ASC24") + " holds 12 x 24 glyphs (ASC24, 256 records from 00); give "
                              "--half-width"},
             {{"--size", "12", "--half-width", "--library", Path("ASC24"), "A"},
              2,
              Path("ASC24") + " holds 12 x 24 glyphs (ASC24, 256 records from 00); give --size "
                              "24 --half-width"},
         }) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const RunResult run = RunTool(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.toStdString(), ("kestrova-table: " + c.message + "\n").toStdString());
    }
    // --syntax stays what it was with --format table, given or not.
    const RunResult table = RunTool({"--library", LibraryFolder(), "--format", "table", "--syntax",
                                     "c51", QString::fromUtf8("中")});
    EXPECT_EQ(table.exitCode, 0) << table.err.toStdString();
    EXPECT_TRUE(table.out.startsWith("0x")) << table.out.toStdString();
    EXPECT_EQ(
        RunTool({"--library", LibraryFolder(), "--syntax", "c51", QString::fromUtf8("中")}).out,
        table.out);
}

// --size 16 and --no-half-width are today's runs, and --half-width changes no double-byte
// character.
TEST_F(SizeOptionsTest, SixteenIsAsItWas) {
    const QString text = QString::fromUtf8("中啊。Ag");
    for (const char* format : kFormats) {
        SCOPED_TRACE(format);
        QStringList common{"--library", LibraryFolder(), "--format", format, "--art"};
        if (std::string(format) == "table" || std::string(format) == "bin") {
            common.removeLast();
        }
        if (std::string(format) == "bin") {
            common += {"--output", Path("out.bin")};
        }
        const RunResult today = RunTool(common + QStringList{text});
        ASSERT_EQ(today.exitCode, 0) << today.err.toStdString();
        const QByteArray todayFile = Read(QStringLiteral("out.bin"));
        for (const QStringList& extra :
             {QStringList{"--size", "16"}, QStringList{"--no-half-width"},
              QStringList{"--size=16", "--half-width", "--no-half-width"}}) {
            SCOPED_TRACE(extra.join(' ').toStdString());
            const RunResult run = RunTool(extra + common + QStringList{text});
            EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
            EXPECT_EQ(run.out, today.out);
            EXPECT_EQ(Read(QStringLiteral("out.bin")), todayFile);
        }
    }
    const QString chinese = QString::fromUtf8("中啊。");
    EXPECT_EQ(RunTool({"--library", LibraryFolder(), "--half-width", chinese}).out,
              RunTool({"--library", LibraryFolder(), chinese}).out);
}

}  // namespace
}  // namespace kestrova
