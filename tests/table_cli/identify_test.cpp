// kestrova-table --identify and --decode: tables read back, their layout and character found,
// their pictures shown, and their bytes written again in another layout.

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <string>
#include <vector>

#include "firmware/read_back.h"
#include "table/table_layout.h"
#include "target_fixture.h"
#include "tool_fixture.h"

namespace kestrova {
namespace {

// Runs the kestrova-table program on tables whose glyph, layout and position are known, and checks
// what --identify and --decode make of them. Most input text is built here from fixed glyphs with
// the project's own table encoder, or taken from an earlier run of the tool, and then goes back in
// on standard input or as a file. The helpers cut the output into reports, ranked lines and
// pictures, so that the tests can compare these with the glyph and layout they began with. The
// error tests compare the whole message and the exit code, and prove from files or a FIFO that a
// failed run wrote nothing.
struct Glyph {
    const char* character;
    const char* found;  // how a report names it
    const DotMatrix* dots;
};

// The order matters to callers. The rewriting test types the characters as 中啊。 and compares that
// output with tables made by walking this array, and the --record test expects 中, 啊 and 。 as
// tables 1, 2 and 3. The FIFO test indexes with i % 3, so it also relies on there being at least
// three entries.
const Glyph kGlyphs[] = {
    {"中", "\"中\" GB2312 D6D0", &kZhongGlyph},
    {"啊", "\"啊\" GB2312 B0A1", &kAhGlyph},
    {"。", "\"。\" GB2312 A1A3", &kFullStopGlyph},
};

// One table as a DB line pair, in a layout.
std::string AsmTable(const DotMatrix& dots, const TableLayout& layout) {
    // FormatTable gives the values without the first DB, so it is put in front here. The text
    // takes two lines and ends in CRLF; with one more CRLF after it a table fills three lines,
    // which is the step behind the line numbers that the tests expect.
    return "DB " + FormatTable(EncodeLayout(dots, layout), OutputSyntax::kAsm) + "\r\n";
}

// The reports of an --identify run, or the pictures of a --decode run: one per table.
std::vector<QString> Reports(const QByteArray& out) {
    std::vector<QString> reports;
    // Reports are parted by one blank line, so the split removes the final newline of each report
    // but the last. A blank line within a report would raise the count, which the size checks in
    // the tests would catch. Empty output still gives one entry, an empty string, so a count of 1
    // alone does not prove that there was a report.
    for (const QString& report : QString::fromUtf8(out).split(QStringLiteral("\n\n"))) {
        reports.push_back(report);
    }
    return reports;
}

// The ranked lines of a report, best first.
QStringList RankedLines(const QString& report) {
    // A ranked line begins with a star or a space, then spaces, a number, a dot and a space, as in
    // "*  1.   0 dots". The heading and the picture lines do not have this shape and are passed
    // over.
    static const QRegularExpression ranked(QStringLiteral("^[* ] +\\d+\\. "));
    QStringList lines;
    for (const QString& line : report.split('\n')) {
        if (ranked.match(line).hasMatch()) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The last 16 lines of a report: its best picture.
QString Picture(const QString& report) {
    QStringList lines = report.split('\n');
    // The last report of a run keeps its final newline, which the split turns into an empty last
    // line. Without this loop that line would count as one of the 16 and the picture would lose
    // its top row.
    while (!lines.isEmpty() && lines.back().isEmpty()) {
        lines.pop_back();
    }
    // The newline put back at the end makes the result comparable with PictureText, whose last
    // line ends in one.
    return lines.mid(lines.size() - kGlyphWidth).join('\n') + '\n';
}

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// Adds to the tool fixture a short way to run --identify against the test library, with the tables
// on standard input.
class IdentifyTest : public ToolTest {
  protected:
    RunResult Identify(QStringList args, const QByteArray& input) const {
        // The caller's arguments follow the fixed ones, so a test adds only what it is about, such
        // as --char and its value.
        return RunTool(QStringList{"--identify", "--library", LibraryFolder()} + args, input);
    }
};

TEST_F(IdentifyTest, EveryLayoutOfEveryGlyphIsFoundFirstWithItsCharacter) {
    // All 72 tables in one text, blank lines between them.
    std::string text;
    for (const Glyph& glyph : kGlyphs) {
        for (const TableLayout& layout : AllTableLayouts()) {
            // The extra CRLF makes the blank line after each table, so consecutive tables start
            // three lines apart.
            text += AsmTable(*glyph.dots, layout) + "\r\n";
        }
    }
    const RunResult run = Identify({}, QByteArray::fromStdString(text));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty());
    const std::vector<QString> reports = Reports(run.out);
    // This has to stop the test on a mismatch, because the loops below index the reports without a
    // further check. The expected count is 3 glyphs times 24 layouts, 72.
    ASSERT_EQ(reports.size(), std::size(kGlyphs) * AllTableLayouts().size());
    std::size_t at = 0;
    for (const Glyph& glyph : kGlyphs) {
        // The loops run in the same order as those that built the text, so report number at
        // belongs to this glyph and layout.
        for (const TableLayout& layout : AllTableLayouts()) {
            SCOPED_TRACE(std::string(glyph.character) + " in " + LayoutText(layout));
            const QString& report = reports[at];
            ++at;
            EXPECT_TRUE(report.startsWith(QString("table %1, line %2:\n").arg(at).arg(at * 3 - 2)))
                << report.toStdString();
            const QStringList ranked = RankedLines(report);
            ASSERT_FALSE(ranked.isEmpty()) << report.toStdString();
            // The distance must be exactly 0 dots: the table was encoded from the glyph itself, so
            // the right layout gives back each dot.
            EXPECT_TRUE(ranked[0].startsWith(QStringLiteral("*  1.   0 dots  ") +
                                             QString::fromUtf8(glyph.found) + "  "))
                << ranked[0].toStdString();
            // The layout is checked apart from the start of the line, so the test does not fix
            // what else stands between the character and the layout's name.
            EXPECT_TRUE(ranked[0].contains(Text(LayoutText(layout)))) << ranked[0].toStdString();
            // 24 layouts, each named once; the first three marked.
            int named = 0;
            for (const TableLayout& l : AllTableLayouts()) {
                // The whole report is counted, not just its ranked lines, so a layout named again
                // in any other place would raise the sum above 24.
                named += static_cast<int>(report.count(Text(LayoutText(l))));
            }
            EXPECT_EQ(named, kLayoutCount);
            for (qsizetype i = 0; i < ranked.size(); ++i) {
                // The comparison works both ways: the first three lines must have the star and the
                // later ones must not.
                EXPECT_EQ(ranked[i].startsWith('*'), i < 3) << ranked[i].toStdString();
            }
            // The picture shown must be that of the glyph, which holds only if the table was
            // decoded in the layout it was made in.
            EXPECT_EQ(Picture(report), Text(PictureText(*glyph.dots)));
        }
    }
}

TEST_F(IdentifyTest, TablesTheToolWritesAreIdentifiedInEachScanMode) {
    // A drawn character among library ones, in every output form of the tool.
    const QStringList forms[] = {{"--format", "asm"},
                                 {"--format", "c"},
                                 {"--format", "table"},
                                 {"--format", "table", "--syntax", "c51"}};
    // Each mode is tried with the four output forms, and each run's output is fed to --identify
    // just as the tool wrote it, with its comments and declarations where the form has them.
    for (int mode = 0; mode < kScanModeCount; ++mode) {
        for (const QStringList& form : forms) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " " + form.join(' ').toStdString());
            // The bit order and polarity are left out, so the tables come in the writer's
            // defaults, which the check below names as msb first and lit as one.
            const RunResult made =
                RunTool(QStringList{"--library", LibraryFolder(), "--mode", QString::number(mode)} +
                        form + QStringList{QString::fromUtf8("中A。")});
            ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
            const RunResult run = Identify({}, made.out);
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
            const std::vector<QString> reports = Reports(run.out);
            ASSERT_EQ(reports.size(), 3u);
            // The tables are expected in the order typed, because these forms are written without
            // an index. With one they would be sorted by key, and A would come first.
            const char* found[] = {"\"中\" GB2312 D6D0", "\"A\" GB2312 41", "\"。\" GB2312 A1A3"};
            for (std::size_t i = 0; i < 3; ++i) {
                const QStringList ranked = RankedLines(reports[i]);
                ASSERT_FALSE(ranked.isEmpty());
                EXPECT_TRUE(ranked[0].startsWith(QStringLiteral("*  1.   0 dots  ") +
                                                 QString::fromUtf8(found[i])))
                    << ranked[0].toStdString();
                EXPECT_TRUE(ranked[0].contains(
                    Text(LayoutText({ScanModeAt(mode), BitOrder::kMsbFirst, Polarity::kLitIsOne}))))
                    << ranked[0].toStdString();
            }
        }
    }
}

// With --char the tool first compares the table with that one glyph in the different layouts. If
// none comes within 8 dots it goes on to the whole set and says so in a note. The rows cover both
// sides of that limit.
TEST_F(IdentifyTest, KnownCharacterIsComparedFirstAndTheWholeSetWhenOutOfReach) {
    const TableLayout cadbLit0{ScanMode::kModeCADB, BitOrder::kLsbFirst, Polarity::kLitIsZero};
    DotMatrix edited = kZhongGlyph;  // three dots of a hand edit
    for (const auto& [row, col] : {std::pair{4, 4}, std::pair{9, 12}, std::pair{15, 0}}) {
        // Each of the three dots is inverted whatever its state, and the positions differ, so the
        // result is exactly 3 dots from the library glyph. That is inside the limit of 8, and the
        // row for it expects "3 dots" and no search of the whole set.
        edited.Set(row, col, !edited.Get(row, col));
    }
    const RunResult drawnA = RunTool({"--mode", "4", "--format", "c", "A"});
    // The same character without the bold style gives different dots. The table serves twice: with
    // --no-bold given it matches the known character at 0 dots, and without it the known glyph is
    // out of reach.
    const RunResult thinA = RunTool({"--mode", "4", "--format", "c", "--no-bold", "A"});
    ASSERT_EQ(drawnA.exitCode, 0) << drawnA.err.toStdString();
    ASSERT_EQ(thinA.exitCode, 0) << thinA.err.toStdString();
    struct Case {
        const char* name;
        QStringList args;
        QByteArray table;
        // Searched for anywhere in the first ranked line. The last row leaves out the number of
        // dots, so that row fixes the character and the layout but not the distance.
        QString best;  // how the first line starts after its mark and number
        TableLayout layout;
        // Says whether the note about the whole set must appear; it is checked for absence as well
        // as for presence.
        bool searchedWholeSet;
    };
    // Each row must begin its arguments with --char and the character, since the expected note is
    // built from args[1]. Mode 4 on the command line is kModeColumns here, the layout expected for
    // the two tables of A.
    const Case cases[] = {
        {"an edited glyph of the known character",
         {"--char", QString::fromUtf8("中")},
         QByteArray::fromStdString(AsmTable(edited, cadbLit0)),
         QString::fromUtf8("  3 dots  \"中\" GB2312 D6D0"),
         cadbLit0,
         false},
        {"another character than the known one",
         {"--char", QString::fromUtf8("啊")},
         QByteArray::fromStdString(AsmTable(kZhongGlyph, cadbLit0)),
         QString::fromUtf8("  0 dots  \"中\" GB2312 D6D0"),
         cadbLit0,
         true},
        {"a drawn known character",
         {"--char", "A"},
         drawnA.out,
         QStringLiteral("  0 dots  \"A\" GB2312 41"),
         {ScanMode::kModeColumns, BitOrder::kMsbFirst, Polarity::kLitIsOne},
         false},
        {"a known character drawn in the style given",
         {"--char", "A", "--no-bold"},
         thinA.out,
         QStringLiteral("  0 dots  \"A\" GB2312 41"),
         {ScanMode::kModeColumns, BitOrder::kMsbFirst, Polarity::kLitIsOne},
         false},
        {"a known character in another style than the table's",
         {"--char", "A"},
         thinA.out,
         QStringLiteral("\"A\" GB2312 41"),
         {ScanMode::kModeColumns, BitOrder::kMsbFirst, Polarity::kLitIsOne},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult run = Identify(c.args, c.table);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QString report = QString::fromUtf8(run.out);
        const QStringList ranked = RankedLines(report);
        ASSERT_FALSE(ranked.isEmpty()) << report.toStdString();
        EXPECT_TRUE(ranked[0].contains(c.best)) << ranked[0].toStdString();
        EXPECT_TRUE(ranked[0].contains(Text(LayoutText(c.layout)))) << ranked[0].toStdString();
        const QString note = QString::fromUtf8("no layout comes within 8 dots of the glyph of \"") +
                             c.args[1] + "\"; the whole set was searched\n";
        // Comparing the two booleans also fails a run that finds the right character but searched
        // the whole set without need.
        EXPECT_EQ(report.contains(note), c.searchedWholeSet) << report.toStdString();
    }
}

TEST_F(IdentifyTest, RecordPicksOneTableAndOutputIsWrittenWhole) {
    std::string text = "hz:\r\n";
    for (const Glyph& glyph : kGlyphs) {
        text += AsmTable(*glyph.dots, {}) + "\r\n";
    }
    Write(QStringLiteral("tables.asm"), QByteArray::fromStdString(text));
    struct Case {
        const char* name;
        QStringList args;
        QString expected;  // the whole output, or its start for --identify
        // A decoded table can be compared to its last byte. An --identify report goes on with
        // further ranked lines, so only its start is compared.
        bool whole;
    };
    const Case cases[] = {
        {"identify the second",
         {"--identify", "--library", LibraryFolder(), "--record", "2"},
         QString::fromUtf8("table 2, line 5, label hz:\n*  1.   0 dots  \"啊\" GB2312 B0A1  "),
         false},
        {"decode the third",
         {"--decode", "--record=3"},
         QStringLiteral("table 3, line 8, label hz:\n") + Text(PictureText(kFullStopGlyph)),
         true},
        {"decode all",
         {"--decode"},
         QStringLiteral("table 1, line 2, label hz:\n") + Text(PictureText(kZhongGlyph)) +
             "\ntable 2, line 5, label hz:\n" + Text(PictureText(kAhGlyph)) +
             "\ntable 3, line 8, label hz:\n" + Text(PictureText(kFullStopGlyph)),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The input and output are named relative to the folder in which the fixture writes and
        // reads its files.
        const RunResult run =
            RunTool(c.args + QStringList{"--input", "tables.asm", "--output", "out.txt"});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        // With --output given nothing may go to standard output as well.
        EXPECT_TRUE(run.out.isEmpty());
        const QString out = QString::fromUtf8(Read(QStringLiteral("out.txt")));
        if (c.whole) {
            EXPECT_EQ(out, c.expected);
        } else {
            EXPECT_TRUE(out.startsWith(c.expected)) << out.toStdString();
            // The start alone would also match a run that reported tables 2 and 3; one report
            // shows that --record left out the rest. The check above it has already ruled out
            // empty output.
            EXPECT_EQ(Reports(out.toUtf8()).size(), 1u);
        }
    }
}

TEST_F(IdentifyTest, ErrorsSayOneLineExitNonZeroAndWriteNothing) {
    const QString lib = LibraryFolder();
    const QString nowhere = Path(QStringLiteral("nowhere"));
    const QString shortLib = Path(QStringLiteral("short"));
    ASSERT_TRUE(QDir().mkpath(shortLib));
    // The file exists but is too short: 1,000 bytes against 87 zones of 94 characters of 32 bytes,
    // which is 261,696. This makes a different error from a library that is not there.
    Write(QStringLiteral("short/HZK16.dat"), QByteArray(1000, '\xFF'));
    const QByteArray table = QByteArray::fromStdString(AsmTable(kZhongGlyph, {}));
    Write(QStringLiteral("bad.asm"), "DB 01H,02H\r\nDB 0G0H\r\n");
    struct Case {
        const char* name;
        QStringList args;
        QByteArray input;
        // In these rows 1 stands for data that cannot be used, such as the tables' text, the
        // library or a character without a glyph, and 2 for options that are wrong or do not go
        // together.
        int exitCode;
        QString message;  // the whole line after "kestrova-table: "
    };
    // Ends the messages about how the options were given. The row for a record beyond the last
    // also exits with 2 but has no such tail, since that error depends on how many tables the text
    // holds.
    const QString help = QStringLiteral(" (see kestrova-table --help)");
    // Some expected values follow from the input. Cutting the table at its last comma leaves 31 of
    // 32 values on two lines. In "DB 0" followed by the byte FF, that byte is at offset 4 counted
    // from 0. A new row should have one fault only, because the whole message is compared.
    const Case cases[] = {
        {"not a number",
         {"--identify", "--input", "bad.asm"},
         {},
         1,
         "bad.asm: line 2: '0G0H' is not a number"},
        {"not a whole table",
         {"--decode"},
         table.left(table.lastIndexOf(',')),
         1,
         "standard input: lines 1–2: 31 values; a table has 32"},
        {"no values",
         {"--identify"},
         "; nothing\r\n",
         1,
         "standard input: the text holds no values; a table has 32"},
        {"not UTF-8",
         {"--decode"},
         "DB 0\xFF",
         1,
         "the text of standard input is not UTF-8 (at byte 4); for GBK or GB18030 text give "
         "--input-encoding gb18030"},
        {"a second output",
         {"--decode", "--format", "bin", "--index", "gb2312", "--index-output", "keys.bin"},
         table,
         2,
         "--identify and --decode write one output: no --index-output, and no --index with "
         "--format bin" +
             help},
        {"record zero",
         {"--identify", "--record", "0"},
         table,
         2,
         "unknown record '0': give a table's number, 1 for the first" + help},
        {"record not a number",
         {"--decode", "--record", "+1"},
         table,
         2,
         "unknown record '+1': give a table's number, 1 for the first" + help},
        {"record beyond the last",
         {"--identify", "--record", "2"},
         table,
         2,
         "--record 2: the text holds 1 table"},
        {"identify and decode",
         {"--identify", "--decode"},
         table,
         2,
         "give --identify or --decode, not both" + help},
        {"text with identify",
         {"--identify", "A"},
         table,
         2,
         "--identify reads tables from --input or standard input, not from TEXT" + help},
        {"char without identify",
         {"--decode", "--char", "A"},
         table,
         2,
         "option '--char' is for --identify" + help},
        {"char of two characters",
         {"--identify", "--char", "AB"},
         table,
         2,
         "--char takes one character, not 'AB'" + help},
        {"an invisible known character",
         {"--identify", "--char", QString::fromUtf8("\u200B")},
         table,
         1,
         "the character of --char (U+200B) has no glyph source: an invisible character is not "
         "drawn"},
        {"from with identify",
         {"--identify", "--from-mode", "1"},
         table,
         2,
         "option '--from-mode' is for --decode" + help},
        {"record alone",
         {"--record", "1", "A"},
         {},
         2,
         "option '--record' is for --identify or --decode" + help},
        {"preset and parts",
         {"--decode", "--from-preset", "hzk16", "--from-bit-order", "lsb"},
         table,
         2,
         "give --from-preset or --from-mode, --from-bit-order and --from-polarity, not both" +
             help},
        {"unknown preset",
         {"--decode", "--from-preset", "HZK16"},
         table,
         2,
         "unknown preset 'HZK16': give hzk16 or ssd1306" + help},
        {"unknown from mode",
         {"--decode", "--from-mode", "6"},
         table,
         2,
         "unknown scan mode '6': give 0 to 5, a caption such as \"AB CD\" or a name such as "
         "\"pages\"" +
             help},
        {"unknown bit order",
         {"--decode", "--from-bit-order", "MSB"},
         table,
         2,
         "unknown bit order 'MSB': give msb or lsb" + help},
        {"unknown polarity",
         {"--decode", "--from-polarity", "1"},
         table,
         2,
         "unknown polarity '1': give lit1 or lit0" + help},
        {"a writing option with identify",
         {"--identify", "--mode", "2"},
         table,
         2,
         "option '--mode' does nothing with --identify" + help},
        {"a style without char",
         {"--identify", "--bold"},
         table,
         2,
         "option '--bold' does nothing with --identify" + help},
        {"a writing option without format",
         {"--decode", "--syntax", "c51"},
         table,
         2,
         "option '--syntax' does nothing with --decode unless --format is given" + help},
        {"library missing",
         {"--identify", "--library", nowhere},
         table,
         1,
         "--identify compares the tables with the glyph library, which was not found at " +
             nowhere + "/HZK16.dat"},
        {"library short",
         {"--identify", "--library", shortLib},
         table,
         1,
         "--identify compares the tables with the glyph library, but " + shortLib +
             "/HZK16.dat holds 1,000 bytes, too few for the 261,696 of zones 1 to 87 of GB2312"},
    };
    // The output file exists before the runs, so a run that opened or emptied it before failing
    // would be noticed, not just one that wrote to it.
    Write(QStringLiteral("out.txt"), "kept");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList args = QStringList{"--output", "out.txt"} + c.args;
        // Rows that test a missing or short library name their own, and that must not be followed
        // by the good one.
        if (!args.contains(QStringLiteral("--library"))) {
            args += QStringList{"--library", lib};
        }
        // The library option is accepted by both, so that it cannot be what fails.
        const RunResult run = RunTool(args, c.input);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // The whole of standard error is compared, which also proves that there is one line and no
        // second message.
        EXPECT_EQ(QString::fromUtf8(run.err), "kestrova-table: " + c.message + "\n");
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_EQ(Read(QStringLiteral("out.txt")), "kept");
    }
}

// The reports go out as they are made, but only once every check has passed: a FIFO's
// reader gets the whole output of a good run, and nothing of a run that fails after the
// tables are read (the library, the known character, the format of a rewritten table).
TEST_F(IdentifyTest, FifoGetsEveryReportOrNothing) {
    std::string tables;
    for (int i = 0; i < 40; ++i) {
        // The tables are in the default layout, the one --decode reads when no --from option is
        // given.
        tables += AsmTable(*kGlyphs[i % 3].dots, {}) + "\r\n";
    }
    Write(QStringLiteral("tables.asm"), QByteArray::fromStdString(tables));
    const QString lib = LibraryFolder();
    const QString shortLib = Path(QStringLiteral("short"));
    ASSERT_TRUE(QDir().mkpath(shortLib));
    Write(QStringLiteral("short/HZK16.dat"), QByteArray(1000, '\xFF'));
    const std::string fifo = Path(QStringLiteral("pipe")).toStdString();
    // Made once for all cases, as mkfifo fails if the name exists. Each case then opens the same
    // FIFO with a reader of its own.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The last four rows fail only after the tables can be read, in the checks of the library, the
    // known character and the keys. These are the runs that could leave a part of their output in
    // the FIFO if writing began too early.
    const struct {
        const char* name;
        QStringList args;
        int exitCode;
    } cases[] = {
        {"identify", {"--identify", "--library", lib}, 0},
        {"identify with a character", {"--identify", "--library", lib, "--char", "A"}, 0},
        {"decode", {"--decode"}, 0},
        {"decode to c", {"--decode", "--format", "c", "--art"}, 0},
        {"library missing", {"--identify", "--library", Path(QStringLiteral("nowhere"))}, 1},
        {"library short", {"--identify", "--library", shortLib}, 1},
        {"invisible character",
         {"--identify", "--library", lib, "--char", QString::fromUtf8("\u200B")},
         1},
        {"decode to keys that the tables lack",
         {"--decode", "--format", "c", "--index", "gb2312"},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList args = c.args + QStringList{"--input", "tables.asm"};
        // The same arguments without --output give the reference: the FIFO run must have the same
        // exit code, error text and bytes.
        const RunResult file = RunTool(args);
        ASSERT_EQ(file.exitCode, c.exitCode) << file.err.toStdString();
        // The reader must be there before the tool starts, because opening a FIFO for writing
        // normally waits until some process has it open for reading.
        testing_targets::FifoReader reader(fifo);
        ASSERT_TRUE(reader.IsOpen());
        const RunResult run = RunTool(args + QStringList{"--output", "pipe"});
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.err, file.err);
        // The reader is finished only after the tool has ended, so what it returns is the full
        // output of the run.
        const QByteArray received = QByteArray::fromStdString(reader.Finish());
        EXPECT_EQ(received, file.out);
        // Agreement with the reference would also hold if both were wrongly empty, or both wrongly
        // had text after an error. This line ties the output to the exit code.
        EXPECT_EQ(received.isEmpty(), c.exitCode != 0);
    }
}

TEST_F(IdentifyTest, OutputIsNeverAFileTheRunReads) {
    const QByteArray table = QByteArray::fromStdString(AsmTable(kZhongGlyph, {}));
    Write(QStringLiteral("tables.asm"), table);
    const QString library = LibraryFolder() + QStringLiteral("/HZK16.dat");
    // Read before any run, so that the library can be compared byte for byte after each refusal.
    const QByteArray libraryBytes = Read(QStringLiteral("lib/HZK16.dat"));
    struct Case {
        const char* name;
        QStringList args;
        QString message;
    };
    // One row points the output at a file the run reads only indirectly, through the library
    // folder, and the other at the named input. In the second the tables' file would be lost if it
    // were opened for writing before the check.
    const Case cases[] = {
        {"the library identify reads",
         {"--identify", "--library", LibraryFolder(), "--input", "tables.asm", "--output", library},
         "the output " + library + " is the glyph library " + library +
             " that the run reads; give another output"},
        {"the tables' file",
         {"--decode", "--input", "tables.asm", "--output", "tables.asm"},
         "the output tables.asm is the input file tables.asm; give another output"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult run = RunTool(c.args);
        // The exit code 3 sets an output that is refused apart from bad data, 1, and wrong
        // options, 2.
        EXPECT_EQ(run.exitCode, 3);
        EXPECT_EQ(QString::fromUtf8(run.err), "kestrova-table: " + c.message + "\n");
        EXPECT_EQ(Read(QStringLiteral("tables.asm")), table);
        EXPECT_EQ(Read(QStringLiteral("lib/HZK16.dat")), libraryBytes);
    }
}

// A table's per-glyph comment names its character, which a table read back without a key
// does not know; everything else of a rewritten source is the direct output's.
QByteArray WithoutGlyphNotes(const QByteArray& source) {
    // Both wordings become the same placeholder, so a note that names the character equals one
    // that says it is not known. The pattern takes a whole line in either comment style, C or
    // assembler, and needs the multiline option so that ^ and $ match at each line and not only at
    // the ends of the source.
    static const QRegularExpression note(
        QStringLiteral("^(/\\*|;) (U\\+[0-9A-F]{4} \".*\", GB2312 [0-9A-F]+|a table read back, "
                       "character not known)( \\*/)?$"),
        QRegularExpression::MultilineOption);
    return QString::fromUtf8(source).replace(note, QStringLiteral("<note>")).toUtf8();
}

// Each case goes two ways to the same target layout: directly from the characters, and from tables
// in another layout through --decode. The results must agree, which shows that no dot is lost or
// moved when a table is read in one layout and written in another.
TEST_F(IdentifyTest, DecodeWritesTheTablesAgainAsTheToolWritesThemInTheTargetLayout) {
    // The same characters in the same order as kGlyphs, so tables made from that array match the
    // direct output one by one.
    const QStringList characters{QString::fromUtf8("中啊。")};
    // Tables in a layout the writer has no option for, made here.
    auto made = [](const TableLayout& layout, OutputSyntax syntax) {
        std::string text;
        for (const Glyph& glyph : kGlyphs) {
            text += FormatTable(EncodeLayout(*glyph.dots, layout), syntax) + "\r\n\r\n";
        }
        return QByteArray::fromStdString(text);
    };
    struct Case {
        const char* name;
        QStringList makeArgs;  // the tool's own tables, when not empty
        QByteArray madeHere;   // otherwise these
        // Must describe the layout the source is in. A wrong one would still decode without an
        // error, as any 32 bytes make some picture, and would show only in the comparison.
        QStringList fromArgs;
        QStringList toArgs;
    };
    // The --from options name the source by preset, by mode number or by caption ("CA DB" for mode
    // 3). Parts that are left out take the defaults, so the mode 3 case gives no bit order or
    // polarity.
    const Case cases[] = {
        {"hzk16 to mode 5",
         {"--format", "table"},
         {},
         {"--from-preset", "hzk16"},
         {"--format", "table", "--mode", "5"}},
        {"mode 3 to a C source in mode 0",
         {"--format", "table", "--syntax", "c51", "--mode", "3"},
         {},
         {"--from-mode", "CA DB"},
         {"--format", "c"}},
        {"an asm source in mode 4 to one in mode 1",
         {"--format", "asm", "--mode", "4"},
         {},
         {"--from-mode", "4", "--from-bit-order", "msb", "--from-polarity", "lit1"},
         {"--format", "asm", "--mode", "1"}},
        {"ssd1306 to hzk16",
         {},
         made({ScanMode::kModeColumnsSplit, BitOrder::kLsbFirst, Polarity::kLitIsOne},
              OutputSyntax::kC51),
         {"--from-preset", "ssd1306"},
         {"--format", "asm"}},
        {"inverted lsb columns to mode 2 in C51",
         {},
         made({ScanMode::kModeColumns, BitOrder::kLsbFirst, Polarity::kLitIsZero},
              OutputSyntax::kAsm),
         {"--from-mode", "4", "--from-bit-order", "lsb", "--from-polarity", "lit0"},
         {"--format", "table", "--syntax", "c51", "--mode", "2"}},
        {"the tool's ssd1306 tables to inverted lsb rows",
         {"--format", "table", "--preset", "ssd1306"},
         {},
         {"--from-preset", "ssd1306"},
         {"--format", "table", "--bit-order", "lsb", "--polarity", "lit0"}},
        {"hzk16 to an sdas source for a page-mode display",
         {"--format", "table"},
         {},
         {"--from-preset", "hzk16"},
         {"--format", "sdas", "--preset", "ssd1306"}},
        {"hzk16 to sdas, lsb first and inverted, with pictures",
         {"--format", "table"},
         {},
         {"--from-preset", "hzk16"},
         {"--format", "sdas", "--bit-order", "lsb", "--polarity", "lit0", "--art"}},
        {"hzk16 to the bytes alone of a display preset",
         {"--format", "asm"},
         {},
         {"--from-preset", "hzk16"},
         {"--format", "bin", "--preset", "ssd1306"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray input = c.madeHere;
        if (!c.makeArgs.isEmpty()) {
            const RunResult source =
                RunTool(QStringList{"--library", LibraryFolder()} + c.makeArgs + characters);
            ASSERT_EQ(source.exitCode, 0) << source.err.toStdString();
            input = source.out;
        }
        const RunResult direct =
            RunTool(QStringList{"--library", LibraryFolder()} + c.toArgs + characters);
        ASSERT_EQ(direct.exitCode, 0) << direct.err.toStdString();
        // No library is passed here: the dots come from the tables alone.
        const RunResult converted = RunTool(QStringList{"--decode"} + c.fromArgs + c.toArgs, input);
        ASSERT_EQ(converted.exitCode, 0) << converted.err.toStdString();
        EXPECT_EQ(WithoutGlyphNotes(converted.out), WithoutGlyphNotes(direct.out));
        // If the tool itself wrote the placeholder, the comparison above could take it for a
        // replaced comment.
        EXPECT_EQ(converted.out.count("<note>"), 0);
        // The plain table format has no comment that names a character, so there the output must
        // agree byte for byte without any replacing.
        if (c.toArgs.contains(QStringLiteral("table"))) {
            EXPECT_EQ(converted.out, direct.out);
        }
    }
}

TEST_F(IdentifyTest, DecodeNamesTheCharacterOfAKeyedRecord) {
    // An indexed record: the count, then the key and the 32 bytes.
    const std::string input = "DB 00H,02H\r\nDB 00H,41H\r\n" + AsmTable(kAhGlyph, {}) +
                              "DB 0D6H,0D0H\r\n" + AsmTable(kZhongGlyph, {});
    const RunResult run = RunTool({"--decode", "--format", "c"}, QByteArray::fromStdString(input));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // A key names the character, even where the glyph is another's.
    EXPECT_TRUE(
        run.out.contains("/* U+0041 \"A\", GB2312 41 */\n"
                         "const unsigned char KESTROVA_CODE glyph_0[32]"))
        << run.out.toStdString();
    EXPECT_TRUE(
        run.out.contains("/* U+4E2D \"\xE4\xB8\xAD\", GB2312 D6D0 */\n"
                         "const unsigned char KESTROVA_CODE glyph_1[32]"))
        << run.out.toStdString();
    const RunResult pictures = RunTool({"--decode"}, QByteArray::fromStdString(input));
    EXPECT_EQ(QString::fromUtf8(pictures.out),
              "table 1, line 2, key 0041:\n" + Text(PictureText(kAhGlyph)) +
                  "\ntable 2, line 5, key D6D0:\n" + Text(PictureText(kZhongGlyph)));
}

// Every text format and index the tool writes reads back: --decode shows each table with its
// key, --identify finds each, and --decode with the same options writes the same file again.
TEST_F(IdentifyTest, EveryTextTheToolWritesReadsBack) {
    // 中 comes twice, so that keyed and unkeyed output differ in length: five tables in the order
    // typed without an index, four with one, where a character has a single entry.
    const QStringList characters{QString::fromUtf8("中A啊中。")};
    struct Case {
        QStringList args;
        QStringList keys;  // as the headings of --decode name them, in table order
    };
    const QStringList none;
    // Sorted by key, not in the order typed. The two indexes sort differently: 啊 (B0A1) comes
    // before 中 (D6D0) by GB2312 code, but after it by code point, 554A against 4E2D.
    const QStringList gb{"0041", "A1A3", "B0A1", "D6D0"};
    const QStringList unicode{"U+0041", "U+3002", "U+4E2D", "U+554A"};
    const Case cases[] = {
        {{"--format", "table"}, none},
        {{"--format", "table", "--syntax", "c51", "--preset", "ssd1306"}, none},
        {{"--format", "c", "--art"}, none},
        {{"--format", "c", "--index", "gb2312"}, gb},  // the export dialog's default
        {{"--format", "c", "--index", "unicode", "--mode", "5", "--art"}, unicode},
        {{"--format", "asm", "--index", "gb2312", "--bit-order", "lsb"}, gb},
        {{"--format", "asm", "--index", "unicode", "--polarity", "lit0"}, unicode},
        {{"--format", "sdas"}, none},
        {{"--format", "sdas", "--index", "gb2312", "--art"}, gb},
        {{"--format", "sdas", "--index", "unicode", "--preset", "ssd1306"}, unicode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const RunResult written =
            RunTool(QStringList{"--library", LibraryFolder()} + c.args + characters);
        ASSERT_EQ(written.exitCode, 0) << written.err.toStdString();
        // The source layout is not given, even where it is not the default, because only the
        // headings are looked at; the pictures may be of the wrong dots.
        const RunResult decoded = RunTool({"--decode"}, written.out);
        ASSERT_EQ(decoded.exitCode, 0) << decoded.err.toStdString();
        static const QRegularExpression heading(QStringLiteral("^table \\d+, line \\d+.*:$"),
                                                QRegularExpression::MultilineOption);
        // Applied to one heading at a time, so here $ is the end of that heading. A heading
        // without a key does not match and adds nothing to the list.
        static const QRegularExpression key(QStringLiteral(", key (\\S+):$"));
        QStringList keys;
        int tables = 0;
        for (auto it = heading.globalMatch(QString::fromUtf8(decoded.out)); it.hasNext();) {
            ++tables;
            const QRegularExpressionMatch found = key.match(it.next().captured());
            if (found.hasMatch()) {
                keys << found.captured(1);
            }
        }
        EXPECT_EQ(keys, c.keys);
        // The count is kept apart from the keys, so tables that were read but have no key are
        // still noticed.
        EXPECT_EQ(tables, c.keys.isEmpty() ? 5 : 4);
        const RunResult identified = Identify({}, written.out);
        EXPECT_EQ(identified.exitCode, 0) << identified.err.toStdString();
        // The layout the tables were made in, for --decode to read them in.
        QStringList from;
        // Stops one short of the end, because an option found here takes its value from the next
        // argument. A last argument such as --art has none.
        for (qsizetype i = 0; i + 1 < c.args.size(); ++i) {
            for (const char* option : {"--mode", "--bit-order", "--polarity", "--preset"}) {
                if (c.args[i] == QLatin1String(option)) {
                    // Dropping the two dashes turns "--mode 5" into "--from-mode 5". A row of
                    // cases must not combine --preset with the other three, as --decode refuses
                    // --from-preset together with the separate parts.
                    from << QStringLiteral("--from-") + c.args[i].mid(2) << c.args[i + 1];
                }
            }
        }
        // The row's own options are given again as the target, so tables are read from and written
        // to the same layout, and the file should come out unchanged.
        const RunResult again = RunTool(QStringList{"--decode"} + from + c.args, written.out);
        ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
        if (c.keys.isEmpty()) {
            // Without keys the comments cannot name the characters.
            EXPECT_EQ(WithoutGlyphNotes(again.out), WithoutGlyphNotes(written.out));
        } else {
            // With keys even the comments can be written again, since a key names its character;
            // hence the exact comparison.
            EXPECT_EQ(again.out, written.out);
        }
    }
}

// The gb2312 index keys a drawn character by its code page 936 code, which may lie outside
// GB2312: a GBK pair ("丂" 8140) or the euro sign's single byte 80. Such a key names its
// character when the tables are read back, so that they are written again as they were.
TEST_F(IdentifyTest, CodePage936KeysOutsideGb2312ReadBack) {
    const QStringList characters{QString::fromUtf8("丂€啊")};
    for (const char* format : {"c", "asm", "sdas"}) {
        SCOPED_TRACE(format);
        const QStringList args{"--format", format, "--index", "gb2312", "--art"};
        const RunResult written =
            RunTool(QStringList{"--library", LibraryFolder()} + args + characters);
        ASSERT_EQ(written.exitCode, 0) << written.err.toStdString();
        // No --from option is needed, as the tables were written in the default layout. The
        // library is not passed either, so the names can come only from the keys.
        const RunResult again = RunTool(QStringList{"--decode"} + args, written.out);
        ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
        // The comments are compared too, so a key that was kept as bytes but no longer named its
        // character would fail here.
        EXPECT_EQ(again.out, written.out);
    }
}

// --decode never makes up a key nor writes one twice: with an index, every table read must bring
// one that names a character, and no two of them the same one.
TEST_F(IdentifyTest, DecodeWithAnIndexNeedsTheKeysOfTheTables) {
    const std::string plain = AsmTable(kZhongGlyph, {}) + "\r\n" + AsmTable(kAhGlyph, {});
    const std::string keyed = "DB 00H,01H\r\nDB 0D6H,0D0H\r\n" + AsmTable(kZhongGlyph, {});
    // The same record with the key FFFF, which is read as a key but stands for no character, so it
    // cannot be carried over to an index.
    const std::string nameless = "DB 00H,01H\r\nDB 0FFH,0FFH\r\n" + AsmTable(kZhongGlyph, {});
    struct Case {
        const char* name;
        std::string input;
        const char* index;
        QString message;
    };
    // The last two rows show that keys are compared by character and not by their bytes: D6D0 and
    // the four-byte code point 00 00 4E 2D both mean 中. Each message names the first table that
    // cannot be written, and for a repeated key that is the later one.
    const Case cases[] = {
        {"two tables, unicode", plain, "unicode", "the tables have no keys; use --index none"},
        {"two tables, gb2312", plain, "gb2312", "the tables have no keys; use --index none"},
        {"one table", AsmTable(kAhGlyph, {}), "unicode",
         "the tables have no keys; use --index none"},
        {"a keyed record, then a labelled table", keyed + "T: " + AsmTable(kAhGlyph, {}), "gb2312",
         "table 2, line 5, label T has no key; use --index none"},
        {"a key that names no character", nameless, "unicode",
         "table 1, line 2, key FFFF: the key names no character; use --index none"},
        // Two tables keyed for one character, as two index tables pasted into one text give.
        {"two keys of one character", "A: " + keyed + "\r\nB: " + keyed, "unicode",
         "table 2, line 7, label B, key D6D0: table 1 has a key for the same character; use "
         "--index none"},
        {"two keys of one character, one by its code point",
         "A: " + keyed + "\r\nB: DB 00H,01H\r\nDB 00H,00H,4EH,2DH\r\n" + AsmTable(kZhongGlyph, {}),
         "gb2312",
         "table 2, line 7, label B, key U+4E2D: table 1 has a key for the same character; use "
         "--index none"},
    };
    Write(QStringLiteral("out.c"), "kept");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult run =
            RunTool({"--decode", "--format", "c", "--index", c.index, "--output", "out.c"},
                    QByteArray::fromStdString(c.input));
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err.toStdString(), "kestrova-table: " + c.message.toStdString() + "\n");
        // The check of the keys must come before the output is opened, or the old file would be
        // lost with the error.
        EXPECT_EQ(Read(QStringLiteral("out.c")), "kept");
    }
    // Keys that the tables bring are kept, and without an index no key is needed.
    const RunResult kept = RunTool({"--decode", "--format", "asm", "--index", "unicode"},
                                   QByteArray::fromStdString(keyed));
    ASSERT_EQ(kept.exitCode, 0) << kept.err.toStdString();
    // The key came in as D6D0 and goes out as the code point 4E2D in four bytes, so it is
    // translated through the character and not copied.
    EXPECT_TRUE(kept.out.contains("        DB      00H,00H,4EH,2DH\n")) << kept.out.toStdString();
    const RunResult unkeyed =
        RunTool({"--decode", "--format", "c", "--index", "none"}, QByteArray::fromStdString(plain));
    EXPECT_EQ(unkeyed.exitCode, 0) << unkeyed.err.toStdString();
}

TEST_F(IdentifyTest, RealLibraryGlyphsAreNamedInTheirLayout) {
    const QString library = QStringLiteral(KESTROVA_BUILT_LIBRARY);
    // The test needs a library from the build. It is skipped when the path is empty or names no
    // file, so the other tests can run without one.
    if (library.isEmpty() || !QFileInfo(library).isFile()) {
        GTEST_SKIP() << "no glyph library at '" << library.toStdString() << "'";
    }
    // Mode 5 is not the default, so the layout named further down must have been found from the
    // bytes.
    const RunResult source = RunTool({"--library", QFileInfo(library).path(), "--mode", "5",
                                      "--format", "c", QString::fromUtf8("温度8")});
    ASSERT_EQ(source.exitCode, 0) << source.err.toStdString();
    const RunResult run =
        RunTool({"--identify", "--library", QFileInfo(library).path()}, source.out);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const std::vector<QString> reports = Reports(run.out);
    ASSERT_EQ(reports.size(), 3u);
    const char* found[] = {"\"温\" GB2312 CEC2", "\"度\" GB2312 B6C8", "\"8\" GB2312 38"};
    for (std::size_t i = 0; i < 3; ++i) {
        // If a report has no ranked line, value(0) gives an empty string, and the checks below
        // fail with a message where an index out of range would break the run.
        const QString first = RankedLines(reports[i]).value(0);
        EXPECT_TRUE(
            first.startsWith(QStringLiteral("*  1.   0 dots  ") + QString::fromUtf8(found[i])))
            << first.toStdString();
        // The layout's text is written out here instead of being taken from LayoutText, so this
        // also fixes the wording that users see.
        EXPECT_TRUE(first.contains(QString::fromUtf8("mode 5 \"竖排分离\", msb 高位在前, lit1")))
            << first.toStdString();
    }
}

}  // namespace
}  // namespace kestrova
