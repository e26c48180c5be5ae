/*
 * Runs the kestrova-table program with chosen arguments and standard input, then compares its exit
 * status, its two output streams and the files it leaves with what is expected. Expected tables
 * come either from a second run that spells the same request differently or from the table code
 * itself (ScanBytes, EncodeLayout), so the bytes are not typed out by hand. The tests share the
 * fixture's folder: Write, Read and Path work in it, and a bare file name in the arguments is
 * looked up there too. Within a test the steps build on files left by earlier steps, so their
 * order matters.
 */
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <set>

#include "table/table_layout.h"

#include "build_info.h"
#include "platform/fonts.h"
#include "support/library_fixture.h"
#include "support/qt_support.h"
#include "tool_fixture.h"

namespace kestrova {
namespace {

// Adds nothing to ToolTest but a suite name. GoogleTest builds a new fixture object for each test,
// so members set in one test do not carry over to the next.
class CommandLineTest : public ToolTest {};

// Table-driven: a row gives the arguments, the standard input, the exit status and the full
// message. One loop at the end runs the rows against the same existing output file, so a new
// failure needs just a new row, plus any file it reads prepared before the loop.
TEST_F(CommandLineTest, ErrorsSayOneLineExitNonZeroAndWriteNothing) {
    const QString lib = LibraryFolder();
    // This folder exists but holds no library, while the next one is never created. Both must
    // yield the same "not found" message for a library; the second also serves as the missing
    // parent folder for output files.
    const QString empty = Path(QStringLiteral("empty"));
    const QString nowhere = Path(QStringLiteral("nowhere"));
    ASSERT_TRUE(QDir().mkpath(empty));
    // Byte 0 is a valid A and 0xFF occurs nowhere in UTF-8, hence the "at byte 1" expected below.
    // The same file is the input that an index output must not overwrite.
    Write(QStringLiteral("bad.txt"), "A\xFF\n");
    // The face that the tool draws in, which no installed face stands in for with ก.
    const QString face = platform::ResolveFace(QString::fromUtf8("宋体"));
    // A precondition of the U+0E01 row: with a face installed that has this character, the tool
    // would draw it and the row would fail for a reason unrelated to the tool. The test stops here
    // instead.
    ASSERT_FALSE(test::AnyInstalledFaceHas(U'\u0E01'));
    struct Case {
        const char* name;
        QStringList args;
        // Bytes given to the tool on standard input, left empty where the row fails on its
        // arguments or reads its text from elsewhere.
        QByteArray input;
        // 2 is for a refused command line, which includes an empty text and two outputs that name
        // one file; 1 is for text that cannot be decoded, drawn or indexed; 3 is for a file that
        // cannot be read or written, or an index output that is the input.
        int exitCode;
        QString message;  // the whole line after "kestrova-table: "
    };
    // Character positions count from 1 and include the byte order mark and line breaks; byte
    // positions count from 0. In BOM, A, CR, LF, ก the last is character 5; after 30,000 中 and CR
    // LF the next is 30,003. A 64 KiB chunk ends after byte 65,535, so 65,535 As put the first
    // byte of 中 last in the chunk. Its three UTF-8 bytes fill 65,535 to 65,537 and the bad byte is
    // 65,538; its two GB18030 bytes end at 65,536, so the incomplete sequence starts at 65,537.
    const Case cases[] = {
        {"unknown option",
         {"--frob", "A"},
         {},
         2,
         "unknown option '--frob' (see kestrova-table --help)"},
        {"unknown short option",
         {"-x", "A"},
         {},
         2,
         "unknown option '-x' (see kestrova-table --help)"},
        {"an option name with a line break and an escape",
         {"--fr\nob\x1B", "A"},
         {},
         2,
         "unknown option '--fr\\nob\\x1B' (see kestrova-table --help)"},
        {"a value with a line break",
         {"--mode=1\r\n", "A"},
         {},
         2,
         "unknown scan mode '1\\r\\n': give 0 to 5, a caption such as \"AB CD\" or a name such as "
         "\"pages\" (see "
         "kestrova-table --help)"},
        {"an invisible character",
         {"--library", lib, QString::fromUtf8("中A\u200B")},
         {},
         1,
         "character 3 (U+200B) has no glyph source: an invisible character is not drawn"},
        {"value missing",
         {"A", "--mode"},
         {},
         2,
         "option '--mode' needs a value (see kestrova-table --help)"},
        {"scan mode out of range",
         {"--mode", "6", "A"},
         {},
         2,
         "unknown scan mode '6': give 0 to 5, a caption such as \"AB CD\" or a name such as "
         "\"pages\" (see kestrova-table "
         "--help)"},
        {"unknown syntax",
         {"--syntax", "c", "A"},
         {},
         2,
         "unknown syntax 'c': give asm or c51 (see kestrova-table --help)"},
        {"unknown format",
         {"--format", "hex", "A"},
         {},
         2,
         "unknown format 'hex': give table, c, asm, sdas or bin (see kestrova-table --help)"},
        {"a flag with a value",
         {"--bold=1", "A"},
         {},
         2,
         "option '--bold' takes no value (see kestrova-table --help)"},
        {"text and input",
         {"--input", "x.txt", "A"},
         {},
         2,
         "give TEXT or --input, not both (see kestrova-table --help)"},
        {"nothing to convert", {"--input", "-"}, "\r\n\n", 2, "no characters to convert"},
        {"library missing",
         {"--library", empty, "--library", nowhere, QString::fromUtf8("A中")},
         {},
         1,
         QString::fromUtf8("中 (U+4E2D, GB2312 D6D0) has no glyph source: the glyph library was "
                           "not found at ") +
             empty + "/HZK16.dat, " + nowhere + "/HZK16.dat"},
        {"a library that is a folder",
         {"--library", Path(QStringLiteral("dirlib")), QString::fromUtf8("啊")},
         {},
         1,
         QString::fromUtf8("啊 (U+554A, GB2312 B0A1) has no glyph source: the glyph library was "
                           "not found at ") +
             Path(QStringLiteral("dirlib")) + "/HZK16.dat"},
        {"a control character",
         {"--library", lib, "A\tB"},
         {},
         1,
         "character 2 (U+0009) has no glyph source: a control character is not drawn"},
        {"not UTF-8",
         {"--library", lib, "--input", "bad.txt"},
         {},
         1,
         "the text of bad.txt is not UTF-8 (at byte 1); for GBK or GB18030 text give "
         "--input-encoding gb18030"},
        {"not UTF-8 on standard input",
         {"--library", lib},
         "\xC3",
         1,
         "the text of standard input is not UTF-8 (at byte 0); for GBK or GB18030 text give "
         "--input-encoding gb18030"},
        {"a second byte order mark",
         {"--library", lib},
         "\xEF\xBB\xBF\xEF\xBB\xBF"
         "A",
         1,
         "character 2 (U+FEFF) has no glyph source: an invisible character is not drawn"},
        {"an unassigned code point",
         {"--library", lib, QString::fromUtf8("A\u0378")},
         {},
         1,
         "character 2 (U+0378) has no glyph source: an unassigned code point is not a character"},
        {"a Hangul filler",
         {"--library", lib, QString::fromUtf8("\u3164")},
         {},
         1,
         "character 1 (U+3164) has no glyph source: an invisible character is not drawn"},
        {"a character that no face has, counted from the byte order mark",
         {"--library", lib},
         "\xEF\xBB\xBF"
         "A\r\n\xE0\xB8\x81",
         1,
         "character 5 (U+0E01) has no glyph source: " + face +
             " and the faces that stand in for it have no glyph for it"},
        // Past the first chunk that the text is read in (64 KiB), and across its end.
        {"a character with no glyph past the first chunk",
         {"--library", lib},
         QByteArray("\xE4\xB8\xAD").repeated(30000) + "\r\n\xE2\x80\x8B",
         1,
         "character 30003 (U+200B) has no glyph source: an invisible character is not drawn"},
        {"malformed past the first chunk, a character cut by its end",
         {"--library", lib},
         QByteArray(65535, 'A') + "\xE4\xB8\xAD\xFF",
         1,
         "the text of standard input is not UTF-8 (at byte 65538); for GBK or GB18030 text give "
         "--input-encoding gb18030"},
        {"GB18030 malformed past the first chunk, a character cut by its end",
         {"--library", lib, "--input-encoding", "gb18030"},
         QByteArray(65535, 'A') + "\xD6\xD0\x81\x30\x81",
         1,
         "the text of standard input is not GB18030 (at byte 65537)"},
        {"input missing",
         {"--input", "absent.txt"},
         {},
         3,
         "cannot read absent.txt: No such file or directory"},
        {"unknown bit order",
         {"--bit-order", "high", "A"},
         {},
         2,
         "unknown bit order 'high': give msb (first dot in bit 7) or lsb (first dot in bit 0) "
         "(see kestrova-table --help)"},
        {"unknown polarity",
         {"--polarity=1", "A"},
         {},
         2,
         "unknown polarity '1': give lit1 (lit dot = 1) or lit0 (lit dot = 0) (see "
         "kestrova-table --help)"},
        {"unknown preset",
         {"--preset", "st7920x", "A"},
         {},
         2,
         "unknown preset 'st7920x': give one of hzk16, ssd1306 (see --list-presets) (see "
         "kestrova-table --help)"},
        {"unknown index",
         {"--format", "c", "--index", "gbk", "A"},
         {},
         2,
         "unknown index 'gbk': give gb2312, unicode or none (see kestrova-table --help)"},
        {"an index for the window's tables",
         {"--index", "unicode", "A"},
         {},
         2,
         "--index needs --format c, asm, sdas or bin (see kestrova-table --help)"},
        {"pictures in a binary file",
         {"--format", "bin", "--art", "A"},
         {},
         2,
         "--art needs --format c, asm or sdas (see kestrova-table --help)"},
        {"a binary index with nowhere for its keys",
         {"--format", "bin", "--index", "gb2312", "A"},
         {},
         2,
         "--format bin with an index needs --index-output FILE for the keys (see "
         "kestrova-table --help)"},
        {"keys without an index",
         {"--format", "bin", "--index-output", "keys.bin", "A"},
         {},
         2,
         "--index-output needs --format bin and --index gb2312 or unicode (see kestrova-table "
         "--help)"},
        {"keys into the glyph file",
         {"--library", lib, "--format", "bin", "--index", "gb2312", "--index-output", "./out.txt",
          "A"},
         {},
         2,
         "the index output ./out.txt is the same as the output; give two files"},
        {"keys into a new glyph file",
         {"--library", lib, "--format", "bin", "--index", "unicode", "--output", "new.bin",
          "--index-output", "./new.bin", "A"},
         {},
         2,
         "the index output ./new.bin is the same as the output; give two files"},
        {"keys into the input",
         {"--library", lib, "--format", "bin", "--index", "unicode", "--index-output", "bad.txt",
          "--input", "bad.txt"},
         {},
         3,
         "the index output bad.txt is the input file bad.txt; give another output"},
        {"keys into the folder of the output",
         {"--library", lib, "--format", "bin", "--index", "unicode", "--index-output", empty, "A"},
         {},
         3,
         "cannot write " + empty + ": it is a folder"},
        {"a character code page 936 lacks, with a GB2312 index",
         {"--library", lib, "--format", "c", "--index", "gb2312", QString::fromUtf8("中ő")},
         {},
         1,
         QString::fromUtf8("U+0151 \"ő\" is not in code page 936 and has no GB2312 key; use "
                           "--index unicode")},
        {"unknown input encoding",
         {"--input-encoding", "big5", "--input", "bad.txt"},
         {},
         2,
         "unknown input encoding 'big5': give utf-8 or gb18030 (see kestrova-table --help)"},
        {"an input encoding for TEXT",
         {"--input-encoding", "gb18030", "A"},
         {},
         2,
         "--input-encoding applies to --input and standard input, not to TEXT (see "
         "kestrova-table --help)"},
        {"not GB18030",
         {"--library", lib, "--input-encoding", "gb18030", "--input", "-"},
         "\xD6\xD0\xB0\xA1\x81\x20",
         1,
         "the text of standard input is not GB18030 (at byte 4)"},
        {"GB18030 cut short",
         {"--library", lib, "--input-encoding", "GB18030", "--input", "-"},
         "\xD6\xD0\x81",
         1,
         "the text of standard input is not GB18030 (at byte 2)"},
        {"the keys' folder missing",
         {"--library", lib, "--format", "bin", "--index", "gb2312", "--index-output",
          nowhere + "/keys.bin", "A"},
         {},
         3,
         "cannot write " + nowhere + "/keys.bin: No such file or directory"},
        {"output folder missing",
         {"--library", lib, "--output", nowhere + "/out.c", "A"},
         {},
         3,
         "cannot write " + nowhere + "/out.c: No such file or directory"},
    };
    // Makes a folder with the library's own file name, so the path exists but is no file. The row
    // above that uses dirlib expects this to be reported as "not found". It has to exist before
    // the loop, since building the rows only builds strings.
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("dirlib/HZK16.dat"))));
    // The known content shows whether a failing run touched its output. The file must also exist
    // already for the row that names it again as ./out.txt; the new.bin row covers the same clash
    // when neither file exists yet.
    Write(QStringLiteral("out.txt"), "kept");
    // The common --output goes in front of the row's arguments, so a row with an --output of its
    // own overrides it: the row for a missing output folder expects its own path in the message.
    // The checks are EXPECT, so one failing row does not hide the ones after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every failing run is also given an output file that holds something already.
        const RunResult run = RunTool(QStringList{"--output", "out.txt"} + c.args, c.input);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // Compares all of standard error, not just a part, which is what proves that there is one
        // line and nothing else. It is also why line breaks and escapes in an argument must appear
        // as \n and \x1B in the message.
        EXPECT_EQ(run.err.toStdString(), ("kestrova-table: " + c.message + "\n").toStdString());
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_EQ(Read(QStringLiteral("out.txt")), "kept");
    }
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"bad.txt", "out.txt"}));
}

TEST_F(CommandLineTest, OutputIsReplacedWhole) {
    // Much longer than the table of one character, so a run that wrote over the start of the file
    // without cutting it would leave a tail of x behind and fail the comparison below.
    Write(QStringLiteral("out.txt"), QByteArray(10000, 'x'));
    RunResult run = RunTool({"--library", LibraryFolder(), "--output", "out.txt", "A"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.isEmpty());
    const RunResult toStdout = RunTool({"--library", LibraryFolder(), "A"});
    EXPECT_EQ(Read(QStringLiteral("out.txt")), toStdout.out);
    // Rules out the case where the file and standard output agree only because both are empty.
    EXPECT_TRUE(toStdout.out.startsWith("DB "));
    // An output that is a folder cannot be written, and stays a folder.
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("folder"))));
    run = RunTool({"--library", LibraryFolder(), "--output", "folder", "A"});
    EXPECT_EQ(run.exitCode, 3);
    // Only the start of the message is fixed here; the reason after the path is left open. The
    // count of line breaks below still holds it to one line.
    EXPECT_TRUE(run.err.startsWith("kestrova-table: cannot write folder: "))
        << run.err.toStdString();
    EXPECT_EQ(run.err.count('\n'), 1);
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("folder"))).isDir());
}

// One text reaches the tool by five routes, and each must give the same bytes as a single TEXT
// argument. This pins down that a leading byte order mark and line breaks in a file or on standard
// input add no glyphs.
TEST_F(CommandLineTest, TextFromArgumentsFileOrStandardInputIsTheSame) {
    const QByteArray text = QString::fromUtf8("中A,7").toUtf8();
    const RunResult reference = RunTool({"--library", LibraryFolder(), QString::fromUtf8("中A,7")});
    ASSERT_EQ(reference.exitCode, 0) << reference.err.toStdString();
    // One block each for 中, A, the comma and 7. Without this check, a reference that lacked a
    // character would still match the other runs if they lacked it as well.
    ASSERT_EQ(TableBlocks(reference.out).size(), 4u);
    // left(3) counts bytes, and 中 takes three in UTF-8, so the cut falls between characters. The
    // file holds a byte order mark, 中, CR LF, A, LF, the comma and 7, and LF: both kinds of line
    // break, inside the text and at its end.
    Write(QStringLiteral("lines.txt"), "\xEF\xBB\xBF" + text.left(3) + "\r\nA\n,7\n");
    struct Case {
        const char* name;
        QStringList args;
        QByteArray input;
    };
    // Arguments are joined with nothing between them: 中, "A," and 7 make the reference text, and a
    // space would add a fifth table. With neither TEXT nor --input, the tool reads standard input,
    // as it does for --input -.
    const Case cases[] = {
        {"arguments are joined", {QString::fromUtf8("中"), "A,", "7"}, {}},
        {"a text after --", {"--", QString::fromUtf8("中A,7")}, {}},
        {"file with a byte order mark and line breaks", {"--input", "lines.txt"}, {}},
        {"standard input", {}, text + "\n"},
        {"standard input named", {"--input", "-"}, "\r\n" + text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The library option has to come before the row's arguments: what follows -- is text, so
        // in that row an option placed after it would be drawn rather than obeyed.
        const RunResult run = RunTool(QStringList{"--library", LibraryFolder()} + c.args, c.input);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, reference.out);
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    }
}

TEST_F(CommandLineTest, StylesFollowTheInputBoxPolicyUnlessGiven) {
    // Checks the exit status inside the helper because a failed run has empty output, which would
    // satisfy the EXPECT_NE comparisons below. It uses EXPECT since GoogleTest's ASSERT macros
    // cannot be used in a function that returns a value.
    auto table = [this](const QStringList& args) {
        const RunResult run = RunTool(QStringList{"--library", LibraryFolder()} + args);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return run.out;
    };
    // A single-byte character is bold and wide by default.
    EXPECT_EQ(table({"A"}), table({"--bold", "--wide", "A"}));
    // From here to --strike, each option must change the table by itself; one that was accepted
    // but ignored would give the default table and fail.
    EXPECT_NE(table({"A"}), table({"--no-bold", "A"}));
    EXPECT_NE(table({"A"}), table({"--no-wide", "A"}));
    EXPECT_NE(table({"A"}), table({"--italic", "A"}));
    EXPECT_NE(table({"A"}), table({"--underline", "A"}));
    EXPECT_NE(table({"A"}), table({"--strike", "A"}));
    // A double-byte character drawn on the canvas is neither by default.
    const QString gbk = QString::fromUtf8("丂");
    // 丂 is in GBK but not in GB2312, so HZK16 has no record for it and it has to be drawn. That
    // makes the style options visible in its dots.
    EXPECT_EQ(table({gbk}), table({"--no-bold", "--no-wide", gbk}));
    EXPECT_NE(table({gbk}), table({"--bold", gbk}));
    // The last of an option and its --no- form counts.
    EXPECT_EQ(table({"--italic", "--no-italic", "A"}), table({"A"}));
}

// No run here passes --library, so the tool has to find HZK16.dat by its own search: the program's
// folder, then data, ../share/kestrova and shared. The test fills these folders from the last to
// the first and checks after each step which file was read.
TEST_F(CommandLineTest, DefaultLibraryIsWhereTheWindowLooks) {
    // A copy of the tool in a folder of its own, so that its program folder holds no library.
    const QString bin = Path(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    // The folder of the program is part of the search, so running the tool from where it was built
    // could find a library there. RunTool starts whatever the tool member names, hence the
    // assignment that follows.
    ASSERT_TRUE(QFile::copy(tool, bin + "/kestrova-table"));
    tool = bin + "/kestrova-table";
    const QString data = Path(QStringLiteral("data/kestrova"));
    const QString installed = Path(QStringLiteral("share/kestrova"));  // ../share/kestrova
    const QString shared = Path(QStringLiteral("shared/kestrova"));

    // No library exists yet, so the error must list all four places, in the order they are tried.
    // The steps further down rely on that order.
    RunResult run = RunTool({QString::fromUtf8("中")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.endsWith(
        QString("not found at %1/HZK16.dat, %2/HZK16.dat, %3/HZK16.dat, %4/HZK16.dat\n")
            .arg(bin, data, installed, shared)
            .toUtf8()))
        << run.err.toStdString();

    // Each step puts a library into the next folder up the search order: a complete one wins,
    // a short one (empty, or cut off) is passed over for the complete one behind it. The two
    // complete libraries differ in the glyph they hold for 中, so the bytes say which was read.
    const auto bytesOf = [](const DotMatrix& glyph) {
        // Puts the expected glyph into the form that TableBytes gives, using the scan mode of a
        // run without --mode.
        const std::vector<std::uint8_t> b = ScanBytes(glyph, ScanMode::kModeABCD);
        return std::vector<std::uint8_t>(b.begin(), b.end());
    };
    const struct {
        QString folder;
        std::size_t size;  // 0: an empty file
        // The glyph written into the record of 中, null for the empty file. With 94 records of 32
        // bytes in a zone, 中 (D6D0, zone 54, position 48) starts at (53 x 94 + 47) x 32 = 160,928,
        // far beyond the 1,000 bytes of the last step.
        const DotMatrix* glyph;
        // The glyph the run must show, which differs from the one written when the new file is
        // short. After the last step it is still the glyph in data, though bin is searched first.
        const DotMatrix* read;
    } steps[] = {{shared, test::kFullLibrarySize, &kZhongGlyph, &kZhongGlyph},
                 {installed, 0, nullptr, &kZhongGlyph},
                 {data, test::kFullLibrarySize, &kAhGlyph, &kAhGlyph},
                 {bin, 1000, &kFullStopGlyph, &kAhGlyph}};
    // Files stay in place from step to step; each step depends on the complete library that an
    // earlier one left further down the order.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.folder.toStdString());
        ASSERT_TRUE(QDir().mkpath(step.folder));
        // encodeName gives the path in the encoding that the file system uses, as the helpers take
        // a plain std::string.
        const std::string file = QFile::encodeName(step.folder + "/HZK16.dat").toStdString();
        if (step.glyph != nullptr) {
            ASSERT_TRUE(test::WriteLibrary(file, {{{0xD6, 0xD0}, *step.glyph}}, step.size));
        } else {
            ASSERT_TRUE(test::WriteFile(file, {}));
        }
        run = RunTool({QString::fromUtf8("中")});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(TableBytes(run.out), bytesOf(*step.read));
    }
    // With no complete library left, the first short one is the library, and it is refused.
    ASSERT_TRUE(QFile::remove(data + "/HZK16.dat"));
    // What remains is the empty file in share/kestrova and the 1,000 bytes in bin. Since bin comes
    // first in the search, the message must name that file and its size, not the empty one.
    ASSERT_TRUE(QFile::remove(shared + "/HZK16.dat"));
    run = RunTool({QString::fromUtf8("中")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(
        run.err.endsWith(QString(" has no glyph source: the glyph library %1/HZK16.dat holds "
                                 "1,000 bytes, too few for the 261,696 of zones 1 to 87 of "
                                 "GB2312\n")
                             .arg(bin)
                             .toUtf8()))
        << run.err.toStdString();
}

// A library is complete when it holds zones 1 to 87; a shorter one would give unlit glyphs
// for the characters it lacks, so a run refuses it, whether a character needs its missing
// records or not, and writes nothing.
TEST_F(CommandLineTest, LibraryShorterThanZone87IsRefusedWithItsSize) {
    // The limit is 87 zones x 94 characters x 32 bytes = 261,696. The rows stand on both sides of
    // it: 261,695 is refused and 261,696 accepted, and a file longer than the full library is
    // accepted too. The small sizes also fix the wording, "1 byte" against "0 bytes", and the
    // comma in thousands.
    const struct {
        std::size_t size;
        const char* shown;  // "": complete
    } cases[] = {{0, "0 bytes"},
                 {1, "1 byte"},
                 {1000, "1,000 bytes"},
                 {261695, "261,695 bytes"},
                 {261696, ""},
                 {test::kFullLibrarySize, ""},
                 {test::kFullLibrarySize + 4096, ""}};
    const std::string file = QFile::encodeName(LibraryFolder() + "/HZK16.dat").toStdString();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        // The full stop's record (zone 1) lies within all but the smallest files: a short
        // file is refused even where it holds what the text needs.
        ASSERT_TRUE(test::WriteLibrary(file, {{{0xA1, 0xA3}, kFullStopGlyph}}, c.size));
        // The full stop is A1A3, zone 1, position 3, so its record is bytes 64 to 95: present in a
        // file of 1,000 bytes, absent from one of 0 or 1. The A beside it is drawn, so a refused
        // run must hold back that table as well.
        const RunResult run = RunTool({"--library", LibraryFolder(), QString::fromUtf8("。A")});
        if (*c.shown == '\0') {
            EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
            // Fatal on a mismatch, because the next check takes the first block by index.
            ASSERT_EQ(TableBlocks(run.out).size(), 2u);
            const std::vector<std::uint8_t> b = ScanBytes(kFullStopGlyph, ScanMode::kModeABCD);
            // Comparing the bytes, not just the exit status, shows that the glyph was read from
            // the file at its proper record.
            EXPECT_EQ(TableBytes(TableBlocks(run.out)[0]),
                      std::vector<std::uint8_t>(b.begin(), b.end()));
            continue;
        }
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        // arg with both strings in one call replaces the two markers in a single pass, so a %
        // followed by a digit in the folder's path is not taken for a marker.
        EXPECT_EQ(run.err,
                  QString::fromUtf8("kestrova-table: 。 (U+3002, GB2312 A1A3) has no glyph "
                                    "source: the glyph library %1 holds %2, too few for "
                                    "the 261,696 of zones 1 to 87 of GB2312\n")
                      .arg(QString::fromStdString(file), c.shown)
                      .toUtf8());
    }
}

TEST_F(CommandLineTest, HelpAndVersion) {
    RunResult run = RunTool({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.startsWith("Usage: kestrova-table [options] TEXT..."));
    // Only looks for each word somewhere in the help; the wording and layout around it may change
    // freely. An option added to the tool has to be added here to be covered.
    for (const char* option : {"--bold",           "--no-",          "--italic",
                               "--underline",      "--strike",       "--wide",
                               "--mode",           "--syntax",       "--format",
                               "--library",        "--input",        "--output",
                               "--version",        "Line breaks",    "--bit-order",
                               "--polarity",       "--preset",       "--list-presets",
                               "--index",          "--index-output", "--art",
                               "--input-encoding", "sdas",           "bin"}) {
        EXPECT_TRUE(run.out.contains(option)) << option;
    }
    EXPECT_TRUE(run.err.isEmpty());
    run = RunTool({"-h", "--frob"});  // the first error wins over help
    EXPECT_EQ(run.exitCode, 2);
    run = RunTool({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    // kVersion comes from the build, so a new version needs no edit here. Starting with a
    // QByteArray makes + join text, as two plain C strings cannot be added.
    EXPECT_EQ(run.out, QByteArray("kestrova-table ") + kVersion + "\n");
}

// The help's picture of one byte: the dots it shows, read as a row of a glyph, give the bytes
// it names in each bit order and with lit0.
TEST_F(CommandLineTest, HelpPicturesTheBitOrderAsTheTablesHaveIt) {
    const RunResult run = RunTool({"--help"});
    ASSERT_EQ(run.exitCode, 0);
    const QString help = QString::fromUtf8(run.out);
    // Captures the run of #, dot and space after the label. The spaces that group the dots are
    // taken out below, and exactly eight dots must remain, one for each bit.
    const QRegularExpression dotsLine(QStringLiteral("dots, first to last +([#. ]+)\n"));
    const QRegularExpressionMatch dots = dotsLine.match(help);
    ASSERT_TRUE(dots.hasMatch()) << run.out.toStdString();
    const QString run8 = dots.captured(1).remove(QLatin1Char(' '));
    ASSERT_EQ(run8.size(), 8);
    // The eight dots become the left half of row 0, which scan mode kModeABCD puts in the first
    // byte; that is why only element 0 of each encoded table is looked at.
    DotMatrix glyph;
    for (int i = 0; i < 8; ++i) {
        glyph.Set(0, i, run8[i] == QLatin1Char('#'));
    }
    // As an example, dots of #.#..... would be A0 with the first dot in bit 7 and 05 with it in
    // bit 0; with lit0 every bit flips, giving 5F and FA. The help must agree with EncodeLayout in
    // both orders.
    for (const BitOrder order : {BitOrder::kMsbFirst, BitOrder::kLsbFirst}) {
        SCOPED_TRACE(BitOrderShortName(order));
        // Anchored to a whole line by the line breaks at both ends. A dot in the pattern does not
        // match a line break, so the value after = is taken from the line of this bit order.
        const QRegularExpression line(QStringLiteral("\n +%1: bit .*= ([0-9A-F]{2})\n")
                                          .arg(QString::fromLatin1(BitOrderShortName(order))));
        const QRegularExpressionMatch m = line.match(help);
        ASSERT_TRUE(m.hasMatch());
        const std::uint8_t shown = static_cast<std::uint8_t>(m.captured(1).toUInt(nullptr, 16));
        EXPECT_EQ(EncodeLayout(glyph, {ScanMode::kModeABCD, order, Polarity::kLitIsOne})[0], shown);
        const std::uint8_t inverted =
            EncodeLayout(glyph, {ScanMode::kModeABCD, order, Polarity::kLitIsZero})[0];
        // Always two upper-case digits, so 5 becomes "05", since the text is searched for
        // literally in the help.
        auto hex = [](std::uint8_t byte) {
            return QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
        };
        EXPECT_TRUE(help.contains(hex(shown) + " becomes " + hex(inverted)));
    }
}

// Each line of --list-presets gives the options that the preset stands for: the same tables
// with them as with --preset, and another table than the other presets'.
TEST_F(CommandLineTest, ListPresetsGivesTheOptionsOfEachPreset) {
    const RunResult list = RunTool({"--list-presets"});
    ASSERT_EQ(list.exitCode, 0);
    const QStringList lines =
        QString::fromUtf8(list.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The loop below pairs line i with preset i, so the counts must match before anything is
    // indexed, and the list must keep the order of DisplayPresets. SkipEmptyParts drops the empty
    // piece after the final line break.
    ASSERT_EQ(static_cast<std::size_t>(lines.size()), DisplayPresets().size());
    // The captures are the short name, the mode's digit, the bit order, the polarity and, after
    // two spaces, the caption. The mode's quoted caption must be there but is not captured, as
    // --mode is given the digit.
    const QRegularExpression line(QStringLiteral(
        "^(\\S+) +--mode (\\d) \\(\"[^\"]+\"\\) --bit-order (\\S+) --polarity (\\S+)  (.+)$"));
    // Equal outputs collapse into one entry, so the set ends up as large as the preset list only
    // if no two presets give the same table.
    std::set<QByteArray> tables;
    for (std::size_t i = 0; i < DisplayPresets().size(); ++i) {
        const DisplayPreset& preset = DisplayPresets()[i];
        SCOPED_TRACE(preset.shortName);
        const QRegularExpressionMatch m = line.match(lines[static_cast<qsizetype>(i)]);
        ASSERT_TRUE(m.hasMatch()) << lines[static_cast<qsizetype>(i)].toStdString();
        EXPECT_EQ(m.captured(1), QString::fromLatin1(preset.shortName));
        EXPECT_EQ(m.captured(5), QString::fromUtf8(preset.caption));
        // Shared by both runs, so they can differ only in how the layout is asked for: by the
        // preset's name or by the three options read from its line.
        const QStringList common{"--library", LibraryFolder(), "--syntax", "c51",
                                 QString::fromUtf8("中啊")};
        const RunResult byName = RunTool(QStringList{"--preset", m.captured(1)} + common);
        const RunResult byParts = RunTool(QStringList{"--mode", m.captured(2), "--bit-order",
                                                      m.captured(3), "--polarity", m.captured(4)} +
                                          common);
        ASSERT_EQ(byName.exitCode, 0) << byName.err.toStdString();
        // Using the listed values as real arguments proves that the line is both accepted by the
        // option parser and true of the preset.
        EXPECT_EQ(byName.out, byParts.out);
        tables.insert(byName.out);
    }
    EXPECT_EQ(tables.size(), DisplayPresets().size());
}

}  // namespace
}  // namespace kestrova
