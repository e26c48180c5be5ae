// --library FILE and --library-format: a library file read in the form its size gives, the
// HZK16 form exactly as HZK16.dat in a folder, every other form named and refused.

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <cstdint>
#include <string>
#include <vector>

#include "glyph/library_format.h"
#include "support/library_fixture.h"
#include "tool_fixture.h"

namespace kestrova {
namespace {

// The library the build makes: real glyphs, 一 among them.
std::vector<std::uint8_t> BuiltLibrary() {
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. If the open fails, the bytes come back empty and the size assertion in
    // SetUp stops the test.
    QFile file(QStringLiteral(KESTROVA_BUILT_LIBRARY));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "no built library at " KESTROVA_BUILT_LIBRARY;
    const QByteArray bytes = file.readAll();
    return {bytes.begin(), bytes.end()};
}

// A record is 32 bytes, two to a row, with the leftmost dot in the high bit. Dot (3, 10) is byte 3
// * 2 + 1 = 7 of its record, shifted right by 7 - 2 = 5. Nothing checks the range here, so callers
// must keep the record, r and c inside the library.
bool Dot16(const std::vector<std::uint8_t>& hzk16, std::size_t record, int r, int c) {
    return ((hzk16[record * 32 + static_cast<std::size_t>(r * 2 + c / 8)] >> (7 - c % 8)) & 1) != 0;
}

// Whether dot (r, c) of an N x N grid laid over a 16 x 16 glyph covers a lit dot of it.
bool Covered(const std::vector<std::uint8_t>& hzk16, std::size_t record, int size, int r, int c) {
    // Row r of the N-dot grid spans r * 16 / N up to (r + 1) * 16 / N in rows of the 16-dot glyph,
    // and each row it touches is tried, even in part. With N = 12, r = 1 tries rows 1 and 2; with
    // N = 24 it tries rows 0 and 1. For the last r the bound r16 * size < 16 * size keeps r16
    // below 16, so Dot16 stays inside the record.
    for (int r16 = r * 16 / size; r16 == r * 16 / size || r16 * size < (r + 1) * 16; ++r16) {
        for (int c16 = c * 16 / size; c16 == c * 16 / size || c16 * size < (c + 1) * 16; ++c16) {
            if (Dot16(hzk16, record, r16, c16)) {
                return true;
            }
        }
    }
    return false;
}

// A library of N x N glyphs made from the built one, each dot of the N x N grid lit where it
// covers a lit dot of the 16 x 16 glyph, in rows or in columns (each column top to bottom in whole
// bytes), `records` records from zone `firstZone`.
std::vector<std::uint8_t> Scaled(const std::vector<std::uint8_t>& hzk16, int size, bool columns,
                                 int firstZone, int records) {
    // Lines are padded to whole bytes, so 12 dots take 2 bytes and a record 24, while 24 dots take
    // 3 bytes and a record 72. These products give the file sizes the tool tells the forms apart
    // by.
    const int lineBytes = (size + 7) / 8;
    const auto recordSize = static_cast<std::size_t>(lineBytes * size);
    std::vector<std::uint8_t> bytes(recordSize * static_cast<std::size_t>(records), 0);
    for (int i = 0; i < records; ++i) {
        // Places in the built library count from zone 1 with 94 characters to a zone, so a file
        // that begins at zone 16 takes its first glyph from record 15 * 94 = 1410.
        const auto source = static_cast<std::size_t>((firstZone - 1) * 94 + i);
        // A place past zone 94 has no glyph to scale, and Dot16 would read beyond the library.
        // Such a record keeps its zero bytes, so the file still has the length asked for.
        if (source >= 94 * 94) {
            continue;
        }
        for (int r = 0; r < size; ++r) {
            for (int c = 0; c < size; ++c) {
                if (!Covered(hzk16, source, size, r, c)) {
                    continue;
                }
                // Storing by columns only swaps which coordinate picks the line and which runs
                // along it. At 24 dots, dot r = 10, c = 5 by columns is byte 5 * 3 + 1 = 16 of the
                // record with mask 0x80 >> 2 = 0x20.
                const int line = columns ? c : r;
                const int along = columns ? r : c;
                bytes[recordSize * static_cast<std::size_t>(i) +
                      static_cast<std::size_t>(line * lineBytes + along / 8)] |=
                    static_cast<std::uint8_t>(0x80 >> (along % 8));
            }
        }
    }
    return bytes;
}

// Half-width glyphs of N / 2 x N dots in rows: '-' a bar across the middle, the rest clear.
std::vector<std::uint8_t> Ascii(int size, int records, int firstCode) {
    // Half the size is the width, padded to whole bytes per row, so both 6 and 8 dots take one
    // byte. A record is then 12 bytes at size 12 and 16 bytes at size 16.
    const int width = size / 2;
    const auto recordSize = static_cast<std::size_t>((width + 7) / 8 * size);
    std::vector<std::uint8_t> bytes(recordSize * static_cast<std::size_t>(records), 0);
    // The record number of '-' (0x2D) is 13 when the file starts at 0x20 and 45 when it starts at
    // 0. firstCode must not be above '-', and the file must have enough records to reach it, or
    // the writes below fall outside the vector.
    const auto minus = static_cast<std::size_t>('-' - firstCode);
    // The bar leaves the first and last column clear. At size 16 it sets columns 1 to 6 of row 8,
    // the byte 0x7E; at size 12, columns 1 to 4 of row 6, the byte 0x78.
    for (int c = 1; c < width - 1; ++c) {
        bytes[minus * recordSize +
              static_cast<std::size_t>(size / 2 * ((width + 7) / 8) + c / 8)] |=
            static_cast<std::uint8_t>(0x80 >> (c % 8));
    }
    return bytes;
}

// QByteArray copies the bytes it is given by pointer and length, so the result does not depend on
// the vector living on, and zero bytes inside it do not cut it short.
QByteArray Bytes(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())};
}

// Each test starts from the built 16 x 16 library, held in memory to derive other files from and
// written as a folder whose output serves as the reference.
class LibraryFileTest : public ToolTest {
  protected:
    void SetUp() override {
        ToolTest::SetUp();
        built = BuiltLibrary();
        // The tests slice and index these bytes at fixed places, such as the end of zone 87, so a
        // short or missing library has to stop the test here. A fatal failure in SetUp keeps the
        // test body from running.
        ASSERT_EQ(built.size(), test::kFullLibrarySize);
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("built")));
        Write(QStringLiteral("built/HZK16.dat"), Bytes(built));
    }

    std::vector<std::uint8_t> built;
};

// Texts of characters from the first zone to the last, a drawn one among them.
const QString kText = QString::fromUtf8("一啊。中A齄");

// The folder and the file are run with the same arguments and must give the same output byte for
// byte. The folder side is the reference, so no expected table is spelled out here.
TEST_F(LibraryFileTest, AnHzk16FileGivesWhatItsFolderGives) {
    // 87 zones of 94 records of 32 bytes make 8,178 records, 261,696 bytes, the shortest form
    // accepted. Zone 87 is still needed, because 齄 (F7FE) in kText is its last character.
    const std::vector<std::uint8_t> zones87(built.begin(), built.begin() + 87 * 94 * 32);
    std::vector<std::uint8_t> trailer = built;
    // Six bytes are less than a record, so the size is no longer a whole number of 32-byte records
    // and the file must still be taken as HZK16.
    trailer.insert(trailer.end(), {0x1A, 0, 0, 0, 0, 0});
    struct Case {
        const char* name;
        QString file;
        std::vector<std::uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"the built library under another name", "fonts/song.bin", built},
        {"zones 1 to 87", "fonts/HZK16", zones87},
        {"a 6-byte trailer", "fonts/hzk16f.dat", trailer},
    };
    // The runs go through different formats, an index, and a scan mode and bit order, so a glyph
    // read wrongly from the file would show in more than one kind of output.
    const std::vector<QStringList> runs = {
        {kText},
        {"--format", "c", "--art", "--index", "gb2312", kText},
        {"--format", "asm", "--mode", "5", "--bit-order", "lsb", kText},
    };
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("fonts")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.file, Bytes(c.bytes));
        for (const QStringList& args : runs) {
            const RunResult folder = RunTool(QStringList{"--library", Path("built")} + args);
            // Fatal, since a failed folder run would leave nothing worth comparing the file's
            // output with.
            ASSERT_EQ(folder.exitCode, 0) << folder.err.toStdString();
            const RunResult file = RunTool(QStringList{"--library", Path(c.file)} + args);
            EXPECT_EQ(file.exitCode, 0) << file.err.toStdString();
            // An accepted file must also be silent: a warning on the error stream fails the test
            // even when the table is right.
            EXPECT_EQ(file.err, "");
            EXPECT_EQ(file.out, folder.out) << args.join(' ').toStdString();
        }
    }
    // Searched in order with folders: a file after a folder without a library is read.
    const RunResult mixed =
        RunTool({"--library", Path("nowhere"), "--library", Path(cases[0].file), kText});
    // cases[0] is the full library under fonts/song.bin, written by the loop above and still in
    // place for this run and for --identify below.
    EXPECT_EQ(mixed.exitCode, 0) << mixed.err.toStdString();
    EXPECT_EQ(mixed.out, RunTool({"--library", Path("built"), kText}).out);
    // --identify compares with the file's glyphs.
    Write(QStringLiteral("one.txt"), RunTool({"--library", Path("built"), "一"}).out);
    // one.txt holds the table just written for 一 from the folder. Finding it again through the
    // file shows that --identify loads its glyphs from a library file as well.
    const RunResult identify =
        RunTool({"--identify", "--library", Path(cases[0].file), "--input", Path("one.txt")});
    EXPECT_EQ(identify.exitCode, 0) << identify.err.toStdString();
    EXPECT_TRUE(identify.out.contains("\"一\" GB2312 D2BB")) << identify.out.toStdString();
}

// A file whose form is recognised but not asked for ends with exit code 2 and the options to give.
// One that fits no form, or fails the check of its 一, ends with exit code 1.
TEST_F(LibraryFileTest, FilesOfOtherFormsAreNamedAndRefused) {
    struct Case {
        const char* name;
        QString file;
        std::vector<std::uint8_t> bytes;
        // Options placed between the library and the text, used where a case names the form
        // itself.
        QStringList extra;
        int exitCode;
        QString message;  // after "kestrova-table: <path> "
    };
    // The sizes decide most cases: 6,924 records of 72 bytes are 498,528 bytes, the upper end for
    // HZK24S, and 1,410 are the 101,520 of HZK24T. 1,536 bytes are both 96 x 16 and 128 x 12, so
    // there the file name or --library-format has to settle it. 256 x 12 = 3,072 bytes would be
    // 192 records of 16, a count no form has, so a.fnt needs no telling name. The columns case has
    // HZK16's size, and only the shape of 一 gives it away.
    const std::vector<Case> cases = {
        {"HZK24S",
         "HZK24S",
         Scaled(built, 24, true, 16, 6924),
         {},
         2,
         "holds 24 x 24 glyphs (HZK24S, columns from B0A1); give --size 24"},
        {"HZK24T",
         "HZK24T",
         Scaled(built, 24, true, 1, 1410),
         {},
         2,
         "holds 24 x 24 glyphs (HZK24T, columns of zones 1 to 15); give --size 24"},
        {"a converted HZK24",
         "hzk24.dat",
         Scaled(built, 24, false, 1, 8334),
         {},
         2,
         "holds 24 x 24 glyphs (HZK24, rows from A1A1); give --size 24"},
        {"HZK12",
         "lib12",
         Scaled(built, 12, false, 1, 8836),
         {},
         2,
         "holds 12 x 12 glyphs (HZK12, rows from A1A1); give --size 12"},
        {"ASC16 of 96, named",
         "ASC16",
         Ascii(16, 96, 0x20),
         {},
         2,
         "holds 8 x 16 glyphs (ASC16, 96 records from 20); give --half-width"},
        {"ASC12 of 256",
         "a.fnt",
         Ascii(12, 256, 0),
         {},
         2,
         "holds 6 x 12 glyphs (ASC12, 256 records from 00); give --size 12 --half-width"},
        {"1,536 bytes named after neither form",
         "font.bin",
         Ascii(16, 96, 0x20),
         {},
         2,
         "holds 1,536 bytes, the size of both ASC12 (128 records) and ASC16 (96 records); its "
         "name says neither; give --library-format asc12 or asc16"},
        {"the same, its form given",
         "font.bin",
         Ascii(16, 96, 0x20),
         {"--library-format", "asc16"},
         2,
         "holds 8 x 16 glyphs (ASC16, 96 records from 20); give --half-width"},
        {"HZK16 read as columns",
         "x.lib",
         Scaled(built, 16, true, 1, 8836),
         {},
         1,
         "has the size of HZK16 (rows from A1A1), but its 一 (D2BB) is not the single horizontal "
         "bar it is in such a file; --library-format reads it as the form it names, untested"},
        {"a size of no form",
         "x.lib",
         std::vector<std::uint8_t>(4000),
         {},
         1,
         "holds 4,000 bytes, the size of no library form known here: HZK12, HZK14, HZK16, HZK24, "
         "HZK32, HZK40, HZK48 (8,178 to 8,836 records of 24, 28, 32, 72, 128, 200, 288 bytes), "
         "HZK24S (487,296 to 498,528 bytes), HZK24T (101,520 bytes), ASC12, ASC16, ASC24, "
         "ASC32, ASC48 (95, 96, 128 or 256 records of 12, 16, 48, 64, 144 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each file is written right before its runs, because x.lib stands for two cases with
        // different contents.
        Write(c.file, Bytes(c.bytes));
        // The file is refused even where no character needs the library.
        for (const QString& text : {QString::fromUtf8("中"), QStringLiteral("A")}) {
            const RunResult run =
                RunTool(QStringList{"--library", Path(c.file)} + c.extra + QStringList{text});
            EXPECT_EQ(run.exitCode, c.exitCode);
            EXPECT_EQ(run.out, "");
            // The whole error stream is compared, path and final newline included, so a changed
            // word in the tool's message or an extra line fails here.
            EXPECT_EQ(run.err.toStdString(),
                      ("kestrova-table: " + Path(c.file) + " " + c.message + "\n").toStdString());
        }
    }
}

// The libraries of the other sizes that the build makes beside HZK16.dat, named where they lie.
TEST_F(LibraryFileTest, TheBuiltLibrariesOfOtherSizesAreNamedAndRefused) {
    // A build without these libraries fails here, where the renderer tests skip. The assertion is
    // fatal because all that follows looks into this folder.
    ASSERT_STRNE(KESTROVA_BUILT_LIBRARY_DIR, "") << "this build makes no glyph libraries";
    const QString folder = QString::fromUtf8(KESTROVA_BUILT_LIBRARY_DIR);
    // The two strings are joined by "; " into the expected message: what the file was found to
    // hold, then the options that would suit it.
    struct Case {
        const char* file;
        const char* holds;
        const char* hint;
    };
    for (const Case& c : std::vector<Case>{
             {"HZK12.dat", "12 x 12 glyphs (HZK12, rows from A1A1)", "give --size 12"},
             {"HZK24.dat", "24 x 24 glyphs (HZK24, rows from A1A1)", "give --size 24"},
             {"ASC12.dat", "6 x 12 glyphs (ASC12, 256 records from 00)",
              "give --size 12 --half-width"},
             {"ASC16.dat", "8 x 16 glyphs (ASC16, 256 records from 00)", "give --half-width"},
             {"ASC24.dat", "12 x 24 glyphs (ASC24, 256 records from 00)",
              "give --size 24 --half-width"},
         }) {
        SCOPED_TRACE(c.file);
        const QString path = folder + QLatin1Char('/') + QLatin1String(c.file);
        const RunResult run = RunTool({"--library", path, QString::fromUtf8("中")});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        // These files are read where the build left them, so the expected message has the build
        // folder's path and not one in the test's own directory.
        EXPECT_EQ(run.err.toStdString(),
                  ("kestrova-table: " + path + " holds " + QLatin1String(c.holds) + "; " +
                   QLatin1String(c.hint) + "\n")
                      .toStdString());
    }
    // Their folder is searched for HZK16.dat as ever.
    const RunResult run = RunTool({"--library", folder, kText});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Libraries of other sizes lying beside HZK16.dat must not change what a folder search gives,
    // so the output has to equal that of the folder holding HZK16.dat alone.
    EXPECT_EQ(run.out, RunTool({"--library", Path("built"), kText}).out);
}

// The same file is first refused by its content and then accepted once its form is named. After
// that come the uses of --library-format that are refused themselves.
TEST_F(LibraryFileTest, ANamedFormSkipsTheTests) {
    // The fixture library has no 一, so its probe fails; named, it is read as it is.
    const QString file = Path(QStringLiteral("small.lib"));
    WriteLibrary(file);
    RunResult run = RunTool({"--library", file, QString::fromUtf8("中")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("is not the single horizontal bar")) << run.err.toStdString();
    // The form is given in capitals here and in small letters elsewhere, so both spellings have to
    // be accepted. The text leaves out 一, which this library does not have.
    run = RunTool({"--library", file, "--library-format", "HZK16", QString::fromUtf8("中啊。")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, RunTool({"--library", LibraryFolder(), QString::fromUtf8("中啊。")}).out);

    struct Case {
        QStringList args;
        int exitCode;
        QString message;
    };
    // Giving no --library and giving only a folder must end in the same message, since neither
    // names a file for the form to apply to. The last case has a real file, so there the unknown
    // name is what gets refused.
    for (const Case& c : std::vector<Case>{
             {{"--library-format", "hzk16", "A"},
              2,
              "--library-format hzk16 names the form of a library file, and no --library names a "
              "file"},
             {{"--library", LibraryFolder(), "--library-format", "hzk16", "A"},
              2,
              "--library-format hzk16 names the form of a library file, and no --library names a "
              "file"},
             {{"--library", file, "--library-format", "hzk20", "A"},
              2,
              "unknown library format 'hzk20': give hzk12, hzk14, hzk16, hzk24, hzk24s (or hzk24f, "
              "hzk24h, hzk24k), hzk24t, hzk32, hzk40, hzk48, asc12, asc16, asc24, asc32, asc48 "
              "(see kestrova-table --help)"},
         }) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const RunResult refused = RunTool(c.args);
        EXPECT_EQ(refused.exitCode, c.exitCode);
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(refused.err.toStdString(), ("kestrova-table: " + c.message + "\n").toStdString());
    }
}

TEST_F(LibraryFileTest, WhatIsNoOrdinaryFileIsAFolderAndTheLibraryIsNoOutput) {
    // A FIFO is no library file: it is searched as a folder, and nothing opens it.
    const QString fifo = Path(QStringLiteral("pipe"));
    // mkfifo takes the path in the file system's own encoding, which encodeName gives, and returns
    // 0 on success.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Opening a FIFO to read normally blocks until something opens it to write. A tool that tried
    // to read this one as a library would hang here instead of failing.
    RunResult run = RunTool({"--library", fifo, QString::fromUtf8("中")});
    EXPECT_EQ(run.exitCode, 1);
    // The message shows the path taken as a folder, with HZK16.dat looked for beneath it.
    EXPECT_TRUE(run.err.contains("the glyph library was not found at " + QFile::encodeName(fifo) +
                                 "/HZK16.dat"))
        << run.err.toStdString();

    // The library file the run reads is not overwritten by its output.
    const QString file = Path(QStringLiteral("song.bin"));
    Write(QStringLiteral("song.bin"), Bytes(built));
    run = RunTool({"--library", file, "--output", file, QString::fromUtf8("中")});
    // Exit code 3 sets this refusal apart from the 1 and 2 used for libraries that cannot be read
    // as given.
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(run.err.contains("is the glyph library")) << run.err.toStdString();
    // The exit code and message alone would not show that the refusal came before any writing, so
    // the bytes are read back and compared with the original.
    EXPECT_EQ(Read(QStringLiteral("song.bin")), Bytes(built));
}

// The help names every form that --library-format takes, and each one parses.
TEST_F(LibraryFileTest, TheHelpListsTheForms) {
    const RunResult run = RunTool({"--help"});
    ASSERT_EQ(run.exitCode, 0);
    const QString help = QString::fromUtf8(run.out);
    const qsizetype from = help.indexOf(QStringLiteral("--library-format FORM"));
    // Fatal, because the position found is where the section is cut from.
    ASSERT_GE(from, 0) << run.out.toStdString();
    // The section runs to the next blank line, so a form mentioned only elsewhere in the help does
    // not count as listed.
    const QString section = help.mid(from, help.indexOf(QStringLiteral("\n\n"), from) - from);
    for (const LibraryForm& form : LibraryForms()) {
        // The name is converted with its explicit length, so this does not rely on a terminating
        // zero after it.
        const QString name = QString::fromUtf8(form.optionName.data(),
                                               static_cast<qsizetype>(form.optionName.size()));
        EXPECT_TRUE(section.contains(name)) << name.toStdString();
        const RunResult parsed =
            RunTool({"--library-format", name, "--library", Path("built"), "A"});
        // With a folder as the library, a known form gets as far as the complaint that no file is
        // named, while an unknown one would be reported as such. That message is therefore the
        // sign that the name parsed.
        EXPECT_TRUE(parsed.err.contains("no --library names a file")) << parsed.err.toStdString();
    }
    // These are further spellings of hzk24s, as the unknown-format message lists them. Here they
    // are looked for in the help but not run.
    for (const char* alias : {"hzk24f", "hzk24h", "hzk24k"}) {
        EXPECT_TRUE(section.contains(QLatin1String(alias))) << alias;
    }
    EXPECT_TRUE(help.contains(QStringLiteral("--library PATH")));
}

}  // namespace
}  // namespace kestrova
