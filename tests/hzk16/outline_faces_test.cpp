// kestrova-hzk16 on a face without a strike of the size: AR PL UMing (fonts-arphic-uming) drawn
// from its outlines, both ways, placed by the tool's rule, and read back by kestrova-table.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "glyph/dot_matrix.h"
#include "glyph/glyph_geometry.h"
#include "library_builder/hzk16_builder.h"
#include "support/process.h"

namespace kestrova {
namespace {

const char* const kUming = "/usr/share/fonts/truetype/arphic/uming.ttc";

// The glyph of a GB2312 position in a library of the rows form.
DotMatrix Record(const LibraryBuild& build, const LibraryOptions& options, int lead, int trail) {
    const std::size_t size = LibraryRecordSize(options);
    const auto at = static_cast<std::size_t>((lead - 0xA1) * 94 + trail - 0xA1) * size;
    return UnpackRows(std::span(build.bytes).subspan(at, size), LibraryGlyph(options));
}

class OutlineFaces : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::filesystem::is_regular_file(kUming)) {
            GTEST_SKIP() << kUming << " is not installed (package fonts-arphic-uming)";
        }
    }
};

// UMing has strikes of 11 to 16 pixels: at 16 its strike is read as before; at 24 and 32, or
// with the strikes left out, its outlines are drawn, on the canvas lattice unless told to hint.
// Either way every Chinese character fits the cell at the em box's baseline, and the glyphs
// are drawings of the characters: 一 is one horizontal bar across most of the cell.
TEST_F(OutlineFaces, AFaceWithoutAStrikeOfTheSizeIsDrawnFromItsOutlines) {
    const struct {
        const char* name;
        int size;
        OutlineDrawing outline;
        bool strikes;
        LibrarySource source;
        bool cut = false;  // some drawn ink larger than the cell, cut at it
    } cases[] = {
        {"the 16-pixel strike", 16, kDefaultOutlineDrawing, true, LibrarySource::kBitmaps},
        {"16 without strikes", 16, kDefaultOutlineDrawing, false, LibrarySource::kCanvasOutlines},
        {"24, the default", 24, kDefaultOutlineDrawing, true, LibrarySource::kCanvasOutlines},
        {"24 hinted", 24, OutlineDrawing::kHinted, true, LibrarySource::kHintedOutlines},
        {"32 on the canvas", 32, OutlineDrawing::kCanvas, true, LibrarySource::kCanvasOutlines},
        {"12 hinted without strikes", 12, OutlineDrawing::kHinted, false,
         LibrarySource::kHintedOutlines, true},
    };
    std::vector<std::vector<std::uint8_t>> at16;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryOptions options;
        options.size = c.size;
        options.outline = c.outline;
        options.strikes = c.strikes;
        const LibraryBuild build = BuildGlyphLibrary(kUming, options);
        ASSERT_EQ(build.error, "");
        EXPECT_EQ(build.source, c.source);
        EXPECT_GT(build.glyphCount, 7400);
        EXPECT_EQ(build.bytes.size(), LibraryBytes(options));
        EXPECT_EQ(!build.cropped.empty(), c.cut);
        for (const std::string& code : build.cropped) {
            // A glyph cut at the cell keeps the ink inside it.
            const DotMatrix cut = Record(build, options, std::stoi(code.substr(0, 2), nullptr, 16),
                                         std::stoi(code.substr(2, 2), nullptr, 16));
            EXPECT_GT(cut.LitCount(), 0) << code;
        }
        // The em box: UMing's typographic ascender is 0.88 em.
        EXPECT_EQ(build.fontAscent, (88 * c.size + 50) / 100);
        EXPECT_EQ(build.baseline, build.fontAscent);
        const DotMatrix one = Record(build, options, 0xD2, 0xBB);
        int rows = 0;
        int widest = 0;
        for (int r = 0; r < c.size; ++r) {
            rows += one.Row(r) != 0 ? 1 : 0;
            widest = std::max(widest, std::popcount(one.Row(r)));
        }
        EXPECT_GT(widest, c.size * 3 / 4) << one.ToArt();
        // The bar, and the serif at its end.
        EXPECT_LE(rows, c.size / 6 + 2) << one.ToArt();
        if (c.size == 16) {
            at16.push_back(build.bytes);
        }
    }
    // The drawing is not the strike.
    ASSERT_EQ(at16.size(), 2u);
    EXPECT_NE(at16[0], at16[1]);
}

// The two ways give two drawings of the same outlines, both near each other.
TEST_F(OutlineFaces, HintedAndCanvasDrawingsDiffer) {
    LibraryOptions options;
    options.size = 24;
    options.outline = OutlineDrawing::kHinted;
    const LibraryBuild hinted = BuildGlyphLibrary(kUming, options);
    options.outline = OutlineDrawing::kCanvas;
    const LibraryBuild canvas = BuildGlyphLibrary(kUming, options);
    ASSERT_EQ(hinted.error, "");
    ASSERT_EQ(canvas.error, "");
    EXPECT_EQ(hinted.glyphCount, canvas.glyphCount);
    long differing = 0;
    for (std::size_t i = 0; i < hinted.bytes.size(); ++i) {
        differing += std::popcount(static_cast<unsigned>(hinted.bytes[i] ^ canvas.bytes[i]));
    }
    EXPECT_GT(differing, 0);
    // Fewer than a fifth of a glyph's dots apart on the average.
    EXPECT_LT(differing / hinted.glyphCount, 24 * 24 / 5);
}

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

ProgramRun RunProgram(const char* program, const QStringList& args) {
    test::ProcessOptions options;
    options.args = args;
    options.timeoutMs = 60000;
    options.unset = {QStringLiteral("QT_QPA_PLATFORM")};
    const test::ProcessResult result = test::RunProcess(QString::fromUtf8(program), options);
    return {result.exitCode, result.out.toStdString(), result.err.toStdString()};
}

// A 24-dot library made from UMing's outlines is a library kestrova-table reads: tables written
// from it are identified, each as its own character at 0 dots, first.
TEST_F(OutlineFaces, ALibraryFromOutlinesReadsBackThroughIdentify) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString library = dir.filePath(QStringLiteral("HZK24.dat"));
    const ProgramRun made = RunProgram(KESTROVA_HZK16_TOOL, {"--size", "24", kUming, library});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out, "kestrova-hzk16: " + library.toStdString() +
                            ": 7489 of the 8836 GB2312 positions filled from " + kUming +
                            ", 24 x 24 dots each, its outlines drawn at 24 pixels (canvas)\n");
    const QString tables = dir.filePath(QStringLiteral("tables.asm"));
    const QString text = QString::fromUtf8("中永啊");
    const ProgramRun written = RunProgram(
        KESTROVA_TABLE_EXE,
        {"--size", "24", "--library", dir.path(), "--format", "asm", "--output", tables, text});
    ASSERT_EQ(written.status, 0) << written.err;
    const ProgramRun read =
        RunProgram(KESTROVA_TABLE_EXE,
                   {"--identify", "--size", "24", "--library", dir.path(), "--input", tables});
    ASSERT_EQ(read.status, 0) << read.err;
    std::size_t at = 0;
    for (const QChar ch : text) {
        const std::string first = "*  1.   0 dots  \"" + QString(ch).toStdString() + "\" GB2312";
        at = read.out.find(first, at);
        EXPECT_NE(at, std::string::npos) << first << "\n" << read.out;
    }
}

// The tool's refusals of its two options, one line each.
TEST_F(OutlineFaces, TheOptionsRefuseWhatTheyCannotDo) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString output = dir.filePath(QStringLiteral("HZK24.dat"));
    const struct {
        QStringList args;
        int status;
        std::string err;
    } cases[] = {
        {{"--outline", "smooth", kUming, output},
         2,
         "kestrova-hzk16: unknown outline drawing 'smooth': give hinted or canvas\n"},
        {{"--face", "x", kUming, output},
         2,
         "kestrova-hzk16: unknown face 'x': give the index of a face of the collection, from 0\n"},
        {{"--size", "24", "--face=4", kUming, output},
         1,
         std::string("kestrova-hzk16: ") + kUming + ": no face 4; the font has 4 faces (0 to 3)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ProgramRun run = RunProgram(KESTROVA_HZK16_TOOL, c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
        EXPECT_FALSE(QFile::exists(output));
    }
}

}  // namespace
}  // namespace kestrova
