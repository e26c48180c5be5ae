// The kestrova-hzk16 executable, run as a user runs it: exit status, its one-line messages and
// the files it leaves.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <functional>
#include <iostream>
#include <string>
#include <utility>

#include "../table_cli/target_fixture.h"
#include "bdf_fixture.h"
#include "build_info.h"
#include "support/process.h"

namespace kestrova {
namespace {

// Runs the kestrova-hzk16 program in a child process and judges it from outside: exit status, the
// two output streams and the files on disk. The tests write small BDF fonts into a temporary
// folder that the fixture owns, pass those paths to the tool and compare what comes back with
// literal text and sizes. In the failure tests a refusal also has to leave the disk as it was, so
// the folder's contents or the old file's bytes are checked after the run. Several tests loop over
// a table of cases that share one folder, so a file made by an earlier case is still there for the
// later ones.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Blocks until the tool has ended or the 60-second limit is reached, so a test may look at the
// files right after the call. The arguments go to the program as a list, without a shell, so paths
// need no quoting.
ToolRun RunTool(const QStringList& arguments) {
    test::ProcessOptions options;
    options.args = arguments;
    options.timeoutMs = 60000;
    const test::ProcessResult result =
        test::RunProcess(QStringLiteral(KESTROVA_HZK16_TOOL), options);
    ToolRun run;
    run.status = result.exitCode;
    run.out = result.out.toStdString();
    run.err = result.err.toStdString();
    return run;
}

// The first newline has to be the last character. "a\nb\n" fails because its first newline is at 1
// and not at 3; an empty text and one without a final newline fail too.
bool IsOneLine(const std::string& text) {
    return !text.empty() && text.back() == '\n' && text.find('\n') == text.size() - 1;
}

// A glyph whose ink is higher than the 16 x 16 cell, which no move can bring in.
BdfGlyph TooHigh() {
    return {0x7E7E, std::vector<std::string>(17, "#"), 0, -2};
}

// The one glyph sits at 0x3021, which is EUC code 0xB0A1 without its high bits, so a GB2312 build
// fills exactly one position. Tests change single fields of this valid font, which leaves that
// change as the cause of a refusal. The defaults name the charset GB2312.1980-0.
BdfFont SmallFont(std::string registry = "GB2312.1980", std::string encoding = "0") {
    BdfFont font;
    font.registry = std::move(registry);
    font.encoding = std::move(encoding);
    font.glyphs = {{0x3021, {"#.#", ".#."}, 1, -1}};
    return font;
}

class Hzk16Tool : public ::testing::Test {
  protected:
    // Only joins the names; nothing is created, so it also serves for outputs that must not exist.
    QString Path(const QString& name) const { return dir_.filePath(name); }
    // The names in the test's folder, hidden ones too, sorted and joined by spaces.
    std::string Entries() const {
        // The Hidden and System filters matter here: a leftover dot file, a FIFO or a dangling
        // link would otherwise be missing from the list, and a comparison with the expected names
        // would pass wrongly. The sort is case-sensitive, so "HZK16.dat" comes before "gb.bdf".
        QStringList names =
            QDir(dir_.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.sort();
        return names.join(' ').toStdString();
    }

    // GoogleTest builds a new fixture for each test, so each gets an empty folder, which is
    // deleted with its contents when the fixture is destroyed.
    QTemporaryDir dir_;
};

TEST_F(Hzk16Tool, WritesTheWholeLibraryAndSaysHowManyPositionsItFilled) {
    ASSERT_TRUE(WriteBdf(Path("gb.bdf").toStdString(), SmallFont()));
    const ToolRun run = RunTool({Path("gb.bdf"), Path("HZK16.dat")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "kestrova-hzk16: " + Path("HZK16.dat").toStdString() +
                           ": 1 of the 8836 GB2312 positions filled from " +
                           Path("gb.bdf").toStdString() + "\n");
    EXPECT_EQ(run.err, "");
    // The file has its full size however few glyphs the font has: 94 x 94 = 8836 positions of 32
    // bytes (16 rows of 2 bytes) make 282752.
    EXPECT_EQ(QFileInfo(Path("HZK16.dat")).size(), 282752);
    EXPECT_EQ(Entries(), "HZK16.dat gb.bdf");
}

// Every refusal: status 1, one line that names the cause, and no output file.
TEST_F(Hzk16Tool, RefusesWithOneLineAndNoOutput) {
    // Each case pairs a way to make a bad font with a part of the message expected for it. An
    // empty makeFont leaves the font path without a file, which is how the missing font and the
    // overlong name are tested.
    struct Case {
        const char* name;
        std::function<bool(const std::string& path)> makeFont;  // nothing written when empty
        const char* message;
    };
    const Case cases[] = {
        {"missing font", {}, "font not found: "},
        {"not a font",
         [](const std::string& path) {
             // The QFile is destroyed when the lambda returns, which flushes and closes it, so the
             // six bytes are on disk before the tool starts.
             QFile file(QString::fromStdString(path));
             return file.open(QIODevice::WriteOnly) && file.write("hello\n") == 6;
         },
         "not a font FreeType reads (invalid stream operation "
         "(FT_Err_Invalid_Stream_Operation))"},
        {"a font name too long", {}, "File name too long"},
        {"no glyph on a GB2312 position",
         [](const std::string& path) {
             BdfFont font = SmallFont();
             // Both codes lie just outside the grid: in 0x2020 both bytes are one below 0x21, and
             // in 0x7F21 the high byte is one above 0x7E.
             font.glyphs = {{0x2020, {"#"}, 0, 0}, {0x7F21, {"#"}, 0, 0}};
             return WriteBdf(path, font);
         },
         "no glyph of the font lands on a GB2312 position (GB2312.1980-0 codes are 0x2121 to "
         "0x7E7E)"},
        {"EUC codes",
         [](const std::string& path) {
             BdfFont font = SmallFont();
             // 0xB0A1 is 0x3021 with the high bit of both bytes set (0x3021 | 0x8080), so the
             // message can give the same character in both forms.
             font.glyphs = {{0xB0A1, {"#"}, 0, 0}};
             return WriteBdf(path, font);
         },
         "no glyph of the font lands on a GB2312 position; its codes are written in EUC form "
         "(0xB0A1), where GB2312.1980-0 wants them without the high bits (0x3021)"},
        {"12 pixels high",
         [](const std::string& path) {
             BdfFont font = SmallFont();
             font.pixelSize = 12;
             font.ascent = 10;
             return WriteBdf(path, font);
         },
         "the font is 12 pixels high; a 16-pixel font is needed"},
        {"no usable encoding",
         [](const std::string& path) { return WriteBdf(path, SmallFont("KOI8", "R")); },
         "no usable encoding (charset KOI8-R; GB2312.1980-0 or ISO10646 is needed)"},
        {"glyph does not fit",
         [](const std::string& path) {
             BdfFont font = SmallFont();
             // The glyph at 0x3021 still fits. One glyph that cannot be brought into the cell is
             // enough to refuse the whole library.
             font.glyphs.push_back(TooHigh());
             return WriteBdf(path, font);
         },
         "glyph 0x7E7E does not fit the 16 x 16 cell (its ink is 1 x 17 dots)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 300 characters exceed the 255 bytes that common Linux file systems allow for a name, so
        // opening fails with the system's own error and not with "font not found". The other cases
        // get a file name made from the case name, so no case reads the font of another.
        const QString font = std::string(c.name) == "a font name too long"
                                 ? Path(QString(300, 'f'))
                                 : Path(QString("font-%1.bdf").arg(c.name).replace(' ', '-'));
        if (c.makeFont) {
            ASSERT_TRUE(c.makeFont(font.toStdString()));
        }
        const QString output = Path("HZK16.dat");
        const ToolRun run = RunTool({font, output});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(IsOneLine(run.err)) << run.err;
        // rfind with start 0 can match only at the beginning, so this is a "starts with" test that
        // does not search the rest of the text.
        EXPECT_EQ(run.err.rfind("kestrova-hzk16: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // The cases share this output path, so a file left by one of them would fail the later
        // ones as well.
        EXPECT_FALSE(QFileInfo::exists(output));
    }
}

TEST_F(Hzk16Tool, FailedRunKeepsTheOldFile) {
    BdfFont font = SmallFont();
    // With a glyph that cannot fit, the run fails over the font's content, after the font has been
    // found and read, and not over a missing file.
    font.glyphs.push_back(TooHigh());
    ASSERT_TRUE(WriteBdf(Path("big.bdf").toStdString(), font));
    QFile old(Path("HZK16.dat"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old library");
    // Closing flushes the text to disk before the tool runs. The same QFile is opened again by
    // name afterwards, so it would also show a file that had been put in the old one's place.
    old.close();

    const ToolRun run = RunTool({Path("big.bdf"), Path("HZK16.dat")});
    EXPECT_EQ(run.status, 1);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old library");
}

TEST_F(Hzk16Tool, UnwritableOutputLeavesNoFileBehind) {
    ASSERT_TRUE(WriteBdf(Path("gb.bdf").toStdString(), SmallFont()));
    ASSERT_TRUE(QDir(dir_.path()).mkdir("out"));
    struct Case {
        const char* name;
        QString output;
    };
    // The four outputs fail for reasons that do not depend on permissions (a folder, a name over
    // the limit, a missing parent, a parent that is a plain file), so the test also holds when run
    // as root.
    const Case cases[] = {
        {"a folder", Path("out")},
        {"a name too long", Path(QString(300, 'n'))},
        {"in a missing folder", Path("missing/HZK16.dat")},
        {"in a plain file", Path("gb.bdf/HZK16.dat")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = RunTool({Path("gb.bdf"), c.output});
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(IsOneLine(run.err)) << run.err;
        EXPECT_EQ(run.err.rfind("kestrova-hzk16: cannot write " + c.output.toStdString(), 0), 0u)
            << run.err;
        // A temporary file left beside the target would show up in this list. The folder "out" is
        // looked into separately, because Entries() does not descend into it.
        EXPECT_EQ(Entries(), "gb.bdf out");
        EXPECT_TRUE(QDir(Path("out")).isEmpty());
    }
}

// Every kind of OUTPUT: what is left on disk (by lstat), and what a FIFO's reader, standard
// output or the library file receives.
TEST_F(Hzk16Tool, EveryKindOfOutputIsWrittenAsUnixToolsDo) {
    using testing_targets::Kind;
    ASSERT_TRUE(WriteBdf(Path("gb.bdf").toStdString(), SmallFont()));
    // With "-" the library itself goes to standard output, so the count has to move to standard
    // error to keep the bytes pure. These bytes are the reference for the other kinds of output
    // below.
    const ToolRun reference = RunTool({Path("gb.bdf"), "-"});
    ASSERT_EQ(reference.status, 0) << reference.err;
    const std::string library = reference.out;
    ASSERT_EQ(library.size(), 282752u);
    EXPECT_NE(reference.err.find("1 of the 8836 GB2312 positions"), std::string::npos);
    const auto p = [this](const char* name) { return Path(name).toStdString(); };
    // The mode is set by chmod after writing, because the mode a new file gets depends on the
    // umask of the run. ASSERT in a lambda leaves just the lambda, and the test itself goes on.
    const auto write = [&](const char* name, mode_t mode) {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
        file.close();
        ASSERT_EQ(::chmod(p(name).c_str(), mode), 0);
    };
    // A path that cannot be opened reads as "<missing>", so a dangling link or a loop can be
    // compared before and after the run like a real file.
    const auto read = [&](const char* name) {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<missing>";
    };
    // An empty message marks a case that must succeed, and then holder names the file to read. For
    // the refusals holder is null and must not be read.
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* output;
        const char* message;  // part of the error line; empty on success
        const char* kindAfter;
        const char* holder;  // the file that must hold the library
    };
    const Case cases[] = {
        {"a regular file keeps its mode", [&] { write("old.dat", 0640); }, "old.dat", "",
         "file 640", "old.dat"},
        {"a link stays a link",
         [&] {
             // The library has to arrive in real.dat through the link. Replacing link.dat with a
             // regular file would fail the check of its kind, and real.dat would still hold "old".
             write("real.dat", 0600);
             ASSERT_EQ(::symlink("real.dat", p("link.dat").c_str()), 0);
         },
         "link.dat", "", "link -> real.dat", "real.dat"},
        {"a dangling link", [&] { ASSERT_EQ(::symlink("absent.dat", p("dangling").c_str()), 0); },
         "dangling", "a dangling link", "link -> absent.dat", nullptr},
        {"a loop of links",
         [&] {
             // symlink() does not look at its target, so loop-a can point to loop-b before that
             // name exists.
             ASSERT_EQ(::symlink("loop-b", p("loop-a").c_str()), 0);
             ASSERT_EQ(::symlink("loop-a", p("loop-b").c_str()), 0);
         },
         "loop-a", "a loop of links", "link -> loop-b", nullptr},
        {"the font itself", [] {}, "gb.bdf", "is the font", "file 644", nullptr},
        {"a link to the font", [&] { ASSERT_EQ(::symlink("gb.bdf", p("font-link").c_str()), 0); },
         "font-link", "is the font", "link -> gb.bdf", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        // Taken after make(), since that call creates the output, and before the run. In the two
        // font cases it holds the font's own bytes, which must survive because the later cases
        // read gb.bdf again.
        const std::string before = read(c.output);
        const ToolRun run = RunTool({Path("gb.bdf"), Path(c.output)});
        if (*c.message == '\0') {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(read(c.holder), library);
        } else {
            EXPECT_EQ(run.status, 1);
            EXPECT_TRUE(IsOneLine(run.err)) << run.err;
            EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
            EXPECT_EQ(read(c.output), before);
        }
        EXPECT_EQ(Kind(p(c.output)), c.kindAfter);
        EXPECT_EQ(Entries().find(".tmp"), std::string::npos) << Entries();
    }

    // Standard output by the names of the process's own descriptors, and a link to one: the
    // library goes into the pipe, the count to standard error.
    ASSERT_EQ(::symlink("/proc/self/fd/1", p("stdout").c_str()), 0);
    // /proc/self is resolved by the process that opens the path. The link was made by the test,
    // but when the tool follows it, it reaches the tool's own descriptor 1, the pipe that RunTool
    // collects.
    for (const QString& name : {QStringLiteral("/proc/thread-self/fd/1"), Path("stdout")}) {
        SCOPED_TRACE(name.toStdString());
        const ToolRun run = RunTool({Path("gb.bdf"), name});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, library);
        EXPECT_NE(run.err.find("1 of the 8836 GB2312 positions"), std::string::npos) << run.err;
    }

    ASSERT_EQ(::mkfifo(p("pipe").c_str(), 0600), 0);
    {
        // The reader has to exist before the tool starts, because opening a FIFO for writing waits
        // for a reader. It also has to drain while RunTool waits: 282752 bytes are more than a
        // Linux pipe holds by default (64 KiB), so the tool could not finish otherwise.
        testing_targets::FifoReader reader(p("pipe"));
        ASSERT_TRUE(reader.IsOpen());
        const ToolRun run = RunTool({Path("gb.bdf"), Path("pipe")});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(reader.Finish(), library);
    }
    {
        // A font that fails: the reader gets nothing.
        BdfFont bad = SmallFont();
        bad.glyphs.push_back(TooHigh());
        ASSERT_TRUE(WriteBdf(p("bad.bdf"), bad));
        testing_targets::FifoReader reader(p("pipe"));
        EXPECT_EQ(RunTool({Path("bad.bdf"), Path("pipe")}).status, 1);
        EXPECT_EQ(reader.Finish(), "");
    }
    // Checked after both runs: neither the successful nor the failed one may replace the FIFO with
    // a regular file.
    EXPECT_EQ(Kind(p("pipe")), "fifo");
    std::string reason;
    // Making a device node needs privileges that an ordinary user lacks. The test then prints the
    // reason and returns instead of using GTEST_SKIP, so the checks already made count as passed.
    // New checks that need no device belong above this line.
    if (!testing_targets::MakeNullDevice(p("null"), reason)) {
        std::cout << "skipped the character device: " << reason << "\n";
        return;
    }
    EXPECT_EQ(RunTool({Path("gb.bdf"), Path("null")}).status, 0);
    // Device 1:3 is the null device on Linux. The node must still be one, not a file of the
    // library's size.
    EXPECT_EQ(Kind(p("null")), "chardev 1:3");
}

// The library's kind and layout on the command line, as the build runs it for HZK12, ASC16 and
// their kin: the file's size, and a success line that names the glyph's size and the layout
// where they are not HZK16.dat's, then what moved.
TEST_F(Hzk16Tool, SizesHalfWidthAndLayoutsAreNamedInTheSuccessLines) {
    BdfFont full = SmallFont();
    full.pixelSize = 12;
    full.ascent = 10;
    // 0x2122 hangs a column over the left edge, 0x2123 two rows under the bottom.
    full.glyphs.push_back({0x2122, {"#"}, -1, 0});
    // With an ascent of 10, a one-row glyph at offset 0 lies in row 9, so offset -4 puts it in row
    // 13. The last row of the cell is 11, hence the "up 2" expected for A1A3.
    full.glyphs.push_back({0x2123, {"#"}, 0, -4});
    ASSERT_TRUE(WriteBdf(Path("twelve.bdf").toStdString(), full));
    BdfFont half = SmallFont("ISO10646", "1");
    // Half-width libraries have 256 records, one for each code. At 8 x 16 a record is 16 bytes,
    // which gives the 4096 bytes expected below; the two glyphs give the count of 2.
    half.glyphs = {{0x41, {"##"}, 0, 0}, {0x42, {"#"}, 0, 0}};
    ASSERT_TRUE(WriteBdf(Path("ascii.bdf").toStdString(), half));
    // A negative size marks the case that must be refused; its lines are then not used.
    struct Case {
        QStringList options;
        QString font;
        qint64 bytes;
        std::string lines;  // after "kestrova-hzk16: OUTPUT: "
    };
    const std::string twelve = Path("twelve.bdf").toStdString();
    const std::string ascii = Path("ascii.bdf").toStdString();
    // A 12 x 12 record takes 24 bytes in both layouts: 12 rows of 2 bytes, or 2 pages of 12
    // columns. The size alone cannot tell them apart, so the success line has to. The layout is
    // named only in the cases that ask for another one.
    const Case cases[] = {
        {{"--size", "12"},
         "twelve.bdf",
         8836 * 24,
         "3 of the 8836 GB2312 positions filled from " + twelve +
             ", 12 x 12 dots each\n"
             "kestrova-hzk16: 2 glyphs moved to fit the 12 x 12 cell: A1A2 (right 1), A1A3 (up "
             "2)\n"},
        {{"--size=12", "--mode", "5", "--polarity", "lit0"},
         "twelve.bdf",
         8836 * 24,
         "3 of the 8836 GB2312 positions filled from " + twelve +
             ", 12 x 12 dots each, scan mode 5 (pages), msb, lit0, 24 bytes a record\n"
             "kestrova-hzk16: 2 glyphs moved to fit the 12 x 12 cell: A1A2 (right 1), A1A3 (up "
             "2)\n"},
        {{"--half-width"},
         "ascii.bdf",
         4096,
         "2 of the 256 codes filled from " + ascii + ", 8 x 16 dots each\n"},
        {{"--half-width", "--size", "24", "--mode", "columns"}, "ascii.bdf", -1, ""},
        {{"--preset", "ssd1306", "--bit-order", "msb", "--half-width"},
         "ascii.bdf",
         4096,
         "2 of the 256 codes filled from " + ascii +
             ", 8 x 16 dots each, scan mode 5 (pages), msb, lit1, 16 bytes a record\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        // The runs write to the same out.dat, so each success must replace the file of the one
        // before, and the size check below sees the new one.
        const ToolRun run = RunTool(c.options + QStringList{Path(c.font), Path("out.dat")});
        if (c.bytes < 0) {
            // No 24-pixel font: refused, with the size it has.
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err, "kestrova-hzk16: " + ascii +
                                   ": the font is 16 pixels high; a 24-pixel font is needed "
                                   "(--size 16 makes a library of its size)\n");
            continue;
        }
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        // The whole output is compared, so an extra line, such as a report of a move that was not
        // needed, fails the case.
        EXPECT_EQ(run.out, "kestrova-hzk16: " + Path("out.dat").toStdString() + ": " + c.lines);
        EXPECT_EQ(QFileInfo(Path("out.dat")).size(), c.bytes);
    }
}

// A font whose Chinese characters' ink needs the baseline elsewhere than its ascent: the tool
// says where it put it.
TEST_F(Hzk16Tool, SaysWhereItMovedTheBaseline) {
    BdfFont font = SmallFont();
    // With the font's ascent of 14 this single row would lie at 14 - 1 - 14 = -1, one above the
    // cell. A baseline of 15 brings it to row 0. The tool shifts the baseline for the whole font
    // here, so no line about a moved glyph is expected.
    font.glyphs = {{0x3021, {"#"}, 0, 14}};
    ASSERT_TRUE(WriteBdf(Path("high.bdf").toStdString(), font));
    const ToolRun run = RunTool({Path("high.bdf"), Path("HZK16.dat")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "kestrova-hzk16: " + Path("HZK16.dat").toStdString() +
                           ": 1 of the 8836 GB2312 positions filled from " +
                           Path("high.bdf").toStdString() +
                           "\nkestrova-hzk16: the baseline lies 15 rows below the top of the "
                           "cell, not 14 as the font puts it, for the ink of its Chinese "
                           "characters\n");
}

TEST_F(Hzk16Tool, HelpVersionAndUsage) {
    // Status 2 stands for a wrong command line, as against 1 for a run that fails. The expected
    // texts are beginnings, because the help goes on after its first line and the preset message
    // ends in a list of names.
    struct Case {
        QStringList arguments;
        int status;
        const char* out;  // start of standard output
        const char* err;  // start of standard error
    };
    // The test writes no files "f" and "o". A wrong option has to be reported before the font is
    // looked for, or the status would be 1. The case with --size at the end shows that options are
    // also read after the two names.
    const Case cases[] = {
        {{"--help"}, 0, "Usage: kestrova-hzk16 FONT OUTPUT\n", ""},
        {{"-h"}, 0, "Usage: kestrova-hzk16 FONT OUTPUT\n", ""},
        {{"--version"}, 0, "kestrova-hzk16 ", ""},
        {{}, 2, "", "kestrova-hzk16: expects a FONT and an OUTPUT (try --help)\n"},
        {{"only-one"}, 2, "", "kestrova-hzk16: expects a FONT and an OUTPUT (try --help)\n"},
        {{"--frobnicate"}, 2, "", "kestrova-hzk16: unknown option --frobnicate (try --help)\n"},
        {{"--size", "13", "f", "o"},
         2,
         "",
         "kestrova-hzk16: unknown size '13': give 12, 14, 16, 24, 32, 40 or 48\n"},
        {{"--size=", "f", "o"},
         2,
         "",
         "kestrova-hzk16: option --size needs a value (try --help)\n"},
        {{"f", "o", "--size"}, 2, "", "kestrova-hzk16: option --size needs a value (try --help)\n"},
        {{"--half-width=yes", "f", "o"},
         2,
         "",
         "kestrova-hzk16: option --half-width takes no value\n"},
        {{"--mode", "6", "f", "o"},
         2,
         "",
         "kestrova-hzk16: unknown scan mode '6': give 0 to 5, a caption such as \"AB CD\" or a "
         "name such as \"pages\"\n"},
        {{"--bit-order", "first", "f", "o"},
         2,
         "",
         "kestrova-hzk16: unknown bit order 'first': give msb (first dot in bit 7) or lsb (first "
         "dot in bit 0)\n"},
        {{"--polarity=1", "f", "o"},
         2,
         "",
         "kestrova-hzk16: unknown polarity '1': give lit1 (lit dot = 1) or lit0 (lit dot = 0)\n"},
        {{"--preset", "nokia", "f", "o"},
         2,
         "",
         "kestrova-hzk16: unknown preset 'nokia': give one of "},
        {{"--size", "12", "only-one"},
         2,
         "",
         "kestrova-hzk16: expects a FONT and an OUTPUT (try --help)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const ToolRun run = RunTool(c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out.rfind(c.out, 0), 0u) << run.out;
        EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << run.err;
        EXPECT_TRUE(c.status == 0 ? run.err.empty() : IsOneLine(run.err)) << run.err;
    }
    // The table above checks just the program's name, so the full version line is compared here
    // with the version built into the test.
    EXPECT_EQ(RunTool({"--version"}).out, std::string("kestrova-hzk16 ") + kVersion + "\n");
}

}  // namespace
}  // namespace kestrova
