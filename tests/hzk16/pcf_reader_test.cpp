// The tests' PCF reader on fonts that bdftopcf (xfonts-utils) compiles from a BDF font the test
// writes, in every storage format bdftopcf offers: bit and byte order, row padding and scan
// unit, and compressed or full metrics. Debian's fonts all come in one of them, so only these
// show that the reader that checks the built libraries reads the others.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <zlib.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "bdf_fixture.h"
#include "pcf_reader.h"
#include "support/process.h"

namespace kestrova {
namespace {

using test::PcfFont;
using test::PcfGlyph;

// Runs bdftopcf with these arguments; its exit status.
test::ProcessResult Bdftopcf(const QStringList& args) {
    test::ProcessOptions options;
    options.args = args;
    return test::RunProcess(QStringLiteral(KESTROVA_BDFTOPCF), options);
}

// Glyphs whose bitmaps cross byte and scan-unit boundaries, hang left of the origin and below
// the baseline, and one without ink.
BdfFont FixtureFont(int pixelSize) {
    BdfFont font;
    font.pixelSize = pixelSize;
    font.ascent = 14;
    font.descent = 2;
    font.glyphs = {
        {0x3021,
         {"#...............#...#....#......#", ".#.............#.....#..#......#.",
          "..#...........#.......##......#..", "...###########...................",
          "#################################"},
         0,
         3},
        {0x3022, {"##.", "#.#", ".##", "..#"}, -1, -2},
        {0x3023, {"........", "........"}, 2, 0},
        {0x7E7E, {"#"}, 15, 13},
    };
    return font;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void ExpectFixtureGlyphs(const PcfFont& font, const BdfFont& bdf) {
    EXPECT_EQ(font.fontAscent, bdf.ascent);
    EXPECT_EQ(font.fontDescent, bdf.descent);
    EXPECT_EQ(font.Property("CHARSET_REGISTRY"), "GB2312.1980");
    EXPECT_EQ(font.numberProperties.at("PIXEL_SIZE"), bdf.pixelSize);
    EXPECT_EQ(font.glyphOfCode.size(), bdf.glyphs.size());
    EXPECT_EQ(font.Find(0x3024), nullptr);
    for (const BdfGlyph& expected : bdf.glyphs) {
        SCOPED_TRACE(expected.encoding);
        const PcfGlyph* glyph = font.Find(static_cast<unsigned>(expected.encoding));
        ASSERT_NE(glyph, nullptr);
        const int width = static_cast<int>(expected.art.front().size());
        const int height = static_cast<int>(expected.art.size());
        EXPECT_EQ(glyph->leftBearing, expected.xOffset);
        EXPECT_EQ(glyph->Columns(), width);
        EXPECT_EQ(glyph->ascent, height + expected.yOffset);
        EXPECT_EQ(glyph->descent, -expected.yOffset);
        EXPECT_EQ(glyph->advance, bdf.pixelSize);
        std::vector<std::string> art;
        for (int r = 0; r < glyph->Rows(); ++r) {
            std::string row;
            for (int c = 0; c < glyph->Columns(); ++c) {
                row += glyph->Dot(r, c) ? '#' : '.';
            }
            art.push_back(row);
        }
        EXPECT_EQ(art, expected.art);
    }
}

TEST(PcfReader, ReadsEveryStorageFormatThatBdftopcfWrites) {
    const std::string bdftopcf = KESTROVA_BDFTOPCF;
    ASSERT_FALSE(bdftopcf.empty()) << "bdftopcf is not installed (package xfonts-utils)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    // A pixel size of 16 lets every metric fit in a byte, so bdftopcf compresses the metrics;
    // an advance of 200 does not.
    for (const int pixelSize : {16, 200}) {
        const BdfFont bdf = FixtureFont(pixelSize);
        const std::string bdfPath = folder + "/font.bdf";
        ASSERT_TRUE(WriteBdf(bdfPath, bdf));
        for (const char* bits : {"-m", "-l"}) {
            for (const char* bytes : {"-M", "-L"}) {
                // Not -p8: bdftopcf then pads the rows to 8 bytes but writes the format word and
                // the size of a font padded to 1.
                for (const char* pad : {"-p1", "-p2", "-p4"}) {
                    // A scan unit no longer than the padding: with a longer one bdftopcf swaps
                    // each glyph's units past its end, over the next glyph's first bytes.
                    for (const char* unit : {"-u1", "-u2", "-u4"}) {
                        if (unit[2] > pad[2]) {
                            continue;
                        }
                        const std::string name = std::to_string(pixelSize) + " " + bits + " " +
                                                 bytes + " " + pad + " " + unit;
                        SCOPED_TRACE(name);
                        const std::string pcf = folder + "/font.pcf";
                        const test::ProcessResult run =
                            Bdftopcf({bits, bytes, pad, unit, "-o", QString::fromStdString(pcf),
                                      QString::fromStdString(bdfPath)});
                        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
                        std::string error;
                        const std::optional<PcfFont> font = test::ReadPcf(pcf, error);
                        ASSERT_TRUE(font) << error;
                        ExpectFixtureGlyphs(*font, bdf);
                    }
                }
            }
        }
    }
}

TEST(PcfReader, ReadsGzipAndRefusesWhatIsNotAWholePcfFont) {
    const std::string bdftopcf = KESTROVA_BDFTOPCF;
    ASSERT_FALSE(bdftopcf.empty()) << "bdftopcf is not installed (package xfonts-utils)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    const BdfFont bdf = FixtureFont(16);
    ASSERT_TRUE(WriteBdf(folder + "/font.bdf", bdf));
    const std::string pcf = folder + "/font.pcf";
    ASSERT_EQ(
        Bdftopcf({"-o", QString::fromStdString(pcf), QString::fromStdString(folder + "/font.bdf")})
            .exitCode,
        0);
    const std::string whole = ReadText(pcf);
    ASSERT_GT(whole.size(), 200u);

    // The same font gzip-compressed, as Debian ships its PCF fonts.
    const std::string gzipped = folder + "/font.pcf.gz";
    {
        gzFile file = gzopen(gzipped.c_str(), "wb9");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(gzwrite(file, whole.data(), static_cast<unsigned>(whole.size())),
                  static_cast<int>(whole.size()));
        ASSERT_EQ(gzclose(file), Z_OK);
    }
    std::string error;
    std::optional<PcfFont> font = test::ReadPcf(gzipped, error);
    ASSERT_TRUE(font) << error;
    ExpectFixtureGlyphs(*font, bdf);

    struct Broken {
        const char* name;
        std::string bytes;
    };
    const Broken broken[] = {
        {"BDF text", ReadText(folder + "/font.bdf")},
        {"the table of contents alone", whole.substr(0, 8 + 16 * 2)},
        {"cut in the middle", whole.substr(0, whole.size() / 2)},
        {"empty", ""},
    };
    for (const Broken& file : broken) {
        SCOPED_TRACE(file.name);
        const std::string path = folder + "/broken.pcf";
        std::ofstream(path, std::ios::binary) << file.bytes;
        error.clear();
        EXPECT_FALSE(test::ReadPcf(path, error));
        EXPECT_NE(error, "");
    }
    error.clear();
    EXPECT_FALSE(test::ReadPcf(folder + "/missing.pcf", error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

}  // namespace
}  // namespace kestrova
